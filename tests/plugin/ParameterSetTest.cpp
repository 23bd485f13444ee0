/*
 * Checks the parameter list as a host sees it: names, types, ranges, defaults, shapes, step and
 * precision, the display texts, and the mapping between the editor's normalized 0–1 values and
 * plain values. P fetches a parameter by index from a fresh instance. Text renders its current
 * value through GetDisplayForHost.
 */
#include "DroskavelProbe.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ParameterSetTest : public ::testing::Test
{
protected:
  Droskavel plug{IPlugInstanceInfo{}};
  IParam* P(int idx) { return plug.GetParam(idx); }
  std::string Text(int idx)
  {
    // The buffer is sized by kMaxParamDisplayLen and filled by the host-display call before it is
    // copied into the returned string.
    char buf[kMaxParamDisplayLen];
    P(idx)->GetDisplayForHost(buf);
    return buf;
  }
};
} // namespace

TEST_F(ParameterSetTest, NamesRangesAndDefaults)
{
  struct Row
  {
    int idx;
    const char* name;
    double def, min, max, shape;
  };
  // The eleven double parameters also share step 0.01, precision 2, the label "%", an empty group,
  // automation and no display texts, which the loop checks per row.
  const Row rows[] = {
    {kGain, "Gain", 28.22, 1.8, 100, 2.0},
    {kInput, "Input", 25, 0, 100, 2.0},
    {kMaster, "Master", 25, 0, 100, 2.0},
    {kLowpass, "Lowpass", 21500, 3000, 21900, 2.0},
    {kHighpass, "Highpass", 20, 20, 400, 2.0},
    {kBass, "Bass", 36, 0, 100, 1.0},
    {kMid, "Mid", 52, 0, 100, 1.0},
    {kTreb, "Treb", 66.6, 0, 100, 1.0},
    {kCrush, "Crush", 52, 0, 100, 1.0},
    {kDepth, "Depth", 31, 0, 100, 1.0},
    {kThreshold, "Threshold", -90, -90, -10, 1.0},
  };
  // The fourteen indices are the eleven doubles, the two enums and index 13, which is typeless
  // with value 0.
  ASSERT_EQ(plug.NParams(), 14);
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(P(r.idx)->Type(), IParam::kTypeDouble);
    EXPECT_STREQ(P(r.idx)->GetNameForHost(), r.name);
    EXPECT_EQ(P(r.idx)->Value(), r.def);
    EXPECT_EQ(P(r.idx)->GetDefault(), r.def);
    EXPECT_EQ(P(r.idx)->GetMin(), r.min);
    EXPECT_EQ(P(r.idx)->GetMax(), r.max);
    EXPECT_EQ(P(r.idx)->GetStep(), 0.01);
    // Shape 2.0 for Gain, Input, Master, Lowpass and Highpass; 1.0 for the rest.
    EXPECT_EQ(P(r.idx)->GetShape(), r.shape);
    EXPECT_EQ(P(r.idx)->GetPrecision(), 2);
    EXPECT_STREQ(P(r.idx)->GetLabelForHost(), "%");
    EXPECT_STREQ(P(r.idx)->GetGroupForHost(), "");
    EXPECT_TRUE(P(r.idx)->GetCanAutomate());
    EXPECT_EQ(P(r.idx)->GetNDisplayTexts(), 0);
  }
  for (int idx : {kPreamp, kCabinet})
  {
    EXPECT_EQ(P(idx)->Type(), IParam::kTypeEnum);
    EXPECT_EQ(P(idx)->Value(), 0.0);
    EXPECT_EQ(P(idx)->GetPrecision(), 0);
    EXPECT_STREQ(P(idx)->GetLabelForHost(), "");
  }
  EXPECT_STREQ(P(kPreamp)->GetNameForHost(), "Preamp");
  EXPECT_EQ(P(kPreamp)->GetMax(), 1.0);
  EXPECT_STREQ(P(kCabinet)->GetNameForHost(), "Cabinet");
  // Preamp's maximum of 1 gives two choices, Cabinet's maximum of 2 gives three.
  EXPECT_EQ(P(kCabinet)->GetMax(), 2.0);
  EXPECT_EQ(P(13)->Type(), IParam::kTypeNone);
  EXPECT_EQ(P(13)->Value(), 0.0);
}

