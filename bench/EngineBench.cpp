// The convolution engine at the length of the plug-in's responses (512 taps) against
// its peers, at blocks of 32, 64, 256 and 1024 and (ours only) at seeded random block
// sizes from 1 to 1024; then a table of CPU ns per sample with the ratios.
//   ours        WDL_ConvolutionEngine_Div, zero latency at any block size
//   zita        zita-convolver, one level with partition = block (needs blocks ≥ 64)
//   fftw        plain FFTW overlap-save with partition = block
//   fir         direct FIR with SIMD intrinsics (SSE4.2; AVX2 with FMA)

#include "BenchReport.h"
#include "EnginePeers.h"
#include "WDL_ConvolutionEngine_Div.h"
#include "WDL_ImpulseBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kTaps = 512;
constexpr int kMaxBlock = 1024;
const int kSizes[] = {32, 64, 256, 1024};

std::vector<float> Response()
{
  return bench::Noise(kTaps, 1, 0.01f);
}

void Load(WDL_ConvolutionEngine_Div& engine, const std::vector<float>& h)
{
  WDL_ImpulseBuffer impulse;
  impulse.SetLength(static_cast<int>(h.size()));
  std::copy(h.begin(), h.end(), impulse.GetSamples(0));
  engine.SetImpulse(&impulse);
}

void Engine(benchmark::State& state)
{
  WDL_ConvolutionEngine_Div engine;
  Load(engine, Response());
  const std::vector<int> blocks = bench::Blocks(static_cast<int>(state.range(0)), kMaxBlock);
  std::vector<float> in = bench::Noise(kMaxBlock, 2, 0.0f);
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
  bench::SetPerSample(state, samples);
}

// Runs a peer that takes whole blocks of one size.
template <class Peer>
void FixedBlocks(benchmark::State& state, Peer& peer)
{
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> in = bench::Noise(n, 2, 0.0f);
  std::vector<float> out(n);
  long long samples = 0;
  for (auto _ : state)
  {
    peer.Process(in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    samples += n;
  }
  bench::SetPerSample(state, samples);
}

void Fftw(benchmark::State& state)
{
  bench::FftwOverlapSave peer(Response(), static_cast<int>(state.range(0)));
  FixedBlocks(state, peer);
}

#ifdef DROSKAVEL_BENCH_ZITA
void Zita(benchmark::State& state)
{
  bench::ZitaPeer peer(Response(), static_cast<int>(state.range(0)));
  FixedBlocks(state, peer);
}
#endif

void Fir(benchmark::State& state, bench::SimdFir::Isa isa)
{
  const int n = static_cast<int>(state.range(0));
  bench::SimdFir fir(Response(), kMaxBlock, isa);
  const std::vector<float> in = bench::Noise(n, 2, 0.0f);
  std::vector<float> out(n);
  long long samples = 0;
  for (auto _ : state)
  {
    fir.Process(in.data(), out.data(), n);
    benchmark::DoNotOptimize(out.data());
    samples += n;
  }
  bench::SetPerSample(state, samples);
}
void FirSse42(benchmark::State& state)
{
  Fir(state, bench::SimdFir::Isa::kSse42);
}
void FirAvx2(benchmark::State& state)
{
  Fir(state, bench::SimdFir::Isa::kAvx2);
}

// Argument: block size; 0 stands for the random sizes.
BENCHMARK(Engine)->ArgName("block")->Arg(32)->Arg(64)->Arg(256)->Arg(1024)->Arg(0);
BENCHMARK(Fftw)->ArgName("block")->Arg(32)->Arg(64)->Arg(256)->Arg(1024);
#ifdef DROSKAVEL_BENCH_ZITA
BENCHMARK(Zita)->ArgName("block")->Arg(64)->Arg(256)->Arg(1024);
#endif
BENCHMARK(FirSse42)->ArgName("block")->Arg(32)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(FirAvx2)->ArgName("block")->Arg(32)->Arg(64)->Arg(256)->Arg(1024);

// Zero latency at one block size (0: the random sizes): the engine's stream against
// the direct sum in double precision, for uniform noise and for a full-scale square
// wave (outputs near the response's L1 norm); returns the largest error relative to
// that norm.
double ZeroLatencyError(int size)
{
  const std::vector<float> h = Response();
  std::vector<float> x = bench::Noise(40000, 3, 0.0f);
  x.reserve(2 * x.size());
  for (size_t i = 0; i < 40000; ++i) x.push_back((i / 37) % 2 ? 1.0f : -1.0f);
  WDL_ConvolutionEngine_Div engine;
  Load(engine, h);
  const std::vector<int> blocks = bench::Blocks(size, kMaxBlock);
  std::vector<float> y;
  std::vector<float> block;
  for (size_t pos = 0, b = 0; pos < x.size(); ++b)
  {
    const int n = static_cast<int>(std::min<size_t>(blocks[b % blocks.size()], x.size() - pos));
    block.assign(x.begin() + pos, x.begin() + pos + n);
    float* list[1] = {block.data()};
    engine.Add(list, n, 1);
    if (engine.Avail(n) != n) return 1e9; // not ready at once: latency
    y.insert(y.end(), engine.Get()[0], engine.Get()[0] + n);
    engine.Advance(n);
    pos += n;
  }
  double norm = 0.0, worst = 0.0;
  for (float v : h) norm += std::fabs(v);
  for (size_t t = 0; t < x.size(); ++t)
  {
    double sum = 0.0;
    for (size_t k = 0; k < h.size() && k <= t; ++k) sum += static_cast<double>(h[k]) * x[t - k];
    worst = std::max(worst, std::fabs(y[t] - sum));
  }
  return worst / norm;
}
} // namespace

int main(int argc, char** argv)
{
  bench::Reporter report;
  if (!bench::RunAll(argc, argv, report)) return 1;

  std::printf("\n== Convolution, %d taps: CPU ns per sample (median of the repetitions)\n", kTaps);
  std::printf(
    "| block | ours | zita-convolver | FFTW uniform | FIR SSE4.2 | FIR AVX2 | ours / zita | ours / FFTW |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int n : kSizes)
  {
    const std::string arg = "/block:" + std::to_string(n);
    const double ours = report.PerSampleNs("Engine" + arg), zita = report.PerSampleNs("Zita" + arg),
                 fftw = report.PerSampleNs("Fftw" + arg);
    std::printf("| %d | %s | %s | %s | %s | %s | %s | %s |\n", n, bench::Ns(ours).c_str(), bench::Ns(zita).c_str(),
                bench::Ns(fftw).c_str(), bench::Ns(report.PerSampleNs("FirSse42" + arg)).c_str(),
                bench::Ns(report.PerSampleNs("FirAvx2" + arg)).c_str(), bench::Ratio(ours, zita).c_str(),
                bench::Ratio(ours, fftw).c_str());
  }
  std::printf("| random 1..%d | %s | — | — | — | — | — | — |\n", kMaxBlock,
              bench::Ns(report.PerSampleNs("Engine/block:0")).c_str());
  std::printf("Targets: ours / zita and ours / FFTW < 1.00 at 64, 256, 1024; ours / FFTW ≤ 0.80 at 32.\n");
  double worst = 0.0;
  for (int n : kSizes) worst = std::max(worst, ZeroLatencyError(n));
  std::printf("Zero latency: every block ready at once; largest error relative to the response's L1 norm "
              "(noise, then a full-scale square wave): %.2g at random block sizes, %.2g over the blocks above.\n",
              ZeroLatencyError(0), worst);
  return 0;
}
