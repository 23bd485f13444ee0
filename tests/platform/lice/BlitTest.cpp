/*
 * Checks the blend arithmetic of LICE_Blit and LICE_FillRect on single pixels. It then runs
 * parameterised cases in which blits, fills and outlines onto a 10 × 8 background are compared
 * pixel by pixel with a reference model. RefBlend gives the colour of a blended pixel and Inside
 * decides which pixels may change. Every geometry case is crossed with the three entries of
 * kModes, and null, self and empty bitmaps must leave pixels untouched.
 */
#include "LICE_Blit.h"

#include "TestBitmaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// ---- blend arithmetic ----

struct BlendCase
{
  int srcAlpha;
  float weight;
  LICE_pixel expected;
};

TEST(Blend, SourceAlphaTimesWeightOverOpaqueDestination)
{
  const LICE_pixel dst = LICE_ARGB(255, 0, 50, 255);
  // Worked case at alpha 128, weight 1: k = 128, so red = (200·128 + 0·127 + 127) / 255 = 100 and
  // blue = (0 + 255·127 + 127) / 255 = 127. At weight 0.5, k becomes 64. Weights above 1 act as 1,
  // and negative or NaN weights act as 0, leaving the destination unchanged.
  const BlendCase cases[] = {
    {0, 1.0f, dst},
    {255, 1.0f, LICE_ARGB(255, 200, 100, 0)},
    {128, 1.0f, LICE_ARGB(255, 100, 75, 127)},
    {0, 0.5f, dst},
    {255, 0.5f, LICE_ARGB(255, 100, 75, 127)},
    {128, 0.5f, LICE_ARGB(255, 50, 63, 191)},
    {255, 0.0f, dst},
    {255, 2.0f, LICE_ARGB(255, 200, 100, 0)},
    {255, -1.0f, dst},
    {255, std::nanf(""), dst},
  };
  for (const BlendCase& c : cases)
  {
    LICE_MemBitmap src(1, 1), out(1, 1);
    src.GetBits()[0] = LICE_ARGB(c.srcAlpha, 200, 100, 0);
    out.GetBits()[0] = dst;
    // The same expectations must hold for a blit and for a fill with the source colour, so both
    // paths share one blend rule.
    LICE_Blit(&out, &src, 0, 0, LICE_Rect(0, 0, 1, 1), c.weight, LICE_BLIT_BLEND);
    EXPECT_EQ(out.GetBits()[0], c.expected) << "alpha " << c.srcAlpha << " weight " << c.weight;

    out.GetBits()[0] = dst;
    LICE_FillRect(&out, LICE_Rect(0, 0, 1, 1), src.GetBits()[0], c.weight, LICE_BLIT_BLEND);
    EXPECT_EQ(out.GetBits()[0], c.expected) << "fill, alpha " << c.srcAlpha << " weight " << c.weight;
  }
}

// Over a transparent destination the alpha mixes toward 255: (255·128 + 0·127 + 127) / 255 = 128.
// The white channels give the same 128, so the result is not premultiplied by the old alpha.
TEST(Blend, TransparentDestinationTakesTheMixFactorAsAlpha)
{
  LICE_MemBitmap src(1, 1), out(1, 1);
  src.GetBits()[0] = LICE_ARGB(128, 255, 255, 255);
  out.GetBits()[0] = 0;
  LICE_Blit(&out, &src, 0, 0, LICE_Rect(0, 0, 1, 1), 1.0f, LICE_BLIT_BLEND);
  EXPECT_EQ(out.GetBits()[0], LICE_ARGB(128, 128, 128, 128));
}

TEST(Blend, CopyIgnoresAlphaAndWeight)
{
  LICE_MemBitmap src(1, 1), out(1, 1);
  src.GetBits()[0] = LICE_ARGB(10, 1, 2, 3);
  out.GetBits()[0] = 0xFFFFFFFFu;
  // A weight of zero still copies the source pixel, alpha included.
  LICE_Blit(&out, &src, 0, 0, LICE_Rect(0, 0, 1, 1), 0.0f, LICE_BLIT_COPY);
  EXPECT_EQ(out.GetBits()[0], LICE_ARGB(10, 1, 2, 3));
  LICE_FillRect(&out, LICE_Rect(0, 0, 1, 1), LICE_ARGB(0, 9, 9, 9), 0.0f, LICE_BLIT_COPY);
  EXPECT_EQ(out.GetBits()[0], LICE_ARGB(0, 9, 9, 9));
}

