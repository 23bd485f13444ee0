// Decoding PNG artwork into 32-bit bitmaps. Threading: thread-safe; every call works on its
// own decoder state.
#pragma once

#include "LICE_Bitmap.h"

#include <cstddef>

// Decodes the PNG file at `path` into a new bitmap that the caller owns. Every colour type and
// bit depth, interlaced or not, becomes 8-bit ARGB (no alpha in the file: 255; 16-bit samples
// keep their high byte; a tRNS chunk gives transparency). Returns null, leaving nothing
// allocated, for a null path, a file that cannot be read, a damaged or truncated file, or one
// larger than kLiceMaxSide per side or kLiceMaxPixels in all.
LICE_MemBitmap* LICE_LoadPNG(const char* path);

// The same for a PNG held in memory; never reads outside data[0, size).
LICE_MemBitmap* LICE_LoadPNGFromMemory(const void* data, size_t size);
