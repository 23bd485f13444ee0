// Convolution of one channel with a response, without delay, for calls of any length:
// a direct head for the first taps, then frequency-domain stages of growing partition
// size, each computing its share of the output one partition ahead.
// Threading: the constructor allocates, plans FFTs and throws std::bad_alloc (loading
// thread); Process never allocates or locks (audio thread, under the owner's
// serialisation).
#pragma once

#include "AlignedFloats.h"
#include "DirectHead.h"
#include "PartitionedStage.h"

#include <memory>

class ZeroLatencyConvolver
{
public:
  // Taps computed directly; also the smallest partition.
  static constexpr int kHeadLength = 64;
  // Each stage's partition is this many times the previous one's.
  static constexpr int kGrowth = 4;
  // Partitions of one size before the next size takes over (at least kGrowth − 1):
  // more of the small ones cost less than a stage of big ones at 512 taps.
  static constexpr int kSegmentsPerStage = 7;
  // Largest partition; the last stage holds the rest of a long response.
  static constexpr int kMaxPartition = 4096;
  // More than any plan needs: the stage of kMaxPartition takes all the rest.
  static constexpr int kMaxStages = 16;

  // Taps [offset, offset + count) of the response, in partitions of `partition` taps.
  struct Stage
  {
    int offset;
    int count;
    int partition;
  };
  // The stages behind the head for a response of `taps` taps; returns their number.
  // Each offset is a multiple of its partition and at least one partition.
  static int PlanStages(int taps, Stage (&stages)[kMaxStages]);

  // `count` ≥ 1 taps. Starts from silence.
  ZeroLatencyConvolver(const float* taps, int count);

  // out[i] = sum over k of h[k]·x[t − k] for the n samples given; any n ≥ 0.
  // `in` and `out` must not overlap.
  void Process(const float* in, float* out, int n);

  // Back to silence exactly as a new convolver starts; the response stays.
  void Clear();

private:
  DirectHead mHead;
  std::unique_ptr<PartitionedStage[]> mStages;
  int mStageCount = 0;
  int mBlock = 0;      // smallest partition: input is handled in pieces that never cross one
  int mRingMask = 0;   // ring length (the largest partition) − 1
  unsigned mTime = 0;  // samples taken since the load, modulo the ring length
  AlignedFloats mAhead; // ring of stage outputs for samples not yet taken
};
