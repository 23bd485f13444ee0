#include "ZeroLatencyConvolver.h"

#include <algorithm>

int ZeroLatencyConvolver::Partitions(int taps)
{
  if (taps <= kHeadLength) return 0;
  int count = 1;
  for (int p = kHeadLength; p < taps && p < kMaxPartition; p *= 2) ++count;
  return count;
}

ZeroLatencyConvolver::ZeroLatencyConvolver(const float* taps, int count)
{
  mHead.Init(taps, std::min(count, kHeadLength));
  mLevelCount = Partitions(count);
  int keep = kHeadLength;
  if (mLevelCount > 0)
  {
    mCellHead.Init(taps, kCellHeadLength);
    // The cells transform the rest. (The short path reads only partitions from the
    // second on, which this leaves as they are.)
    AlignedFloats rest(static_cast<std::size_t>(count));
    std::copy(taps + kCellHeadLength, taps + count, rest.data() + kCellHeadLength);
    mLevels.reset(new UniformLevel[mLevelCount]);
    for (int l = 0; l < mLevelCount; ++l)
    {
      mLevels[l].Init(rest.data(), count, kHeadLength << l);
      keep = std::max(keep, mLevels[l].Reach() + kHeadLength);
    }
  }
  mInput.Init(AlignedCount(keep), kPiece);
}

void ZeroLatencyConvolver::Process(const float* in, float* out, int n)
{
  while (n > 0)
  {
    const int m = std::min(n, kPiece);
    const long long t = mInput.End();
    mInput.Append(in, m);
    Span(t, m, out);
    in += m;
    out += m;
    n -= m;
  }
}

void ZeroLatencyConvolver::Span(long long t, int n, float* out)
{
  if (mLevelCount == 0 || n < kHeadLength)
  {
    Short(t, n, out);
    return;
  }
  // The biggest partition the call fills at least once.
  int l = 0;
  while (l + 1 < mLevelCount && (kHeadLength << (l + 1)) <= n) ++l;
  UniformLevel& level = mLevels[l];
  UniformLevel& largest = mLevels[mLevelCount - 1];
  const int whole = n / level.Partition() * level.Partition();
  if (whole == n || largest.Segments() > 1)
  {
    // Whole cells of that size; a steady stream of such calls finds every earlier
    // spectrum kept. A long response has no single-transform cell for the rest: it
    // goes on with smaller sizes.
    Cells(level, t, whole, out);
    mShortGrid = t + whole;
    if (whole < n) Span(t + whole, n - whole, out + whole);
  }
  else if (n < kShortBelow)
  {
    // One single-transform cell would cost more than the short path, which also keeps
    // its grid through a stream of such calls.
    Short(t, n, out);
  }
  else
  {
    // Single-transform cells need no earlier spectra: the last one ends with the call.
    Cells(largest, t, n, out);
    mShortGrid = t + n;
  }
}

void ZeroLatencyConvolver::Cells(UniformLevel& level, long long t, int n, float* out)
{
  mCellHead.Process(mInput.At(t), out, n);
  const int p = level.Partition();
  for (int done = 0; done < n;)
  {
    const int count = std::min(p, n - done);
    level.Cell(mInput, t + done + count, count, out + done);
    done += count;
  }
}

void ZeroLatencyConvolver::Short(long long t, int n, float* out)
{
  mHead.Process(mInput.At(t), out, n);
  if (mLevelCount == 0) return; // the head holds every tap
  UniformLevel& first = mLevels[0];
  while (n > 0)
  {
    long long phase = (t - mShortGrid) % kHeadLength;
    if (phase < 0) phase += kHeadLength;
    const long long start = t - phase;
    const int m = static_cast<int>(std::min<long long>(n, kHeadLength - phase));
    const float* ahead = first.Ahead(mInput, start) + phase;
    for (int i = 0; i < m; ++i) out[i] += ahead[i];
    t += m;
    out += m;
    n -= m;
  }
}

void ZeroLatencyConvolver::Clear()
{
  mInput.Clear();
  for (int l = 0; l < mLevelCount; ++l) mLevels[l].Clear();
  mShortGrid = 0;
}
