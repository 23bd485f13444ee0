#include "RealFft.h"

#include "CpuFeatures.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// For N = 2M samples x, z[m] = x[2m] + i·x[2m+1] has the spectrum Z (M bins), and
// with c = cos(2πk/N), s = sin(2πk/N), a = Z[k], b = Z[M − k] (Z[M] = Z[0]):
//   X[k] = ½·((p + c·u) − s·q) + i·½·((v − c·q) − s·u), k < M; X[M] = Re Z[0] − Im Z[0]
// with p = a.re + b.re, q = a.re − b.re, u = a.im + b.im, v = a.im − b.im. Inversely,
// from a = X[k], b = X[M − k], the spectrum 2·Z[k] is
//   ((S − s·D) − c·U) + i·((V + c·D) − s·U)
// with S = a.re + b.re, D = a.re − b.re, U = a.im + b.im, V = a.im − b.im, and a
// backward complex transform of it gives N·x, as an unnormalised real inverse does.
struct RealFft::Plans
{
  // Complex, out of place between the two halves of the scratch (in place, FFTW's
  // estimate picks buffered plans that even allocate while they run).
  fftwf_plan forward = nullptr;
  fftwf_plan backward = nullptr; // the same with real and imaginary parts swapped, which
                                 // runs backwards (FFTW binds a plan to the parts' order)
  AlignedFloats cosine, sine;    // cos(2πk/N) and sin(2πk/N) for k ≤ M
};

namespace
{
// FFTW's planner shares global state: every plan creation and destruction in the
// process goes through this mutex.
std::mutex& PlannerMutex()
{
  static std::mutex mutex;
  return mutex;
}

constexpr int kMaxLog2 = 30;

// The plans of every size, for the rest of the process (there are only a few sizes).
// Destroyed with the library's statics, so that unloading a bundle that holds this code
// leaves none of FFTW's memory behind.
struct PlanCache
{
  RealFft::Plans entries[kMaxLog2 + 1];

  ~PlanCache()
  {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    for (RealFft::Plans& p : entries)
    {
      if (p.forward) fftwf_destroy_plan(p.forward);
      if (p.backward) fftwf_destroy_plan(p.backward);
      p.forward = p.backward = nullptr;
    }
    fftwf_cleanup();
  }
};
constexpr double kPi = 3.14159265358979323846;

int Log2(int size)
{
  int n = 0;
  while ((1 << n) < size) ++n;
  return n;
}

// Scratch floats per part: M, one more for Z[M] = Z[0], rounded up for alignment. The
// scratch holds four parts: the input's real and imaginary parts, then the output's.
int ScratchPart(int half)
{
  return AlignedCount(half + 1);
}

// One pass each way between the interleaved samples and the half-size spectrum, and
// between that and the real spectrum; M a multiple of 8 for the wide variants.
void SplitScalar(const float* x, float* zr, float* zi, int half)
{
  for (int m = 0; m < half; ++m)
  {
    zr[m] = x[2 * m];
    zi[m] = x[2 * m + 1];
  }
}

void SeparateScalar(const float* zr, const float* zi, const float* c, const float* s, float* re, float* im, int half)
{
  for (int k = 0; k < half; ++k)
  {
    const float p = zr[k] + zr[half - k], q = zr[k] - zr[half - k];
    const float u = zi[k] + zi[half - k], v = zi[k] - zi[half - k];
    re[k] = 0.5f * ((p + c[k] * u) - s[k] * q);
    im[k] = 0.5f * ((v - c[k] * q) - s[k] * u);
  }
}

void CombineScalar(const float* re, const float* im, const float* c, const float* s, float* zr, float* zi, int half)
{
  for (int k = 0; k < half; ++k)
  {
    const float sum = re[k] + re[half - k], diff = re[k] - re[half - k];
    const float u = im[k] + im[half - k], v = im[k] - im[half - k];
    zr[k] = (sum - s[k] * diff) - c[k] * u;
    zi[k] = (v + c[k] * diff) - s[k] * u;
  }
}

void JoinScalar(const float* zr, const float* zi, float* x, int half)
{
  for (int m = 0; m < half; ++m)
  {
    x[2 * m] = zr[m];
    x[2 * m + 1] = zi[m];
  }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline __m256 Reversed(__m256 v)
{
  return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

__attribute__((target("avx2"))) void SplitAvx2(const float* x, float* zr, float* zi, int half)
{
  for (int m = 0; m < half; m += 8)
  {
    const __m256 a = _mm256_loadu_ps(x + 2 * m), b = _mm256_loadu_ps(x + 2 * m + 8);
    // [a0 a2 b0 b2 | a4 a6 b4 b6], then the 64-bit pairs put in order.
    const __m256 even = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 odd = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    _mm256_storeu_ps(zr + m,
                     _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(even), _MM_SHUFFLE(3, 1, 2, 0))));
    _mm256_storeu_ps(zi + m, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(odd), _MM_SHUFFLE(3, 1, 2, 0))));
  }
}

