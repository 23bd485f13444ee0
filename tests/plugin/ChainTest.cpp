/*
 * Checks the processing chain of single plug-in instances: block output against ReferenceChain bit
 * for bit over random block sizes, the gated and gained samples the chain leaves in its input
 * buffer, the gate's threshold edges, the input meter's rise and fall, meter delivery with and
 * without an editor, and non-finite input treated as zero. The fixture applies the defaults and
 * then Reset before each test. Run passes a block through the probe and keeps the overwritten
 * input in lastInput for inspection. Tests that need different state build their own Droskavel.
 */
#include "DroskavelProbe.h"
#include "IControl.h"
#include "IGraphics.h"
#include "ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
class ChainTest : public ::testing::Test
{
protected:
  // plug must be declared before probe, because probe holds a reference to it and members are
  // initialised in declaration order.
  Droskavel plug{IPlugInstanceInfo{}};
  DroskavelProbe probe{plug};

  void SetUp() override
  {
    probe.ApplyDefaults();
    plug.Reset();
  }

  // The vector is taken by value because Process overwrites it; that overwritten copy is what
  // lastInput stores. The spare output slot keeps out.data() valid for an empty block.
  std::vector<double> Run(std::vector<double> in)
  {
    std::vector<double> out(in.size() + 1);
    probe.Process(in.data(), out.data(), static_cast<int>(in.size()));
    out.resize(in.size());
    lastInput = in;
    return out;
  }
  std::vector<double> lastInput; // the input buffer as the chain left it

  // Confirms that the input and output meters sit at controls 12 and 10 before any test reads
  // those controls from the returned editor.
  IGraphics* Meters()
  {
    EXPECT_EQ(probe.InputMeterIdx(), 12.0);
    EXPECT_EQ(probe.OutputMeterIdx(), 10.0);
    return plug.GetGUI();
  }
};

// A 55 Hz sine at 44100 samples per second with the given amplitude plus uniform noise in ±0.05;
// the same seed always gives the same samples.
std::vector<double> Bass(int n, unsigned seed, double level = 0.5)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = level * std::sin(i * 2.0 * M_PI * 55.0 / 44100.0) + noise(rng);
  return v;
}
} // namespace

