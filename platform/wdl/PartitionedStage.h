// One uniformly partitioned frequency-domain stage (overlap-save): taps
// [offset, offset + count) of a response, cut into partitions of P taps. Once per P
// input samples it computes the stage's share of the next P outputs, so the offset
// must be a multiple of P and at least P for the result to be ready in time. Every
// output is computed the same way however the input was split into calls.
// Threading: Init allocates, plans FFTs and may throw std::bad_alloc (loading thread);
// Push and Compute never allocate or lock (audio thread, under the owner's serialisation).
#pragma once

#include "AlignedFloats.h"
#include "RealFft.h"

class PartitionedStage
{
public:
  // `taps` points at the response's tap `offset`; `count` ≥ 1; `partition` a power of two.
  void Init(const float* taps, int count, int offset, int partition);

  int Partition() const { return mPartition; }
  // Forgets the input taken so far, as Init leaves it; the response stays.
  void Clear();

  // Takes `n` input samples; they must not run past the end of the current partition.
  void Push(const float* in, int n);
  bool Full() const { return mFill == mPartition; }

  // Once Full: adds the stage's share of the next P outputs to `out` and starts the
  // next partition of input.
  void Compute(float* out);

private:

  RealFft mFft;          // size 2P
  int mPartition = 0;    // P, samples per partition
  int mSegments = 0;     // partitions of the response held
  int mDelay = 0;        // offset / P − 1: spectra that age before the first partition applies
  int mSlots = 0;        // spectra kept: mSegments + mDelay
  int mNewest = 0;       // slot of the newest input spectrum
  int mStride = 0;       // floats per stored half-spectrum (P + 1, rounded up for alignment)
  int mBins = 0;         // bins the products run over: P + 1 rounded up to whole vectors
  int mFill = 0;         // samples in the current input partition
  AlignedFloats mInput;   // the previous and the current input partition, 2P samples
  AlignedFloats mFilter;  // per partition: real, then imaginary parts of its spectrum, scaled by 1/(2P)
  AlignedFloats mHistory; // per slot: real, then imaginary parts of an input spectrum; every slot twice
  AlignedFloats mSum;     // real, then imaginary parts of the summed products
  AlignedFloats mOutput;  // 2P samples of the inverse transform
};
