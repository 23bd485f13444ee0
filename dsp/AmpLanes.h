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
  DROSKAVEL_LANES_INLINE void Step(const Lanes4& x, Lanes4& out) { Advance(x, mLow, mBand, out); }

  // The same, but only the lanes set in `active` advance. A lane set in `last` makes
  // its stage's latest call of the block here (see Finish).
  DROSKAVEL_LANES_INLINE void Step(const Lanes4& x, const LaneMask4& active, const LaneMask4& last, Lanes4& out)
  {
    Lanes4 low = mLow, band = mBand;
    Advance(x, low, band, out);
    LanesSelect(last, x, mLastX, mLastX);
    LanesSelect(last, mLow, mLastLow, mLastLow);
    LanesSelect(last, mBand, mLastBand, mLastBand);
    mHasLast |= last;
    LanesSelect(active, low, mLow, mLow);
    LanesSelect(active, band, mBand, mBand);
  }

  // Writes the integrators back. A stage whose latest call ran in a lane gets that call
  // made again through Filter, from the integrators it started from: the integrators
  // come out the same, and the latest-call members end as plain Filter calls leave them.
  void Finish();

private:
  DROSKAVEL_LANES_INLINE void Advance(const Lanes4& x, Lanes4& low, Lanes4& band, Lanes4& out) const
  {
    const Iterations<Lanes4> it(x, mCoef, mDamping, low, band);
    Lanes4 lowOut, peakOut;
    it.LowOut(lowOut);
    it.PeakOut(peakOut);
    LanesSelect(mLowOut, lowOut, peakOut, out);
  }

  Amp* mStages[4];
  double mCutoff[4], mResonance[4];
  int mMode[4];
  Lanes4 mCoef, mDamping;             // g and k of each lane's stage
  LaneMask4 mLowOut;                  // lanes that return the low output
  Lanes4 mLow, mBand;                 // the integrators
  Lanes4 mLastX, mLastLow, mLastBand; // input and integrators before a lane's latest call
  LaneMask4 mHasLast = {};            // lanes whose latest call ran here
};
