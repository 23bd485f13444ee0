#include "DirectHead.h"

#include "CpuFeatures.h"

#include <cstring>

namespace
{
// Lanes never mix and every width sums each output's taps in the same order, so the
// wide paths give the same bits as the narrow one (and no fused multiply-add).
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));
typedef float Lanes16 __attribute__((vector_size(64)));

// The order: taps k = r + 16·t, for r = 0..15 and within each r for t upwards, go to
// four partial sums by r mod 4, which are added last, ((p0 + p1) + p2) + p3. With it
// one load of the input serves a tap of every group (what tap r + 16·t reads for one
// output, tap r + 16·(t − 1) reads for the output 16 later), and each output's adds
// form four short chains instead of one long one.
constexpr int kGroup = 16;
constexpr int kPartials = 4;

// y[j] = sum over k of h[k]·x[j − k] for one output, in that order.
__attribute__((always_inline)) inline void Output(const float* h, int taps, const float* x, float* y)
{
  float p[kPartials] = {};
  for (int r = 0; r < kGroup && r < taps; ++r)
    for (int k = r; k < taps; k += kGroup) p[r % kPartials] += h[k] * x[-k];
  *y = ((p[0] + p[1]) + p[2]) + p[3];
}

// The same for V vectors of outputs, any number of taps.
template <class Lanes, int V>
__attribute__((always_inline)) inline void Outputs(const float* h, int taps, const float* x, float* y)
{
  constexpr int kWidth = sizeof(Lanes) / sizeof(float);
  Lanes p[kPartials][V] = {};
  for (int r = 0; r < kGroup && r < taps; ++r)
    for (int k = r; k < taps; k += kGroup)
    {
      const float hk = h[k];
      for (int v = 0; v < V; ++v)
      {
        Lanes xv;
        std::memcpy(&xv, x - k + v * kWidth, sizeof xv);
        p[r % kPartials][v] += hk * xv;
      }
    }
  for (int v = 0; v < V; ++v)
  {
    const Lanes sum = ((p[0][v] + p[1][v]) + p[2][v]) + p[3][v];
    std::memcpy(y + v * kWidth, &sum, sizeof sum);
  }
}

// The same for V vectors of outputs and exactly 16·T taps: per r, V + (16/width)·(T − 1)
// loads serve all V·T products.
template <class Lanes, int V, int T>
__attribute__((always_inline)) inline void OutputsGrouped(const float* h, const float* x, float* y)
{
  constexpr int kWidth = sizeof(Lanes) / sizeof(float);
  constexpr int kStep = kGroup / kWidth; // vectors per group of taps
  constexpr int kLoads = V + kStep * (T - 1);
  Lanes p[kPartials][V] = {};
  for (int r0 = 0; r0 < kGroup; r0 += kPartials)
  {
#pragma GCC unroll 4
    for (int q = 0; q < kPartials; ++q)
    {
      // in[u] holds x[j − r − 16·(T − 1) + u·width ...]: tap r + 16·t of output vector v
      // reads in[v + kStep·(T − 1 − t)].
      const int r = r0 + q;
      const float* base = x - r - kGroup * (T - 1);
      Lanes in[kLoads];
      for (int u = 0; u < kLoads; ++u) std::memcpy(&in[u], base + u * kWidth, sizeof(Lanes));
      for (int t = 0; t < T; ++t)
      {
        const float hk = h[r + kGroup * t];
        for (int v = 0; v < V; ++v) p[q][v] += hk * in[v + kStep * (T - 1 - t)];
      }
    }
  }
  for (int v = 0; v < V; ++v)
  {
    const Lanes sum = ((p[0][v] + p[1][v]) + p[2][v]) + p[3][v];
    std::memcpy(y + v * kWidth, &sum, sizeof sum);
  }
}

// Enough independent sums to hide the adder's latency, few enough to stay in registers.
template <class Lanes, int V>
__attribute__((always_inline)) inline void Block(const float* h, int taps, const float* x, float* y, int n)
{
  constexpr int kWidth = sizeof(Lanes) / sizeof(float);
  int i = 0;
  if (taps == 4 * kGroup) // the usual head
  {
    for (; i + V * kWidth <= n; i += V * kWidth) OutputsGrouped<Lanes, V, 4>(h, x + i, y + i);
    for (; i + kWidth <= n; i += kWidth) OutputsGrouped<Lanes, 1, 4>(h, x + i, y + i);
  }
  else if (taps == kGroup) // the taps beside the cells
  {
    for (; i + V * kWidth <= n; i += V * kWidth) OutputsGrouped<Lanes, V, 1>(h, x + i, y + i);
    for (; i + kWidth <= n; i += kWidth) OutputsGrouped<Lanes, 1, 1>(h, x + i, y + i);
  }
  for (; i + V * kWidth <= n; i += V * kWidth) Outputs<Lanes, V>(h, taps, x + i, y + i);
  for (; i + kWidth <= n; i += kWidth) Outputs<Lanes, 1>(h, taps, x + i, y + i);
  for (; i < n; ++i) Output(h, taps, x + i, y + i);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void BlockAvx2(const float* h, int taps, const float* x, float* y, int n)
{
  Block<Lanes8, 2>(h, taps, x, y, n);
}
__attribute__((target("avx512f"))) void BlockAvx512(const float* h, int taps, const float* x, float* y, int n)
{
  Block<Lanes16, 4>(h, taps, x, y, n);
}
const bool kHasAvx2 = CpuHasAvx2();
const bool kHasAvx512 = CpuHasAvx512();
#endif
} // namespace

void DirectHead::Init(const float* taps, int count)
{
  AlignedFloats t(static_cast<std::size_t>(count));
  std::memcpy(t.data(), taps, sizeof(float) * count);
  mTaps = std::move(t);
  mLength = count;
}

void DirectHead::Process(const float* x, float* y, int n) const
{
#if defined(__x86_64__) || defined(__i386__)
  if (kHasAvx512)
  {
    BlockAvx512(mTaps.data(), mLength, x, y, n);
    return;
  }
  if (kHasAvx2)
  {
    BlockAvx2(mTaps.data(), mLength, x, y, n);
    return;
  }
#endif
  Block<Lanes4, 2>(mTaps.data(), mLength, x, y, n);
}

bool DirectHead::ProcessOfWidth(int width, const float* x, float* y, int n) const
{
  switch (width)
  {
    case 4: Block<Lanes4, 2>(mTaps.data(), mLength, x, y, n); return true;
#if defined(__x86_64__) || defined(__i386__)
    case 8:
      if (!kHasAvx2) return false;
      BlockAvx2(mTaps.data(), mLength, x, y, n);
      return true;
    case 16:
      if (!kHasAvx512) return false;
      BlockAvx512(mTaps.data(), mLength, x, y, n);
      return true;
#endif
    default: return false;
  }
}
