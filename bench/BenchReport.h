// What every benchmark program here shares: the per-sample counter, the seeded
// signals and block sequences, and a reporter that keeps the results so that a
// program can print its comparison table (with ratios) after the usual output.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench
{
constexpr double kSampleRate = 44100.0;

// Counters: items, and per_sample, the CPU time per sample (e.g. 8.1ns).
void SetPerSample(benchmark::State& state, long long samples);

// Uniform noise in −1..1, shaped by exp(−decay·i): a stand-in response or input.
std::vector<float> Noise(int count, unsigned seed, float decay);
// A bass line: 55 Hz at `level` with a little noise, the input the plug-ins get.
std::vector<float> BassLine(int count, unsigned seed, float level);
// Block sizes: {size}, or for 0 a seeded random sequence from 1 to maxBlock.
std::vector<int> Blocks(int size, int maxBlock);

// Blocks of state.range(0) frames (0: the random sizes up to maxBlock) of `signal`,
// cycled over its first `period` frames (it holds maxBlock more), through
// render(in, out, n) with room for maxBlock frames at out; sets the per-sample counter.
template <class Render>
void RenderBlocks(benchmark::State& state, const std::vector<float>& signal, int period, int maxBlock, Render render)
{
  const std::vector<int> blocks = Blocks(static_cast<int>(state.range(0)), maxBlock);
  std::vector<float> out(maxBlock);
  long long samples = 0;
  size_t b = 0;
  int pos = 0;
  for (auto _ : state)
  {
    const int n = blocks[b];
    b = b + 1 == blocks.size() ? 0 : b + 1;
    render(signal.data() + pos, out.data(), n);
    benchmark::DoNotOptimize(out.data());
    pos = (pos + n) % period;
    samples += n;
  }
  SetPerSample(state, samples);
}

// The console output as usual; every run (or, with repetitions, every median) is kept.
class Reporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // per_sample in nanoseconds of the named benchmark, e.g. "Engine/block:64"; 0 when absent.
  double PerSampleNs(const std::string& name) const;
  // CPU time of one iteration in microseconds; 0 when absent.
  double IterationUs(const std::string& name) const;

private:
  struct Result
  {
    double perSampleNs = 0.0;
    double iterationUs = 0.0;
    bool median = false;
  };
  std::map<std::string, Result> mResults;
};

// Runs the benchmarks selected on the command line through `reporter`. Returns false
// when the command line was not understood.
bool RunAll(int argc, char** argv, Reporter& reporter);

// Table helpers: a figure with one decimal ("—" for 0), a ratio with two.
std::string Ns(double value);
std::string Ratio(double ours, double theirs);
} // namespace bench
