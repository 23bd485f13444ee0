// Real-input FFT of one power-of-two size; the only place that talks to FFTW.
// A real transform of N samples runs as a complex one of N/2 (even samples as real
// parts, odd ones as imaginary parts) in split form, plus one pass that separates
// the two halves' spectra: FFTW's complex split codelets are SIMD, its real ones are
// not, and the split bins are what the stages multiply anyway.
// Threading: Init plans under one process-wide mutex (plans and twiddles are cached
// per size and shared by all instances), may allocate and throws std::bad_alloc; any
// thread. Forward and Inverse run the shared plans on this object's own scratch, so
// distinct objects may run on different threads at once; they never allocate or lock.
#pragma once

#include "AlignedFloats.h"

class RealFft
{
public:
  // `size`: a power of two, at least 2.
  void Init(int size);

  int Size() const { return mSize; }
  // Bins 0 .. Size()/2 inclusive.
  int ComplexSize() const { return mSize / 2 + 1; }

  // `in`: Size() samples; left unchanged. `re`, `im`: ComplexSize() floats each.
  void Forward(const float* in, float* re, float* im);
  // Unnormalised: Inverse of Forward gives Size() times the input; the imaginary parts
  // of bins 0 and Size()/2 are taken as 0. `out`: Size() samples. Leaves `re` and `im`
  // as they were, except that those two imaginary parts become 0.
  void Inverse(const float* re, float* im, float* out);

  struct Plans; // one size's plans and tables, kept process-wide

private:
  int mSize = 0;
  int mHalf = 0;                 // N/2: the complex transform's size
  const Plans* mPlans = nullptr; // owned by the process-wide cache
  AlignedFloats mScratch;        // real parts, then imaginary parts of the half-size transform
};
