// Copying and blending rectangles of pixels. Everything written is clipped to the destination
// bounds and, when given, to a clip rectangle (the region being redrawn); rectangles may lie
// partly or wholly outside, with any coordinates. Threading: not thread-safe per destination
// bitmap; a source bitmap may be read by several threads at once.
#pragma once

#include "LICE_Bitmap.h"

enum LICE_BlitMode
{
  LICE_BLIT_COPY = 0,  // write the source pixels (or colour) unchanged, alpha included; weight unused
  LICE_BLIT_BLEND = 1, // mix over the destination by source alpha × weight
};

// Blend arithmetic: the weight (clamped to 0..1) becomes w = round(weight × 256); a source
// pixel of alpha A mixes in by k = (A·w + 128) >> 8 out of 255, and every channel becomes
// (s·k + d·(255−k) + 127) ÷ 255 (s = 255 for the alpha channel). Meant for opaque destinations,
// which stay opaque.

// Draws the part `srcRect` of `src` with its top-left corner at (dstX, dstY) of `dest`. Only
// source pixels inside both `srcRect` and `src` are used. Does nothing when a bitmap is null or
// `dest` and `src` are the same bitmap.
void LICE_Blit(LICE_IBitmap* dest, const LICE_IBitmap* src, int dstX, int dstY, const LICE_Rect& srcRect,
               float weight, LICE_BlitMode mode, const LICE_Rect* clip = nullptr);

// Fills `rect` with `color`: copied, or blended by the colour's alpha × weight.
void LICE_FillRect(LICE_IBitmap* dest, const LICE_Rect& rect, LICE_pixel color, float weight, LICE_BlitMode mode,
                   const LICE_Rect* clip = nullptr);

// Draws the one-pixel border just inside `rect` (its outermost rows and columns); every border
// pixel is drawn once, so corners are not blended twice.
void LICE_DrawRect(LICE_IBitmap* dest, const LICE_Rect& rect, LICE_pixel color, float weight, LICE_BlitMode mode,
                   const LICE_Rect* clip = nullptr);
