// One amplifier stage: a three-iteration state-variable filter, plus the memoryless
// shapers Tube (tanh) and Clip (rational soft clipper).
// Called on the audio thread under the plug-in mutex; never allocates or locks.
#pragma once

#include "Lanes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

enum EFilterMode
{
  kFilterLowpass = 0,
  kFilterHighpass = 1,
  kFilterBandpass = 2,
  kFilterNotch = 3,
  kFilterPeak = 4,
};

class Amp
{
public:
  Amp() = default;

  // Advances the integrators by one sample and returns the output `mode` selects
  // (any other mode returns the offset input). Cutoff is clamped to [20/44100, 1].
  double Filter(double x, double cutoff, double resonance, int mode);
  // tanh x through one exp; 1 where exp(2x) overflows. Touches no member.
  double Tube(double x) const
  {
    const double e = std::exp(x + x);
    if (e > DBL_MAX) return 1.0; // (inf - 1) / (inf + 1) would be NaN
    return (e + (-1.0)) / (e + 1.0);
  }
  // x / (1 + (d·x/2)²) with d = drive + 1e-8.
  double Clip(double x, double drive);

  double Low() const { return mLow; }
  double Band() const { return mBand; }
  double Coefficient() const { return mCoef; }

  // Filter calls in a row with one cutoff, resonance and mode, for a block loop: the
  // coefficient is worked out once and the integrators stay in the run. Each step
  // computes exactly what Filter computes and returns the same value; Finish writes
  // the integrators back. The latest-call members keep what they held: a caller that
  // wants them as the plain calls leave them makes its last call through Filter.
  template <int kMode>
  class FilterRun;
  // Clip calls in a row with one drive, the reciprocal drive worked out once; the
  // same values as Clip, without its latest-call members.
  class ClipRun;
  // Up to four stages side by side in the lanes of one vector (AmpLanes.h).
  class Lanes;

private:
  // What Filter derives from its cutoff and resonance alone.
  struct Design
  {
    double cutoff, angle, w2, w3, w5, w7, coef, damping;
    Design(double cutoffIn, double resonance)
    {
      damping = 1.0 - resonance;
      cutoff = std::min(1.0, std::max(20.0 / 44100.0, cutoffIn));
      // 3.141592 on purpose (not pi): the stage's voicing was tuned with it.
      angle = ((cutoff * (1.0 / 38.0)) * 3.141592 * 2.0) * 3.141592;
      const double w = angle;
      w2 = w * w;
      w3 = w2 * w;
      w5 = w3 * w2;
      w7 = w2 * w5;
      double t = w3 * (-1.0 / 6.0) + w;
      t = w5 * (1.0 / 120.0) + t;
      t = w7 * (-1.0 / 5040.0) + t;
      coef = t + t;
    }
  };

  // The three iterations from the integrators (l, b), which they advance, for one
  // stage (T = double) or for the lanes of several (T = Lanes4); the averages are
  // formed only by the outputs asked for.
  template <class T>
  struct Iterations
  {
    T xin, low[3], high[3], band[3];
    DROSKAVEL_LANES_INLINE Iterations(const T& x, const T& g, const T& k, T& l, T& b)
    {
      xin = x + (-1e-9);
      for (int i = 0; i < 3; ++i)
      {
        l = b * g + l;
        const T h = (xin - l) - k * b;
        b = g * h + b;
        low[i] = l;
        high[i] = h;
        band[i] = b;
      }
    }
    static DROSKAVEL_LANES_INLINE void Average(const T (&v)[3], T& out) { out = (v[2] + (v[0] + v[1])) * 0.3333333; }
    DROSKAVEL_LANES_INLINE void LowOut(T& out) const { Average(low, out); }
    DROSKAVEL_LANES_INLINE void HighOut(T& out) const { Average(high, out); }
    DROSKAVEL_LANES_INLINE void BandOut(T& out) const { Average(band, out); }
    DROSKAVEL_LANES_INLINE void PeakOut(T& out) const
    {
      BandOut(out);
      out = xin + out;
    }
  };

  // The output `mode` selects.
  static double Out(const Iterations<double>& it, int mode)
  {
    double a, b;
    switch (mode)
    {
      case kFilterLowpass: it.LowOut(a); return a;
      case kFilterHighpass: it.HighOut(a); return a;
      case kFilterBandpass: it.BandOut(a); return a;
      case kFilterNotch:
        it.LowOut(a);
        it.HighOut(b);
        return a + b;
      case kFilterPeak: it.PeakOut(a); return a;
      default: return it.xin;
    }
  }

  double mCutoff = 0.0;                              // clamped cutoff of the latest Filter call, 0..1
  double mLowOut = 0.0;                              // averaged low output
  double mHighOut = 0.0;                             // averaged high output
  double mBandOut = 0.0;                             // averaged band output
  double mNotchOut = 0.0;                            // low + high
  double mPeakOut = 0.0;                             // offset input + band
  double mDamping = 1.0;                             // k = 1 - resonance
  double mCoef = 0.0;                                // g, twice the polynomial sine of the angle
  double mLow = 0.0;                                 // low-pass integrator, carried between samples
  double mHigh = 0.0;                                // high value of the third iteration
  double mBand = 0.0;                                // band-pass integrator, carried between samples
  double mAngle = 0.0;                               // w of the latest Filter, or u of the latest Clip
  double mW2 = 0.0, mW3 = 0.0, mW5 = 0.0, mW7 = 0.0; // powers of w
  double mU2 = 0.0;                                  // u² of the latest Clip
  double mInvDrive = 0.0;                            // 1/d of the latest Clip
};

template <int kMode>
class Amp::FilterRun
{
public:
  FilterRun(Amp& stage, double cutoff, double resonance)
    : mStage(stage), mDesign(cutoff, resonance), mLow(stage.mLow), mBand(stage.mBand)
  {
  }

  double Step(double x)
  {
    const Iterations<double> it(x, mDesign.coef, mDesign.damping, mLow, mBand);
    return Out(it, kMode);
  }

  void Finish()
  {
    mStage.mLow = mLow;
    mStage.mBand = mBand;
  }

private:
  Amp& mStage;
  Design mDesign;
  double mLow, mBand; // the integrators
};

class Amp::ClipRun
{
public:
  explicit ClipRun(double drive) : mD(drive + 1e-8), mInvDrive(1.0 / mD) {}

  double Step(double x) const
  {
    double y;
    Step(x, y);
    return y;
  }
  // The same on a double or on each lane of a vector of doubles.
  template <class T>
  DROSKAVEL_LANES_INLINE void Step(const T& x, T& out) const
  {
    const T u = mD * x;
    const T u2 = u * u;
    out = (mInvDrive * u) / (u2 * 0.25 + 1.0);
  }

private:
  double mD;        // drive + 1e-8
  double mInvDrive; // 1/d
};
