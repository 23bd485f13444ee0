// One amplifier stage: a three-iteration state-variable filter, plus the memoryless
// shapers Tube (tanh) and Clip (rational soft clipper).
// Called on the audio thread under the plug-in mutex; never allocates or locks.
#pragma once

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
  double Tube(double x) const;
  // x / (1 + (d·x/2)²) with d = drive + 1e-8.
  double Clip(double x, double drive);

  double Low() const { return mLow; }
  double Band() const { return mBand; }
  double Coefficient() const { return mCoef; }

private:
  double mCutoff = 0.0;    // clamped cutoff of the latest Filter call, 0..1
  double mLowOut = 0.0;    // averaged low output
  double mHighOut = 0.0;   // averaged high output
  double mBandOut = 0.0;   // averaged band output
  double mNotchOut = 0.0;  // low + high
  double mPeakOut = 0.0;   // offset input + band
  double mDamping = 1.0;   // k = 1 - resonance
  double mCoef = 0.0;      // g, twice the polynomial sine of the angle
  double mLow = 0.0;       // low-pass integrator, carried between samples
  double mHigh = 0.0;      // high value of the third iteration
  double mBand = 0.0;      // band-pass integrator, carried between samples
  double mAngle = 0.0;     // w of the latest Filter, or u of the latest Clip
  double mW2 = 0.0, mW3 = 0.0, mW5 = 0.0, mW7 = 0.0; // powers of w
  double mU2 = 0.0;        // u² of the latest Clip
  double mInvDrive = 0.0;  // 1/d of the latest Clip
};
