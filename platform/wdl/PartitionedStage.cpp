#include "PartitionedStage.h"

#include "CpuFeatures.h"

#include <algorithm>
#include <cstring>

namespace
{
// a += x·h over `count` complex bins held as separate real and imaginary parts, so
// the loop vectorises as it stands.
__attribute__((always_inline)) inline void MultiplyAddBody(int count, const float* __restrict xr,
                                                           const float* __restrict xi, const float* __restrict hr,
                                                           const float* __restrict hi, float* __restrict ar,
                                                           float* __restrict ai)
{
  for (int k = 0; k < count; ++k)
  {
    ar[k] += xr[k] * hr[k] - xi[k] * hi[k];
    ai[k] += xr[k] * hi[k] + xi[k] * hr[k];
  }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void MultiplyAddAvx2(int count, const float* __restrict xr,
                                                     const float* __restrict xi, const float* __restrict hr,
                                                     const float* __restrict hi, float* __restrict ar,
                                                     float* __restrict ai)
{
  MultiplyAddBody(count, xr, xi, hr, hi, ar, ai);
}
#endif

void MultiplyAddDefault(int count, const float* __restrict xr, const float* __restrict xi,
                        const float* __restrict hr, const float* __restrict hi, float* __restrict ar,
                        float* __restrict ai)
{
  MultiplyAddBody(count, xr, xi, hr, hi, ar, ai);
}

// Lanes never mix: both variants give the same bits.
using MultiplyAddFn = void (*)(int, const float*, const float*, const float*, const float*, float*, float*);
#if defined(__x86_64__) || defined(__i386__)
const MultiplyAddFn MultiplyAdd = CpuHasAvx2() ? MultiplyAddAvx2 : MultiplyAddDefault;
#else
const MultiplyAddFn MultiplyAdd = MultiplyAddDefault;
#endif
} // namespace

void PartitionedStage::Init(const float* taps, int count, int offset, int partition)
{
  const int size = 2 * partition;
  const int segments = (count + partition - 1) / partition;
  const int delay = offset / partition - 1;
  const int slots = segments + delay;
  const int stride = AlignedCount(partition + 1);

  RealFft fft;
  fft.Init(size);
  AlignedFloats input(static_cast<std::size_t>(size));
  AlignedFloats filter(static_cast<std::size_t>(2) * stride * segments);
  AlignedFloats history(static_cast<std::size_t>(2) * stride * slots);
  AlignedFloats sum(static_cast<std::size_t>(2) * stride);
  AlignedFloats output(static_cast<std::size_t>(size));

  // Each partition zero-padded to 2P; the 1/(2P) of the inverse transform is folded in here.
  const float scale = 1.0f / static_cast<float>(size);
  for (int s = 0; s < segments; ++s)
  {
    const int n = std::min(partition, count - s * partition);
    float* padded = output.data();
    std::memset(padded, 0, sizeof(float) * size);
    for (int i = 0; i < n; ++i) padded[i] = taps[s * partition + i] * scale;
    float* re = filter.data() + static_cast<std::size_t>(2) * stride * s;
    fft.Forward(padded, re, re + stride);
  }
  output.Zero();

  mFft = std::move(fft);
  mInput = std::move(input);
  mFilter = std::move(filter);
  mHistory = std::move(history);
  mSum = std::move(sum);
  mOutput = std::move(output);
  mPartition = partition;
  mSegments = segments;
  mDelay = delay;
  mSlots = slots;
  mStride = stride;
  mNewest = 0;
  mFill = 0;
}

void PartitionedStage::Push(const float* in, int n)
{
  std::memcpy(mInput.data() + mPartition + mFill, in, sizeof(float) * n);
  mFill += n;
}

void PartitionedStage::Compute(float* out)
{
  const int P = mPartition;
  const std::size_t span = static_cast<std::size_t>(2) * mStride;

  mNewest = mNewest + 1 == mSlots ? 0 : mNewest + 1;
  float* newest = mHistory.data() + span * mNewest;
  mFft.Forward(mInput.data(), newest, newest + mStride);

  // Output partition b takes partition s of the response times the spectrum of the
  // input window that ended s + mDelay partitions ago.
  float* ar = mSum.data();
  float* ai = ar + mStride;
  std::memset(ar, 0, sizeof(float) * span);
  int slot = mNewest - mDelay;
  if (slot < 0) slot += mSlots;
  for (int s = 0; s < mSegments; ++s)
  {
    const float* x = mHistory.data() + span * slot;
    const float* h = mFilter.data() + span * s;
    MultiplyAdd(mStride, x, x + mStride, h, h + mStride, ar, ai);
    slot = slot == 0 ? mSlots - 1 : slot - 1;
  }

  // Overlap-save: only the second half of the circular result is the linear convolution.
  mFft.Inverse(ar, ai, mOutput.data());
  const float* y = mOutput.data() + P;
  for (int i = 0; i < P; ++i) out[i] += y[i];

  std::memcpy(mInput.data(), mInput.data() + P, sizeof(float) * P);
  mFill = 0;
}
