// Convolution of one channel with a response, without delay, for calls of any length.
// A call is cut into cells whose input it brings whole, each computed by overlap-save
// at a partition size chosen from the call's length (from kHeadLength to the largest,
// which is one transform of all the taps when the response is short enough), the very
// first taps directly; what is left of a call shorter than the smallest cell takes the
// short path: a direct head for the first taps plus the rest of the response, computed
// one smallest partition ahead.
// All paths read one shared history of the input, so a call may take any of them
// whatever the one before took. Outputs are the exact sums to float rounding; how a
// stream is split into calls decides how each output is computed, so the same input
// split differently may differ at that level.
// Threading: the constructor allocates, plans FFTs and throws std::bad_alloc (loading
// thread); Process never allocates or locks (audio thread, under the owner's
// serialisation).
#pragma once

#include "DirectHead.h"
#include "InputHistory.h"
#include "UniformLevel.h"

#include <memory>

class ZeroLatencyConvolver
{
public:
  // Taps computed directly on the short path; also the smallest partition.
  static constexpr int kHeadLength = 64;
  // Taps computed directly beside the cells: the first taps of a response usually
  // carry most of its energy, and the transforms' rounding grows with the energy
  // they carry.
  static constexpr int kCellHeadLength = 16;
  static_assert(kCellHeadLength <= kHeadLength, "the cells start beyond the first taps only");
  // The largest partition: beyond it a bigger transform costs more per sample.
  static constexpr int kMaxPartition = 1024;
  // Calls shorter than this that are not whole cells take the short path when the
  // alternative is one single-transform cell (which costs about as much as the short
  // path does for this many samples).
  static constexpr int kShortBelow = 3 * kHeadLength;
  // Input taken into the history at a time: the longest stretch a plan looks at.
  static constexpr int kPiece = 2048;

  // The partition sizes used for a response of `taps` taps: kHeadLength and its
  // doublings up to the first that holds every tap, at most kMaxPartition; none when
  // the head holds every tap. Returns how many.
  static int Partitions(int taps);

  // `count` ≥ 1 taps. Starts from silence.
  ZeroLatencyConvolver(const float* taps, int count);

  // out[i] = sum over k of h[k]·x[t − k] for the n samples given; any n ≥ 0.
  // `in` and `out` must not overlap.
  void Process(const float* in, float* out, int n);

  // Back to silence exactly as a new convolver starts; the response stays.
  void Clear();

private:
  // The n samples from time t (already in the history).
  void Span(long long t, int n, float* out);
  // Cells of `level` back to back from t, the last one ending at t + n.
  void Cells(UniformLevel& level, long long t, int n, float* out);
  void Short(long long t, int n, float* out);

  DirectHead mHead;
  DirectHead mCellHead;
  std::unique_ptr<UniformLevel[]> mLevels; // partitions kHeadLength, 2·kHeadLength, …
  int mLevelCount = 0;
  InputHistory mInput;
  long long mShortGrid = 0; // the short path's partitions start at this time, modulo kHeadLength
};
