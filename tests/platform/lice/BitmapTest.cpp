/*
 * Checks the pixel packing macros, the limits of LICE_SizeAllowed and how LICE_MemBitmap behaves
 * when made and resized. A refused size or a failed allocation must leave the bitmap with its old
 * size and pixels.
 */
#include "LICE_Bitmap.h"

#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

TEST(Bitmap, PixelHelpersPackArgb)
{
  constexpr LICE_pixel p = LICE_ARGB(0x12, 0x34, 0x56, 0x78);
  // Checked at compile time, so a wrong byte order fails the build rather than the run.
  static_assert(p == 0x12345678u, "ARGB order");
  EXPECT_EQ(LICE_GETA(p), 0x12);
  EXPECT_EQ(LICE_GETR(p), 0x34);
  EXPECT_EQ(LICE_GETG(p), 0x56);
  EXPECT_EQ(LICE_GETB(p), 0x78);
}

TEST(Bitmap, SizeLimits)
{
  struct Case
  {
    int w, h;
    bool allowed;
  };
  // These cases expect a cap on area as well as on each side: kLiceMaxSide × 4096 passes, but one
  // more row or column fails. Negative or extreme sides always fail.
  const Case cases[] = {
    {0, 0, true},
    {1, 1, true},
    {kLiceMaxSide, 4096, true},
    {kLiceMaxSide, 4097, false},
    {4097, kLiceMaxSide, false},
    {kLiceMaxSide + 1, 1, false},
    {1, kLiceMaxSide + 1, false},
    {-1, 1, false},
    {1, -1, false},
    {INT_MAX, INT_MAX, false},
    {INT_MIN, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(LICE_SizeAllowed(c.w, c.h), c.allowed) << c.w << " x " << c.h;
}

TEST(Bitmap, NewBitmapIsTransparentBlack)
{
  LICE_MemBitmap bmp(3, 2);
  ASSERT_EQ(bmp.GetWidth(), 3);
  ASSERT_EQ(bmp.GetHeight(), 2);
  // A row span equal to the width means the rows are packed with no padding.
  EXPECT_EQ(bmp.GetRowSpan(), 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bmp.GetBits()[i], 0u);
}

TEST(Bitmap, ResizeToSameSizeKeepsPixelsOtherSizeClears)
{
  LICE_MemBitmap bmp(2, 2);
  bmp.GetBits()[3] = 0xFF112233u;
  EXPECT_TRUE(bmp.Resize(2, 2));
  EXPECT_EQ(bmp.GetBits()[3], 0xFF112233u);
  EXPECT_TRUE(bmp.Resize(4, 1));
  EXPECT_EQ(bmp.GetWidth(), 4);
  EXPECT_EQ(bmp.GetHeight(), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bmp.GetBits()[i], 0u);
}

TEST(Bitmap, RefusedResizeLeavesBitmapAsItWas)
{
  LICE_MemBitmap bmp(2, 3);
  bmp.GetBits()[5] = 7;
  // The last size passes the per-side limit but not the area cap.
  for (auto size : {std::pair<int, int>{-1, 3}, {kLiceMaxSide + 1, 1}, {kLiceMaxSide, kLiceMaxSide}})
  {
    EXPECT_FALSE(bmp.Resize(size.first, size.second));
    EXPECT_EQ(bmp.GetWidth(), 2);
    EXPECT_EQ(bmp.GetHeight(), 3);
    EXPECT_EQ(bmp.GetBits()[5], 7u);
  }
}

TEST(Bitmap, ResizeWithoutMemoryLeavesBitmapAsItWas)
{
  LICE_MemBitmap bmp(2, 3);
  bmp.GetBits()[5] = 7;
  {
    // Inside the probe's scope the 30 × 30 resize is expected to fail at its first allocation, and
    // the old 2 × 3 contents must survive it.
    AllocationProbe probe(1);
    EXPECT_FALSE(bmp.Resize(30, 30));
  }
  EXPECT_EQ(bmp.GetWidth(), 2);
  EXPECT_EQ(bmp.GetHeight(), 3);
  EXPECT_EQ(bmp.GetBits()[5], 7u);
}

TEST(Bitmap, ZeroSideGivesEmptyBitmap)
{
  // A zero side collapses both sides to zero with no pixel storage, and a negative side is refused
  // the same way.
  LICE_MemBitmap bmp(5, 0);
  EXPECT_EQ(bmp.GetWidth(), 0);
  EXPECT_EQ(bmp.GetHeight(), 0);
  EXPECT_EQ(bmp.GetBits(), nullptr);
  LICE_MemBitmap refused(-3, 2);
  EXPECT_EQ(refused.GetWidth(), 0);
  EXPECT_EQ(refused.GetHeight(), 0);
}

} // namespace
