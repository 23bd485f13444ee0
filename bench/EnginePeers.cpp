/*
 * Two reference convolvers for the engine benchmarks, each keeping its own input history between
 * calls. FftwOverlapSave transforms each block together with the one before it into a ring of
 * input spectra. It multiplies each stored spectrum by the response partition matching its age,
 * sums the products and keeps the second half of the inverse. SimdFir appends each block to a
 * padded history and computes each output as a dot product with the reversed taps, using the
 * SSE4.2 or AVX2 code chosen at construction.
 */
#include "EnginePeers.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace bench
{
// For 512 taps and block 64, this gives mParts = 8, mBins = 65 and mStride = 68.
FftwOverlapSave::FftwOverlapSave(const std::vector<float>& taps, int block)
  : mBlock(block), mParts((static_cast<int>(taps.size()) + block - 1) / block), mBins(block + 1),
    mStride((block + 4) / 4 * 4)
{
  const int size = 2 * block;
  mWindow = fftwf_alloc_real(size);
  mTime = fftwf_alloc_real(size);
  mSpectra = fftwf_alloc_complex(static_cast<size_t>(mStride) * mParts);
  mFilter = fftwf_alloc_complex(static_cast<size_t>(mStride) * mParts);
  mSum = fftwf_alloc_complex(mBins);
  if (!mWindow || !mTime || !mSpectra || !mFilter || !mSum) throw std::bad_alloc();
  // FFTW_MEASURE planning writes into the arrays it is given, so the response spectra and the
  // zeroed window are produced only after both plans exist.
  mForward = fftwf_plan_dft_r2c_1d(size, mWindow, mSum, FFTW_MEASURE);
  mInverse = fftwf_plan_dft_c2r_1d(size, mSum, mTime, FFTW_MEASURE);

  for (int p = 0; p < mParts; ++p)
  {
    std::fill(mWindow, mWindow + size, 0.0f);
    const int n = std::min(block, static_cast<int>(taps.size()) - p * block);
    // Each partition sits in the first half of a zero-padded window of 2·block, and the 1/size
    // factor makes up for FFTW's unnormalised inverse.
    for (int i = 0; i < n; ++i) mWindow[i] = taps[p * block + i] / static_cast<float>(size);
    fftwf_execute_dft_r2c(mForward, mWindow, mFilter + static_cast<size_t>(mStride) * p);
  }
  std::fill(mWindow, mWindow + size, 0.0f);
  // With zeroed spectra, partitions older than the input seen so far add nothing on the first
  // calls.
  std::memset(mSpectra, 0, sizeof(fftwf_complex) * mStride * mParts);
}

FftwOverlapSave::~FftwOverlapSave()
{
  fftwf_destroy_plan(mForward);
  fftwf_destroy_plan(mInverse);
  fftwf_free(mWindow);
  fftwf_free(mTime);
  fftwf_free(mSpectra);
  fftwf_free(mFilter);
  fftwf_free(mSum);
}

void FftwOverlapSave::Process(const float* in, float* out)
{
  std::memmove(mWindow, mWindow + mBlock, sizeof(float) * mBlock);
  std::memcpy(mWindow + mBlock, in, sizeof(float) * mBlock);
  // The ring advances before the transform. The newest spectrum then meets partition 0, the one
  // before it partition 1, and so on backwards.
  mNewest = mNewest + 1 == mParts ? 0 : mNewest + 1;
  fftwf_execute_dft_r2c(mForward, mWindow, mSpectra + static_cast<size_t>(mStride) * mNewest);

  std::memset(mSum, 0, sizeof(fftwf_complex) * mBins);
  int slot = mNewest;
  for (int p = 0; p < mParts; ++p)
  {
    const fftwf_complex* x = mSpectra + static_cast<size_t>(mStride) * slot;
    const fftwf_complex* h = mFilter + static_cast<size_t>(mStride) * p;
    for (int k = 0; k < mBins; ++k)
    {
      mSum[k][0] += x[k][0] * h[k][0] - x[k][1] * h[k][1];
      mSum[k][1] += x[k][0] * h[k][1] + x[k][1] * h[k][0];
    }
    slot = slot == 0 ? mParts - 1 : slot - 1;
  }
  fftwf_execute_dft_c2r(mInverse, mSum, mTime);
  // Circular wrap-around spoils only the first half of the 2·block result; the second half is the
  // linear convolution for the new block.
  std::memcpy(out, mTime + mBlock, sizeof(float) * mBlock);
}

namespace
{
constexpr int kPad = 32; // four accumulators of eight lanes

__attribute__((target("sse4.2"))) void FirSse42(const float* h, int taps, const float* x, float* y, int n)
{
  for (int i = 0; i < n; ++i)
  {
    const float* xi = x + i;
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
    // Each step covers sixteen taps, and with taps padded to a multiple of 32 no remainder loop is
    // needed.
    for (int m = 0; m < taps; m += 16)
    {
      a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_loadu_ps(h + m), _mm_loadu_ps(xi + m)));
      a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_loadu_ps(h + m + 4), _mm_loadu_ps(xi + m + 4)));
      a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_loadu_ps(h + m + 8), _mm_loadu_ps(xi + m + 8)));
      a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_loadu_ps(h + m + 12), _mm_loadu_ps(xi + m + 12)));
    }
    __m128 s = _mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3));
    // Two horizontal adds leave the sum of all four lanes in lane 0.
    s = _mm_hadd_ps(s, s);
    s = _mm_hadd_ps(s, s);
    y[i] = _mm_cvtss_f32(s);
  }
}

