// The saved-state record the host exchanges with a process: a 56-byte header followed
// in the same buffer by the data, everything in native byte order. A four-character
// code is stored as its 32-bit integer. Plain data and pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct SFicPlugInChunk
{
  int32_t fSize;            // total size: header + data
  int32_t fVersion;         // the group's version
  uint32_t fManufacturerID; // the group's maker ID
  uint32_t fProductID;      // the effect type's plug-in ID
  uint32_t fTypeID;         // the effect type's type ID
  uint32_t fChunkID;
  unsigned char fName[32]; // a length byte followed by up to 31 characters
};

constexpr int32_t kSFicPlugInChunkHeaderSize = 56;
static_assert(sizeof(SFicPlugInChunk) == kSFicPlugInChunkHeaderSize, "the header is 56 bytes");
static_assert(offsetof(SFicPlugInChunk, fName) == 24, "the name starts at byte 24");

// The data, which follow the header in the record's buffer.
inline unsigned char* ChunkData(SFicPlugInChunk* chunk)
{
  return reinterpret_cast<unsigned char*>(chunk) + kSFicPlugInChunkHeaderSize;
}
inline const unsigned char* ChunkData(const SFicPlugInChunk* chunk)
{
  return reinterpret_cast<const unsigned char*>(chunk) + kSFicPlugInChunkHeaderSize;
}

// The data length of a record that lies in a buffer of bufferLength bytes, read only
// after the header is known to fit: total size − 56. -1 when there is no record, the
// buffer cannot hold the header, or the total size is below 56 or beyond the buffer.
int32_t ChunkDataLength(const SFicPlugInChunk* chunk, int32_t bufferLength);
