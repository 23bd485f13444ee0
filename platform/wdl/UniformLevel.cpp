#include "UniformLevel.h"

#include "SpectralProducts.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace
{
constexpr int kBinMultiple = 16; // whole vectors for every width
} // namespace

void UniformLevel::Init(const float* taps, int count, int partition)
{
  const int size = 2 * partition;
  const int segments = (count + partition - 1) / partition;
  const int stride = AlignedCount(partition + 1);
  const std::size_t span = static_cast<std::size_t>(2) * stride;

  RealFft fft;
  fft.Init(size);
  AlignedFloats filter(span * segments);
  // Each spectrum is kept twice, at its slot and `segments` later, so that the spectra
  // a cell meets lie side by side without a wrap (a single one needs no copy).
  AlignedFloats ring(span * (segments > 1 ? 2 * segments : 1));
  AlignedFloats sum(span);
  AlignedFloats time(static_cast<std::size_t>(size));
  AlignedFloats ahead(static_cast<std::size_t>(partition));
  std::unique_ptr<long long[]> ends(new long long[segments]);
  std::fill(ends.get(), ends.get() + segments, LLONG_MIN);

  // Each partition zero-padded to 2P; the 1/(2P) of the inverse transform is folded in here.
  const float scale = 1.0f / static_cast<float>(size);
  for (int s = 0; s < segments; ++s)
  {
    const int n = std::min(partition, count - s * partition);
    time.Zero();
    for (int i = 0; i < n; ++i) time.data()[i] = taps[s * partition + i] * scale;
    float* re = filter.data() + span * s;
    fft.Forward(time.data(), re, re + stride);
  }
  time.Zero();

  mFft = std::move(fft);
  mFilter = std::move(filter);
  mRing = std::move(ring);
  mSum = std::move(sum);
  mTime = std::move(time);
  mAhead = std::move(ahead);
  mEnds = std::move(ends);
  mAheadStart = LLONG_MIN;
  mPartition = partition;
  mShift = 0;
  while ((1 << mShift) < partition) ++mShift;
  mSegments = segments;
  mStride = stride;
  mBins = (partition + 1 + kBinMultiple - 1) / kBinMultiple * kBinMultiple;
}

void UniformLevel::Clear()
{
  std::fill(mEnds.get(), mEnds.get() + mSegments, LLONG_MIN);
  mAheadStart = LLONG_MIN;
}

int UniformLevel::Slot(long long end) const
{
  // P is a power of two: the shift rounds towards minus infinity, also before time 0.
  const long long slot = (end >> mShift) % mSegments;
  return static_cast<int>(slot < 0 ? slot + mSegments : slot);
}

const float* UniformLevel::Spectra(const InputHistory& x, long long end, int terms)
{
  const std::ptrdiff_t span = static_cast<std::ptrdiff_t>(2) * mStride;
  const int newest = Slot(end);
  int slot = newest;
  for (int s = 0; s < terms; ++s)
  {
    const long long e = end - static_cast<long long>(s) * mPartition;
    if (mEnds[slot] != e)
    {
      float* re = mRing.data() + span * slot;
      mFft.Forward(x.At(e - 2 * mPartition), re, re + mStride);
      // A single spectrum is read where it is; more are read from the mirror copies.
      if (mSegments > 1) std::memcpy(re + span * mSegments, re, sizeof(float) * span);
      mEnds[slot] = e;
    }
    slot = slot == 0 ? mSegments - 1 : slot - 1;
  }
  return mRing.data() + span * (mSegments > 1 ? newest + mSegments : newest);
}

void UniformLevel::Cell(const InputHistory& x, long long end, int count, float* out)
{
  const std::ptrdiff_t span = static_cast<std::ptrdiff_t>(2) * mStride;
  const float* newest = Spectra(x, end, mSegments);
  SpectralProducts(mBins, mStride, mSegments, newest, -span, mFilter.data(), span, mSum.data());
  // Overlap-save: only the second half of the circular result is the linear convolution.
  mFft.Inverse(mSum.data(), mSum.data() + mStride, mTime.data());
  const float* y = mTime.data() + 2 * mPartition - count;
  for (int i = 0; i < count; ++i) out[i] += y[i];
}

const float* UniformLevel::Ahead(const InputHistory& x, long long start)
{
  if (mAheadStart == start) return mAhead.data();
  const std::ptrdiff_t span = static_cast<std::ptrdiff_t>(2) * mStride;
  // Partition s ≥ 1 meets the window that ended s − 1 partitions before the start.
  const float* newest = Spectra(x, start, mSegments - 1);
  SpectralProducts(mBins, mStride, mSegments - 1, newest, -span, mFilter.data() + span, span, mSum.data());
  mFft.Inverse(mSum.data(), mSum.data() + mStride, mTime.data());
  std::memcpy(mAhead.data(), mTime.data() + mPartition, sizeof(float) * mPartition);
  mAheadStart = start;
  return mAhead.data();
}
