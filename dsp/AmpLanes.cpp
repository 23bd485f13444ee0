/*
 * The constructor copies each active stage's design and integrators into the lanes; Finish writes
 * each stage back, straight from the lanes or by replaying its remembered last call.
 */
#include "AmpLanes.h"

Amp::Lanes::Lanes(Amp* const (&stages)[4], const double (&cutoff)[4], const double (&resonance)[4],
                  const int (&mode)[4])
  : mCoef{}, mDamping{}, mLowOut{}, mLow{}, mBand{}, mLastX{}, mLastLow{}, mLastBand{}
{
  for (int k = 0; k < 4; ++k)
  {
    mStages[k] = stages[k];
    mCutoff[k] = cutoff[k];
    mResonance[k] = resonance[k];
    mMode[k] = mode[k];
    // An idle lane keeps its zeroed coefficient and integrators, and Finish skips it.
    if (!stages[k]) continue;
    const Design d(cutoff[k], resonance[k]);
    mCoef[k] = d.coef;
    mDamping[k] = d.damping;
    // -1 sets every bit of the lane, so LanesSelect takes the low output whole.
    mLowOut[k] = mode[k] == kFilterLowpass ? -1 : 0;
    mLow[k] = stages[k]->mLow;
    mBand[k] = stages[k]->mBand;
  }
}

void Amp::Lanes::Finish()
{
  for (int k = 0; k < 4; ++k)
  {
    Amp* stage = mStages[k];
    if (!stage) continue;
    if (mHasLast[k])
    {
      stage->mLow = mLastLow[k];
      stage->mBand = mLastBand[k];
      // Filter advances mLow and mBand from the restored values, so they need no second write.
      stage->Filter(mLastX[k], mCutoff[k], mResonance[k], mMode[k]);
    }
    else
    {
      stage->mLow = mLow[k];
      stage->mBand = mBand[k];
    }
  }
}
