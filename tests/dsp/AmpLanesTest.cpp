#include "AmpLanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// Each lane is its stage's Filter calls, bit for bit, whether lanes step together or
// some are held; after Finish the stages equal stages that made the plain calls, their
// latest-call members included.
TEST(AmpLanes, EachLaneMakesItsStagesFilterCalls)
{
  const double cutoff[4] = {0.0597964, 0.125248, 1.00101, 0.0};
  const double resonance[4] = {0.383333, 0.35, 0.504943, 0.0};
  const int mode[4] = {kFilterPeak, kFilterLowpass, kFilterPeak, kFilterPeak};
  Amp stages[3], plain[3];
  Amp* const lanesOf[4] = {&stages[0], &stages[1], &stages[2], nullptr}; // lane 3 idle

  std::mt19937 rng(3);
  std::uniform_real_distribution<double> sample(-2.0, 2.0);
  std::bernoulli_distribution held(0.3);
  for (int block = 0; block < 4; ++block)
  {
    Amp::Lanes lanes(lanesOf, cutoff, resonance, mode);
    const int steps = 1 + block * 7;
    for (int step = 0; step < steps; ++step)
    {
      const Lanes4 x = {sample(rng), sample(rng), sample(rng), sample(rng)};
      bool active[3];
      for (bool& a : active) a = step == steps - 1 || !held(rng);
      const bool last = step == steps - 1;
      Lanes4 out;
      if (block % 2 == 0 && !last)
      {
        for (bool& a : active) a = true;
        lanes.Step(x, out);
      }
      else
      {
        LaneMask4 activeMask, lastMask;
        LanesMask(active[0], active[1], active[2], false, activeMask);
        LanesMask(last, last, last, false, lastMask);
        lanes.Step(x, activeMask, lastMask, out);
      }
      for (int k = 0; k < 3; ++k)
      {
        if (!active[k]) continue;
        ASSERT_EQ(out[k], plain[k].Filter(x[k], cutoff[k], resonance[k], mode[k]))
            << "block " << block << " step " << step << " lane " << k;
      }
    }
    lanes.Finish();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(std::memcmp(&stages[k], &plain[k], sizeof(Amp)), 0) << "stage " << k;
  }
}
