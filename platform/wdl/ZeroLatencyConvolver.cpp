#include "ZeroLatencyConvolver.h"

#include <algorithm>

int ZeroLatencyConvolver::PlanStages(int taps, Stage (&stages)[kMaxStages])
{
  // Each stage runs up to a multiple of the next partition size, so that the next
  // stage starts on its own partition grid.
  int n = 0;
  int offset = kHeadLength;
  int partition = kHeadLength;
  while (offset < taps && n < kMaxStages)
  {
    int end = taps;
    if (partition < kMaxPartition)
    {
      const int next = partition * kGrowth;
      end = offset + kSegmentsPerStage * partition;
      end = std::max(next, (end + next - 1) / next * next);
    }
    stages[n++] = {offset, std::min(end, taps) - offset, partition};
    offset = end;
    if (partition < kMaxPartition) partition *= kGrowth;
  }
  return n;
}

ZeroLatencyConvolver::ZeroLatencyConvolver(const float* taps, int count)
{
  mHead.Init(taps, std::min(count, kHeadLength));

  Stage plan[kMaxStages];
  mStageCount = PlanStages(count, plan);
  mBlock = kHeadLength;
  int ring = kHeadLength;
  if (mStageCount > 0)
  {
    mStages.reset(new PartitionedStage[mStageCount]);
    for (int s = 0; s < mStageCount; ++s)
    {
      mStages[s].Init(taps + plan[s].offset, plan[s].count, plan[s].offset, plan[s].partition);
      ring = std::max(ring, plan[s].partition);
    }
    mAhead.Allocate(static_cast<std::size_t>(ring));
  }
  mRingMask = ring - 1;
}

void ZeroLatencyConvolver::Process(const float* in, float* out, int n)
{
  // The head's outputs depend on nothing but the input: all of the call's at once,
  // which gives the direct FIR long runs of outputs to work on.
  mHead.Process(in, out, n);
  if (mStageCount == 0) return;
  while (n > 0)
  {
    const int m = std::min(n, mBlock - static_cast<int>(mTime & (mBlock - 1)));

    // Pieces never cross a smallest partition, which divides the ring: no wrap here.
    float* ahead = mAhead.data() + (mTime & mRingMask);
    for (int i = 0; i < m; ++i)
    {
      out[i] += ahead[i];
      ahead[i] = 0.0f;
    }
    for (int s = 0; s < mStageCount; ++s) mStages[s].Push(in, m);
    mTime += static_cast<unsigned>(m);

    // A stage whose partition just filled supplies the next partition's outputs.
    for (int s = 0; s < mStageCount; ++s)
      if (mStages[s].Full()) mStages[s].Compute(mAhead.data() + (mTime & mRingMask));

    in += m;
    out += m;
    n -= m;
  }
}

void ZeroLatencyConvolver::Clear()
{
  mHead.Clear();
  for (int s = 0; s < mStageCount; ++s) mStages[s].Clear();
  mAhead.Zero();
  mTime = 0;
}
