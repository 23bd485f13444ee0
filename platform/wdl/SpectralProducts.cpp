/*
 * Computes bin-by-bin sums of complex products for frequency-domain partitions, from one template
 * body built at lane widths of 4, 8 and 16 floats. ProductsAt keeps V vectors of sums in registers
 * across all terms and stores them once at the end. ProductsBody walks the bins two vectors at a
 * time, then one at a time. SpectralProducts takes the widest width the processor flags allow,
 * while SpectralProductsOfWidth runs one named width.
 */
#include "SpectralProducts.h"

#include "CpuFeatures.h"

#include <cstring>

namespace
{
// Compiler vector types of 4, 8 and 16 floats whose arithmetic works lane by lane.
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
    // Value-initialised, so every lane starts at zero.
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
      // memcpy loads whole vectors from float arrays without assuming their alignment.
      std::memcpy(&xr, xt + v * kWidth, sizeof xr);
      std::memcpy(&xi, xt + stride + v * kWidth, sizeof xi);
      std::memcpy(&hr, ht + v * kWidth, sizeof hr);
      std::memcpy(&hi, ht + stride + v * kWidth, sizeof hi);
      // (xr + i·xi)(hr + i·hi) = (xr·hr − xi·hi) + i·(xr·hi + xi·hr), added to the running sums
      // term by term in order of t.
      ar[v] += xr * hr - xi * hi;
      ai[v] += xr * hi + xi * hr;
    }
  }
  for (int v = 0; v < V; ++v)
  {
    // acc is overwritten with the sums, not added to.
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
  // For bins a multiple of 16, the second loop runs only at width 16, at most once: with 144 bins,
  // four pairs cover 128 and one single vector covers the last 16. At widths 4 and 8 the pairs
  // cover everything.
  for (; k + 2 * kWidth <= bins; k += 2 * kWidth) ProductsAt<Lanes, 2>(k, stride, terms, x, xStep, h, hStep, acc);
  for (; k < bins; k += kWidth) ProductsAt<Lanes, 1>(k, stride, terms, x, xStep, h, hStep, acc);
}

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
// Read once, when the statics are initialised.
const bool kHasAvx2 = CpuHasAvx2();
const bool kHasAvx512 = CpuHasAvx512();
#else
const bool kHasAvx2 = false;
const bool kHasAvx512 = false;
#endif

} // namespace

bool SpectralProductsOfWidth(int width, int bins, int stride, int terms, const float* x, std::ptrdiff_t xStep,
                             const float* h, std::ptrdiff_t hStep, float* acc)
{
  switch (width)
  {
    case 4: ProductsDefault(bins, stride, terms, x, xStep, h, hStep, acc); return true;
#if defined(__x86_64__) || defined(__i386__)
    case 8:
      // Without the instructions nothing is written and false tells the caller so.
      if (!kHasAvx2) return false;
      ProductsAvx2(bins, stride, terms, x, xStep, h, hStep, acc);
      return true;
    case 16:
      if (!kHasAvx512) return false;
      ProductsAvx512(bins, stride, terms, x, xStep, h, hStep, acc);
      return true;
#endif
    // On other processors widths 8 and 16 reach here too and are refused.
    default: return false;
  }
}

void SpectralProducts(int bins, int stride, int terms, const float* x, std::ptrdiff_t xStep, const float* h,
                      std::ptrdiff_t hStep, float* acc)
{
#if defined(__x86_64__) || defined(__i386__)
  // Widest first; every width gives the same sums.
  if (kHasAvx512)
  {
    ProductsAvx512(bins, stride, terms, x, xStep, h, hStep, acc);
    return;
  }
  if (kHasAvx2)
  {
    ProductsAvx2(bins, stride, terms, x, xStep, h, hStep, acc);
    return;
  }
#endif
  ProductsDefault(bins, stride, terms, x, xStep, h, hStep, acc);
}
