/*
 * Tests the conversions between plain values and 32-bit control values, where the full int32 range
 * spans a control's minimum to maximum. It covers continuous ranges in both directions, list
 * indices in both directions, and the saturating double-to-int32 step beneath them. Each test
 * walks a table of cases and labels any failure with the range and the input.
 */
#include "ControlValueConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A control's continuous range as the conversions take it; the name only labels failures.
struct SRange
{
  const char* name;
  double minimum;
  double maximum;
};
constexpr SRange kGain{"Gain", 1.8, 100.0};
constexpr SRange kInput{"Input", 0.0, 100.0};
constexpr SRange kLowpass{"Lowpass", 3000.0, 21900.0};
constexpr SRange kHighpass{"Highpass", 20.0, 400.0};
constexpr SRange kThreshold{"Threshold", -90.0, -10.0};
} // namespace

TEST(ControlValueConversion, PlainValuesToControlValues)
{
  // 25 lies a quarter of the way up Input's 0..100, so it gives kMin + 2^30 = -1073741824. The
  // range ends give kMin and kMax, and inputs outside the range saturate at them.
  const struct
  {
    SRange range;
    double value;
    int32_t controlValue;
  } cases[] = {
    {kGain, 28.22, -991953751}, {kInput, 25.0, -1073741824}, {kLowpass, 21500.0, 2056584868},
    {kHighpass, 20.0, kMin},    {kThreshold, -90.0, kMin},   {kGain, 100.0, kMax},
    {kThreshold, -10.0, kMax},  {kInput, -5.0, kMin}, // limited to the range first
    {kInput, 250.0, kMax},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(DoubleToLongControl(c.value, c.range.minimum, c.range.maximum), c.controlValue)
      << c.range.name << " " << c.value;
  }
}

TEST(ControlValueConversion, ControlValuesToPlainValues)
{
  // The expected values fit minimum + (maximum − minimum) × (control − kMin) / (2^32 − 1). Control
  // 0 is half a step above the middle, so Input reads 100 × 2^31 / (2^32 − 1) ≈ 50.0000000116. The
  // exact comparison also shows that 28.22 written and read back comes out 1.1e-8 short.
  const struct
  {
    SRange range;
    int32_t controlValue;
    double value;
  } cases[] = {
    {kGain, -991953751, 28.219999988707713},
    {kInput, 0, 50.00000001164153},
    {kGain, 0, 50.900000011431985},
    {kGain, kMin, 1.8},
    {kGain, kMax, 100.0},
    {kInput, kMin, 0.0},
    {kInput, kMax, 100.0},
    {kLowpass, kMin, 3000.0},
    {kLowpass, kMax, 21900.0},
    {kHighpass, kMin, 20.0},
    {kHighpass, kMax, 400.0},
    {kThreshold, kMin, -90.0},
    {kThreshold, kMax, -10.0},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(LongControlToDouble(c.controlValue, c.range.minimum, c.range.maximum), c.value)
      << c.range.name << " " << c.controlValue;
  }
}

// With maximum 2, index 0 takes the lowest quarter of the int32 range, 1 the middle half and 2 the
// highest quarter, as rounding a 0..2 position would. With maximum 1 the split falls between -1
// and 0.
TEST(ControlValueConversion, ListBoundaries)
{
  // Preamp has 2 entries (0..1), Cabinet 3 (0..2).
  const struct
  {
    int32_t maximum;
    int32_t controlValue;
    int32_t index;
  } cases[] = {
    {1, kMin, 0},        {1, -1, 0}, {1, 0, 1},          {1, kMax, 1},       {2, kMin, 0}, {2, -1073741825, 0},
    {2, -1073741824, 1}, {2, 0, 1},  {2, 1073741823, 1}, {2, 1073741824, 2}, {2, kMax, 2},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(LongControlToNewRange(c.controlValue, 0, c.maximum), c.index) << c.maximum << " " << c.controlValue;
  }
}

// Index 1 of 0..2 gives 0, not the exact middle -0.5.
TEST(ControlValueConversion, ListIndicesToControlValues)
{
  const struct
  {
    int32_t maximum;
    int32_t index;
    int32_t controlValue;
  } cases[] = {
    {2, 0, kMin}, {2, 1, 0},     {2, 2, kMax}, {1, 0, kMin},
    {1, 1, kMax}, {2, -3, kMin}, {2, 7, kMax}, // limited to the range first
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(LongToLongControl(c.index, 0, c.maximum), c.controlValue) << c.maximum << " " << c.index;
  }
}

// NaN gives kMin, values at or past either int32 end give that end, and values in range are cut
// toward zero, so -7.9 gives -7.
TEST(ControlValueConversion, SaturatesInsteadOfOverflowing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct
  {
    double x;
    int32_t result;
  } cases[] = {
    {nan, kMin},
    {inf, kMax},
    {-inf, kMin},
    {1e300, kMax},
    {-1e300, kMin},
    {2147483647.0, kMax},
    {2147483648.0, kMax},
    {-2147483648.0, kMin},
    {-2147483649.0, kMin},
    {-7.9, -7},
    {7.9, 7},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(SaturateToInt32(c.x), c.result) << c.x;
  }
  // Degenerate ranges divide 0 by 0; the result is still a defined control value.
  EXPECT_EQ(DoubleToLongControl(nan, 0.0, 1.0), kMin);
  EXPECT_EQ(DoubleToLongControl(5.0, 5.0, 5.0), kMin);
  EXPECT_EQ(LongToLongControl(0, 0, 0), kMin);
  // A range with a single entry gives index 0 whatever the control value.
  EXPECT_EQ(LongControlToNewRange(kMax, 0, 0), 0);
  EXPECT_EQ(DoubleToLongControl(3.0, 10.0, 0.0), kMin); // maximum below minimum
}
