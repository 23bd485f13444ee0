// Pixel helpers shared by the drawing tests.
#pragma once

#include "LICE_Bitmap.h"

#include <algorithm>
#include <climits>
#include <vector>

inline void Clear(LICE_MemBitmap& bmp, LICE_pixel color)
{
  for (int i = 0; i < bmp.GetWidth() * bmp.GetHeight(); ++i) bmp.GetBits()[i] = color;
}

inline std::vector<LICE_pixel> Pixels(const LICE_IBitmap& bmp)
{
  const LICE_pixel* p = bmp.GetBits();
  return std::vector<LICE_pixel>(p, p + bmp.GetWidth() * bmp.GetHeight());
}

// Bounding box of the pixels that differ from `background`; empty (right <= left) when none.
inline LICE_Rect LitBox(const LICE_IBitmap& bmp, LICE_pixel background)
{
  LICE_Rect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (int y = 0; y < bmp.GetHeight(); ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x)
      if (bmp.GetBits()[y * bmp.GetRowSpan() + x] != background)
      {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}
