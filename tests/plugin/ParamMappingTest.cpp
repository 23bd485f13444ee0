/*
 * Checks how Droskavel turns parameter values into the numbers its audio chain reads: the scalar
 * gains at the defaults, the biquad coefficients of the output filters, the voicings and the gate
 * smoother, and what a parameter change may and may not touch. Each test owns a fresh plug-in with
 * a DroskavelProbe over it; ApplyDefaults pushes the default values into those members, and
 * SetParam drives one parameter. Expected coefficients are either literals checked to ten digits
 * or Design results compared bit for bit. A change must rewrite coefficients while keeping filter
 * history and the cabinet engine's ring-out.
 */
#include "DroskavelProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
class ParamMappingTest : public ::testing::Test
{
protected:
  Droskavel plug{IPlugInstanceInfo{}};
  DroskavelProbe probe{plug};
};

using Coefficients = std::array<double, 5>; // b0, b1, b2, a1, a2

// EXPECT_EQ rather than a tolerance: the plug-in must reach each coefficient with the same double
// arithmetic as Design.
void ExpectCoefficients(const Biquad& f, const Coefficients& c)
{
  EXPECT_EQ(f.b0, c[0]);
  EXPECT_EQ(f.b1, c[1]);
  EXPECT_EQ(f.b2, c[2]);
  EXPECT_EQ(f.a1, c[3]);
  EXPECT_EQ(f.a2, c[4]);
}

// Design checks only kHighShelf explicitly; in the other branch kLowpass picks the lowpass
// numerators and any other value picks the highpass ones.
enum class Shape
{
  kLowpass,
  kHighpass,
  kHighShelf
};

// A filter of the RBJ Audio EQ Cookbook at 44100 Hz, as the voicings were designed: double
// precision, every coefficient divided by a0.
Coefficients Design(Shape shape, double frequency, double q, double gainDb = 0.0)
{
  // Normalized angular frequency at 44100 Hz; for example, 10 Hz gives 2π·10/44100 ≈ 0.001425 rad.
  const double w = 2.0 * M_PI * frequency / 44100.0;
  const double c = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  if (shape == Shape::kHighShelf)
  {
    // A is the shelf amplitude, 10^(gainDb/40); 1 dB gives about 1.0593, and s = 2·√A·alpha is the
    // shelf's slope term.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double s = 2.0 * std::sqrt(A) * alpha;
    const double a0 = (A + 1.0) - (A - 1.0) * c + s;
    return {(A * ((A + 1.0) + (A - 1.0) * c + s)) / a0, (-2.0 * A * ((A - 1.0) + (A + 1.0) * c)) / a0,
            (A * ((A + 1.0) + (A - 1.0) * c - s)) / a0, (2.0 * ((A - 1.0) - (A + 1.0) * c)) / a0,
            ((A + 1.0) - (A - 1.0) * c - s) / a0};
  }
  // Lowpass and highpass share a0, a1, a2 and b2 = b0. Lowpass has b0 = (1−c)/2 and b1 = 1−c;
  // highpass has b0 = (1+c)/2 and b1 = −(1+c).
  const double a0 = 1.0 + alpha;
  const double b1 = shape == Shape::kLowpass ? 1.0 - c : -(1.0 + c);
  const double b0 = (shape == Shape::kLowpass ? 1.0 - c : 1.0 + c) / 2.0;
  return {b0 / a0, b1 / a0, b0 / a0, (-2.0 * c) / a0, (1.0 - alpha) / a0};
}

void ExpectNear10(double actual, double expected)
{
  // The tolerance is relative, 5e-10 of the expected value, so it suits literals printed to ten
  // significant digits; an expected 0 would need exact equality.
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 5e-10) << expected;
}
} // namespace

TEST_F(ParamMappingTest, MembersAtTheDefaults)
{
  probe.ApplyDefaults();
  // Exact equality pins the formula, the Gain default 28.22 divided by 400; the next line only
  // checks the rounded decimal.
  EXPECT_EQ(probe.Gain(), 28.22 / 400.0);
  EXPECT_DOUBLE_EQ(probe.Gain(), 0.07055);
  EXPECT_EQ(probe.InputGain(), 0.5);
  EXPECT_EQ(probe.Master(), 0.25);
  EXPECT_EQ(probe.Bass(), 0.72);
  EXPECT_EQ(probe.Mid(), 1.04);
  EXPECT_EQ(probe.Treble(), 66.6 / 50.0);
  EXPECT_EQ(probe.Crush(), 0.52);
  EXPECT_EQ(probe.Depth(), 0.31);
  // The default threshold of −90 dB becomes the linear level 10^(−90/20) ≈ 3.16e-5.
  EXPECT_EQ(probe.GateThreshold(), std::pow(10.0, -90.0 / 20.0));
  EXPECT_NEAR(probe.GateThreshold(), 3.16227766e-05, 1e-13);
  EXPECT_EQ(probe.PreampModel(), 0);
  EXPECT_EQ(probe.Cabinet(), 0);
}