TEST_F(ChainTest, MatchesTheFrameByFrameModelBitForBit)
{
  struct Case
  {
    int preamp, cabinet;
    double threshold, depth, crush;
  };
  const Case cases[] = {
    {0, 0, -90.0, 31.0, 52.0},
    {1, 1, -40.0, 0.0, 0.0},
    {0, 2, -60.0, 100.0, 100.0},
    {1, 0, -89.0, 50.0, 10.0},
  };
  for (const Case& c : cases)
  {
    Droskavel fresh(IPlugInstanceInfo{});
    DroskavelProbe p(fresh);
    p.ApplyDefaults();
    p.SetParam(kPreamp, c.preamp);
    p.SetParam(kCabinet, c.cabinet);
    p.SetParam(kThreshold, c.threshold);
    p.SetParam(kDepth, c.depth);
    p.SetParam(kCrush, c.crush);
    fresh.Reset();
    ReferenceChain model(p);

    // Block sizes run from 0 to 700, so zero-frame blocks occur too; min clips the last block to
    // the samples that remain.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> blockSize(0, 700);
    const std::vector<double> signal = Bass(20000, 3, 0.9);
    for (size_t pos = 0; pos < signal.size();)
    {
      const size_t n = std::min(signal.size() - pos, static_cast<size_t>(blockSize(rng)));
      std::vector<double> in(signal.begin() + pos, signal.begin() + pos + n), out(n + 1);
      const std::vector<double> expected = model.Process(in);
      p.Process(in.data(), out.data(), static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(out[i], expected[i]) << "frame " << pos + i << " case " << c.preamp << c.cabinet;
      pos += n;
    }
    // The meter levels must match the model exactly after the whole signal, not just the audio.
    EXPECT_EQ(p.InputMeterLevel(), model.inLevel);
    EXPECT_EQ(p.OutputMeterLevel(), model.outLevel);
  }
}

TEST_F(ChainTest, InputBufferKeepsTheGatedInputGainedSamples)
{
  probe.SetParam(kInput, 50.0); // gain 1.0
  probe.SetParam(kThreshold, -20.0);
  const double small = 0.05, large = 0.5; // threshold -20 dB is 0.1
  Run({small, large, large, small});
  const Biquad& g = probe.GateSmoother();
  // 0.05 is below the 0.1 threshold, so the smoother stays at rest and the sample comes out
  // exactly zero.
  EXPECT_EQ(lastInput[0], 0.0);
  EXPECT_EQ(lastInput[1], large * 5.067621485553468e-07); // the smoother's first step on 1
  EXPECT_GT(lastInput[2], lastInput[1]);
  EXPECT_GT(lastInput[3], 0.0); // below the threshold, but the smoother still lets it through a little
  // The open samples have left history in the smoother, which later blocks will continue from.
  EXPECT_NE(g.y1, 0.0);
}

TEST_F(ChainTest, GateBoundaries)
{
  // A sample equal to the linear threshold closes the gate: target 0 keeps the smoother at rest.
  probe.SetParam(kThreshold, -20.0);
  // Overwriting the linear threshold directly makes the comparison use exactly 0.25; the parameter
  // stays at -20 dB, so the gate stays on.
  probe.GateThreshold() = 0.25;
  Run({0.25, -0.25});
  EXPECT_EQ(lastInput[0], 0.0);
  EXPECT_EQ(lastInput[1], 0.0);
  EXPECT_EQ(probe.GateSmoother().y1, 0.0);
  EXPECT_EQ(probe.GateSmoother().x1, 0.0);

  // At -89 and below the gate is off: samples pass and the smoother keeps its history.
  Run({0.5});
  const Biquad before = probe.GateSmoother();
  for (double t : {-89.0, -90.0})
  {
    // Only the stored value changes, with no OnParamChange; the expectations below still require
    // the chain to treat the gate as off.
    probe.p.GetParam(kThreshold)->Set(t);
    Run({0.01, 0.7});
    // At the 0.25 threshold an enabled gate would silence 0.01, so a passed sample shows the gate
    // is off.
    EXPECT_EQ(lastInput[0], 0.01 * probe.InputGain());
    EXPECT_EQ(probe.GateSmoother().y1, before.y1);
    EXPECT_EQ(probe.GateSmoother().x1, before.x1);
  }
}

TEST_F(ChainTest, MeterSequence)
{
  probe.SetParam(kInput, 50.0);     // gain 1.0, so the input peak is the sample itself
  const double fallen = 0.95 * 0.6; // "0.57"
  struct Step
  {
    double peak, level;
  };
  // The level rises as 0.4·level + 0.6·peak when the peak is at least the level, and falls as
  // 0.95·level otherwise. Step 3, for example: 0.4 × 0.57 + 0.57 × 0.6 = 0.57.
  const Step steps[] = {
    {1.0, 0.6},                            // from rest, rising factor
    {0.0, fallen},                         // falling factor
    {fallen, 0.4 * fallen + fallen * 0.6}, // a peak equal to the level rises
    {3.0, 0.4 * fallen + 3.0 * 0.6},       // above 1, kept as it is
  };
  for (const Step& s : steps)
  {
    // The second sample has half the magnitude, so the block's peak is s.peak itself.
    Run({s.peak, -s.peak / 2});
    EXPECT_EQ(probe.InputMeterLevel(), s.level) << "peak " << s.peak;
  }
}

TEST_F(ChainTest, ZeroFrameBlockOnlyDecaysTheMeters)
{
  IGraphics* gui = Meters();
  probe.InputMeterLevel() = 0.5;
  probe.OutputMeterLevel() = 0.0;
  // These snapshots show that an empty block leaves the filters and the amp stage untouched.
  const Biquad lowpass = probe.Lowpass();
  const double low = probe.Stage1().Low();
  Run({});
  EXPECT_EQ(probe.InputMeterLevel(), 0.5 * 0.95);
  EXPECT_EQ(probe.OutputMeterLevel(), 0.0);
  EXPECT_EQ(probe.Lowpass().y1, lowpass.y1);
  EXPECT_EQ(probe.Stage1().Low(), low);
  // The controls still receive the decayed levels, even though no frame was processed.
  EXPECT_EQ(gui->GetControl(12)->GetValue(), 0.5 * 0.95);
  EXPECT_EQ(gui->GetControl(10)->GetValue(), 0.0);
}

TEST_F(ChainTest, MetersAreSentToTheirControlsAndUpdatedWithoutAnEditor)
{
  // A separate instance whose editor is taken away; the unique_ptr owns it, so its control can
  // still be read after processing.
  Droskavel bare(IPlugInstanceInfo{});
  DroskavelProbe bareProbe(bare);
  std::unique_ptr<IGraphics> detached(bareProbe.DetachEditor());
  bareProbe.ApplyDefaults();
  bare.Reset();
  std::vector<double> in(64, 0.8), out(64);
  bareProbe.Process(in.data(), out.data(), 64); // no editor: must not crash, levels still move
  EXPECT_GT(bareProbe.InputMeterLevel(), 0.0);
  EXPECT_EQ(detached->GetControl(12)->GetValue(), 0.0); // and nothing was sent

  IGraphics* gui = Meters();
  probe.SetParam(kInput, 100.0); // gain 2: the input peak exceeds 1
  Run(std::vector<double>(64, 0.8));
  Run(std::vector<double>(64, 0.8));
  // Gain 2 turns 0.8 into a peak of 1.6. The first block from rest gives 1.6 × 0.6 = 0.96, and the
  // second gives 0.4 × 0.96 + 0.96 = 1.344.
  EXPECT_EQ(probe.InputMeterLevel(), 0.4 * (1.6 * 0.6) + 1.6 * 0.6);
  // The level goes out as it is; the control keeps its own copy clamped into 0..1.
  EXPECT_EQ(gui->GetControl(12)->GetValue(), 1.0);
  EXPECT_EQ(gui->GetControl(10)->GetValue(), std::min(1.0, probe.OutputMeterLevel()));
}

TEST_F(ChainTest, NonFiniteInputIsTakenAsSilence)
{
  // A twin instance receives zeros where probe receives NaN, +inf and -inf.
  Droskavel clean(IPlugInstanceInfo{});
  DroskavelProbe cleanProbe(clean);
  cleanProbe.ApplyDefaults();
  clean.Reset();
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  // Six blocks of 256 samples, with the bad samples at frames 40 to 42 of block 1. The blocks
  // after it check that no non-finite value lingers in the chain's state.
  std::vector<double> signal = Bass(256 * 6, 11);
  for (int b = 0; b < 6; ++b)
  {
    std::vector<double> a(signal.begin() + 256 * b, signal.begin() + 256 * (b + 1)), c = a, outA(256), outC(256);
    if (b == 1)
      for (int k = 0; k < 3; ++k)
      {
        a[40 + k] = bad[k];
        c[40 + k] = 0.0;
      }
    probe.Process(a.data(), outA.data(), 256);
    cleanProbe.Process(c.data(), outC.data(), 256);
    for (int i = 0; i < 256; ++i)
    {
      ASSERT_TRUE(std::isfinite(outA[i]));
      ASSERT_EQ(outA[i], outC[i]) << "block " << b << " frame " << i;
    }
  }
}
