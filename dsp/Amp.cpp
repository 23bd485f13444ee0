/*
 * Filter derives the stage's design from cutoff and resonance, keeps the derived values, runs the
 * three iterations on the carried integrators and returns the chosen output; Clip shapes one
 * sample.
 */
#include "Amp.h"

double Amp::Filter(double x, double cutoff, double resonance, int mode)
{
  const Design d(cutoff, resonance);
  mDamping = d.damping;
  mCutoff = d.cutoff;
  mAngle = d.angle;
  mW2 = d.w2;
  mW3 = d.w3;
  mW5 = d.w5;
  mW7 = d.w7;
  mCoef = d.coef;

  const Iterations<double> it(x, mCoef, mDamping, mLow, mBand);
  mHigh = it.high[2];
  it.LowOut(mLowOut);
  it.HighOut(mHighOut);
  it.BandOut(mBandOut);
  mNotchOut = mLowOut + mHighOut;
  mPeakOut = it.xin + mBandOut;
  return Out(it, mode);
}

double Amp::Clip(double x, double drive)
{
  // The 1e-8 keeps the reciprocal finite at drive 0: d = 1e-8, 1/d = 1e8, u = 1e-8·x, so Clip
  // returns x/(1 + tiny), about x.
  const double d = drive + 1e-8;
  mInvDrive = 1.0 / d;
  mAngle = d * x;
  mU2 = mAngle * mAngle;
  return (mInvDrive * mAngle) / (mU2 * 0.25 + 1.0);
}