TEST_F(ParameterSetTest, EditorValuesOfTheDefaults)
{
  struct Row
  {
    int idx;
    double normalized;
  };
  // With shape 2, normalized = √((value − min)/(max − min)). Gain 28.22 gives √(26.42/98.2) ≈
  // 0.51869, Input 25 gives √0.25 = 0.5, and Lowpass gives √(18500/18900) ≈ 0.98936.
  const Row rows[] = {
    {kGain, 0.5186933292972196},
    {kInput, 0.5},
    {kMaster, 0.5},
    {kLowpass, 0.9893613995077728},
    {kHighpass, 0},
    {kThreshold, 0},
    {kPreamp, 0},
    {kCabinet, 0},
    {kBass, 0.36},
    {kMid, 0.52},
    {kCrush, 0.52},
    {kTreb, 0.6659999999999999},
    {kDepth, 0.31},
  };
  for (const Row& r : rows) EXPECT_EQ(P(r.idx)->GetNormalized(), r.normalized) << P(r.idx)->GetNameForHost();
  // A value below the minimum, 10 against Highpass's 20, maps to 0.
  EXPECT_EQ(P(kHighpass)->GetNormalized(10.0), 0.0);
}

TEST_F(ParameterSetTest, EditorValuesToPlainValues)
{
  struct Row
  {
    int idx;
    double normalized, plain;
  };
  // The inverse is plain = min + (max − min)·n²: Gain at 0.5 gives 1.8 + 98.2·0.25 = 26.35, and
  // Lowpass gives 3000 + 18900·0.25 = 7725. The enums round n·max to the nearest choice, with
  // halves going up, so Cabinet 0.24 → 0 and 0.25 → 1.
  const Row rows[] = {
    {kGain, 0.5, 26.35},   {kGain, 1.0, 100},   {kGain, 0.0, 1.8},   {kLowpass, 0.5, 7725},
    {kHighpass, 0.5, 115}, {kInput, 0.5, 25},   {kCabinet, 0.24, 0}, {kCabinet, 0.25, 1},
    {kCabinet, 0.74, 1},   {kCabinet, 0.75, 2}, {kPreamp, 0.49, 0},  {kPreamp, 0.5, 1},
  };
  for (const Row& r : rows)
  {
    P(r.idx)->SetNormalized(r.normalized);
    EXPECT_DOUBLE_EQ(P(r.idx)->Value(), r.plain) << P(r.idx)->GetNameForHost() << " at " << r.normalized;
  }
}

TEST_F(ParameterSetTest, DisplayTexts)
{
  // Doubles print with two decimals and no unit; enums print their choice text.
  EXPECT_EQ(Text(kGain), "28.22");
  EXPECT_EQ(Text(kLowpass), "21500.00");
  EXPECT_EQ(Text(kThreshold), "-90.00");
  EXPECT_EQ(Text(kPreamp), "Vorgal");
  EXPECT_EQ(Text(kCabinet), "Vorgal Cab");
  P(kPreamp)->Set(1.0);
  EXPECT_EQ(Text(kPreamp), "Tessik");
  P(kPreamp)->Set(0.5); // a fraction a restored state can carry
  // Set(0.5) displays choice 0, whereas SetNormalized(0.5) on Preamp lands on 1.
  EXPECT_EQ(Text(kPreamp), "Vorgal");
  P(kCabinet)->Set(2.0);
  EXPECT_EQ(Text(kCabinet), "Omblin Cab");
  P(kThreshold)->Set(-10.0);
  EXPECT_EQ(Text(kThreshold), "-10.00");
  P(kGain)->Set(26.35);
  EXPECT_EQ(Text(kGain), "26.35");
}
