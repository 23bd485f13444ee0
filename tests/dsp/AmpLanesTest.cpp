#include "AmpLanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// Lanes that start late and run on after their last call, as a pipeline's lanes do:
// each lane's real steps are its stage's Filter calls bit for bit, and after Finish
// the stages equal stages that made only the plain calls, latest-call members included.
TEST(AmpLanes, EachLaneMakesItsStagesFilterCalls)
{
  const double cutoff[4] = {0.0597964, 0.125248, 1.00101, 0.0};
  const double resonance[4] = {0.383333, 0.35, 0.504943, 0.0};
  const int mode[4] = {kFilterPeak, kFilterLowpass, kFilterPeak, kFilterPeak};
  const int lag[3] = {0, 2, 5}; // lane k's calls run from step lag[k]
  Amp stages[3], plain[3];
  Amp* const lanesOf[4] = {&stages[0], &stages[1], &stages[2], nullptr}; // lane 3 idle

  std::mt19937 rng(3);
  std::uniform_real_distribution<double> sample(-2.0, 2.0);
  for (int calls : {1, 2, 9, 30})
  {
    Amp::Lanes lanes(lanesOf, cutoff, resonance, mode);
    for (int step = 0; step < calls + lag[2]; ++step)
    {
      const Lanes4 x = {sample(rng), sample(rng), sample(rng), sample(rng)};
      for (int k = 1; k < 3; ++k)
        if (step == lag[k]) lanes.Restart(k);
      for (int k = 0; k < 3; ++k)
        if (step - lag[k] == calls - 1) lanes.RememberLast(k, x);
      Lanes4 out;
      lanes.Step(x, out);
      for (int k = 0; k < 3; ++k)
      {
        if (step < lag[k] || step - lag[k] >= calls) continue;
        ASSERT_EQ(out[k], plain[k].Filter(x[k], cutoff[k], resonance[k], mode[k]))
          << calls << " calls, step " << step << ", lane " << k;
      }
    }
    lanes.Finish();
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(std::memcmp(&stages[k], &plain[k], sizeof(Amp)), 0) << calls << " calls, stage " << k;
  }
}
