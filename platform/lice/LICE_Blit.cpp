/*
 * Clips each drawing to the destination, the optional clip and the requested rectangle before
 * touching pixels, then copies or blends row by row with the shared blend helpers. LICE_Blit maps
 * source coordinates to destination ones through a 64-bit offset and clips in source space.
 * LICE_DrawRect builds a border out of up to four LICE_FillRect strips.
 */
#include "LICE_Blit.h"

#include "Blend.h"

#include <algorithm>
#include <cstring>

using namespace lice_detail;

namespace
{

long long Max3(long long a, long long b, long long c)
{
  return std::max(a, std::max(b, c));
}
long long Min3(long long a, long long b, long long c)
{
  return std::min(a, std::min(b, c));
}

} // namespace

void LICE_Blit(LICE_IBitmap* dest, const LICE_IBitmap* src, int dstX, int dstY, const LICE_Rect& srcRect,
               float weight, LICE_BlitMode mode, const LICE_Rect* clip)
{
  if (!dest || !src || dest == src) return;
  const LICE_Rect area = DrawableArea(*dest, clip);
  // Work in 64 bits so that no coordinate sum can overflow; offset maps source to destination.
  const long long offX = static_cast<long long>(dstX) - srcRect.left;
  const long long offY = static_cast<long long>(dstY) - srcRect.top;
  // The source start is the largest of the rectangle, the bitmap edge and the area mapped back.
  // For example, srcRect.left 0, dstX -5 and area.left 0 give offX -5 and sx0 5, dropping the five
  // columns that would land left of the destination.
  const long long sx0 = Max3(srcRect.left, 0, area.left - offX);
  const long long sy0 = Max3(srcRect.top, 0, area.top - offY);
  const long long sx1 = Min3(srcRect.right, src->GetWidth(), area.right - offX);
  const long long sy1 = Min3(srcRect.bottom, src->GetHeight(), area.bottom - offY);
  if (sx1 <= sx0 || sy1 <= sy0) return;

  // The width fits in int because it cannot exceed the source width.
  const int w = static_cast<int>(sx1 - sx0);
  const int fixedWeight = WeightToFixed(weight);
  // A zero weight changes nothing in blend mode, so no rows are visited.
  if (mode == LICE_BLIT_BLEND && fixedWeight == 0) return;
  for (long long sy = sy0; sy < sy1; ++sy)
  {
    const LICE_pixel* s = src->GetBits() + sy * src->GetRowSpan() + sx0;
    LICE_pixel* d = dest->GetBits() + (sy + offY) * dest->GetRowSpan() + (sx0 + offX);
    if (mode == LICE_BLIT_COPY)
    {
      std::memcpy(d, s, static_cast<size_t>(w) * sizeof(LICE_pixel));
      continue;
    }
    // Each pixel's own alpha is scaled by the weight before blending.
    for (int x = 0; x < w; ++x) d[x] = BlendPixel(d[x], s[x], AlphaTimesWeight(s[x] >> 24, fixedWeight));
  }
}

void LICE_FillRect(LICE_IBitmap* dest, const LICE_Rect& rect, LICE_pixel color, float weight, LICE_BlitMode mode,
                   const LICE_Rect* clip)
{
  if (!dest) return;
  const LICE_Rect area = DrawableArea(*dest, clip);
  const int x0 = std::max(rect.left, area.left), x1 = std::min(rect.right, area.right);
  const int y0 = std::max(rect.top, area.top), y1 = std::min(rect.bottom, area.bottom);
  if (x1 <= x0 || y1 <= y0) return;
  const int k = AlphaTimesWeight(color >> 24, WeightToFixed(weight));
  if (mode == LICE_BLIT_BLEND && k == 0) return;
  for (int y = y0; y < y1; ++y)
  {
    LICE_pixel* d = dest->GetBits() + static_cast<long long>(y) * dest->GetRowSpan();
    // Copy writes the colour with its alpha; blend uses the k computed once for the whole
    // rectangle.
    for (int x = x0; x < x1; ++x) d[x] = mode == LICE_BLIT_COPY ? color : BlendPixel(d[x], color, k);
  }
}

void LICE_DrawRect(LICE_IBitmap* dest, const LICE_Rect& rect, LICE_pixel color, float weight, LICE_BlitMode mode,
                   const LICE_Rect* clip)
{
  // Draws the top row, then the bottom row if it is distinct, then the side columns between them,
  // so a one-pixel-high rectangle is a single strip.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  LICE_FillRect(dest, LICE_Rect(l, t, r, t + 1), color, weight, mode, clip);
  if (b - 1 > t) LICE_FillRect(dest, LICE_Rect(l, b - 1, r, b), color, weight, mode, clip);
  // Sides exist only when a row lies between top and bottom; a height of 2 has none.
  if (b - 1 > t + 1)
  {
    LICE_FillRect(dest, LICE_Rect(l, t + 1, l + 1, b - 1), color, weight, mode, clip);
    // A one-pixel-wide rectangle gets a single side column.
    if (r - 1 > l) LICE_FillRect(dest, LICE_Rect(r - 1, t + 1, r, b - 1), color, weight, mode, clip);
  }
}
