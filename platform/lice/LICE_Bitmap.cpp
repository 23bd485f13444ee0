/*
 * Checks sizes against the layer's limits and gives memory bitmaps their pixels, swapped in only
 * once allocation succeeds.
 */
#include "LICE_Bitmap.h"

#include <cstddef>
#include <new>

bool LICE_SizeAllowed(int w, int h)
{
  if (w < 0 || h < 0 || w > kLiceMaxSide || h > kLiceMaxSide) return false;
  // The product is taken in 64 bits: 16384 × 16384 passes the side check but exceeds 1 << 26.
  return static_cast<long long>(w) * h <= kLiceMaxPixels;
}

LICE_MemBitmap::LICE_MemBitmap(int w, int h)
{
  Resize(w, h);
}

bool LICE_MemBitmap::Resize(int w, int h)
{
  if (!LICE_SizeAllowed(w, h)) return false;
  // Collapsing to 0 × 0 means a 0 × 5 request matches an existing empty bitmap.
  if (w == 0 || h == 0) w = h = 0;
  if (w == mWidth && h == mHeight) return true;
  try
  {
    std::vector<LICE_pixel> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    mPixels.swap(pixels);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  mWidth = w;
  mHeight = h;
  return true;
}
