/*
 * Tests LICE_DrawText against real glyph output. Text is measured with a null bitmap and the
 * measure flag, then drawn white on black bitmaps, and LitBox finds where the ink landed.
 * Placement tests compare that ink box with the measured width and height for each alignment.
 * Other tests compare whole pixel vectors between two renderings: clipped against unclipped,
 * shifted against a reference, or drawn with different font flags.
 */
#include "LICE_Text.h"

#include "TestBitmaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace
{

// Pixel checks compare against these exact values, so PartlyLit counts every other value as a
// blended edge.
constexpr LICE_pixel kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
constexpr int kAntialiased = LICE_FONT_ANTIALIAS;

// Defaults to antialiased; passing 0 asks for the same face without antialiasing. The first tests
// assert the result is non-null, and later tests rely on that.
LICE_CachedFont* Verdana18(int flags = kAntialiased)
{
  return LICE_GetCachedFont("Verdana", 18, flags);
}

// Width and height of the text's box.
std::pair<int, int> Measure(LICE_CachedFont* font, const char* text)
{
  // Measuring keeps the rectangle's origin and sets right and bottom to origin plus size, so
  // starting at (0, 0) makes them the width and height. The bitmap may be null because nothing is
  // drawn.
  LICE_Rect r(0, 0, 0, 0);
  EXPECT_TRUE(LICE_DrawText(nullptr, font, text, &r, LICE_TEXT_LEFT, kWhite, nullptr, true));
  return {r.right, r.bottom};
}

TEST(Text, CentredTextLightsOnlyItsBox)
{
  LICE_CachedFont* font = Verdana18();
  ASSERT_NE(font, nullptr);
  const auto [w, h] = Measure(font, "Vorgal");
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);

  // Like the preamp name's text area: 16 pixels high, less than the font size; no clipping to it.
  LICE_MemBitmap bmp(140, 60);
  Clear(bmp, kBlack);
  LICE_Rect area(29, 20, 109, 36);
  ASSERT_TRUE(LICE_DrawText(&bmp, font, "Vorgal", &area, LICE_TEXT_CENTER, kWhite));
  EXPECT_EQ(area.left, 29); // drawing leaves the rectangle alone
  EXPECT_EQ(area.right, 109);

  // The area is 80 wide, so centring puts the measured box's left edge at 29 plus half the spare
  // width; a width of 60 would give 29 + 10 = 39.
  const int left = 29 + (80 - w) / 2;
  const LICE_Rect lit = LitBox(bmp, kBlack);
  // Without this, an empty box (left INT_MAX, right INT_MIN) would pass every bound below.
  ASSERT_LT(lit.left, lit.right);
  EXPECT_GE(lit.left, left);
  EXPECT_LE(lit.right, left + w);
  EXPECT_GE(lit.top, 20);
  // The ink may run below the 16-pixel area, down to the measured height, because drawing does not
  // clip to the rectangle.
  EXPECT_LE(lit.bottom, 20 + h);
  // Centred: the ink's middle is within two pixels of the area's.
  EXPECT_LE(std::abs((lit.left + lit.right) - (29 + 109)), 4);
  // The capital reaches the upper half of the box, the 'g' the lower part.
  EXPECT_LT(lit.top, 20 + h / 2);
  EXPECT_GT(lit.bottom, 20 + h * 3 / 4);
}

TEST(Text, AlignmentPlacesTheMeasuredBox)
{
  LICE_CachedFont* font = Verdana18();
  ASSERT_NE(font, nullptr);
  const auto [w, h] = Measure(font, "Tessik Cab");
  struct Case
  {
    LICE_TextAlign align;
    int boxLeft;
  };
  const LICE_Rect area(30, 5, 170, 21);
  // Expected left edge of the measured box in the 140-wide area. Left alignment puts it at 30,
  // centring at 30 plus half the spare width, and right alignment so the box ends at 170.
  const Case cases[] = {{LICE_TEXT_LEFT, 30}, {LICE_TEXT_CENTER, 30 + (140 - w) / 2}, {LICE_TEXT_RIGHT, 170 - w}};
  for (const Case& c : cases)
  {
    LICE_MemBitmap bmp(200, 40);
    Clear(bmp, kBlack);
    LICE_Rect r = area;
    ASSERT_TRUE(LICE_DrawText(&bmp, font, "Tessik Cab", &r, c.align, kWhite));
    const LICE_Rect lit = LitBox(bmp, kBlack);
    // Ink must stay inside the measured box placed there; streaming the alignment labels a failing
    // case.
    EXPECT_GE(lit.left, c.boxLeft) << c.align;
    EXPECT_LE(lit.right, c.boxLeft + w) << c.align;
    EXPECT_GE(lit.top, area.top) << c.align;
    EXPECT_LE(lit.bottom, area.top + h) << c.align;
  }
}

