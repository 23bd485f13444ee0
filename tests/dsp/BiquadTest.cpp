/*
 * Checks BiquadStep's sum and history shift by hand with small coefficients, and the first two
 * values of a fresh OffsetSignal.
 */
#include "Biquad.h"
#include "OffsetSignal.h"

#include <gtest/gtest.h>

TEST(Biquad, StepSumsFromTheLeftAndShiftsHistory)
{
  Biquad f{};
  // The argument order is b0, b1, b2, a1, a2: here b0 = 0.5, b1 = 0.25, b2 = 0.125, a1 = -0.5, a2
  // = 0.25, as the expected sums below use them.
  BiquadSetCoefficients(f, 0.5, 0.25, 0.125, -0.5, 0.25);
  EXPECT_EQ(BiquadStep(f, 1.0), 0.5);
  EXPECT_EQ(BiquadStep(f, 0.0), 0.25 + 0.25);          // b1·x1 − a1·y1
  EXPECT_EQ(BiquadStep(f, 0.0), 0.125 + 0.25 - 0.125); // b2·x2 − a1·y1 − a2·y2
  EXPECT_EQ(f.x1, 0.0);
  EXPECT_EQ(f.x2, 0.0);
  EXPECT_EQ(f.y2, 0.5);
  BiquadSetCoefficients(f, 0, 0, 0, 0, 0);
  EXPECT_EQ(f.y1, 0.25); // new coefficients leave the history alone
}

TEST(OffsetSignal, FirstFramesOfABlock)
{
  OffsetSignal s;
  // A fresh signal starts at 0.0 and moves off it from the second frame.
  EXPECT_EQ(s.Next(), 0.0);
  EXPECT_EQ(s.Next(), 9.999999999998334e-12);
}
