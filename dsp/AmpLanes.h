// Up to four amplifier stages side by side in the lanes of one vector, for a block loop
// that runs stages which wait on one another, each on its own frame. Each lane does
// exactly what Amp::Filter does for its stage, in the same order, so the lanes give
// the bits of plain Filter calls. Never allocates or locks; the caller serialises access.
#pragma once

#include "Amp.h"
#include "Lanes.h"

class Amp::Lanes
{
public:
  // Lane k runs stages[k] (null: an idle lane) with its own cutoff and resonance. Its
  // output is the low output where mode[k] is kFilterLowpass, else the peak output.
  Lanes(Amp* const (&stages)[4], const double (&cutoff)[4], const double (&resonance)[4], const int (&mode)[4]);

  // One Filter call in every lane: out[k] is what stages[k].Filter(x[k], …) returns.
  // A lane may also step before its stage's first call or after its last: Restart
  // and RememberLast keep those steps out of the stage.
  DROSKAVEL_LANES_INLINE void Step(const Lanes4& x, Lanes4& out)
  {
    const Iterations<Lanes4> it(x, mCoef, mDamping, mLow, mBand);
    Lanes4 lowOut, peakOut;
    it.LowOut(lowOut);
    it.PeakOut(peakOut);
    LanesSelect(mLowOut, lowOut, peakOut, out);
  }

  // Lane k starts again from its stage's integrators: before the step that makes the
  // stage's first call, in a lane that has stepped before it.
  DROSKAVEL_LANES_INLINE void Restart(int k)
  {
    mLow[k] = mStages[k]->mLow;
    mBand[k] = mStages[k]->mBand;
  }

  // The next step makes the stage's last call in lane k, on x[k].
  DROSKAVEL_LANES_INLINE void RememberLast(int k, const Lanes4& x)
  {
    mLastX[k] = x[k];
    mLastLow[k] = mLow[k];
    mLastBand[k] = mBand[k];
    mHasLast[k] = true;
  }

  // Writes the integrators back. A stage whose last call was remembered gets that call
  // made again through Filter, from the integrators it started from: the integrators
  // come out as the lane left them then, and the latest-call members as plain Filter
  // calls leave them.
  void Finish();

private:
  Amp* mStages[4];
  double mCutoff[4], mResonance[4];
  int mMode[4];
  Lanes4 mCoef, mDamping;                      // g and k of each lane's stage
  LaneMask4 mLowOut;                           // lanes that return the low output
  Lanes4 mLow, mBand;                          // the integrators
  double mLastX[4], mLastLow[4], mLastBand[4]; // input and integrators before a stage's last call
  bool mHasLast[4] = {};                       // the last call was remembered
};
