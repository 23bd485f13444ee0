// Time-domain FIR of the first taps of a response: the part of the engine that
// answers without delay. Each output is summed over its taps in order, the loops run
// across neighbouring outputs so that they vectorise without reassociation.
// Threading: Init allocates and may throw std::bad_alloc (loading thread); Process
// never allocates or locks (audio thread, under the owner's serialisation).
#pragma once

#include "AlignedFloats.h"

class DirectHead
{
public:
  // `count` taps, at least 1. Starts from silence.
  void Init(const float* taps, int count);

  int Length() const { return mLength; }
  // Forgets the input taken so far, as Init leaves it; the taps stay.
  void Clear()
  {
    mInput.Zero();
    mFill = 0;
  }

  // Takes `n` further input samples and writes their outputs; any n.
  void Process(const float* in, float* out, int n);

private:
  void Compute(const float* x, float* y, int n) const;

  int mLength = 0;     // taps
  int mBlock = 0;      // input samples between two history moves
  int mFill = 0;       // input samples in the current block
  AlignedFloats mTaps; // h[0 .. mLength)
  AlignedFloats mInput; // mLength − 1 samples of history, then the current block
};