// ---- clipping, against a per-pixel reference ----

constexpr int kDestW = 10, kDestH = 8;
constexpr LICE_pixel kBackground = 0xFF203040u;

// Reference blend. The weight is clamped to [0, 1] with NaN taken as 0, and turned into 256ths. k
// is the source alpha scaled by that weight, rounded by +128 then >> 8; at weight 1 this gives k
// equal to the source alpha exactly. Each channel is then rounded to the nearest value by +127 /
// 255, and the destination alpha is mixed toward 255.
LICE_pixel RefBlend(LICE_pixel d, LICE_pixel s, float weight)
{
  const float w = std::isnan(weight) ? 0.0f : std::fmin(std::fmax(weight, 0.0f), 1.0f);
  const long k = ((s >> 24) * std::lround(w * 256.0f) + 128) >> 8;
  auto mix = [k](long sc, long dc) { return static_cast<LICE_pixel>((sc * k + dc * (255 - k) + 127) / 255); };
  return (mix(255, d >> 24) << 24) | (mix((s >> 16) & 0xFF, (d >> 16) & 0xFF) << 16) |
    (mix((s >> 8) & 0xFF, (d >> 8) & 0xFF) << 8) | mix(s & 0xFF, d & 0xFF);
}

// Half-open test: left and top are inside, right and bottom are not. The long long arguments let
// coordinates derived from INT_MIN or INT_MAX cases arrive without overflow.
bool Inside(long long x, long long y, const LICE_Rect& r)
{
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Each of the 12 pixels differs in every channel, so a pixel taken from the wrong place shows in
// the comparison. The caller owns the returned bitmap.
LICE_MemBitmap* MakeSource()
{
  auto* src = new LICE_MemBitmap(4, 3);
  for (int i = 0; i < 12; ++i) src->GetBits()[i] = LICE_ARGB(40 + 18 * i, 10 * i, 255 - 10 * i, 7 * i);
  return src;
}

struct BlitCase
{
  const char* name;
  int dstX, dstY;
  LICE_Rect srcRect;
  bool hasClip;
  LICE_Rect clip;
};

const LICE_Rect kWholeSource(0, 0, 4, 3);

// The cases cover offsets over every edge, placements wholly outside, extreme int positions, and
// source rectangles that overrun the source, are empty or are inverted. They also cover clip
// rectangles that are inside, cross the edges, are empty, inverted or extreme. Inverted rectangles
// expect nothing drawn, because Inside rejects every point of them.
const BlitCase kBlits[] = {
  {"Inside", 3, 2, kWholeSource, false, {}},
  {"OverLeftAndTopEdges", -2, -1, kWholeSource, false, {}},
  {"OverRightAndBottomEdges", 8, 6, kWholeSource, false, {}},
  {"WhollyLeft", -4, 0, kWholeSource, false, {}},
  {"WhollyRight", kDestW, 0, kWholeSource, false, {}},
  {"WhollyAbove", 0, -3, kWholeSource, false, {}},
  {"WhollyBelow", 0, kDestH, kWholeSource, false, {}},
  {"ExtremePositionsLow", INT_MIN, INT_MIN, kWholeSource, false, {}},
  {"ExtremePositionsHigh", INT_MAX, INT_MAX - 1, kWholeSource, false, {}},
  {"SourceRectBeyondSource", 1, 1, LICE_Rect(-1, -1, 6, 5), false, {}},
  {"SourceRectPart", 0, 0, LICE_Rect(1, 1, 3, 3), false, {}},
  {"SourceRectExtreme", 0, 0, LICE_Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), false, {}},
  {"EmptySourceRect", 2, 2, LICE_Rect(2, 0, 2, 3), false, {}},
  {"InvertedSourceRect", 2, 2, LICE_Rect(3, 2, 1, 0), false, {}},
  {"ClipInside", 3, 2, kWholeSource, true, LICE_Rect(4, 3, 6, 5)},
  {"ClipOverDestEdges", -1, -1, kWholeSource, true, LICE_Rect(-5, -5, 2, 2)},
  {"ClipEmpty", 3, 2, kWholeSource, true, LICE_Rect(5, 3, 5, 6)},
  {"ClipInverted", 3, 2, kWholeSource, true, LICE_Rect(6, 4, 3, 2)},
  {"ClipExtreme", 7, 6, kWholeSource, true, LICE_Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX)},
};

