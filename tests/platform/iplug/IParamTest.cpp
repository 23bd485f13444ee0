/*
 * Tests IParam: its starting values, how InitDouble and InitEnum set range, step and precision,
 * how texts are cut to their fixed fields, how shape bends the normalized mapping, and how values
 * are shown to a host. Each test builds its own IParam, so no state is shared between them.
 */
#include "IParam.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Formats a value through GetDisplayForHost into a local buffer. size can be set below the
// buffer's length to check that the output is bounded by it.
std::string Display(const IParam& p, double value, bool normalized = false, int size = kMaxParamDisplayLen)
{
  char buf[kMaxParamDisplayLen] = "";
  p.GetDisplayForHost(value, normalized, buf, true, size);
  return buf;
}
} // namespace

TEST(IParam, StartingStateOfAnUninitialisedParameter)
{
  IParam p;
  EXPECT_EQ(p.Type(), IParam::kTypeNone);
  EXPECT_EQ(p.Value(), 0.0);
  EXPECT_EQ(p.GetDefault(), 0.0);
  EXPECT_EQ(p.GetMin(), 0.0);
  EXPECT_EQ(p.GetMax(), 1.0);
  EXPECT_EQ(p.GetStep(), 1.0);
  EXPECT_EQ(p.GetShape(), 1.0);
  EXPECT_EQ(p.GetPrecision(), 0);
  EXPECT_STREQ(p.GetNameForHost(), "");
  EXPECT_STREQ(p.GetLabelForHost(), "");
  EXPECT_TRUE(p.GetCanAutomate());
  EXPECT_FALSE(p.GetNegateDisplay());
  EXPECT_EQ(p.GetNDisplayTexts(), 0);
}

TEST(IParam, InitDoubleKeepsDefaultUnclampedAndWidensTheMaximum)
{
  IParam p;
  // Step 0.5 widens the maximum to min + step = 1.5 and gives a precision of one decimal, while
  // the default 5 is kept outside that range.
  p.InitDouble("Odd", 5.0, 1.0, 1.0, 0.5, "u", "", 0.0);
  EXPECT_EQ(p.Type(), IParam::kTypeDouble);
  EXPECT_EQ(p.Value(), 5.0);
  EXPECT_EQ(p.GetMax(), 1.5);   // at least min + step
  EXPECT_EQ(p.GetShape(), 1.0); // a shape of 0 is not stored
  EXPECT_EQ(p.GetPrecision(), 1);

  IParam q;
  q.InitEnum("First", 0, 2);
  // The second call still sets precision 3 from step 0.001, but the kind stays enum.
  q.InitDouble("Second", 3.0, 0.0, 10.0, 0.001);
  EXPECT_EQ(q.Type(), IParam::kTypeEnum); // the first initialisation fixes the kind
  EXPECT_EQ(q.GetPrecision(), 3);
}

TEST(IParam, InitEnumRange)
{
  struct Case
  {
    int n;
    double max;
  };
  // The maximum is n - 1 but never below 1, so 0 and 1 entries give the same range as 2.
  for (const Case& c : {Case{3, 2.0}, Case{2, 1.0}, Case{1, 1.0}, Case{0, 1.0}})
  {
    IParam p;
    p.InitEnum("E", 0, c.n);
    EXPECT_EQ(p.GetMin(), 0.0);
    EXPECT_EQ(p.GetMax(), c.max) << c.n;
    EXPECT_EQ(p.GetStep(), 1.0);
    EXPECT_EQ(p.GetPrecision(), 0);
  }
}

TEST(IParam, LongTextsAreCutToTheirField)
{
  const std::string longText(40, 'x');
  IParam p;
  // Name and display texts hold kParamTextLength - 1 characters plus the terminator.
  p.InitEnum(longText.c_str(), 0, 2, longText.c_str());
  p.SetDisplayText(0, longText.c_str());
  EXPECT_EQ(std::string(p.GetNameForHost()), std::string(kParamTextLength - 1, 'x'));
  EXPECT_EQ(std::string(p.GetDisplayText(0)), std::string(kParamTextLength - 1, 'x'));
  EXPECT_EQ(Display(p, 0.0, false, 20), std::string(19, 'x')); // bounded by the caller's buffer
}

TEST(IParam, NormalizedRoundTripWithShape)
{
  IParam p;
  p.InitDouble("Gain", 28.22, 1.8, 100.0, 0.01, "%");
  // With shape 2 the normalized value is the square root of the position in the range. (28.22 -
  // 1.8) / 98.2 = 0.26904, whose root is 0.51869. Going back, 0.5 squared is 0.25, and 1.8 + 0.25
  // * 98.2 = 26.35.
  p.SetShape(2.0);
  EXPECT_EQ(p.GetNormalized(), 0.5186933292972196);
  EXPECT_EQ(p.GetNormalized(-5.0), 0.0);  // below the range
  EXPECT_EQ(p.GetNormalized(500.0), 1.0); // above it
  p.SetNormalized(0.5);
  EXPECT_DOUBLE_EQ(p.Value(), 26.35);
  p.SetNormalized(1.0);
  EXPECT_EQ(p.Value(), 100.0);
  p.SetNormalized(0.0);
  EXPECT_EQ(p.Value(), 1.8);
}

TEST(IParam, DisplayTextsAndNumbers)
{
  IParam cab;
  cab.InitEnum("Cabinet", 0, 3);
  cab.SetDisplayText(0, "Vorgal Cab");
  cab.SetDisplayText(1, "Tessik Cab");
  cab.SetDisplayText(2, "Omblin Cab");
  EXPECT_EQ(Display(cab, 2.0), "Omblin Cab");
  // With normalized set, 1.0 is first mapped to the top of 0..2, which is entry 2.
  EXPECT_EQ(Display(cab, 1.0, true), "Omblin Cab"); // an editor value is mapped first
  EXPECT_EQ(Display(cab, 1.7), "Tessik Cab");       // the integer part picks the text
  EXPECT_STREQ(cab.GetLabelForHost(), "");
  int value = -1;
  EXPECT_STREQ(cab.GetDisplayTextAtIdx(1, &value), "Tessik Cab");
  EXPECT_EQ(value, 1);
  EXPECT_STREQ(cab.GetDisplayText(7), "");

  IParam thr;
  thr.InitDouble("Threshold", -90.0, -90.0, -10.0, 0.01, "%");
  // Step 0.01 gives two decimals.
  EXPECT_EQ(Display(thr, -90.0), "-90.00");
  EXPECT_EQ(Display(thr, -10.0), "-10.00");
  EXPECT_STREQ(thr.GetLabelForHost(), "%");

  IParam whole;
  whole.InitDouble("Whole", 0.0, 0.0, 10.0, 1.0);
  // The value is truncated, not rounded, so 7.9 shows as 7.
  EXPECT_EQ(Display(whole, 7.9), "7"); // precision 0 truncates
}
