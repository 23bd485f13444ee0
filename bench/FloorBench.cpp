// The chain's floor and the chain itself: the throughput and latency of its two costly
// operations as the chain compiles them (scalar doubles, system maths library), the
// longest recursion (one amplifier stage's filter, whose steps wait on each other), and
// the chain alone (ProcessDoubleReplacing, without the host's entry and conversions).
#include "BenchReport.h"
#include "Droskavel.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int kCount = 1024;

std::vector<double> Values(double lo, double hi)
{
  std::vector<double> v(kCount);
  for (int i = 0; i < kCount; ++i) v[i] = lo + (hi - lo) * ((i * 37) % kCount) / kCount;
  return v;
}

// Independent calls, as the tube stages of neighbouring frames make them.
__attribute__((noinline)) void ExpEach(const double* x, double* y, int n)
{
  for (int i = 0; i < n; ++i) y[i] = std::exp(x[i]);
}

// Scalar on purpose: the chain's divisions are scalar.
__attribute__((noinline, optimize("no-tree-vectorize"))) void DivideEach(const double* a, const double* b, double* y,
                                                                         int n)
{
  for (int i = 0; i < n; ++i) y[i] = a[i] / b[i];
}

void ExpThroughput(benchmark::State& state)
{
  const std::vector<double> x = Values(-6.0, 6.0);
  std::vector<double> y(kCount);
  for (auto _ : state)
  {
    ExpEach(x.data(), y.data(), kCount);
    benchmark::DoNotOptimize(y.data());
  }
  bench::SetPerSample(state, static_cast<long long>(state.iterations()) * kCount);
}

void ExpLatency(benchmark::State& state)
{
  double x = 0.5;
  for (auto _ : state)
  {
    for (int i = 0; i < kCount; ++i) x = std::exp(-x); // each call waits for the one before
    benchmark::DoNotOptimize(x);
  }
  bench::SetPerSample(state, static_cast<long long>(state.iterations()) * kCount);
}

void DivThroughput(benchmark::State& state)
{
  const std::vector<double> a = Values(-3.0, 3.0), b = Values(1.5, 9.0);
  std::vector<double> y(kCount);
  for (auto _ : state)
  {
    DivideEach(a.data(), b.data(), y.data(), kCount);
    benchmark::DoNotOptimize(y.data());
  }
  bench::SetPerSample(state, static_cast<long long>(state.iterations()) * kCount);
}

void DivLatency(benchmark::State& state)
{
  double x = 0.5;
  for (auto _ : state)
  {
    for (int i = 0; i < kCount; ++i) x = 1.0 / (x + 1.0);
    benchmark::DoNotOptimize(x);
  }
  bench::SetPerSample(state, static_cast<long long>(state.iterations()) * kCount);
}

// One amplifier stage's filter over a block: every step waits for the integrators of
// the step before, so this is its latency per frame.
void StageRecursion(benchmark::State& state)
{
  const std::vector<double> x = Values(-0.5, 0.5);
  Amp stage;
  double sink = 0.0;
  for (auto _ : state)
  {
    Amp::FilterRun<kFilterPeak> run(stage, 0.0597964, 0.383333);
    for (int i = 0; i < kCount; ++i) sink += run.Step(x[i]);
    run.Finish();
    benchmark::DoNotOptimize(sink);
  }
  bench::SetPerSample(state, static_cast<long long>(state.iterations()) * kCount);
}

// The chain alone, in blocks of state.range(0) frames (0: random sizes up to 1024).
void Chain(benchmark::State& state)
{
  Droskavel plug{IPlugInstanceInfo{}};
  for (int i = 0; i < plug.NParams(); ++i)
  {
    plug.GetParam(i)->Set(plug.GetParam(i)->GetDefault());
    plug.OnParamChange(i);
  }
  plug.Reset();
  constexpr int kMaxBlock = 1024, kSignalFrames = 44100;
  static const std::vector<float> signal = bench::BassLine(kSignalFrames + kMaxBlock, 5, 0.5f);
  std::vector<double> in(kMaxBlock), out(kMaxBlock);
  bench::RenderBlocks(state, signal, kSignalFrames, kMaxBlock, [&](const float* x, float*, int n) {
    for (int i = 0; i < n; ++i) in[i] = x[i];
    double* ins = in.data();
    double* outs = out.data();
    plug.ProcessDoubleReplacing(&ins, &outs, n);
    benchmark::DoNotOptimize(out.data());
  });
}

BENCHMARK(ExpThroughput);
BENCHMARK(ExpLatency);
BENCHMARK(DivThroughput);
BENCHMARK(DivLatency);
BENCHMARK(StageRecursion);
BENCHMARK(Chain)->ArgName("block")->Arg(32)->Arg(1024)->Arg(0);
} // namespace
