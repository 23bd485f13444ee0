// The whole plug-in as a host runs it (the built bundle, dlopen, RenderAudio of the C
// interface: float conversion and the plug-in mutex included) against gx_amp of
// guitarix-lv2 run by our own small lilv host; the cost of Change (through "Preamp" and
// "Cabinet" control changes); the resident memory of one instance;
// and the chain's floor from the figures of FloorBench.cpp, with the chain against it.

#include "BenchReport.h"
#include "LoadedBundle.h"
#ifdef DROSKAVEL_BENCH_GXAMP
#include "Lv2Peer.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kMaxBlock = 1024;
constexpr int kSignalFrames = 44100; // one second of bass line, cycled
// Per sample the chain makes 5 exp calls (one per tube) and 6 divisions (one per
// tube, one in the clipper; the clipper's reciprocal drive is one per block).
constexpr int kExpPerSample = 5;
constexpr int kDivPerSample = 6;
constexpr const char* kGxAmp = "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX";

const std::vector<float>& Signal()
{
  static const std::vector<float> signal = bench::BassLine(kSignalFrames + kMaxBlock, 5, 0.5f);
  return signal;
}

// Blocks of state.range(0) frames (0: random 1..kMaxBlock) through `render`.
template <class Render>
void RenderBlocks(benchmark::State& state, Render render)
{
  bench::RenderBlocks(state, Signal(), kSignalFrames, kMaxBlock, render);
}

void Plugin(benchmark::State& state)
{
  bench::LoadedBundle& bundle = bench::LoadedBundle::Get();
  // Blocks of 32 come from a host with fixed blocks of 32; the others from a host
  // with variable blocks up to kMaxBlock.
  const bool variable = state.range(0) != RTAS_FIXED_BLOCK_LENGTH;
  const int32_t process = bundle.NewInstance(variable, kMaxBlock);
  RenderBlocks(state, [&](const float* in, float* out, int n) { bundle.Api().RenderAudio(process, &in, &out, n); });
  bundle.Api().FreeProcess(process);
}

#ifdef DROSKAVEL_BENCH_GXAMP
// Its messages (block size changes, late convolver runs) go to the terminal: silenced
// while it runs, so that the report stays readable.
class Silence
{
public:
  Silence()
  {
    std::fflush(stdout);
    std::fflush(stderr);
    mOut = dup(1);
    mErr = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
  }
  ~Silence()
  {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(mOut, 1);
    dup2(mErr, 2);
    close(mOut);
    close(mErr);
  }

private:
  int mOut, mErr;
};

void GxAmp(benchmark::State& state)
{
  // As for ours: a host with fixed blocks of 32 says so; the others bound the blocks by
  // kMaxBlock. One instance per block size for the whole run: gx_amp does not survive
  // being created and freed again and again.
  const int block = static_cast<int>(state.range(0));
  static std::map<int, bench::Lv2Peer*> peers;
  Silence silence;
  bench::Lv2Peer*& peer = peers[block];
  if (!peer)
    peer = new bench::Lv2Peer(kGxAmp, bench::kSampleRate, block == RTAS_FIXED_BLOCK_LENGTH ? block : kMaxBlock);
  RenderBlocks(state, [&](const float* in, float* out, int n) { peer->Run(in, out, n); });
}
#endif

// The value a change sets: "Preamp" goes back and forth between its two models, so the
// preamp engine takes up the response it kept from before and the cabinet engine only
// clears; "Cabinet" goes round its three, so the cabinet engine is rebuilt every time.
int32_t NextChangeValue(bool cabinet, int i)
{
  if (!cabinet) return i % 2 ? INT32_MAX : INT32_MIN;
  constexpr int32_t kCabinets[3] = {INT32_MIN, 0, INT32_MAX};
  return kCabinets[i % 3];
}

// One change through the host control: OnParamChange, then Change reloads both engines.
void Change(benchmark::State& state)
{
  const bool cabinet = state.range(0) != 0;
  bench::LoadedBundle& bundle = bench::LoadedBundle::Get();
  const int32_t process = bundle.NewInstance(true, kMaxBlock);
  const int32_t control = bundle.Control(process, cabinet ? "Cabinet" : "Preamp");
  int i = 0;
  for (auto _ : state) bundle.Api().SetControlValue(process, control, NextChangeValue(cabinet, ++i));
  bundle.Api().FreeProcess(process);
}

// Process CPU time: a peer may keep helper threads.
BENCHMARK(Plugin)->ArgName("block")->Arg(32)->Arg(1024)->Arg(0)->MeasureProcessCPUTime();
#ifdef DROSKAVEL_BENCH_GXAMP
BENCHMARK(GxAmp)->ArgName("block")->Arg(32)->Arg(1024)->Arg(0)->MeasureProcessCPUTime();
#endif
BENCHMARK(Change)->ArgName("cabinet")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