struct ModeCase
{
  LICE_BlitMode mode;
  float weight;
};
const ModeCase kModes[] = {{LICE_BLIT_COPY, 1.0f}, {LICE_BLIT_BLEND, 1.0f}, {LICE_BLIT_BLEND, 0.5f}};

// Test name: the case's name and the mode.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Case, ModeCase>>& info)
{
  const ModeCase& m = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).name) +
    (m.mode == LICE_BLIT_COPY ? "_Copy"
       : m.weight == 1.0f     ? "_Blend"
                              : "_BlendHalf");
}

// Lets gtest print a parameter by name in failure messages instead of dumping its bytes.
void PrintTo(const BlitCase& c, std::ostream* os)
{
  *os << c.name;
}
void PrintTo(const ModeCase& m, std::ostream* os)
{
  *os << (m.mode == LICE_BLIT_COPY ? "copy" : "blend") << " weight " << m.weight;
}

class BlitClip : public ::testing::TestWithParam<std::tuple<BlitCase, ModeCase>>
{
};

TEST_P(BlitClip, WritesExactlyTheVisiblePart)
{
  const BlitCase& c = std::get<0>(GetParam());
  const ModeCase& m = std::get<1>(GetParam());
  std::unique_ptr<LICE_MemBitmap> src(MakeSource());
  LICE_MemBitmap out(kDestW, kDestH);
  for (int i = 0; i < kDestW * kDestH; ++i) out.GetBits()[i] = kBackground;
  // A case without a clip passes a null clip pointer.
  LICE_Blit(&out, src.get(), c.dstX, c.dstY, c.srcRect, m.weight, m.mode, c.hasClip ? &c.clip : nullptr);

  std::vector<LICE_pixel> expected(kDestW * kDestH, kBackground);
  for (int y = 0; y < kDestH; ++y)
    for (int x = 0; x < kDestW; ++x)
    {
      // Maps the destination pixel back into source coordinates in long long, because dstX and
      // srcRect.left can both be INT_MIN. For example, OverLeftAndTopEdges at (-2, -1) maps
      // destination x 0 to source x 2, so only source columns 2 and 3 and rows 1 and 2 appear.
      const long long sx = x - static_cast<long long>(c.dstX) + c.srcRect.left;
      const long long sy = y - static_cast<long long>(c.dstY) + c.srcRect.top;
      // A pixel may change only when it is inside the clip, inside the requested source rectangle
      // and inside the real 4 × 3 source. A source rectangle reaching past the source is therefore
      // cut to the source.
      if ((c.hasClip && !Inside(x, y, c.clip)) || !Inside(sx, sy, c.srcRect) || !Inside(sx, sy, kWholeSource))
        continue;
      // 4 is the row span of the source bitmap.
      const LICE_pixel s = src->GetBits()[sy * 4 + sx];
      expected[y * kDestW + x] = m.mode == LICE_BLIT_COPY ? s : RefBlend(kBackground, s, m.weight);
    }
  EXPECT_EQ(Pixels(out), expected);
}

INSTANTIATE_TEST_SUITE_P(Blit, BlitClip, ::testing::Combine(::testing::ValuesIn(kBlits), ::testing::ValuesIn(kModes)),
                         CaseName<BlitCase>);

TEST(Blit, NullOrSameBitmapDrawsNothing)
{
  std::unique_ptr<LICE_MemBitmap> src(MakeSource());
  const std::vector<LICE_pixel> before = Pixels(*src);
  // A blit from a bitmap onto itself, like any null argument, is expected to draw nothing.
  LICE_Blit(src.get(), src.get(), 1, 1, kWholeSource, 1.0f, LICE_BLIT_COPY);
  LICE_Blit(src.get(), nullptr, 0, 0, kWholeSource, 1.0f, LICE_BLIT_COPY);
  LICE_Blit(nullptr, src.get(), 0, 0, kWholeSource, 1.0f, LICE_BLIT_COPY);
  LICE_FillRect(nullptr, kWholeSource, 0, 1.0f, LICE_BLIT_COPY);
  LICE_DrawRect(nullptr, kWholeSource, 0, 1.0f, LICE_BLIT_COPY);
  EXPECT_EQ(Pixels(*src), before);
}