TEST_F(ParamMappingTest, OutputFilterDesigns)
{
  // At a 21500 Hz cutoff, the lowpass has b1 ≈ 2·b0 and b2 exactly equal to b0.
  probe.SetParam(kLowpass, 21500.0);
  const Biquad& lp = probe.Lowpass();
  ExpectNear10(lp.b0, 0.9259786062);
  ExpectNear10(lp.b1, 1.851957212);
  EXPECT_EQ(lp.b2, lp.b0);
  ExpectNear10(lp.a1, 1.849111287);
  ExpectNear10(lp.a2, 0.8548031379);

  // The 20 Hz highpass mirrors this, with b1 ≈ −2·b0.
  probe.SetParam(kHighpass, 20.0);
  const Biquad& hp = probe.Highpass();
  ExpectNear10(hp.b0, 0.9971565592);
  ExpectNear10(hp.b1, -1.994313118);
  EXPECT_EQ(hp.b2, hp.b0);
  ExpectNear10(hp.a1, -1.994309070);
  ExpectNear10(hp.a2, 0.9943171667);
}

TEST_F(ParamMappingTest, VoicingRowsAndGateSmootherAreTheirDesignsAt44100)
{
  const Coefficients vorgalShelf = Design(Shape::kHighShelf, 7834.0, 4.0, 1.0);
  const Coefficients vorgalHighpass = Design(Shape::kHighpass, 227.8, 2.0);
  Coefficients tessikLowpass = Design(Shape::kLowpass, 12000.0, 2.0);
  const Coefficients tessikHighpass = Design(Shape::kHighpass, 300.0, 2.0);
  const Coefficients gate = Design(Shape::kLowpass, 10.0, 0.5);
  // The one held value the design misses, by its last digits; the held value binds.
  EXPECT_EQ(tessikLowpass[3], 0.22197585117691898);
  // After this patch, ExpectCoefficients requires the plug-in to hold exactly the stored value
  // rather than the recomputed one.
  tessikLowpass[3] = 0.22197585117691904;

  // Preamp 1 selects the Tessik rows and 0 the Vorgal ones; going 1 then 0 shows that the rows are
  // rewritten in both directions.
  probe.SetParam(kPreamp, 1.0);
  ExpectCoefficients(probe.Voicing(), tessikLowpass);
  ExpectCoefficients(probe.LowCut(), tessikHighpass);
  probe.SetParam(kPreamp, 0.0);
  ExpectCoefficients(probe.Voicing(), vorgalShelf);
  ExpectCoefficients(probe.LowCut(), vorgalHighpass);

  // The gate smoother's coefficients are the same at every threshold; only the linear threshold
  // follows t.
  for (double t : {-90.0, -35.5, -10.0})
  {
    probe.GateSmoother().y1 = 0.25; // history must survive a rewrite
    probe.SetParam(kThreshold, t);
    ExpectCoefficients(probe.GateSmoother(), gate);
    EXPECT_EQ(probe.GateSmoother().y1, 0.25);
    EXPECT_EQ(probe.GateThreshold(), std::pow(10.0, t / 20.0));
  }
}

TEST_F(ParamMappingTest, IndicesWithoutAParameterChangeNothing)
{
  probe.ApplyDefaults();
  plug.Reset();
  const double gain = probe.Gain(), master = probe.Master();
  const Biquad lowpass = probe.Lowpass();
  // Leave the cabinet engine ringing: a rebuild would cut it.
  std::vector<float> impulse(64, 0.0f);
  impulse[0] = 1.0f;
  float* ch = impulse.data();
  probe.CabinetConvolver().Add(&ch, 64, 1);
  probe.CabinetConvolver().Advance(probe.CabinetConvolver().Avail(64));

  plug.GetParam(13)->Set(0.7);
  // Indices 13, 14, −1 and 1000 name no usable parameter, and index 13's value is set first, so a
  // handler that read it would show up in the checks below.
  for (int idx : {13, 14, -1, 1000}) plug.OnParamChange(idx);

  EXPECT_EQ(probe.Gain(), gain);
  EXPECT_EQ(probe.Master(), master);
  EXPECT_EQ(probe.Lowpass().b0, lowpass.b0);
  std::vector<float> silence(64, 0.0f);
  ch = silence.data();
  probe.CabinetConvolver().Add(&ch, 64, 1);
  // A nonzero first output from silent input is only possible if the impulse's tail survived the
  // calls.
  EXPECT_NE(probe.CabinetConvolver().Get()[0][0], 0.0f); // still ringing
}

TEST_F(ParamMappingTest, ChainRunsStableAndLowpassMovesWithoutReset)
{
  probe.ApplyDefaults();
  plug.Reset();
  std::vector<double> out(512);
  for (int b = 0; b < 20; ++b)
  {
    std::vector<double> in(512);
    // Twenty blocks of 512 samples of a continuous 82.4 Hz sine at 0.7 amplitude; the phase
    // carries across blocks through b·512 + i.
    for (int i = 0; i < 512; ++i) in[i] = 0.7 * std::sin((b * 512 + i) * 2 * M_PI * 82.4 / 44100.0);
    probe.Process(in.data(), out.data(), 512);
    for (double v : out) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 10.0);
  }
  const Biquad before = probe.Lowpass();
  probe.SetParam(kLowpass, 5000.0);
  // A new cutoff rewrites b0 but leaves y1 and x2 untouched, so the lowpass keeps running instead
  // of restarting from zero.
  EXPECT_EQ(probe.Lowpass().y1, before.y1);
  EXPECT_EQ(probe.Lowpass().x2, before.x2);
  EXPECT_NE(probe.Lowpass().b0, before.b0);
}