TEST(Text, MeasureDrawsNothingAndSizesTheRect)
{
  LICE_CachedFont* font = Verdana18();
  LICE_MemBitmap bmp(100, 40);
  Clear(bmp, kBlack);
  LICE_Rect r(7, 3, 8, 4);
  // With a real bitmap and the measure flag set, only the rectangle changes: right and bottom
  // become 7 + w and 3 + h, and every pixel stays black.
  ASSERT_TRUE(LICE_DrawText(&bmp, font, "Vorgal", &r, LICE_TEXT_CENTER, kWhite, nullptr, true));
  const auto [w, h] = Measure(font, "Vorgal");
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.right, 7 + w);
  EXPECT_EQ(r.bottom, 3 + h);
  EXPECT_EQ(Pixels(bmp), std::vector<LICE_pixel>(100 * 40, kBlack));
}

TEST(Text, LongerTextMeasuresWider)
{
  LICE_CachedFont* font = Verdana18();
  EXPECT_LT(Measure(font, "Vorgal").first, Measure(font, "Vorgal Cab").first);
  EXPECT_EQ(Measure(font, "Vorgal").second, Measure(font, "Vorgal Cab").second);
}

TEST(Text, EmptyTextDrawsNothingAndSucceeds)
{
  LICE_CachedFont* font = Verdana18();
  LICE_MemBitmap bmp(20, 20);
  Clear(bmp, kBlack);
  LICE_Rect r(0, 0, 20, 20);
  EXPECT_TRUE(LICE_DrawText(&bmp, font, "", &r, LICE_TEXT_CENTER, kWhite));
  // Null text is treated like empty text: the call succeeds and nothing is drawn.
  EXPECT_TRUE(LICE_DrawText(&bmp, font, nullptr, &r, LICE_TEXT_CENTER, kWhite));
  EXPECT_EQ(Pixels(bmp), std::vector<LICE_pixel>(20 * 20, kBlack));
  EXPECT_EQ(Measure(font, ""), std::make_pair(0, 0));
}

TEST(Text, BoldIsWider)
{
  EXPECT_GT(Measure(Verdana18(kAntialiased | LICE_FONT_BOLD), "Vorgal").first, Measure(Verdana18(), "Vorgal").first);
}

TEST(Text, ItalicDrawsDifferently)
{
  LICE_MemBitmap upright(120, 30), italic(120, 30);
  Clear(upright, kBlack);
  Clear(italic, kBlack);
  LICE_Rect r(0, 0, 120, 30);
  ASSERT_TRUE(LICE_DrawText(&upright, Verdana18(), "Vorgal", &r, LICE_TEXT_LEFT, kWhite));
  ASSERT_TRUE(
    LICE_DrawText(&italic, Verdana18(kAntialiased | LICE_FONT_ITALIC), "Vorgal", &r, LICE_TEXT_LEFT, kWhite));
  // Only checks that the two images differ, not how the slant looks.
  EXPECT_NE(Pixels(upright), Pixels(italic));
}

// Counts pixels whose grey level is strictly between black and white.
int PartlyLit(const LICE_MemBitmap& bmp)
{
  int n = 0;
  // Anything other than the two exact values counts, so antialiased edges of white text on black
  // show up as partly lit.
  for (LICE_pixel p : Pixels(bmp)) n += p != kBlack && p != kWhite;
  return n;
}

TEST(Text, AntialiasingOnGivesGreyEdgesOffGivesNone)
{
  LICE_MemBitmap smooth(120, 30), sharp(120, 30);
  Clear(smooth, kBlack);
  Clear(sharp, kBlack);
  LICE_Rect r(0, 0, 120, 30);
  ASSERT_TRUE(LICE_DrawText(&smooth, Verdana18(), "Vorgal", &r, LICE_TEXT_LEFT, kWhite));
  ASSERT_TRUE(LICE_DrawText(&sharp, Verdana18(0), "Vorgal", &r, LICE_TEXT_LEFT, kWhite));
  EXPECT_GT(PartlyLit(smooth), 0);
  EXPECT_EQ(PartlyLit(sharp), 0);
  // Makes sure the drawing without antialiasing produced ink, so its zero count does not come from
  // an empty image.
  EXPECT_LT(LitBox(sharp, kBlack).left, LitBox(sharp, kBlack).right);
}

