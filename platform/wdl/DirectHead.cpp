#include "DirectHead.h"

#include "CpuFeatures.h"

#include <algorithm>
#include <cstring>

namespace
{
// Lanes never mix, so every output's sum keeps its order whatever the width; the
// wide path gives the same bits as the narrow one (and no fused multiply-add).
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

// y[j] = sum over k of h[k]·x[j − k], summed from k = 0 up, for V vectors of outputs.
template <class Lanes, int V>
__attribute__((always_inline)) inline void Outputs(const float* h, int taps, const float* x, float* y)
{
  constexpr int kWidth = sizeof(Lanes) / sizeof(float);
  Lanes acc[V] = {};
  for (int k = 0; k < taps; ++k)
  {
    const float hk = h[k];
    const float* xk = x - k;
    for (int v = 0; v < V; ++v)
    {
      Lanes xv;
      std::memcpy(&xv, xk + v * kWidth, sizeof xv);
      acc[v] += hk * xv;
    }
  }
  std::memcpy(y, acc, sizeof acc);
}

// The same sums one output at a time, for the ends of a block.
__attribute__((always_inline)) inline void Output(const float* h, int taps, const float* x, float* y)
{
  float acc = 0.0f;
  for (int k = 0; k < taps; ++k) acc += h[k] * x[-k];
  *y = acc;
}

// Enough independent sums to hide the adder's latency, few enough to stay in registers.
template <class Lanes>
__attribute__((always_inline)) inline void Block(const float* h, int taps, const float* x, float* y, int n)
{
  constexpr int kWidth = sizeof(Lanes) / sizeof(float);
  int i = 0;
  for (; i + 8 * kWidth <= n; i += 8 * kWidth) Outputs<Lanes, 8>(h, taps, x + i, y + i);
  for (; i + 4 * kWidth <= n; i += 4 * kWidth) Outputs<Lanes, 4>(h, taps, x + i, y + i);
  for (; i + 2 * kWidth <= n; i += 2 * kWidth) Outputs<Lanes, 2>(h, taps, x + i, y + i);
  for (; i + kWidth <= n; i += kWidth) Outputs<Lanes, 1>(h, taps, x + i, y + i);
  for (; i < n; ++i) Output(h, taps, x + i, y + i);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void BlockAvx2(const float* h, int taps, const float* x, float* y, int n)
{
  Block<Lanes8>(h, taps, x, y, n);
}
const bool kHasAvx2 = CpuHasAvx2();
#endif
} // namespace

void DirectHead::Init(const float* taps, int count)
{
  // Moving the history costs mLength − 1 copies per block; a block several times
  // the length keeps that small.
  const int block = std::max(256, 4 * count);
  AlignedFloats t(static_cast<std::size_t>(count));
  AlignedFloats input(static_cast<std::size_t>(count - 1 + block));
  std::memcpy(t.data(), taps, sizeof(float) * count);
  mTaps = std::move(t);
  mInput = std::move(input);
  mLength = count;
  mBlock = block;
  mFill = 0;
}

void DirectHead::Process(const float* in, float* out, int n)
{
  while (n > 0)
  {
    const int m = std::min(n, mBlock - mFill);
    float* x = mInput.data() + (mLength - 1) + mFill;
    std::memcpy(x, in, sizeof(float) * m);
    Compute(x, out, m);
    mFill += m;
    if (mFill == mBlock)
    {
      std::memmove(mInput.data(), mInput.data() + mBlock, sizeof(float) * (mLength - 1));
      mFill = 0;
    }
    in += m;
    out += m;
    n -= m;
  }
}

void DirectHead::Compute(const float* x, float* y, int n) const
{
#if defined(__x86_64__) || defined(__i386__)
  if (kHasAvx2)
  {
    BlockAvx2(mTaps.data(), mLength, x, y, n);
    return;
  }
#endif
  Block<Lanes4>(mTaps.data(), mLength, x, y, n);
}