long ResidentBytes()
{
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

struct Footprint
{
  double resident; // bytes of resident growth per instance
  double mapped;   // of which in large blocks the allocator maps on their own
};

// Resident growth of 100 initialised instances that have each rendered a block,
// divided by 100. One instance comes first, so that what all share is not counted.
Footprint ResidentPerInstance()
{
  bench::LoadedBundle& bundle = bench::LoadedBundle::Get();
  constexpr int kInstances = 100;
  std::vector<float> out(kMaxBlock);
  const float* in = Signal().data();
  float* o = out.data();
  std::vector<int32_t> processes;
  processes.push_back(bundle.NewInstance(true, kMaxBlock));
  bundle.Api().RenderAudio(processes[0], &in, &o, kMaxBlock);
  const long before = ResidentBytes();
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  for (int i = 0; i < kInstances; ++i)
  {
    processes.push_back(bundle.NewInstance(true, kMaxBlock));
    bundle.Api().RenderAudio(processes.back(), &in, &o, kMaxBlock);
  }
  const long after = ResidentBytes();
  const std::size_t mappedAfter = mallinfo2().hblkhd;
  for (int32_t p : processes) bundle.Api().FreeProcess(p);
  return {static_cast<double>(after - before) / kInstances,
          static_cast<double>(mappedAfter - mappedBefore) / kInstances};
}

// The slowest of many single "Cabinet" changes (each rebuilds an engine), wall clock, in
// microseconds (a preemption in between counts too: it is what a host waiting for the
// change would see).
double WorstChangeUs()
{
  bench::LoadedBundle& bundle = bench::LoadedBundle::Get();
  const int32_t process = bundle.NewInstance(true, kMaxBlock);
  const int32_t cabinet = bundle.Control(process, "Cabinet");
  double worst = 0.0;
  for (int i = 0; i < 500; ++i)
  {
    const auto start = std::chrono::steady_clock::now();
    bundle.Api().SetControlValue(process, cabinet, NextChangeValue(true, i + 1));
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    worst = std::max(worst, took.count());
  }
  bundle.Api().FreeProcess(process);
  return worst;
}

std::string RealTimeFactor(double nsPerSample)
{
  if (!(nsPerSample > 0.0)) return "—";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", 1e9 / bench::kSampleRate / nsPerSample);
  return text;
}
} // namespace

int main(int argc, char** argv)
{
  const Footprint footprint = ResidentPerInstance();
  bench::Reporter report;
  if (!bench::RunAll(argc, argv, report)) return 1;
  const double worstChange = WorstChangeUs();

  std::printf("\n== Whole plug-in, mono at 44.1 kHz: CPU ns per sample (median of the repetitions)\n");
  std::printf("| block | ours | real-time factor | gx_amp | real-time factor | ours / gx_amp |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int n : {32, 1024, 0})
  {
    const std::string arg = "/block:" + std::to_string(n);
    const double ours = report.PerSampleNs("Plugin" + arg), peer = report.PerSampleNs("GxAmp" + arg);
    std::printf("| %s | %s | %s | %s | %s | %s |\n", n ? std::to_string(n).c_str() : "random 1..1024",
                bench::Ns(ours).c_str(), RealTimeFactor(ours).c_str(), bench::Ns(peer).c_str(),
                RealTimeFactor(peer).c_str(), bench::Ratio(ours, peer).c_str());
  }
  std::printf("Targets: ours / gx_amp ≤ 0.62 at 32, ≤ 0.42 at 1024 and at random sizes.\n");

  // The chain can go no faster than the throughput of its exp calls and divisions, nor
  // than its longest recursion, whose steps each wait for the one before; the two use
  // different parts of the core, so the floor is the larger of them.
  const double expTp = report.PerSampleNs("ExpThroughput"), divTp = report.PerSampleNs("DivThroughput");
  const double throughput = kExpPerSample * expTp + kDivPerSample * divTp;
  const double recursion = report.PerSampleNs("StageRecursion");
  const double floor = std::max(throughput, recursion);
  std::printf("\n== Floor of the chain, ns per sample\n");
  std::printf("exp: %s throughput, %s latency; division: %s throughput, %s latency; longest recursion (one "
              "amplifier stage's filter, each step waiting for the one before): %s\n",
              bench::Ns(expTp).c_str(), bench::Ns(report.PerSampleNs("ExpLatency")).c_str(), bench::Ns(divTp).c_str(),
              bench::Ns(report.PerSampleNs("DivLatency")).c_str(), bench::Ns(recursion).c_str());
  std::printf("floor = the larger of %d exp + %d divisions by throughput (%s) and the longest recursion (%s) = %s\n",
              kExpPerSample, kDivPerSample, bench::Ns(throughput).c_str(), bench::Ns(recursion).c_str(),
              bench::Ns(floor).c_str());
  std::printf("chain alone (both convolutions included) against the floor:");
  for (int n : {32, 1024, 0})
  {
    const double chain = report.PerSampleNs("Chain/block:" + std::to_string(n));
    std::printf(" %s: %s = %s ×%s", n ? std::to_string(n).c_str() : "random", bench::Ns(chain).c_str(),
                bench::Ratio(chain, floor).c_str(), n ? ";" : "");
  }
  const double ours = report.PerSampleNs("Plugin/block:1024");
  std::printf("\nwhole plug-in at 1024: %s = %s × the floor\n", bench::Ns(ours).c_str(),
              bench::Ratio(ours, floor).c_str());

  std::printf("\n== Change and memory\n");
  std::printf("Change through the host control, CPU mean: \"Preamp\" back and forth (the preamp engine takes up the "
              "response it kept, the cabinet engine clears) %s µs; \"Cabinet\" round its three (the cabinet engine "
              "rebuilt) %s µs, worst of 500 %s µs (wall clock); one 32-frame block lasts 725 µs\n",
              bench::Ns(report.IterationUs("Change/cabinet:0")).c_str(),
              bench::Ns(report.IterationUs("Change/cabinet:1")).c_str(), bench::Ns(worstChange).c_str());
  std::printf("Resident memory per instance (100 instances, growth divided): %.0f KiB (target < 1024 KiB), of which "
              "%.0f KiB in large blocks mapped on their own (the editor's drawing surface), %.0f KiB the rest\n",
              footprint.resident / 1024.0, footprint.mapped / 1024.0,
              (footprint.resident - footprint.mapped) / 1024.0);
  return 0;
}
