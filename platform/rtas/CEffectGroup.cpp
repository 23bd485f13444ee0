/*
 * Holds the bundle's maker and plug-in identity, its group-wide gestalt selectors and its owned
 * effect types, and routes the host's saved-state calls. Each chunk call first writes or tests the
 * group's header fields (version and maker ID). TypeForChunk then picks an effect type, and the
 * call goes to that type's routine, which handles its own fields and then asks the process. Effect
 * types can be added only while the type list is open. Each one learns its group and index before
 * it is appended.
 */
#include "CEffectGroup.h"

#include "CEffectProcess.h"
#include "NamesText.h"
#include "RTASError.h"

#include <algorithm>
#include <memory>
#include <utility>

void CEffectGroup::DefineManufacturerNamesAndID(const char* namesText, uint32_t makerID)
{
  if (!namesText)
  {
    throw RTASError(kRTASBadArgument);
  }
  mMakerNames = namesText;
  mMakerID = makerID;
}

void CEffectGroup::DefinePlugInNamesAndVersion(const char* namesText, uint32_t version)
{
  if (!namesText)
  {
    throw RTASError(kRTASBadArgument);
  }
  mPlugInNames = namesText;
  mVersion = version;
}

void CEffectGroup::AddGestalt(int32_t selector)
{
  mGestalts.push_back(selector);
}

void CEffectGroup::AddEffectType(CEffectType* type)
{
  // Ownership is taken before any check, so the type is deleted when either check below throws.
  std::unique_ptr<CEffectType> owned(type);
  if (!owned)
  {
    throw RTASError(kRTASBadArgument);
  }
  if (!IsTypeListOpen())
  {
    throw RTASError(kRTASWrongState);
  }
  // The index is the count before appending, so it equals the position the type will take: with
  // two types already present, the new one gets index 2.
  owned->InitializeType(*this, GetNumProcessTypes());
  AddProcessType(std::move(owned));
}

std::string CEffectGroup::GetMakerName(std::size_t maxChars) const
{
  return NameThatFits(mMakerNames, maxChars);
}

std::string CEffectGroup::GetPlugInName(std::size_t maxChars) const
{
  return NameThatFits(mPlugInNames, maxChars);
}

int32_t CEffectGroup::GetGestalt(int32_t selector, const CEffectType* type) const
{
  // A group selector answers 1 whatever the type would say.
  if (std::find(mGestalts.begin(), mGestalts.end(), selector) != mGestalts.end())
  {
    return 1;
  }
  return type ? type->GetGestaltAnswer(selector) : 0;
}

const CEffectType* CEffectGroup::TypeForChunk(int32_t processIndex)
{
  // Lookup may give null for an unknown index, and a process may have no type yet; both cases fall
  // through to the first type.
  const CEffectProcess* process = GetProcesses().Lookup(processIndex);
  if (process && process->GetEffectType())
  {
    return process->GetEffectType();
  }
  // Every type carries the plug-in ID, so the header is written and tested alike.
  return GetEffectType(0);
}

RTASResult CEffectGroup::GetChunk(int32_t processIndex, uint32_t chunkID, SFicPlugInChunk* chunk,
                                  int32_t bufferLength)
{
  // Refused before any field is written, so a short buffer is never touched.
  if (!chunk || bufferLength < kSFicPlugInChunkHeaderSize)
  {
    return kRTASBadChunk;
  }
  chunk->fVersion = static_cast<int32_t>(mVersion);
  chunk->fManufacturerID = mMakerID;
  const CEffectType* type = TypeForChunk(processIndex);
  // Null only when the group has no types.
  return type ? type->GetChunk(processIndex, chunkID, chunk, bufferLength) : kRTASNoSuchProcess;
}

RTASResult CEffectGroup::SetChunk(int32_t processIndex, uint32_t chunkID, const SFicPlugInChunk* chunk,
                                  int32_t bufferLength)
{
  // The maker ID is read only after the length test passes, because of the short-circuit.
  if (ChunkDataLength(chunk, bufferLength) < 0 || chunk->fManufacturerID != mMakerID)
  {
    return kRTASBadChunk;
  }
  const CEffectType* type = TypeForChunk(processIndex);
  return type ? type->SetChunk(processIndex, chunkID, chunk, bufferLength) : kRTASNoSuchProcess;
}

RTASResult CEffectGroup::CompareActiveChunk(int32_t processIndex, const SFicPlugInChunk* chunk, int32_t bufferLength,
                                            unsigned char* isEqual)
{
  if (ChunkDataLength(chunk, bufferLength) < 0 || chunk->fManufacturerID != mMakerID)
  {
    return kRTASBadChunk;
  }
  const CEffectType* type = TypeForChunk(processIndex);
  return type ? type->CompareActiveChunk(processIndex, chunk, bufferLength, isEqual) : kRTASNoSuchProcess;
}
