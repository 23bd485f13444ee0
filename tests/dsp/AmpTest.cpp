/*
 * Pins the Amp stage's behaviour through its public calls: Filter, which updates the Low and Band
 * values held in the stage and returns one output chosen by mode, the Low, Band and Coefficient
 * readers, and the Tube and Clip shapers. Each test builds fresh stages, so the filter starts from
 * rest, and compares doubles with EXPECT_EQ, so a change in the order of the arithmetic shows up.
 * Other tests feed the same input to two stages and compare them, to show that cutoff clamping,
 * mode choice and the shapers change nothing but the returned value.
 */
#include "Amp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(AmpFilter, FirstCallFromRest)
{
  Amp stage;
  // One call from rest with input 1.0; exact double equality catches any reordering of the update,
  // not only a change of formula.
  EXPECT_EQ(stage.Filter(1.0, 0.0597964, 0.383333, kFilterPeak), 1.1206908834608957);
  EXPECT_EQ(stage.Low(), 0.011411345713210163);
  EXPECT_EQ(stage.Band(), 0.1783530001792444);
}

TEST(AmpFilter, CoefficientAtTheChainsStageArguments)
{
  struct Case
  {
    double cutoff, resonance, g;
  };
  const Case cases[] = {
    {0.0597964, 0.383333, 0.062112807559236},
    {0.125248, 0.35, 0.13002903259282333},
    {1.00101, 0.504943, 0.9928101050031752},
  };
  for (const Case& c : cases)
  {
    Amp stage;
    // Coefficient is read only after Filter has run with the case's cutoff and resonance, each in
    // a fresh stage.
    stage.Filter(0.5, c.cutoff, c.resonance, kFilterPeak);
    EXPECT_EQ(stage.Coefficient(), c.g) << "cutoff " << c.cutoff;
  }
}

// Runs the same input through two stages, one per cutoff, and compares everything.
static void ExpectSameStage(double cutoffA, double cutoffB)
{
  Amp a, b;
  // Each of 64 sine samples goes through modes 0 to 5 in turn, so both stages update six times per
  // sample; any state difference shows in a later output or in Low and Band.
  for (int i = 0; i < 64; ++i)
  {
    const double x = std::sin(i * 0.3);
    for (int mode = 0; mode <= 5; ++mode)
    {
      ASSERT_EQ(a.Filter(x, cutoffA, 0.4, mode), b.Filter(x, cutoffB, 0.4, mode)) << cutoffA << " vs " << cutoffB;
    }
    ASSERT_EQ(a.Low(), b.Low());
    ASSERT_EQ(a.Band(), b.Band());
  }
}

TEST(AmpFilter, CutoffIsClamped)
{
  // A cutoff above 1.0 must act as 1.0, and a zero or negative cutoff as 20.0 / 44100.0.
  ExpectSameStage(1.00101, 1.0);
  ExpectSameStage(0.0, 20.0 / 44100.0);
  ExpectSameStage(-3.0, 20.0 / 44100.0);
}

TEST(AmpFilter, ModeOnlySelectsTheOutput)
{
  const double xs[] = {0.3, -1.2, 0.7, 0.0, 2.5};
  Amp reference;
  std::vector<Amp> stages(6); // modes 0..4 and one outside the list
  for (double x : xs)
  {
    reference.Filter(x, 0.2, 0.3, kFilterLowpass);
    for (int mode = 0; mode < 6; ++mode)
    {
      // Stage 5 gets mode -7; every stage must keep the same Low and Band as the lowpass
      // reference, so the mode picks an output without changing the update.
      const double y = stages[mode].Filter(x, 0.2, 0.3, mode == 5 ? -7 : mode);
      if (mode == 5)
      {
        // An unknown mode returns the input shifted by the same -1e-9 that the settled state shows
        // in SettlesUnderConstantInput.
        EXPECT_EQ(y, x + (-1e-9));
      }
      EXPECT_EQ(stages[mode].Low(), reference.Low());
      EXPECT_EQ(stages[mode].Band(), reference.Band());
    }
  }
}

TEST(AmpFilter, SettlesUnderConstantInput)
{
  for (double c : {0.0, 0.8})
  {
    Amp stage;
    double low = 0, peak = 0, high = 0;
    // 200000 rounds of three calls (600000 updates) with fixed arguments let the state reach its
    // fixed point; even with c = 0 it settles at -1e-9, not 0.
    for (int i = 0; i < 200000; ++i)
    {
      low = stage.Filter(c, 0.0597964, 0.383333, kFilterLowpass);
      peak = stage.Filter(c, 0.0597964, 0.383333, kFilterPeak);
      high = stage.Filter(c, 0.0597964, 0.383333, kFilterHighpass);
    }
    EXPECT_NEAR(stage.Low(), c - 1e-9, 1e-15);
    EXPECT_NEAR(stage.Band(), 0.0, 1e-15);
    EXPECT_NEAR(high, 0.0, 1e-15);
    // At rest the lowpass output is the settled Low scaled by 0.9999999, so for c = 0.8 it is
    // about 0.799999919.
    EXPECT_NEAR(low, (c - 1e-9) * 0.9999999, 1e-15);
    EXPECT_NEAR(peak, c - 1e-9, 1e-15);
  }
}

TEST(AmpShapers, TubeValues)
{
  Amp stage;
  EXPECT_EQ(stage.Tube(0.0), 0.0);
  // tanh(1) is 0.7615941559557649, so Tube matches a hyperbolic tangent here.
  EXPECT_EQ(stage.Tube(1.0), 0.7615941559557649);
  // Far out of range the result is exactly ±1, not NaN.
  EXPECT_EQ(stage.Tube(400.0), 1.0);
  EXPECT_EQ(stage.Tube(-400.0), -1.0);
  EXPECT_EQ(stage.Tube(354.9), 1.0); // just past where exp(2x) overflows
}

TEST(AmpShapers, ClipValues)
{
  Amp stage;
  // Exact results pin the formula; with 0 as the second argument, 0.5 comes back unchanged.
  EXPECT_EQ(stage.Clip(1.0, 2.0), 0.4999999975);
  EXPECT_EQ(stage.Clip(2.0, 1.0), 0.9999999900000002);
  EXPECT_EQ(stage.Clip(10.0, 2.0), 0.09900990000980296);
  EXPECT_EQ(stage.Clip(0.5, 0.0), 0.5);
}

TEST(AmpShapers, LeaveTheFilterAlone)
{
  Amp plain, shaped;
  for (int i = 0; i < 32; ++i)
  {
    const double x = std::cos(i * 0.7);
    // The shaped stage calls Tube and Clip between Filter calls; equal Filter outputs show the
    // shapers keep no state that Filter reads.
    ASSERT_EQ(plain.Filter(x, 0.125248, 0.35, kFilterPeak), shaped.Filter(x, 0.125248, 0.35, kFilterPeak));
    shaped.Tube(x * 3.0);
    shaped.Clip(x, 1.7);
  }
}
