// Time-domain FIR of the first taps of a response: the part of the engine that
// answers without delay. Each output is summed over its taps in order, the loops run
// across neighbouring outputs so that they vectorise without reassociation.
// Threading: Init allocates and may throw std::bad_alloc (loading thread); Process
// never allocates or locks and only reads the object (any thread).
#pragma once

#include "AlignedFloats.h"

class DirectHead
{
public:
  // `count` taps, at least 1.
  void Init(const float* taps, int count);

  int Length() const { return mLength; }

  // y[i] = Σ over k < Length() of h[k]·x[i − k] for i < n: `x` must be readable from
  // x[1 − Length()] on. The widest lanes the processor offers are used.
  void Process(const float* x, float* y, int n) const;
  // The same with lanes of one given width (4, 8 or 16 floats), for tests that hold
  // the widths to identical bits; false, doing nothing, when the processor lacks it.
  bool ProcessOfWidth(int width, const float* x, float* y, int n) const;

private:
  int mLength = 0;     // taps
  AlignedFloats mTaps; // h[0 .. mLength)
};
