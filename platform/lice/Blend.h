// Pixel arithmetic shared by the blits and the text renderer (internal to the layer).
#pragma once

#include "LICE_Bitmap.h"

namespace lice_detail
{

// A blend weight 0..1 as a fixed-point factor 0..256; NaN and negatives give 0.
inline int WeightToFixed(float weight)
{
  if (!(weight > 0.0f)) return 0;
  if (weight >= 1.0f) return 256;
  return static_cast<int>(weight * 256.0f + 0.5f);
}

// Mixes `src` over `dst` by k/255 (k in 0..255): every channel, alpha included, becomes
// (s·k + d·(255−k) + 127) ÷ 255, with s = 255 for the alpha channel, so an opaque destination
// stays opaque and the colour mix is exact for one.
inline LICE_pixel BlendPixel(LICE_pixel dst, LICE_pixel src, int k)
{
  if (k <= 0) return dst;
  if (k >= 255) return src | 0xFF000000u;
  const unsigned ks = static_cast<unsigned>(k), kd = 255u - ks;
  const unsigned a = (255u * ks + (dst >> 24) * kd + 127u) / 255u;
  const unsigned r = (((src >> 16) & 0xFFu) * ks + ((dst >> 16) & 0xFFu) * kd + 127u) / 255u;
  const unsigned g = (((src >> 8) & 0xFFu) * ks + ((dst >> 8) & 0xFFu) * kd + 127u) / 255u;
  const unsigned b = ((src & 0xFFu) * ks + (dst & 0xFFu) * kd + 127u) / 255u;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// The mix factor for a source alpha and a fixed-point weight: (alpha·w + 128) >> 8.
inline int AlphaTimesWeight(unsigned alpha, int fixedWeight)
{
  return static_cast<int>((alpha * static_cast<unsigned>(fixedWeight) + 128u) >> 8);
}

// Intersection of the destination bounds and an optional clip rectangle.
inline LICE_Rect DrawableArea(const LICE_IBitmap& dest, const LICE_Rect* clip)
{
  LICE_Rect r(0, 0, dest.GetWidth(), dest.GetHeight());
  if (clip)
  {
    if (clip->left > r.left) r.left = clip->left;
    if (clip->top > r.top) r.top = clip->top;
    if (clip->right < r.right) r.right = clip->right;
    if (clip->bottom < r.bottom) r.bottom = clip->bottom;
  }
  return r;
}

} // namespace lice_detail