__attribute__((target("avx2,fma"))) void FirAvx2(const float* h, int taps, const float* x, float* y, int n)
{
  for (int i = 0; i < n; ++i)
  {
    const float* xi = x + i;
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
    for (int m = 0; m < taps; m += 32)
    {
      a0 = _mm256_fmadd_ps(_mm256_loadu_ps(h + m), _mm256_loadu_ps(xi + m), a0);
      a1 = _mm256_fmadd_ps(_mm256_loadu_ps(h + m + 8), _mm256_loadu_ps(xi + m + 8), a1);
      a2 = _mm256_fmadd_ps(_mm256_loadu_ps(h + m + 16), _mm256_loadu_ps(xi + m + 16), a2);
      a3 = _mm256_fmadd_ps(_mm256_loadu_ps(h + m + 24), _mm256_loadu_ps(xi + m + 24), a3);
    }
    const __m256 s8 = _mm256_add_ps(_mm256_add_ps(a0, a1), _mm256_add_ps(a2, a3));
    __m128 s = _mm_add_ps(_mm256_castps256_ps128(s8), _mm256_extractf128_ps(s8, 1));
    s = _mm_hadd_ps(s, s);
    s = _mm_hadd_ps(s, s);
    y[i] = _mm_cvtss_f32(s);
  }
}
} // namespace

// Taps are rounded up to a multiple of kPad, e.g. 500 to 512. The extra zeros land at the low end
// of mReversed, where they multiply the oldest history.
SimdFir::SimdFir(const std::vector<float>& taps, int maxBlock, Isa isa)
  : mTaps((static_cast<int>(taps.size()) + kPad - 1) / kPad * kPad), mIsa(isa), mReversed(mTaps, 0.0f),
    mHistory(mTaps - 1 + maxBlock, 0.0f)
{
  const int count = static_cast<int>(taps.size());
  for (int k = 0; k < count; ++k) mReversed[mTaps - 1 - k] = taps[k];
}

void SimdFir::Process(const float* in, float* out, int n)
{
  // n must not exceed the constructor's maxBlock, since the history holds only mTaps − 1 samples
  // plus that many.
  std::memcpy(mHistory.data() + mTaps - 1, in, sizeof(float) * n);
  if (mIsa == Isa::kAvx2)
    FirAvx2(mReversed.data(), mTaps, mHistory.data(), out, n);
  else
    FirSse42(mReversed.data(), mTaps, mHistory.data(), out, n);
  // memmove is needed because the ranges overlap whenever n < mTaps − 1. This step keeps the
  // newest mTaps − 1 inputs for the next call.
  std::memmove(mHistory.data(), mHistory.data() + n, sizeof(float) * (mTaps - 1));
}
} // namespace bench
