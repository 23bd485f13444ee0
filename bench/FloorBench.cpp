// The throughput and latency of the two costly operations of the chain, as the chain
// compiles them (scalar doubles, system maths library): they give its floor.
#include "BenchReport.h"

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

BENCHMARK(ExpThroughput);
BENCHMARK(ExpLatency);
BENCHMARK(DivThroughput);
BENCHMARK(DivLatency);
} // namespace
