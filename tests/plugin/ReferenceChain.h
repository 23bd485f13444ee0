// A plain, frame-by-frame model of the amplifier chain, written step by step from its
// description. It starts from a snapshot of a plug-in taken right after Reset (so both
// convolution engines are fresh) and must match the plug-in bit for bit.
#pragma once

#include "DroskavelProbe.h"

#include <cmath>
#include <vector>

// The constructor copies every member from the probe, so the model starts from the plug-in's exact
// coefficients, filter histories, stage states, equaliser and meter levels.
struct ReferenceChain
{
  double gain, inputGain, master, bass, mid, treble, crush, depth, gateThreshold, threshold;
  int preamp, cabinet;
  Biquad gate, voicing, lowCut, depthFilter, highpass, lowpass;
  Amp s1, s2, s3;
  EQSTATE eq;
  double inLevel, outLevel;
  WDL_ImpulseBuffer preImpulse, cabImpulse;
  WDL_ConvolutionEngine_Div preEngine, cabEngine;

  explicit ReferenceChain(DroskavelProbe& probe)
  {
    gain = probe.Gain();
    inputGain = probe.InputGain();
    master = probe.Master();
    bass = probe.Bass();
    mid = probe.Mid();
    treble = probe.Treble();
    crush = probe.Crush();
    depth = probe.Depth();
    gateThreshold = probe.GateThreshold();
    // The raw dB value is kept because Process compares it with −89 to decide whether the gate
    // runs at all; gateThreshold is the linear level each sample is tested against.
    threshold = probe.p.GetParam(kThreshold)->Value();
    preamp = probe.PreampModel();
    cabinet = probe.Cabinet();
    gate = probe.GateSmoother();
    voicing = probe.Voicing();
    lowCut = probe.LowCut();
    depthFilter = probe.DepthFilter();
    highpass = probe.Highpass();
    lowpass = probe.Lowpass();
    s1 = probe.Stage1();
    s2 = probe.Stage2();
    s3 = probe.Stage3();
    eq = probe.EQ();
    inLevel = probe.InputMeterLevel();
    outLevel = probe.OutputMeterLevel();
    Load(preImpulse, preEngine, probe.PreampImpulse());
    Load(cabImpulse, cabEngine, probe.CabinetImpulse());
  }

  // Copies channel 0 of the plug-in's impulse into a buffer the model owns and builds the engine
  // from that copy, so the plug-in's engine is left untouched.
  static void Load(WDL_ImpulseBuffer& mine, WDL_ConvolutionEngine_Div& engine, WDL_ImpulseBuffer& theirs)
  {
    mine.SetLength(theirs.GetLength());
    for (int k = 0; k < theirs.GetLength(); ++k) mine.GetSamples(0)[k] = theirs.GetSamples(0)[k];
    engine.SetImpulse(&mine);
  }

  static double Step(Biquad& f, double x)
  {
    double y = f.b0 * x;
    y = y + f.b1 * f.x1;
    y = y + f.b2 * f.x2;
    y = y - f.a1 * f.y1;
    y = y - f.a2 * f.y2;
    f.x2 = f.x1;
    f.x1 = x;
    f.y2 = f.y1;
    f.y1 = y;
    return y;
  }

  // Rounds the block to float for the engine and writes back only the c samples it has ready; if
  // fewer than n are ready, the rest of buf keeps its unconvolved values.
  static void Convolve(WDL_ConvolutionEngine_Div& engine, std::vector<double>& buf)
  {
    const int n = static_cast<int>(buf.size());
    std::vector<float> f(n);
    for (int k = 0; k < n; ++k) f[k] = static_cast<float>(buf[k]);
    float* ch = f.data();
    engine.Add(&ch, n, 1);
    const int c = std::min(engine.Avail(n), n);
    for (int k = 0; k < c; ++k) buf[k] = engine.Get()[0][k];
    engine.Advance(c);
  }

  // `in` is the block as the host gives it; returns the output block.
  std::vector<double> Process(const std::vector<double>& in)
  {
    const int n = static_cast<int>(in.size());
    std::vector<double> stored(n), out(n);
    double inPeak = 0, outPeak = 0, offsetValue = 0, offsetPhase = 0;
    for (int i = 0; i < n; ++i)
    {
      double x = std::isfinite(in[i]) ? in[i] : 0.0;
      // At the −90 default the gate is skipped. Otherwise the smoother is fed 1 or 0 and its
      // output scales x, so the gate fades in and out instead of switching.
      if (threshold > -89.0)
      {
        const double g = std::fabs(x) > gateThreshold ? 1.0 : 0.0;
        x = Step(gate, g) * x;
      }
      x = x * inputGain;
      // The gated, input-scaled sample is kept so the second loop can run it through depthFilter
      // in parallel with the convolved path.
      stored[i] = x;
      inPeak = std::max(inPeak, std::fabs(x));
      // The offset and its phase are locals, so they restart at 0 in every call; the offset stays
      // within ±1e-5.
      offsetValue = 1e-5 * std::sin(offsetValue + offsetPhase);
      double y = x + offsetValue;
      offsetPhase = offsetPhase + 1e-6;
      y = y * gain;
      // Preamp 0 scales by 0.75, and any other value scales by 2.2.
      y = y * (preamp == 0 ? 0.75 : 2.2);
      y = Step(voicing, y);
      y = Step(lowCut, y);
      y = s1.Filter(y, 0.0597964, 0.383333, kFilterPeak);
      y = s1.Tube(y);
      y = s2.Filter(y, 0.125248, 0.35, kFilterPeak);
      y = y * 5.9375;
      y = y * 2;
      y = s1.Tube(y);
      y = s3.Filter(y, 1.00101, 0.504943, kFilterLowpass);
      y = y * 5.9375;
      y = s1.Tube(y);
      y = y * 5.9375;
      y = s1.Tube(y);
      y = s1.Tube(y);
      eq.low_gain = bass;
      eq.mid_gain = mid;
      eq.high_gain = treble;
      out[i] = do_3band(&eq, y);
    }
    // Both engines run in series over the whole block, after the per-sample loop has finished.
    Convolve(preEngine, out);
    Convolve(cabEngine, out);
    for (int i = 0; i < n; ++i)
    {
      double r = out[i];
      // Any nonzero cabinet adds a gain of 1.3.
      if (cabinet != 0) r = r * 1.3;
      r = r * 3.0;
      r = r * 0.75;
      const double o = Step(depthFilter, stored[i]);
      double d = o * -80.0;
      d = d * depth;
      d = d * 2;
      d = d * (preamp == 0 ? 0.7 : 0.6);
      r = r + d;
      r = r * 0.4;
      r = r * master;
      r = s1.Clip(r, crush + crush) * 0.5;
      r = Step(highpass, r);
      r = Step(lowpass, r);
      out[i] = r;
      outPeak = std::max(outPeak, std::fabs(r));
    }
    // Fast attack and slow release: a level of 0 with a peak of 1 becomes 0.6, and a following
    // peak of 0 brings it to 0.95·0.6 = 0.57.
    inLevel = (inLevel > inPeak) ? 0.95 * inLevel + inPeak * 0.05 : 0.4 * inLevel + inPeak * 0.6;
    outLevel = (outLevel > outPeak) ? 0.95 * outLevel + outPeak * 0.05 : 0.4 * outLevel + outPeak * 0.6;
    return out;
  }
};
