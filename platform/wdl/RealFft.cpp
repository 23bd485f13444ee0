#include "RealFft.h"

#include <fftw3.h>

#include <mutex>

struct RealFft::Plans
{
  fftwf_plan forward = nullptr;
  fftwf_plan inverse = nullptr;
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

int Log2(int size)
{
  int n = 0;
  while ((1 << n) < size) ++n;
  return n;
}

// Frees scratch given to the planner.
struct FftwScratch
{
  void* p = nullptr;
  explicit FftwScratch(std::size_t bytes) : p(fftwf_malloc(bytes))
  {
    if (!p) throw std::bad_alloc();
  }
  ~FftwScratch() { fftwf_free(p); }
  FftwScratch(const FftwScratch&) = delete;
  FftwScratch& operator=(const FftwScratch&) = delete;
};
} // namespace

void RealFft::Init(int size)
{
  const int log2 = Log2(size);
  if (size < 2 || (1 << log2) != size || log2 > kMaxLog2) throw std::bad_alloc();

  AlignedFloats spectrum(2 * static_cast<std::size_t>(size / 2 + 1));
  const Plans* plans = nullptr;
  {
    // Plans live for the rest of the process; there are only a few sizes.
    static Plans cache[kMaxLog2 + 1];
    std::lock_guard<std::mutex> lock(PlannerMutex());
    Plans& entry = cache[log2];
    if (!entry.forward || !entry.inverse)
    {
      // FFTW_ESTIMATE picks the same algorithm on every run, so results are reproducible.
      FftwScratch real(sizeof(float) * size);
      FftwScratch complex(sizeof(fftwf_complex) * (size / 2 + 1));
      if (!entry.forward)
        entry.forward = fftwf_plan_dft_r2c_1d(size, static_cast<float*>(real.p),
                                              static_cast<fftwf_complex*>(complex.p), FFTW_ESTIMATE);
      if (!entry.inverse)
        entry.inverse = fftwf_plan_dft_c2r_1d(size, static_cast<fftwf_complex*>(complex.p),
                                              static_cast<float*>(real.p), FFTW_ESTIMATE);
      if (!entry.forward || !entry.inverse) throw std::bad_alloc();
    }
    plans = &entry;
  }
  mSpectrum = std::move(spectrum);
  mPlans = plans;
  mSize = size;
}

void RealFft::Forward(const float* in, float* re, float* im)
{
  float* spectrum = mSpectrum.data();
  // The out-of-place real-to-complex transform leaves its input untouched.
  fftwf_execute_dft_r2c(mPlans->forward, const_cast<float*>(in), reinterpret_cast<fftwf_complex*>(spectrum));
  const int bins = ComplexSize();
  for (int k = 0; k < bins; ++k)
  {
    re[k] = spectrum[2 * k];
    im[k] = spectrum[2 * k + 1];
  }
}

void RealFft::Inverse(const float* re, const float* im, float* out)
{
  float* spectrum = mSpectrum.data();
  const int bins = ComplexSize();
  for (int k = 0; k < bins; ++k)
  {
    spectrum[2 * k] = re[k];
    spectrum[2 * k + 1] = im[k];
  }
  // The complex-to-real transform overwrites its input: that is our scratch.
  fftwf_execute_dft_c2r(mPlans->inverse, reinterpret_cast<fftwf_complex*>(spectrum), out);
}
