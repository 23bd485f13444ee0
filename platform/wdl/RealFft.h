// Real-input FFT of one power-of-two size; the only place that talks to FFTW.
// Threading: Init plans under one process-wide mutex (plans are cached per size and
// shared by all instances), may allocate and throws std::bad_alloc; any thread.
// Forward and Inverse run the shared plans on this object's own scratch, so distinct
// objects may run on different threads at once; they never allocate or lock.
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

  // `in`: Size() samples, aligned as AlignedFloats is; left unchanged.
  // `re`, `im`: ComplexSize() floats each.
  void Forward(const float* in, float* re, float* im);
  // Unnormalised: Inverse of Forward gives Size() times the input.
  // `out`: Size() samples, aligned as AlignedFloats is.
  void Inverse(const float* re, const float* im, float* out);

private:
  struct Plans;

  int mSize = 0;
  const Plans* mPlans = nullptr; // owned by the process-wide cache
  AlignedFloats mSpectrum;       // interleaved bins handed to FFTW
};
