/*
 * Turns UTF-8 text into pixels for one sized face. Measure and Draw each take the font's lock and
 * call Layout, which decodes the text codepoint by codepoint and gets each glyph from GetGlyph.
 * GetGlyph renders a glyph through the rasteriser once and keeps an 8-bit coverage copy in
 * mGlyphs. Layout adds up advances and ink extents into a Box. Draw then walks the text again,
 * starting the pen at x minus the box's left so that ink left of the origin lands inside the box,
 * and blends each covered pixel that falls within the drawable area.
 */
#include "CachedFont.h"

#include "Blend.h"

#include <algorithm>
#include <climits>
#include <new>

using namespace lice_detail;

namespace
{

constexpr size_t kMaxCachedGlyphs = 1024; // the glyph table is emptied when it grows beyond this
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c)
{
  // Continuation bytes have the form 10xxxxxx; a zero byte fails this test, so decoding never
  // reads past the string's end.
  return (c & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence at *p and moves past it; a malformed sequence (bad lead or
// continuation byte, overlong form, surrogate, beyond U+10FFFF) gives U+FFFD and skips one byte.
char32_t NextCodepoint(const unsigned char*& p)
{
  const unsigned char c = *p;
  if (c < 0x80)
  {
    ++p;
    return c;
  }
  // extra counts the continuation bytes after the lead, and min is the smallest codepoint that
  // length may encode, so C0 80 (which decodes to 0) is refused as overlong.
  int extra = 0;
  char32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0)
  {
    extra = 1;
    cp = c & 0x1F;
    min = 0x80;
  }
  else if ((c & 0xF0) == 0xE0)
  {
    extra = 2;
    cp = c & 0x0F;
    min = 0x800;
  }
  else if ((c & 0xF8) == 0xF0)
  {
    extra = 3;
    cp = c & 0x07;
    min = 0x10000;
  }
  else
  {
    ++p;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i)
  {
    if (!IsContinuation(p[i])) // also stops at the terminating zero
    {
      ++p;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC gives 2, then (2 << 6) | 2 = 0x82, then (0x82
    // << 6) | 0x2C = 0x20AC.
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
  {
    ++p;
    return kReplacement;
  }
  p += extra + 1;
  return cp;
}

// Metrics are 26.6 fixed point; adding 63 before the shift rounds up, so 640 gives 10 and 641
// gives 11.
int CeilPixels(FT_Pos v)
{
  return static_cast<int>((v + 63) >> 6);
}

} // namespace

// The descender is negative below the baseline, so it is negated before rounding; ascent plus
// descent becomes the height that Measure reports.
LICE_CachedFont::LICE_CachedFont(FT_Face face, bool antialias)
  : mFace(face), mAntialias(antialias), mAscent(CeilPixels(face->size->metrics.ascender)),
    mDescent(CeilPixels(-face->size->metrics.descender))
{
}

LICE_CachedFont::~LICE_CachedFont()
{
  FT_Done_Face(mFace);
}

const LICE_CachedFont::Glyph& LICE_CachedFont::GetGlyph(char32_t codepoint)
{
  static const Glyph kNone; // stands in when memory runs out: draws nothing, takes no room
  // A cached entry is returned without touching the face, including the empty entry kept for an
  // unloadable glyph.
  auto found = mGlyphs.find(codepoint);
  if (found != mGlyphs.end()) return found->second;

  try
  {
    // The entry is inserted before rendering, so every early return leaves an empty glyph cached
    // and a failed load is not retried.
    Glyph& g = mGlyphs[codepoint];
    const FT_UInt index = FT_Get_Char_Index(mFace, codepoint);
    const FT_Int32 loadFlags = FT_LOAD_RENDER | (mAntialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    if (FT_Load_Glyph(mFace, index, loadFlags) != 0) return g; // an unloadable glyph takes no room
    const FT_GlyphSlot slot = mFace->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // The advance rounds to nearest: 330 (about 5.16 pixels) plus 32 is 362, which shifts to 5.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Only 8-bit gray with 256 levels or 1-bit mono is converted; any other bitmap keeps its
    // advance but gets no ink.
    const bool gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays == 256;
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((!gray && !mono) || bm.pitch <= 0 || bm.width == 0 || bm.rows == 0)
      return g; // nothing to show, or a format the rasteriser does not produce for outlines
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
    for (int y = 0; y < g.rows; ++y)
    {
      const unsigned char* src = bm.buffer + static_cast<size_t>(y) * static_cast<size_t>(bm.pitch);
      std::uint8_t* dst = g.coverage.data() + static_cast<size_t>(y) * g.width;
      // Mono pixels are bits, most significant first: x = 10 reads byte 1, bit 7 - 2 = 5, and a
      // set bit becomes 255.
      for (int x = 0; x < g.width; ++x) dst[x] = gray ? src[x] : (((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0);
    }
    return g;
  }
  catch (const std::bad_alloc&)
  {
    // Dropping the half-built entry lets a later call try again instead of finding an empty glyph.
    mGlyphs.erase(codepoint);
    return kNone;
  }
}

LICE_CachedFont::Box LICE_CachedFont::Layout(const char* text)
{
  // The table is cleared only here, before any glyph reference is taken. Map insertions keep
  // references valid, so the glyphs Layout and Draw hold stay usable for the rest of the call.
  if (mGlyphs.size() > kMaxCachedGlyphs) mGlyphs.clear();
  Box box;
  // 64-bit pen and extents keep long strings from overflowing int.
  long long pen = 0, inkLeft = 0, inkRight = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p)
  {
    const Glyph& g = GetGlyph(NextCodepoint(p));
    if (g.width > 0)
    {
      inkLeft = std::min(inkLeft, pen + g.left);
      inkRight = std::max(inkRight, pen + g.left + g.width);
    }
    pen += g.advance;
  }
  // A first glyph with left -2 gives box.left -2. The right edge is the larger of the final pen
  // and the rightmost ink, so ink overhanging the last advance widens the box.
  box.left = std::min(0LL, inkLeft);
  box.right = std::max(pen, inkRight);
  return box;
}

void LICE_CachedFont::Measure(const char* text, int* w, int* h)
{
  std::lock_guard<std::mutex> lock(mLock);
  // Empty text skips Layout, giving 0 × 0 rather than the line height.
  if (!*text)
  {
    *w = *h = 0;
    return;
  }
  const Box box = Layout(text);
  *w = static_cast<int>(std::min<long long>(box.right - box.left, INT_MAX));
  *h = mAscent + mDescent;
}

void LICE_CachedFont::Draw(LICE_IBitmap& dest, const char* text, long long x, long long y, LICE_pixel color,
                           const LICE_Rect* clip)
{
  std::lock_guard<std::mutex> lock(mLock);
  const Box box = Layout(text);
  const LICE_Rect area = DrawableArea(dest, clip);
  const unsigned alpha = color >> 24;
  // box.left is zero or negative, so this moves the pen right by any ink that reaches left of the
  // origin.
  long long pen = x - box.left;
  // y is the box's top, so the baseline lies mAscent below it, and each glyph's top row sits g.top
  // above the baseline.
  const long long baseline = y + mAscent;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p)
  {
    const Glyph& g = GetGlyph(NextCodepoint(p));
    const long long gx = pen + g.left, gy = baseline - g.top;
    // The pen moves before clipping, so a glyph wholly outside the area still moves the ones after
    // it.
    pen += g.advance;
    // This intersects the glyph's ink with the drawable area. An empty or fully clipped glyph
    // gives x1 <= x0 or y1 <= y0, so the loops read none of its coverage.
    const long long x0 = std::max<long long>(gx, area.left), x1 = std::min<long long>(gx + g.width, area.right);
    const long long y0 = std::max<long long>(gy, area.top), y1 = std::min<long long>(gy + g.rows, area.bottom);
    for (long long py = y0; py < y1; ++py)
    {
      const std::uint8_t* cov = g.coverage.data() + (py - gy) * g.width;
      LICE_pixel* d = dest.GetBits() + py * dest.GetRowSpan();
      for (long long px = x0; px < x1; ++px)
      {
        const unsigned c = cov[px - gx];
        // Alpha scales the coverage: alpha 128 with coverage 255 gives (128·255 + 127) / 255 =
        // 128.
        if (c) d[px] = BlendPixel(d[px], color, static_cast<int>((alpha * c + 127u) / 255u));
      }
    }
  }
}
