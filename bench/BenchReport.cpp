/*
 * Shared helpers for the benchmark programs: seeded test signals, block-size sequences and the
 * per-sample counter that each benchmark sets. There is also a console reporter that keeps one
 * figure pair per benchmark name as Google Benchmark hands it each batch of runs. A program
 * queries those pairs after RunAll returns and formats them with Ns and Ratio.
 */
#include "BenchReport.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace bench
{
void SetPerSample(benchmark::State& state, long long samples)
{
  // The rate-and-invert counter divides the run's time by the sample count; for example, 1 ms over
  // 125000 samples reads as 8 ns.
  state.SetItemsProcessed(samples);
  // Seconds per sample, shown with an SI prefix (n for nanoseconds).
  state.counters["per_sample"] =
    benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<float> Noise(int count, unsigned seed, float decay)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(count);
  // With decay 0 the envelope stays at 1, which gives plain noise.
  for (int i = 0; i < count; ++i) v[i] = dist(rng) * std::exp(-decay * static_cast<float>(i));
  return v;
}

std::vector<float> BassLine(int count, unsigned seed, float level)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
  std::vector<float> v(count);
  for (int i = 0; i < count; ++i)
    v[i] = level * static_cast<float>(std::sin(2.0 * M_PI * 55.0 * i / kSampleRate)) + noise(rng);
  return v;
}

std::vector<int> Blocks(int size, int maxBlock)
{
  // Any positive size gives a one-element list, so every block has that size. Zero or a negative
  // size falls through to the fixed seed 42, so each run sees the same sequence.
  if (size > 0) return {size};
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> dist(1, maxBlock);
  std::vector<int> blocks(997);
  for (int& b : blocks) b = dist(rng);
  return blocks;
}

void Reporter::ReportRuns(const std::vector<Run>& runs)
{
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs)
  {
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate;
    if (median && run.aggregate_name != "median") continue;
    // Keyed by function and arguments only, whatever the time or repetition options.
    std::string key = run.run_name.function_name;
    if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
    Result& r = mResults[key];
    // A plain run that arrives after the median for the same key is skipped, while a median that
    // arrives later overwrites a plain run.
    if (r.median && !median) continue; // the median of the repetitions wins
    r.median = median;
    const auto counter = run.counters.find("per_sample");
    // The counter holds seconds per sample, so 8.1e-9 becomes 8.1.
    r.perSampleNs = counter == run.counters.end() ? 0.0 : counter->second.value * 1e9;
    r.iterationUs = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
  }
}

double Reporter::PerSampleNs(const std::string& name) const
{
  const auto it = mResults.find(name);
  return it == mResults.end() ? 0.0 : it->second.perSampleNs;
}

double Reporter::IterationUs(const std::string& name) const
{
  const auto it = mResults.find(name);
  return it == mResults.end() ? 0.0 : it->second.iterationUs;
}

bool RunAll(int argc, char** argv, Reporter& reporter)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

std::string Ns(double value)
{
  // The negated test also catches NaN, so 0, negative and NaN values all print a dash.
  if (!(value > 0.0)) return "—";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string Ratio(double ours, double theirs)
{
  if (!(ours > 0.0) || !(theirs > 0.0)) return "—";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours / theirs);
  return text;
}
} // namespace bench
