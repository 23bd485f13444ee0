#include "PartitionedStage.h"

#include "CpuFeatures.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
// Lanes never mix, so every bin's sum keeps its order whatever the width; the wide
// path gives the same bits as the narrow one (and no fused multiply-add).
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));
typedef float Lanes16 __attribute__((vector_size(64)));

// acc = Σ over t < terms of X_t·H_t for V vectors of bins from bin k, each complex
// array held as real parts then imaginary parts `stride` floats later; X_t starts at
// x + t·xStep, H_t at h + t·hStep. The sums stay in registers over all the terms.
template <class Lanes, int V>
__attribute__((always_inline)) inline void ProductsAt(int k, int stride, int terms, const float* x,
                                                      std::ptrdiff_t xStep, const float* h, std::ptrdiff_t hStep,
                                                      float* acc)
{
  constexpr int kWidth = sizeof(Lanes) / sizeof(float);
  Lanes ar[V], ai[V];
  for (int v = 0; v < V; ++v)
  {
    ar[v] = Lanes{};
    ai[v] = Lanes{};
  }
  for (int t = 0; t < terms; ++t)
  {
    const float* xt = x + t * xStep + k;
    const float* ht = h + t * hStep + k;
    for (int v = 0; v < V; ++v)
    {
      Lanes xr, xi, hr, hi;
      std::memcpy(&xr, xt + v * kWidth, sizeof xr);
      std::memcpy(&xi, xt + stride + v * kWidth, sizeof xi);
      std::memcpy(&hr, ht + v * kWidth, sizeof hr);
      std::memcpy(&hi, ht + stride + v * kWidth, sizeof hi);
      ar[v] += xr * hr - xi * hi;
      ai[v] += xr * hi + xi * hr;
    }
  }
  for (int v = 0; v < V; ++v)
  {
    std::memcpy(acc + k + v * kWidth, &ar[v], sizeof(Lanes));
    std::memcpy(acc + stride + k + v * kWidth, &ai[v], sizeof(Lanes));
  }
}

// Over `bins` bins, a multiple of 16.
template <class Lanes>
__attribute__((always_inline)) inline void ProductsBody(int bins, int stride, int terms, const float* x,
                                                        std::ptrdiff_t xStep, const float* h, std::ptrdiff_t hStep,
                                                        float* acc)
{
  constexpr int kWidth = sizeof(Lanes) / sizeof(float);
  int k = 0;
  for (; k + 2 * kWidth <= bins; k += 2 * kWidth) ProductsAt<Lanes, 2>(k, stride, terms, x, xStep, h, hStep, acc);
  for (; k < bins; k += kWidth) ProductsAt<Lanes, 1>(k, stride, terms, x, xStep, h, hStep, acc);
}

using ProductsFn = void (*)(int, int, int, const float*, std::ptrdiff_t, const float*, std::ptrdiff_t, float*);

void ProductsDefault(int bins, int stride, int terms, const float* x, std::ptrdiff_t xStep, const float* h,
                     std::ptrdiff_t hStep, float* acc)
{
  ProductsBody<Lanes4>(bins, stride, terms, x, xStep, h, hStep, acc);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void ProductsAvx2(int bins, int stride, int terms, const float* x,
                                                  std::ptrdiff_t xStep, const float* h, std::ptrdiff_t hStep,
                                                  float* acc)
{
  ProductsBody<Lanes8>(bins, stride, terms, x, xStep, h, hStep, acc);
}
__attribute__((target("avx512f"))) void ProductsAvx512(int bins, int stride, int terms, const float* x,
                                                     std::ptrdiff_t xStep, const float* h, std::ptrdiff_t hStep,
                                                     float* acc)
{
  ProductsBody<Lanes16>(bins, stride, terms, x, xStep, h, hStep, acc);
}
const ProductsFn Products = CpuHasAvx512() ? ProductsAvx512 : CpuHasAvx2() ? ProductsAvx2 : ProductsDefault;
#else
const ProductsFn Products = ProductsDefault;
#endif

constexpr int kBinMultiple = 16; // whole vectors for every width
} // namespace

void PartitionedStage::Init(const float* taps, int count, int offset, int partition)
{
  const int size = 2 * partition;
  const int segments = (count + partition - 1) / partition;
  const int delay = offset / partition - 1;
  const int slots = segments + delay;
  // Each spectrum is kept twice, at its slot and `slots` later, so that the spectra the
  // partitions meet lie side by side without a wrap.
  const int stride = AlignedCount(partition + 1);

  RealFft fft;
  fft.Init(size);
  AlignedFloats input(static_cast<std::size_t>(size));
  AlignedFloats filter(static_cast<std::size_t>(2) * stride * segments);
  AlignedFloats history(static_cast<std::size_t>(4) * stride * slots);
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
  mBins = (partition + 1 + kBinMultiple - 1) / kBinMultiple * kBinMultiple;
  mNewest = 0;
  mFill = 0;
}

void PartitionedStage::Clear()
{
  mInput.Zero();
  mHistory.Zero();
  mSum.Zero();
  mOutput.Zero();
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
  const std::ptrdiff_t span = static_cast<std::ptrdiff_t>(2) * mStride;

  mNewest = mNewest + 1 == mSlots ? 0 : mNewest + 1;
  float* newest = mHistory.data() + span * mNewest;
  mFft.Forward(mInput.data(), newest, newest + mStride);
  std::memcpy(newest + span * mSlots, newest, sizeof(float) * span);

  // Output partition b takes partition s of the response times the spectrum of the
  // input window that ended s + mDelay partitions ago: from the mirror of the slot
  // mDelay before the newest, slot by slot backwards.
  const int slot = mNewest + mSlots - mDelay;
  Products(mBins, mStride, mSegments, mHistory.data() + span * slot, -span, mFilter.data(), span, mSum.data());

  // Overlap-save: only the second half of the circular result is the linear convolution.
  mFft.Inverse(mSum.data(), mSum.data() + mStride, mOutput.data());
  const float* y = mOutput.data() + P;
  for (int i = 0; i < P; ++i) out[i] += y[i];

  std::memcpy(mInput.data(), mInput.data() + P, sizeof(float) * P);
  mFill = 0;
}