__attribute__((target("avx2"))) void SeparateAvx2(const float* zr, const float* zi, const float* c, const float* s,
                                                  float* re, float* im, int half)
{
  const __m256 h = _mm256_set1_ps(0.5f);
  for (int k = 0; k < half; k += 8)
  {
    const __m256 ar = _mm256_loadu_ps(zr + k), ai = _mm256_loadu_ps(zi + k);
    const __m256 br = Reversed(_mm256_loadu_ps(zr + half - k - 7)), bi = Reversed(_mm256_loadu_ps(zi + half - k - 7));
    const __m256 p = _mm256_add_ps(ar, br), q = _mm256_sub_ps(ar, br);
    const __m256 u = _mm256_add_ps(ai, bi), v = _mm256_sub_ps(ai, bi);
    const __m256 ck = _mm256_loadu_ps(c + k), sk = _mm256_loadu_ps(s + k);
    _mm256_storeu_ps(re + k,
                     _mm256_mul_ps(h, _mm256_sub_ps(_mm256_add_ps(p, _mm256_mul_ps(ck, u)), _mm256_mul_ps(sk, q))));
    _mm256_storeu_ps(im + k,
                     _mm256_mul_ps(h, _mm256_sub_ps(_mm256_sub_ps(v, _mm256_mul_ps(ck, q)), _mm256_mul_ps(sk, u))));
  }
}

__attribute__((target("avx2"))) void CombineAvx2(const float* re, const float* im, const float* c, const float* s,
                                                 float* zr, float* zi, int half)
{
  for (int k = 0; k < half; k += 8)
  {
    const __m256 ar = _mm256_loadu_ps(re + k), ai = _mm256_loadu_ps(im + k);
    const __m256 br = Reversed(_mm256_loadu_ps(re + half - k - 7)), bi = Reversed(_mm256_loadu_ps(im + half - k - 7));
    const __m256 sum = _mm256_add_ps(ar, br), diff = _mm256_sub_ps(ar, br);
    const __m256 u = _mm256_add_ps(ai, bi), v = _mm256_sub_ps(ai, bi);
    const __m256 ck = _mm256_loadu_ps(c + k), sk = _mm256_loadu_ps(s + k);
    _mm256_storeu_ps(zr + k, _mm256_sub_ps(_mm256_sub_ps(sum, _mm256_mul_ps(sk, diff)), _mm256_mul_ps(ck, u)));
    _mm256_storeu_ps(zi + k, _mm256_sub_ps(_mm256_add_ps(v, _mm256_mul_ps(ck, diff)), _mm256_mul_ps(sk, u)));
  }
}

__attribute__((target("avx2"))) void JoinAvx2(const float* zr, const float* zi, float* x, int half)
{
  for (int m = 0; m < half; m += 8)
  {
    const __m256 r = _mm256_loadu_ps(zr + m), i = _mm256_loadu_ps(zi + m);
    const __m256 lo = _mm256_unpacklo_ps(r, i), hi = _mm256_unpackhi_ps(r, i); // [r0 i0 r1 i1 | r4 i4 r5 i5], [r2 ..]
    _mm256_storeu_ps(x + 2 * m, _mm256_permute2f128_ps(lo, hi, 0x20));
    _mm256_storeu_ps(x + 2 * m + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
  }
}

const bool kHasAvx2 = CpuHasAvx2();
#else
const bool kHasAvx2 = false;
#endif

// The wide variants give the same bits as the scalar ones: same operations, same order.
bool Wide(int half)
{
  return kHasAvx2 && half % 8 == 0;
}
} // namespace