TEST(Blit, EmptyBitmapsAreHarmless)
{
  std::unique_ptr<LICE_MemBitmap> src(MakeSource());
  const std::vector<LICE_pixel> before = Pixels(*src);
  // A default-made bitmap has no pixels; using it as the destination or the source must not touch
  // the other bitmap.
  LICE_MemBitmap empty;
  LICE_Blit(&empty, src.get(), 0, 0, kWholeSource, 1.0f, LICE_BLIT_COPY);
  LICE_Blit(src.get(), &empty, 0, 0, kWholeSource, 1.0f, LICE_BLIT_COPY);
  LICE_FillRect(&empty, kWholeSource, 0, 1.0f, LICE_BLIT_COPY);
  LICE_DrawRect(&empty, kWholeSource, 0, 1.0f, LICE_BLIT_COPY);
  EXPECT_EQ(Pixels(*src), before);
}

// ---- filled and outlined rectangles ----

struct RectCase
{
  const char* name;
  LICE_Rect rect;
  bool hasClip;
  LICE_Rect clip;
};

const RectCase kRects[] = {
  {"Inside", LICE_Rect(2, 1, 7, 5), false, {}},
  {"OnePixel", LICE_Rect(4, 4, 5, 5), false, {}},
  {"OneRow", LICE_Rect(1, 3, 8, 4), false, {}},
  {"OneColumn", LICE_Rect(6, 0, 7, 8), false, {}},
  {"TwoByTwo", LICE_Rect(3, 3, 5, 5), false, {}},
  {"ThreeByThree", LICE_Rect(3, 3, 6, 6), false, {}},
  {"OverEveryEdge", LICE_Rect(-3, -2, kDestW + 4, kDestH + 1), false, {}},
  {"Extreme", LICE_Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), false, {}},
  {"Outside", LICE_Rect(kDestW, 0, kDestW + 3, 3), false, {}},
  {"Empty", LICE_Rect(3, 3, 3, 6), false, {}},
  {"Inverted", LICE_Rect(6, 6, 2, 2), false, {}},
  {"Clipped", LICE_Rect(1, 1, 9, 7), true, LICE_Rect(0, 2, 4, 9)},
  {"ClipMissesRect", LICE_Rect(1, 1, 4, 4), true, LICE_Rect(5, 5, 9, 7)},
};

void PrintTo(const RectCase& c, std::ostream* os)
{
  *os << c.name;
}

class RectClip : public ::testing::TestWithParam<std::tuple<RectCase, ModeCase>>
{
};

// For each case the rectangle is first filled, then outlined, each time on a fresh background.
TEST_P(RectClip, FillAndOutlineWriteExactlyTheVisiblePart)
{
  const RectCase& c = std::get<0>(GetParam());
  const ModeCase& m = std::get<1>(GetParam());
  // An alpha of 100 keeps blending visibly different from copying.
  const LICE_pixel color = LICE_ARGB(100, 250, 20, 90);
  for (bool outline : {false, true})
  {
    LICE_MemBitmap out(kDestW, kDestH);
    for (int i = 0; i < kDestW * kDestH; ++i) out.GetBits()[i] = kBackground;
    if (outline)
      LICE_DrawRect(&out, c.rect, color, m.weight, m.mode, c.hasClip ? &c.clip : nullptr);
    else
      LICE_FillRect(&out, c.rect, color, m.weight, m.mode, c.hasClip ? &c.clip : nullptr);

    std::vector<LICE_pixel> expected(kDestW * kDestH, kBackground);
    const LICE_Rect& r = c.rect;
    for (int y = 0; y < kDestH; ++y)
      for (int x = 0; x < kDestW; ++x)
      {
        if ((c.hasClip && !Inside(x, y, c.clip)) || !Inside(x, y, r)) continue;
        // Border pixels lie on the first or last row or column of the rectangle, computed in long
        // long for the INT_MAX cases. OverEveryEdge has its borders at columns -3 and 13 and rows
        // -2 and 8, all off the 10 × 8 bitmap, so its outline draws nothing. ThreeByThree leaves
        // only (4, 4) unoutlined, and OnePixel and TwoByTwo are all border.
        const bool border = x == r.left || y == r.top || static_cast<long long>(x) == r.right - 1LL ||
          static_cast<long long>(y) == r.bottom - 1LL;
        if (outline && !border) continue;
        expected[y * kDestW + x] = m.mode == LICE_BLIT_COPY ? color : RefBlend(kBackground, color, m.weight);
      }
    EXPECT_EQ(Pixels(out), expected) << (outline ? "outline" : "fill");
  }
}

INSTANTIATE_TEST_SUITE_P(Rect, RectClip, ::testing::Combine(::testing::ValuesIn(kRects), ::testing::ValuesIn(kModes)),
                         CaseName<RectCase>);

} // namespace
