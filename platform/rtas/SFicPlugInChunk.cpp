/*
 * Checks a saved-state record's stated size against the buffer holding it before reporting its
 * data length.
 */
#include "SFicPlugInChunk.h"

int32_t ChunkDataLength(const SFicPlugInChunk* chunk, int32_t bufferLength)
{
  if (!chunk || bufferLength < kSFicPlugInChunkHeaderSize)
  {
    return -1;
  }
  const int32_t size = chunk->fSize;
  if (size < kSFicPlugInChunkHeaderSize || size > bufferLength)
  {
    return -1;
  }
  // For example, fSize 100 in a 120-byte buffer gives 44 data bytes.
  return size - kSFicPlugInChunkHeaderSize;
}
