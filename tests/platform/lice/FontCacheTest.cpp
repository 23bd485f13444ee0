/*
 * Checks LICE_GetCachedFont and LICE_DrawText. It covers refused sizes and null arguments, which
 * must draw nothing, the fallback for an unknown face name, and cache identity by name, size and
 * style flags. It also checks that a font stays correct after allocation failures during drawing
 * or creation, and that threads creating fonts and drawing at once get the same pixels. Clear,
 * Pixels and LitBox come from TestBitmaps.h.
 */
#include "LICE_Text.h"

#include "TestBitmaps.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace
{

constexpr LICE_pixel kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
constexpr int kAntialiased = LICE_FONT_ANTIALIAS;

LICE_CachedFont* Verdana18(int flags = kAntialiased)
{
  return LICE_GetCachedFont("Verdana", 18, flags);
}

TEST(FontCache, NoFontMeansFalse)
{
  // Sizes of zero or below, and above kLiceMaxFontPixels, give no font, and so does a null name.
  for (int size : {0, -5, kLiceMaxFontPixels + 1, INT_MAX})
    EXPECT_EQ(LICE_GetCachedFont("Verdana", size, kAntialiased), nullptr) << size;
  EXPECT_EQ(LICE_GetCachedFont(nullptr, 18, kAntialiased), nullptr);

  LICE_MemBitmap bmp(20, 20);
  Clear(bmp, kBlack);
  LICE_Rect r(0, 0, 20, 20);
  // A null font makes drawing fail even for empty text, as does a null rectangle. The final check
  // confirms that no pixel changed.
  EXPECT_FALSE(LICE_DrawText(&bmp, nullptr, "Vorgal", &r, LICE_TEXT_CENTER, kWhite));
  EXPECT_FALSE(LICE_DrawText(&bmp, nullptr, "", &r, LICE_TEXT_CENTER, kWhite));
  EXPECT_FALSE(LICE_DrawText(&bmp, Verdana18(), "Vorgal", nullptr, LICE_TEXT_CENTER, kWhite));
  EXPECT_EQ(Pixels(bmp), std::vector<LICE_pixel>(20 * 20, kBlack));
}

TEST(FontCache, UnknownFontNameFallsBackAndDraws)
{
  LICE_CachedFont* font = LICE_GetCachedFont("No Such Typeface Anywhere", 18, kAntialiased);
  ASSERT_NE(font, nullptr);
  LICE_MemBitmap bmp(120, 30);
  Clear(bmp, kBlack);
  LICE_Rect r(0, 0, 120, 30);
  EXPECT_TRUE(LICE_DrawText(&bmp, font, "Vorgal", &r, LICE_TEXT_LEFT, kWhite));
  const LICE_Rect lit = LitBox(bmp, kBlack);
  // A lit box with left < right is taken as proof that the fallback face drew something.
  EXPECT_LT(lit.left, lit.right);
}

TEST(FontCache, CacheSharesFontsByNameSizeAndStyle)
{
  LICE_CachedFont* font = Verdana18();
  // The same key returns the same pointer. A change of size, bold, italic, antialias flag or name
  // returns a different object.
  EXPECT_EQ(Verdana18(), font);
  EXPECT_NE(LICE_GetCachedFont("Verdana", 17, kAntialiased), font);
  EXPECT_NE(Verdana18(kAntialiased | LICE_FONT_BOLD), font);
  EXPECT_NE(Verdana18(kAntialiased | LICE_FONT_ITALIC), font);
  EXPECT_NE(Verdana18(0), font);
  EXPECT_NE(LICE_GetCachedFont("Verdana Other", 18, kAntialiased), font);
  // Bits that mean nothing do not make another font.
  EXPECT_EQ(Verdana18(kAntialiased | 0x100), font);
}

// Draws "Vorgal" left-aligned at the top left of a black 200 × 60 bitmap.
std::vector<LICE_pixel> DrawVorgal(LICE_CachedFont* font)
{
  LICE_MemBitmap bmp(200, 60);
  Clear(bmp, kBlack);
  LICE_Rect r(0, 0, 200, 60);
  // EXPECT_TRUE only records a failure, so the pixels are still returned for comparison.
  EXPECT_TRUE(LICE_DrawText(&bmp, font, "Vorgal", &r, LICE_TEXT_LEFT, kWhite));
  return Pixels(bmp);
}

TEST(FontCache, FontStaysUsableAfterRunningOutOfMemory)
{
  // failAt moves the failing allocation one step further each time. The twin entry never sees a
  // failure, so it gives the reference drawing.
  for (long failAt = 1; failAt < 200; ++failAt)
  {
    // A fresh size each time, so that every glyph is rendered (and allocated) again. Font
    // matching ignores letter case: the lower-case name gives the same face in its own entry.
    const int size = 30 + static_cast<int>(failAt);
    LICE_CachedFont* font = LICE_GetCachedFont("Verdana", size, kAntialiased);
    LICE_CachedFont* twin = LICE_GetCachedFont("verdana", size, kAntialiased);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(twin, font);
    long count = 0;
    {
      AllocationProbe probe(failAt);
      LICE_MemBitmap bmp(200, 60);
      LICE_Rect r(0, 0, 200, 60);
      // Drawing is expected to report success even when an allocation inside it fails.
      EXPECT_TRUE(LICE_DrawText(&bmp, font, "Vorgal", &r, LICE_TEXT_LEFT, kWhite));
      count = probe.Count();
    }
    EXPECT_EQ(DrawVorgal(font), DrawVorgal(twin)) << "allocation " << failAt;
    // Once failAt passes the number of allocations the draw made, nothing failed, and every
    // failure point has been tried.
    if (failAt > count) return;
  }
  FAIL() << "drawing kept allocating";
}

// A creation that fails for lack of memory must not be remembered, so the same key asked again
// must succeed.
TEST(FontCache, FontNotMadeForLackOfMemoryIsMadeLater)
{
  {
    AllocationProbe probe(1);
    EXPECT_EQ(LICE_GetCachedFont("Verdana", 29, LICE_FONT_BOLD), nullptr);
  }
  EXPECT_NE(LICE_GetCachedFont("Verdana", 29, LICE_FONT_BOLD), nullptr);
}

TEST(FontCache, ThreadsMakingAndDrawingAtOnceGetTheSamePixels)
{
  // The reference comes from the lower-case entry, so the threads' first requests for "Verdana" 19
  // race to create that entry.
  const std::vector<LICE_pixel> expected = DrawVorgal(LICE_GetCachedFont("verdana", 19, kAntialiased));
  // Each thread writes only its own slot, and the join orders those writes before the final
  // comparison, so no lock is needed.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &expected, &mismatches] {
      for (int i = 0; i < 50; ++i)
      {
        // All threads ask for the same new font at once, and for others besides.
        LICE_GetCachedFont("DejaVu Sans", 10 + (i + t) % 20, kAntialiased);
        // The comparison result converts to 1 for each drawing that differs.
        mismatches[t] += DrawVorgal(LICE_GetCachedFont("Verdana", 19, kAntialiased)) != expected;
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
