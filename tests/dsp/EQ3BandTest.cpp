/*
 * Drives the three-band EQ through init_3band_state and do_3band, on records initialised with 300,
 * 3000 and 44100 whose three gains are then set by hand. Tests check the split coefficients,
 * impulse responses through one band, the three-sample delay of the unity-gain sum, settling after
 * one impulse, and that re-initialising discards history.
 */
#include "EQ3Band.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
EQSTATE Fresh(double low, double mid, double high)
{
  EQSTATE es;
  // The gains are assigned after init, so whatever init sets them to is replaced.
  init_3band_state(&es, 300, 3000, 44100);
  es.low_gain = low;
  es.mid_gain = mid;
  es.high_gain = high;
  return es;
}
} // namespace

TEST(EQ3Band, SplitCoefficients)
{
  const EQSTATE es = Fresh(1, 1, 1);
  EXPECT_EQ(es.low_coef, 0.0427395035746031);
  EXPECT_EQ(es.high_coef, 0.4241813028310734);
}

TEST(EQ3Band, ImpulseThroughOneBand)
{
  struct Case
  {
    double low, high;
    double out[4];
  };
  const Case cases[] = {
    {1, 0, {3.3367056461372347e-06, 1.2776386031164284e-05, 3.05758241310649e-05, 5.8538057258929044e-05}},
    {0, 1, {-0.03237472491067377, -0.07456788769483656, -0.10734395989081805, 0.8763786816834119}},
  };
  for (const Case& c : cases)
  {
    EQSTATE es = Fresh(c.low, 0, c.high);
    const double in[4] = {1, 0, 0, 0};
    // The high-only case peaks on the fourth call, where the delayed input arrives.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(do_3band(&es, in[i]), c.out[i]) << "call " << i;
  }
}

TEST(EQ3Band, UnityGainsDelayByThreeAndZeroGainsSilence)
{
  EQSTATE unity = Fresh(1, 1, 1), silent = Fresh(0, 0, 0);
  double in[64];
  for (int i = 0; i < 64; ++i) in[i] = std::sin(i * 0.37) * 0.8;
  for (int i = 0; i < 64; ++i)
  {
    // With all gains 1 the bands sum back to the input three samples late; the first three outputs
    // are 0.
    const double expected = i >= 3 ? in[i - 3] : 0.0;
    EXPECT_NEAR(do_3band(&unity, in[i]), expected, 1e-15) << i;
    EXPECT_EQ(do_3band(&silent, in[i]), 0.0);
  }
}

TEST(EQ3Band, SettlesOffZeroInSilence)
{
  EQSTATE es = Fresh(0.72, 1.04, 1.332);
  do_3band(&es, 1.0);
  double y = 0;
  // 400000 silent samples after one impulse: the poles settle at small positive values rather than
  // zero, and the output at about -1.904e-9.
  for (int i = 0; i < 400000; ++i) y = do_3band(&es, 0.0);
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_NEAR(es.low_poles[k], 5.447668415279246e-09, 1e-20);
    EXPECT_NEAR(es.high_poles[k], 5.488941689652987e-10, 1e-20);
  }
  EXPECT_NEAR(y, -1.904e-9, 0.001e-9);
}

TEST(EQ3Band, InitMidStreamDropsTheHistory)
{
  EQSTATE es = Fresh(0, 1, 0);
  // Ten samples of 0.5 fill the poles and the delay line before init is called again.
  for (int i = 0; i < 10; ++i) do_3band(&es, 0.5);
  init_3band_state(&es, 300, 3000, 44100);
  es.low_gain = 0;
  es.mid_gain = 0;
  es.high_gain = 1;
  // With only the high band, the delayed input is all that is left after the cascade;
  // it must start from 0 again, as from a fresh record.
  EQSTATE fresh = Fresh(0, 0, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(do_3band(&es, 0.25), do_3band(&fresh, 0.25));
}