TEST(Text, ColourAndItsAlphaAreBlended)
{
  LICE_MemBitmap bmp(120, 30);
  Clear(bmp, kBlack);
  LICE_Rect r(0, 0, 120, 30);
  ASSERT_TRUE(LICE_DrawText(&bmp, Verdana18(0), "Vorgal", &r, LICE_TEXT_LEFT, LICE_ARGB(128, 255, 0, 0)));
  // Without antialiasing each pixel is either untouched or fully covered. Colour alpha 128 over
  // black scales red 255 to about 128 and leaves the result opaque, so only these two values may
  // appear.
  for (LICE_pixel p : Pixels(bmp)) EXPECT_TRUE(p == kBlack || p == LICE_ARGB(255, 128, 0, 0)) << std::hex << p;
}

// Draws "Vorgal" left-aligned at (x, y) into a w × h black bitmap.
LICE_MemBitmap* DrawAt(int w, int h, int x, int y, const LICE_Rect* clip)
{
  // The caller owns the returned bitmap; the tests wrap it in std::unique_ptr.
  auto* bmp = new LICE_MemBitmap(w, h);
  Clear(*bmp, kBlack);
  // A 100 by 16 text rectangle at (x, y). x + 100 and y + 16 stay within int for every offset used
  // below.
  LICE_Rect r(x, y, x + 100, y + 16);
  EXPECT_TRUE(LICE_DrawText(bmp, Verdana18(), "Vorgal", &r, LICE_TEXT_LEFT, kWhite, clip));
  return bmp;
}

TEST(Text, ClipRectangleKeepsTheRestUntouched)
{
  std::unique_ptr<LICE_MemBitmap> whole(DrawAt(100, 30, 5, 4, nullptr));
  const LICE_Rect clip(20, 8, 40, 14);
  // The same drawing with only the clip changed, so any pixel difference comes from clipping.
  std::unique_ptr<LICE_MemBitmap> clipped(DrawAt(100, 30, 5, 4, &clip));
  int litInside = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x)
    {
      const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      // Inside the clip each pixel must match the unclipped drawing; outside it must stay black.
      const LICE_pixel want = inside ? whole->GetBits()[y * 100 + x] : kBlack;
      ASSERT_EQ(clipped->GetBits()[y * 100 + x], want) << x << "," << y;
      litInside += inside && want != kBlack;
    }
  // Makes sure the clip covered some ink; otherwise an all-black result would pass.
  EXPECT_GT(litInside, 0);
}

TEST(Text, TextOverTheBitmapEdgesShowsItsVisiblePart)
{
  // Reference: the whole text in a larger bitmap; then the same text pushed over each edge.
  std::unique_ptr<LICE_MemBitmap> big(DrawAt(140, 60, 20, 20, nullptr));
  struct Case
  {
    int x, y;
  };
  // Offsets that push the text past the left, top, right and bottom edges, then wholly off the
  // bitmap, including the extremes of int.
  const Case cases[] = {{-10, 2}, {2, -9}, {40, 2}, {2, 20}, {-200, 0}, {0, -100}, {INT_MIN, 0}, {0, INT_MAX - 20}};
  for (const Case& c : cases)
  {
    std::unique_ptr<LICE_MemBitmap> small(DrawAt(60, 30, c.x, c.y, nullptr));
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x)
      {
        // Maps a small-bitmap pixel to the reference, where the text starts at (20, 20): for c.x =
        // -10, x = 0 gives bx = 30. The arithmetic is in long long because c.x of INT_MIN or c.y
        // of INT_MAX - 20 would overflow int.
        const long long bx = x - static_cast<long long>(c.x) + 20, by = y - static_cast<long long>(c.y) + 20;
        // Pixels that map outside the reference bitmap can only be black.
        const LICE_pixel want = bx >= 0 && bx < 140 && by >= 0 && by < 60 ? big->GetBits()[by * 140 + bx] : kBlack;
        ASSERT_EQ(small->GetBits()[y * 60 + x], want) << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

TEST(Text, MalformedUtf8IsHarmless)
{
  LICE_CachedFont* font = Verdana18();
  // Each string is malformed UTF-8. Drawing must succeed and the measured width must stay
  // positive, so the bad bytes are measured rather than dropped.
  const char* texts[] = {"\xC3",
                         "\xE2\x82",
                         "\xF0\x9F\x98",
                         "\xFF\xFE",
                         "\xC0\xAF",
                         "\xED\xA0\x80",
                         ("a\x80"
                          "b")};
  for (const char* t : texts)
  {
    LICE_MemBitmap bmp(100, 30);
    LICE_Rect r(0, 0, 100, 30);
    EXPECT_TRUE(LICE_DrawText(&bmp, font, t, &r, LICE_TEXT_CENTER, kWhite));
    EXPECT_GT(Measure(font, t).first, 0);
  }
  // Two bytes of one character measure as that character, not as two replacements.
  EXPECT_LT(Measure(font, "\xC3\xA9").first, Measure(font, "\xC3\xC3").first);
}

} // namespace