void RealFft::Init(int size)
{
  const int log2 = Log2(size);
  if (size < 2 || (1 << log2) != size || log2 > kMaxLog2) throw std::bad_alloc();
  const int half = size / 2;

  AlignedFloats scratch(4 * static_cast<std::size_t>(ScratchPart(half)));
  const Plans* plans = nullptr;
  {
    static PlanCache cache;
    std::lock_guard<std::mutex> lock(PlannerMutex());
    Plans& entry = cache.entries[log2];
    if (!entry.forward || !entry.backward)
    {
      AlignedFloats cosine(static_cast<std::size_t>(half + 1)), sine(static_cast<std::size_t>(half + 1));
      for (int k = 0; k <= half; ++k)
      {
        const double angle = 2.0 * kPi * k / size;
        cosine.data()[k] = static_cast<float>(std::cos(angle));
        sine.data()[k] = static_cast<float>(std::sin(angle));
      }
      // Planned on scratch laid out as every object's own, so that it runs on any of
      // them. FFTW_ESTIMATE picks the same algorithm on every run: reproducible results.
      const int part = ScratchPart(half);
      float* ar = scratch.data();
      float* ai = ar + part;
      float* br = ai + part;
      float* bi = br + part;
      fftwf_iodim dim = {half, 1, 1};
      if (!entry.forward)
        entry.forward = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, ar, ai, br, bi, FFTW_ESTIMATE);
      if (!entry.backward)
        entry.backward = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, ai, ar, bi, br, FFTW_ESTIMATE);
      if (!entry.forward || !entry.backward) throw std::bad_alloc();
      entry.cosine = std::move(cosine);
      entry.sine = std::move(sine);
    }
    plans = &entry;
  }
  scratch.Zero();
  mScratch = std::move(scratch);
  mPlans = plans;
  mSize = size;
  mHalf = half;
}

void RealFft::Forward(const float* in, float* re, float* im)
{
  const int half = mHalf, part = ScratchPart(half);
  float* xr = mScratch.data();
  float* xi = xr + part;
  float* zr = xi + part;
  float* zi = zr + part;
  const float* c = mPlans->cosine.data();
  const float* s = mPlans->sine.data();
  const bool wide = Wide(half);
#if defined(__x86_64__) || defined(__i386__)
  if (wide)
    SplitAvx2(in, xr, xi, half);
  else
#endif
    SplitScalar(in, xr, xi, half);
  fftwf_execute_split_dft(mPlans->forward, xr, xi, zr, zi);
  zr[half] = zr[0];
  zi[half] = zi[0];
#if defined(__x86_64__) || defined(__i386__)
  if (wide)
    SeparateAvx2(zr, zi, c, s, re, im, half);
  else
#endif
    SeparateScalar(zr, zi, c, s, re, im, half);
  re[half] = zr[0] - zi[0];
  im[half] = 0.0f;
}

void RealFft::Inverse(const float* re, float* im, float* out)
{
  const int half = mHalf, part = ScratchPart(half);
  float* xr = mScratch.data();
  float* xi = xr + part;
  float* zr = xi + part;
  float* zi = zr + part;
  const float* c = mPlans->cosine.data();
  const float* s = mPlans->sine.data();
  const bool wide = Wide(half);
  im[0] = 0.0f;
  im[half] = 0.0f;
#if defined(__x86_64__) || defined(__i386__)
  if (wide)
    CombineAvx2(re, im, c, s, xr, xi, half);
  else
#endif
    CombineScalar(re, im, c, s, xr, xi, half);
  // Backward transform: a forward one with real and imaginary parts swapped.
  fftwf_execute_split_dft(mPlans->backward, xi, xr, zi, zr);
#if defined(__x86_64__) || defined(__i386__)
  if (wide)
    JoinAvx2(zr, zi, out, half);
  else
#endif
    JoinScalar(zr, zi, out, half);
}
