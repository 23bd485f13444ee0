// One font face at one pixel size, with the glyphs it has rendered (internal to the layer).
// Threading: every public call takes the font's own lock, so threads may share a font.
#pragma once

#include "LICE_Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

class LICE_CachedFont
{
public:
  // Takes ownership of `face`, already sized.
  LICE_CachedFont(FT_Face face, bool antialias);
  ~LICE_CachedFont();
  LICE_CachedFont(const LICE_CachedFont&) = delete;
  LICE_CachedFont& operator=(const LICE_CachedFont&) = delete;

  // Box of one line of UTF-8 text, as LICE_DrawText describes it; 0 × 0 for empty text.
  void Measure(const char* text, int* w, int* h);
  // Draws with the box's top-left corner at (x, y); coordinates may lie anywhere.
  void Draw(LICE_IBitmap& dest, const char* text, long long x, long long y, LICE_pixel color, const LICE_Rect* clip);

private:
  struct Glyph
  {
    int left = 0;                       // ink's left edge from the pen position, pixels
    int top = 0;                        // ink's top edge above the baseline, pixels
    int width = 0, rows = 0;            // ink size, pixels
    int advance = 0;                    // pen movement, pixels
    std::vector<std::uint8_t> coverage; // width * rows, 0..255
  };
  struct Box
  {
    long long left = 0;  // leftmost of the pen origin and the ink, pixels from the origin
    long long right = 0; // rightmost of the final pen position and the ink
  };

  const Glyph& GetGlyph(char32_t codepoint);
  Box Layout(const char* text);

  std::mutex mLock;
  FT_Face mFace;                               // owned
  bool mAntialias;                             // 8-bit coverage, else on/off
  int mAscent;                                 // pixels above the baseline
  int mDescent;                                // pixels below it
  std::unordered_map<char32_t, Glyph> mGlyphs; // rendered so far
};
