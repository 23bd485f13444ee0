// The convolution engine at the length of the plug-in's responses (512 taps),
// against a plain direct FIR written for auto-vectorisation, at fixed and at seeded
// random block sizes.
// Counter per_sample: the time per sample over the whole stream (e.g. 8.1ns).

#include "WDL_ConvolutionEngine_Div.h"
#include "WDL_ImpulseBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int kTaps = 512;
constexpr int kMaxBlock = 1024;

std::vector<float> Noise(int count, unsigned seed, float decay)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(count);
  for (int i = 0; i < count; ++i) v[i] = dist(rng) * std::exp(-decay * static_cast<float>(i));
  return v;
}

// Block sizes: one fixed size, or (size 0) a seeded random sequence from 1 to kMaxBlock.
std::vector<int> Blocks(int size)
{
  if (size > 0) return {size};
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> dist(1, kMaxBlock);
  std::vector<int> blocks(997);
  for (int& b : blocks) b = dist(rng);
  return blocks;
}

// Direct convolution, tap by tap over the whole block: the inner loop runs across
// outputs, so it vectorises without reordering any sum.
class PlainFir
{
public:
  explicit PlainFir(const std::vector<float>& h) : mTaps(h), mInput(h.size() - 1 + kMaxBlock, 0.0f) {}

  void Process(const float* in, float* out, int n)
  {
    const int history = static_cast<int>(mTaps.size()) - 1;
    float* x = mInput.data() + history;
    std::memcpy(x, in, sizeof(float) * n);
    std::fill(out, out + n, 0.0f);
    for (int k = 0; k <= history; ++k)
    {
      const float hk = mTaps[k];
      const float* xk = x - k;
      for (int i = 0; i < n; ++i) out[i] += hk * xk[i];
    }
    std::memmove(mInput.data(), mInput.data() + n, sizeof(float) * history);
  }

private:
  std::vector<float> mTaps;
  std::vector<float> mInput; // taps − 1 samples of history, then the block
};

void SetCounters(benchmark::State& state, long long samples)
{
  state.SetItemsProcessed(samples);
  // Seconds per sample, shown with an SI prefix (n for nanoseconds).
  state.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Engine(benchmark::State& state)
{
  const std::vector<float> h = Noise(kTaps, 1, 0.01f);
  WDL_ImpulseBuffer impulse;
  impulse.SetLength(kTaps);
  std::copy(h.begin(), h.end(), impulse.GetSamples(0));
  WDL_ConvolutionEngine_Div engine;
  engine.SetImpulse(&impulse);

  const std::vector<int> blocks = Blocks(static_cast<int>(state.range(0)));
  std::vector<float> in = Noise(kMaxBlock, 2, 0.0f);
  std::vector<float> out(kMaxBlock);
  long long samples = 0;
  size_t b = 0;
  for (auto _ : state)
  {
    const int n = blocks[b];
    b = b + 1 == blocks.size() ? 0 : b + 1;
    // As the plug-in's chain uses it: add, take all that is ready, advance.
    float* list[1] = {in.data()};
    engine.Add(list, n, 1);
    const int c = engine.Avail(n);
    const float* ready = engine.Get()[0];
    std::copy(ready, ready + c, out.data());
    engine.Advance(c);
    benchmark::DoNotOptimize(out.data());
    samples += n;
  }
  SetCounters(state, samples);
}

void DirectFir(benchmark::State& state)
{
  const std::vector<float> h = Noise(kTaps, 1, 0.01f);
  PlainFir fir(h);

  const std::vector<int> blocks = Blocks(static_cast<int>(state.range(0)));
  const std::vector<float> in = Noise(kMaxBlock, 2, 0.0f);
  std::vector<float> out(kMaxBlock);
  long long samples = 0;
  size_t b = 0;
  for (auto _ : state)
  {
    const int n = blocks[b];
    b = b + 1 == blocks.size() ? 0 : b + 1;
    fir.Process(in.data(), out.data(), n);
    benchmark::DoNotOptimize(out.data());
    samples += n;
  }
  SetCounters(state, samples);
}

// Argument: block size; 0 stands for the random sizes.
BENCHMARK(Engine)->ArgName("block")->Arg(32)->Arg(64)->Arg(256)->Arg(1024)->Arg(0);
BENCHMARK(DirectFir)->ArgName("block")->Arg(32)->Arg(64)->Arg(256)->Arg(1024)->Arg(0);
} // namespace
