// A response cut into partitions of one size P, run as overlap-save with transforms of
// 2P samples. It computes the outputs of any P consecutive samples whose input is
// known (a cell) from the spectra of the input windows that end at the cell's end and
// at whole partitions before it. Spectra are kept by the time their window ends, so a
// cell that continues the previous one's grid transforms only its own window; any
// other cell transforms what it lacks. Either way a cell's outputs depend only on the
// input and on where the cell ends.
// Threading: Init allocates, plans FFTs and may throw std::bad_alloc (loading thread);
// Cell and Ahead never allocate or lock (audio thread, under the owner's serialisation).
#pragma once

#include "AlignedFloats.h"
#include "InputHistory.h"
#include "RealFft.h"

#include <memory>

class UniformLevel
{
public:
  // All `count` ≥ 1 taps in partitions of `partition` (a power of two) taps.
  void Init(const float* taps, int count, int partition);

  // Forgets every kept spectrum, for input that starts again at time 0; the response stays.
  void Clear();

  int Partition() const { return mPartition; }
  int Segments() const { return mSegments; }
  // Input samples a cell or Ahead reads before its own start, at most.
  int Reach() const { return (mSegments + 1) * mPartition; }

  // Outputs for the P samples before `end` (whose input `x` holds): adds the last
  // `count` ≤ P of them to `out`.
  void Cell(const InputHistory& x, long long end, int count, float* out);

  // With two segments or more: the share of taps P and above in the outputs for the P
  // samples from `start` on, which needs input before `start` only. P samples, valid
  // until the next call.
  const float* Ahead(const InputHistory& x, long long start);

private:
  // Makes sure the spectra of the windows ending at end, end − P, … (`terms` of them)
  // are held; returns the mirror copy of the one ending at `end`, from which the others
  // follow backwards one slot apart.
  const float* Spectra(const InputHistory& x, long long end, int terms);
  int Slot(long long end) const;

  RealFft mFft;                       // size 2P
  int mPartition = 0;                 // P
  int mShift = 0;                     // log2 P
  int mSegments = 0;                  // partitions of the response; also the spectra kept
  int mStride = 0;                    // floats per stored half-spectrum (P + 1, rounded up for alignment)
  int mBins = 0;                      // bins the products run over: P + 1 rounded up to whole vectors
  std::unique_ptr<long long[]> mEnds; // per slot: when the window of its spectrum ends
  long long mAheadStart = 0;          // the cell mAhead belongs to
  AlignedFloats mFilter;              // per partition: real, then imaginary parts of its spectrum, scaled by 1/(2P)
  AlignedFloats mRing;                // per slot: real, then imaginary parts of an input spectrum; every slot twice
  AlignedFloats mSum;                 // real, then imaginary parts of the summed products
  AlignedFloats mTime;                // 2P samples of the inverse transform
  AlignedFloats mAhead;               // P samples
};
