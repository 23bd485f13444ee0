// Text in cached fonts. A font is found by name through the system's font matching, so an
// unknown name falls back to an installed sans font, and rendered by an outline rasteriser.
// Threading: the process-wide font cache and every font are thread-safe (each font renders
// under its own lock); drawing into one bitmap is not, as for every drawing call.
#pragma once

#include "LICE_Bitmap.h"

enum LICE_FontFlags
{
  LICE_FONT_BOLD = 1,
  LICE_FONT_ITALIC = 2,
  LICE_FONT_ANTIALIAS = 4, // smooth edges; without it every pixel is either on or off
};

enum LICE_TextAlign
{
  LICE_TEXT_LEFT = 0,
  LICE_TEXT_CENTER = 1,
  LICE_TEXT_RIGHT = 2,
};

class LICE_CachedFont; // owned by the cache, alive until the process ends

// The font for (name, pixel size, flags), made on first use and shared afterwards. Returns null
// when no font can be made: null name, size outside 1..kLiceMaxFontPixels, no usable font file.
// A font that cannot be made is remembered as such; running out of memory is not remembered.
constexpr int kLiceMaxFontPixels = 512;
LICE_CachedFont* LICE_GetCachedFont(const char* name, int pixelSize, int flags);

// Draws one line of UTF-8 `text` (invalid bytes show as U+FFFD) in `color`, blended by the
// colour's alpha and the glyphs' coverage. The text's box is as high as the font's ascent plus
// descent and as wide as the advances and the ink together; its top is at rect->top and it is
// placed left, centred or right within [rect->left, rect->right) by `align`. Clipped to the
// bitmap and to `clip`, not to `rect`.
// With `measure`, draws nothing (dest may be null) and sets rect->right and rect->bottom to
// rect->left and rect->top plus the box's width and height; empty text measures 0 × 0.
// Returns false only when `font` or `rect` is null; empty or null text draws nothing and returns true.
bool LICE_DrawText(LICE_IBitmap* dest, LICE_CachedFont* font, const char* text, LICE_Rect* rect, LICE_TextAlign align,
                   LICE_pixel color, const LICE_Rect* clip = nullptr, bool measure = false);

// Where LICE_DrawText puts the left edge of a box `w` pixels wide in `rect`.
long long LICE_TextLeft(const LICE_Rect& rect, long long w, LICE_TextAlign align);
