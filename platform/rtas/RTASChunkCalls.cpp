// The table's entries for saved state. The host's buffer becomes a record only once it
// is known to be there, aligned, and long enough for the header; the group's routines
// check the rest before anything reads past the header.

#include "RTASHostCalls.h"
#include "SFicPlugInChunk.h"

#include <cstdint>
#include <limits>

namespace rtas_host_calls
{
namespace
{
// Throws kRTASBadArgument for a null buffer or one whose address is not a multiple of
// SFicPlugInChunk's alignment. It is a template so that both void* and const void* buffers pass
// unchanged.
template <typename Byte>
void CheckBuffer(Byte* buffer)
{
  if (!buffer || reinterpret_cast<std::uintptr_t>(buffer) % alignof(SFicPlugInChunk) != 0)
  {
    throw RTASError(kRTASBadArgument);
  }
}
} // namespace

RTASResult GetNumChunks(int32_t processIndex, int32_t* count)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    // The output pointer is checked before the process lookup, so a null count reports
    // kRTASBadArgument even for an unknown index; out is written only when the process succeeds.
    int32_t& out = Required(count);
    long numChunks = 0;
    const RTASResult result = ProcessAt(group, processIndex).GetNumChunks(&numChunks);
    if (result == kRTASNoError)
    {
      // A count beyond the 32-bit range is clamped, not wrapped.
      out = ToInt32(numChunks);
    }
    return result;
  });
}

RTASResult GetIndexedChunkID(int32_t processIndex, int32_t chunkPosition, uint32_t* chunkID)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    uint32_t& out = Required(chunkID);
    unsigned long id = 0;
    const RTASResult result = ProcessAt(group, processIndex).GetIndexedChunkID(chunkPosition, &id);
    if (result == kRTASNoError)
    {
      // The ID is written only on success; a failing result leaves the host's value untouched.
      out = static_cast<uint32_t>(id);
    }
    return result;
  });
}

RTASResult GetChunkSize(int32_t processIndex, uint32_t chunkID, int32_t* size)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    int32_t& out = Required(size);
    long recordSize = 0;
    const RTASResult result = ProcessAt(group, processIndex).GetChunkSize(chunkID, &recordSize);
    if (result != kRTASNoError)
    {
      return result;
    }
    // A record shorter than its header, or longer than int32_t can express, cannot be described to
    // the host. It is refused as kRTASBadChunk and size is left unwritten.
    if (recordSize < kSFicPlugInChunkHeaderSize || recordSize > std::numeric_limits<int32_t>::max())
    {
      return kRTASBadChunk;
    }
    out = static_cast<int32_t>(recordSize);
    return kRTASNoError;
  });
}

RTASResult GetChunk(int32_t processIndex, uint32_t chunkID, void* buffer, int32_t bufferLength)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    CheckBuffer(buffer);
    // The header must fit in the buffer before the group may read the record's total size from it;
    // the group checks everything past the header.
    if (bufferLength < kSFicPlugInChunkHeaderSize)
    {
      return kRTASBadChunk;
    }
    return group.GetChunk(processIndex, chunkID, static_cast<SFicPlugInChunk*>(buffer), bufferLength);
  });
}

RTASResult SetChunk(int32_t processIndex, uint32_t chunkID, const void* buffer, int32_t bufferLength)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    CheckBuffer(buffer);
    if (bufferLength < kSFicPlugInChunkHeaderSize)
    {
      return kRTASBadChunk;
    }
    return group.SetChunk(processIndex, chunkID, static_cast<const SFicPlugInChunk*>(buffer), bufferLength);
  });
}

RTASResult CompareActiveChunk(int32_t processIndex, const void* buffer, int32_t bufferLength, int32_t* isEqual)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    int32_t& out = Required(isEqual);
    CheckBuffer(buffer);
    if (bufferLength < kSFicPlugInChunkHeaderSize)
    {
      return kRTASBadChunk;
    }
    // The process's byte flag is widened to the host's int32_t as exactly 0 or 1.
    unsigned char equal = 0;
    const RTASResult result =
      group.CompareActiveChunk(processIndex, static_cast<const SFicPlugInChunk*>(buffer), bufferLength, &equal);
    if (result == kRTASNoError)
    {
      out = equal ? 1 : 0;
    }
    return result;
  });
}
} // namespace rtas_host_calls
