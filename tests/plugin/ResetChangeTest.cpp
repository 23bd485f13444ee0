/*
 * Checks when Droskavel loads its preamp and cabinet impulse responses and rebuilds its two
 * convolution engines. A new instance holds empty one-channel buffers. Reset and Change load the
 * responses named by PreampModel and Cabinet, and every rebuild silences the engines' ring-out.
 * Reset clears only the equaliser's state. Helpers push blocks through an engine and compare its
 * output, or a buffer, tap by tap with the plug-in's static tables. The allocation test compares
 * the operator new count of Change with that of building two fresh engines.
 */
#include "DroskavelProbe.h"

#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Feeds `in` to an engine and returns what comes out, block by block.
std::vector<float> Convolve(WDL_ConvolutionEngine_Div& engine, std::vector<float> in)
{
  float* ch = in.data();
  const int n = static_cast<int>(in.size());
  engine.Add(&ch, n, 1);
  // The engine must return as many samples as it was given, and all of them are copied out and
  // consumed.
  EXPECT_EQ(engine.Avail(n), n);
  std::vector<float> out(engine.Get()[0], engine.Get()[0] + n);
  engine.Advance(n);
  return out;
}

std::vector<float> Impulse(int n)
{
  std::vector<float> v(n, 0.0f);
  v[0] = 1.0f;
  return v;
}

void ExpectResponse(WDL_ConvolutionEngine_Div& engine, const float* table)
{
  // Beyond the response's kImpulseLength taps, the output must stay near zero, so a stale tail or
  // a longer response fails.
  const std::vector<float> out = Convolve(engine, Impulse(1024));
  for (int k = 0; k < kImpulseLength; ++k) ASSERT_NEAR(out[k], table[k], 1e-6f) << "tap " << k;
  for (int k = kImpulseLength; k < 1024; ++k) ASSERT_NEAR(out[k], 0.0f, 1e-6f) << "after the response, " << k;
}

bool Holds(WDL_ImpulseBuffer& buffer, const float* table)
{
  // A wrong length or channel count fails before any sample is compared; samples must then match
  // exactly.
  if (buffer.GetLength() != kImpulseLength || buffer.GetNumChannels() != 1) return false;
  for (int k = 0; k < kImpulseLength; ++k)
    if (buffer.GetSamples(0)[k] != table[k]) return false;
  return true;
}

bool Silent(WDL_ConvolutionEngine_Div& engine, int n = 600)
{
  // Any nonzero output from zeros means history survived.
  for (float v : Convolve(engine, std::vector<float>(n, 0.0f)))
    if (v != 0.0f) return false;
  return true;
}

class ResetChangeTest : public ::testing::Test
{
protected:
  Droskavel plug{IPlugInstanceInfo{}};
  DroskavelProbe probe{plug};
};
} // namespace

TEST_F(ResetChangeTest, NewInstanceHasEmptyBuffersAndSilentEngines)
{
  EXPECT_EQ(probe.PreampImpulse().GetNumChannels(), 1);
  EXPECT_EQ(probe.PreampImpulse().GetLength(), 0);
  EXPECT_EQ(probe.CabinetImpulse().GetNumChannels(), 1);
  EXPECT_EQ(probe.CabinetImpulse().GetLength(), 0);
  EXPECT_TRUE(Silent(probe.PreampConvolver()));
}

TEST_F(ResetChangeTest, ResetLoadsTheSelectedResponses)
{
  struct Case
  {
    int preamp, cabinet;
    const float* pre;
    const float* cab;
  };
  const Case cases[] = {
    {0, 0, Droskavel::pre_1, Droskavel::cab1},
    {1, 2, Droskavel::pre_2, Droskavel::cab3},
    {0, 1, Droskavel::pre_1, Droskavel::cab2},
  };
  for (const Case& c : cases)
  {
    Droskavel fresh(IPlugInstanceInfo{});
    DroskavelProbe p(fresh);
    // The selection is written before Reset, which reads it.
    p.PreampModel() = c.preamp;
    p.Cabinet() = c.cabinet;
    fresh.Reset();
    EXPECT_TRUE(Holds(p.PreampImpulse(), c.pre));
    EXPECT_TRUE(Holds(p.CabinetImpulse(), c.cab));
    ExpectResponse(p.PreampConvolver(), c.pre);
    ExpectResponse(p.CabinetConvolver(), c.cab);
  }
  // Spot checks on the tables themselves, so an edited table fails here rather than only through
  // the comparisons above.
  EXPECT_EQ(Droskavel::cab1[511], -0.174896f);
  EXPECT_EQ(Droskavel::pre_2[0], 0.966f);
}

TEST_F(ResetChangeTest, EveryChangeRebuildsBothEnginesAndCutsTheirRingOut)
{
  plug.Reset();
  // Leave both engines ringing, then change the selection, also to the value it has.
  for (int idx : {kPreamp, kCabinet})
  {
    for (double value : {0.0, 1.0})
    {
      Convolve(probe.PreampConvolver(), Impulse(100));
      Convolve(probe.CabinetConvolver(), Impulse(100));
      probe.SetParam(idx, value);
      EXPECT_TRUE(Silent(probe.PreampConvolver())) << idx << " " << value;
      EXPECT_TRUE(Silent(probe.CabinetConvolver())) << idx << " " << value;
    }
  }
  EXPECT_TRUE(Holds(probe.PreampImpulse(), Droskavel::pre_2));
  EXPECT_TRUE(Holds(probe.CabinetImpulse(), Droskavel::cab2));
}

TEST_F(ResetChangeTest, ResetTwiceStartsFromSilenceLikeOnce)
{
  plug.Reset();
  Convolve(probe.CabinetConvolver(), Impulse(50));
  plug.Reset();
  plug.Reset();
  EXPECT_TRUE(Silent(probe.CabinetConvolver()));
  ExpectResponse(probe.CabinetConvolver(), Droskavel::cab1);
}

TEST_F(ResetChangeTest, ResetRestartsOnlyTheEqualiser)
{
  probe.ApplyDefaults();
  plug.Reset();
  std::vector<double> in(300), out(300);
  for (int i = 0; i < 300; ++i) in[i] = std::sin(i * 0.05);
  probe.Process(in.data(), out.data(), 300);

  // Snapshot taken after 300 samples of a sine, so each state is nonzero before the second Reset.
  const Biquad lowCut = probe.LowCut(), depth = probe.DepthFilter(), lowpass = probe.Lowpass();
  const double stageLow = probe.Stage2().Low(), stageBand = probe.Stage3().Band();
  plug.Reset();
  // The equaliser's history and poles are zero after Reset, while the filters and stages keep
  // their values.
  EXPECT_EQ(probe.EQ().history[0], 0.0);
  EXPECT_EQ(probe.EQ().low_poles[3], 0.0);
  EXPECT_EQ(probe.LowCut().y1, lowCut.y1);
  EXPECT_EQ(probe.DepthFilter().x1, depth.x1);
  EXPECT_EQ(probe.Lowpass().y2, lowpass.y2);
  EXPECT_EQ(probe.Stage2().Low(), stageLow);
  EXPECT_EQ(probe.Stage3().Band(), stageBand);
}

TEST_F(ResetChangeTest, ResetByTheMutexHolderDoesNotBlock)
{
  // This thread holds the plug-in's mutex while calling Reset.
  IMutexLock lock(&plug);
  plug.Reset(); // would hang here if the mutex were not re-entrant
  EXPECT_TRUE(Holds(probe.CabinetImpulse(), Droskavel::cab1));
}

TEST_F(ResetChangeTest, SelectionOutsideTheListsKeepsTheBuffer)
{
  plug.Reset();
  // Both indices lie outside their lists; the preamp buffer keeps pre_1 and the cabinet engine
  // still answers with cab1.
  probe.PreampModel() = 5;
  probe.Cabinet() = -1;
  plug.Change();
  EXPECT_TRUE(Holds(probe.PreampImpulse(), Droskavel::pre_1)); // the previous response stays
  ExpectResponse(probe.CabinetConvolver(), Droskavel::cab1);

  Droskavel fresh(IPlugInstanceInfo{});
  DroskavelProbe p(fresh);
  p.Cabinet() = 7;
  fresh.Reset();
  EXPECT_EQ(p.CabinetImpulse().GetLength(), kImpulseLength); // never loaded: 512 zeros, a silent stage
  Convolve(p.CabinetConvolver(), Impulse(8));
  EXPECT_TRUE(Silent(p.CabinetConvolver()));
}

TEST_F(ResetChangeTest, ChangeAllocatesOnlyForTheEngines)
{
  plug.Reset();
  // The sample pointer is kept to show that later loads reuse the same storage.
  const float* before = probe.PreampImpulse().GetSamples(0);
  long changeAllocations = 0, rebuildAllocations = 0, sameAllocations = -1;
  {
    // The same selection: each engine keeps its response and only forgets its history.
    AllocationProbe count;
    plug.Change();
    sameAllocations = count.Count();
  }
  EXPECT_EQ(sameAllocations, 0);
  probe.PreampModel() = 1;
  probe.Cabinet() = 2;
  {
    AllocationProbe count;
    plug.Change();
    changeAllocations = count.Count();
  }
  EXPECT_EQ(probe.PreampImpulse().GetSamples(0), before); // 512 samples already: not reallocated
  {
    // The reference count comes from two fresh engines built from the same buffers; Change must
    // allocate exactly as much, so nothing beyond the engines allocates.
    WDL_ConvolutionEngine_Div a, b;
    AllocationProbe count;
    a.SetImpulse(&probe.PreampImpulse());
    b.SetImpulse(&probe.CabinetImpulse());
    rebuildAllocations = count.Count();
  }
  EXPECT_EQ(changeAllocations, rebuildAllocations);
}
