#include "ChainKernels.h"

#include "AmpLanes.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
// Pass 1's amplifier section, from stage 1's input to the fifth tube, as a pipeline over
// frames. In tick j the lanes of one vector run
//   stage 1 on frame j,   stage 2 on frame j - 3,   stage 3 on frame j - 6,
// and then the tubes work on what the lanes made in tick j - 1:
//   tube 1 on frame j - 1 (into stage 2), tube 2 on frame j - 4 (into stage 3),
//   tube 3 on frame j - 7, tube 4 on frame j - 8 and tube 5 on frame j - 9 (each on
//   what the tube before it made in tick j - 1).
// So no exp call waits for the lanes of its own tick or for another exp call of its
// tick, and a lane's input has had two ticks to come out of its tube. In the ticks at
// the two ends of the block the lanes also step where they have no frame (Amp::Lanes
// keeps those steps out of the stages); the tubes run only where they have one.
constexpr int kSkew = 3;
constexpr int kLaneLag[3] = {0, kSkew, 2 * kSkew}; // lane k works on frame j - kLaneLag[k]
constexpr int kTube1Lag = kLaneLag[0] + 1, kTube2Lag = kLaneLag[1] + 1, kTube3Lag = kLaneLag[2] + 1;
constexpr int kTube4Lag = kTube3Lag + 1, kTube5Lag = kTube3Lag + 2;

struct AmpSection
{
  Amp::Lanes& lanes;
  const Amp& shaper; // the tubes touch no member
  double* io;        // stage 1's inputs; the fifth tube's outputs replace them
  int n;
  alignas(32) double pending[4][4] = {}; // lane inputs of ticks j to j + 3, in slot j % 4
  Lanes4 made = {};                      // what the lanes made in the tick before
  double tube3 = 0.0, tube4 = 0.0;       // outputs of tubes 3 (scaled) and 4 in the tick before

  // kEdge: a tick at either end of the block, where not every part has a frame.
  template <bool kEdge>
  DROSKAVEL_LANES_INLINE void Tick(int j)
  {
    auto has = [&](int lag) { return !kEdge || (j - lag >= 0 && j - lag < n); };
    Lanes4 y = {};
    if (!kEdge || j - kLaneLag[2] < n)
    {
      const double* p = pending[j & 3];
      const Lanes4 x = {has(kLaneLag[0]) ? io[j] : 0.0, p[1], p[2], 0.0};
      if (kEdge)
      {
        // A lane steps before its first frame and after its last; those steps stay
        // out of its stage.
        for (int k = 1; k < 3; ++k)
          if (j == kLaneLag[k]) lanes.Restart(k);
        for (int k = 0; k < 3; ++k)
          if (j - kLaneLag[k] == n - 1) lanes.RememberLast(k, x);
      }
      lanes.Step(x, y);
      // Stage 2's output times 5.9375 then 2, stage 3's times 5.9375; a product with 1.0
      // leaves any value as it is.
      const Lanes4 gainA = {1.0, 5.9375, 5.9375, 1.0}, gainB = {1.0, 2.0, 1.0, 1.0};
      y = y * gainA * gainB;
    }
    if (has(kTube5Lag)) io[j - kTube5Lag] = shaper.Tube(tube4);
    if (has(kTube4Lag)) tube4 = shaper.Tube(tube3);
    if (has(kTube3Lag)) tube3 = shaper.Tube(made[2]) * 5.9375;
    double* next = pending[(j - 1 + kSkew) & 3];
    if (has(kTube2Lag)) next[2] = shaper.Tube(made[1]);
    if (has(kTube1Lag)) next[1] = shaper.Tube(made[0]);
    made = y;
  }

  DROSKAVEL_LANES_INLINE void Run()
  {
    int j = 0;
    for (; j < kTube5Lag && j < n - 1; ++j) Tick<true>(j);
    for (; j < n - 1; ++j) Tick<false>(j); // every part has a frame, no lane its first or last
    for (; j < n + kTube5Lag; ++j) Tick<true>(j);
  }
};

DROSKAVEL_LANES_INLINE void AmpSectionLoop(Amp& stage1, Amp& stage2, Amp& stage3, double* io, int n)
{
  Amp* const stages[4] = {&stage1, &stage2, &stage3, nullptr};
  const double cutoff[4] = {kStage1.cutoff, kStage2.cutoff, kStage3.cutoff, 0.0};
  const double resonance[4] = {kStage1.resonance, kStage2.resonance, kStage3.resonance, 0.0};
  const int mode[4] = {kFilterPeak, kFilterPeak, kFilterLowpass, kFilterPeak};
  Amp::Lanes lanes(stages, cutoff, resonance, mode);
  AmpSection{lanes, stage1, io, n}.Run();
  lanes.Finish();
}

// The low and the high cascade side by side in two lanes.
DROSKAVEL_LANES_INLINE void EqualiserLoop(EQSTATE& eq, double* io, int n)
{
  EQSTATE mix = eq; // gains and history
  const Lanes2 coef = {eq.low_coef, eq.high_coef};
  Lanes2 poles[4];
  for (int k = 0; k < 4; ++k) poles[k] = Lanes2{eq.low_poles[k], eq.high_poles[k]};
  for (int i = 0; i < n; ++i)
  {
    const double x = io[i];
    Do3BandCascade(Lanes2{x, x}, coef, poles);
    io[i] = Do3BandMix(mix, x, poles[3][0], poles[3][1]);
  }
  for (int k = 0; k < 4; ++k)
  {
    eq.low_poles[k] = poles[k][0];
    eq.high_poles[k] = poles[k][1];
  }
  for (int k = 0; k < 3; ++k) eq.history[k] = mix.history[k];
}

DROSKAVEL_LANES_INLINE void LevelAndClipLoop(const Pass2Values& v, const double* depthOut, double* io, int n)
{
  const Amp::ClipRun clip(v.crush + v.crush);
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    Lanes4 convolved, depth, level, clipped;
    std::memcpy(&convolved, io + i, sizeof convolved);
    std::memcpy(&depth, depthOut + i, sizeof depth);
    Pass2Level(v, convolved, depth, level);
    clip.Step(level, clipped);
    clipped = clipped * 0.5;
    std::memcpy(io + i, &clipped, sizeof clipped);
  }
  for (; i < n; ++i)
  {
    double level;
    Pass2Level(v, io[i], depthOut[i], level);
    io[i] = clip.Step(level) * 0.5;
  }
}

// Four scans side by side, then the same rule across their results: the largest
// magnitude that is not NaN, or 0, whichever order the values come in.
DROSKAVEL_LANES_INLINE double PeakLoop(const double* v, int n)
{
  const LaneMask4 magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL,
                               0x7fffffffffffffffLL};
  Lanes4 lanes = {};
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    LaneMask4 bits;
    std::memcpy(&bits, v + i, sizeof bits);
    const Lanes4 a = reinterpret_cast<Lanes4>(bits & magnitude);
    LanesSelect(a > lanes, a, lanes, lanes);
  }
  double peak = 0.0;
  for (int k = 0; k < 4; ++k)
    if (lanes[k] > peak) peak = lanes[k];
  for (; i < n; ++i)
    if (std::fabs(v[i]) > peak) peak = std::fabs(v[i]);
  return peak;
}

// Each group of four doubles is read before its floats are stored, and the floats of
// doubles k..k+3 land on bytes that only doubles up to k+3 held.
DROSKAVEL_LANES_INLINE float* PackFloatsLoop(double* buffer, int n)
{
  using Floats4 = float __attribute__((vector_size(16)));
  unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer);
  int k = 0;
  for (; k + 4 <= n; k += 4)
  {
    Lanes4 d;
    std::memcpy(&d, bytes + sizeof(double) * k, sizeof d);
    const Floats4 f = __builtin_convertvector(d, Floats4);
    std::memcpy(bytes + sizeof(float) * k, &f, sizeof f);
  }
  for (; k < n; ++k)
  {
    double d;
    std::memcpy(&d, bytes + sizeof(double) * k, sizeof d);
    const float f = static_cast<float>(d);
    std::memcpy(bytes + sizeof(float) * k, &f, sizeof f);
  }
  return reinterpret_cast<float*>(buffer);
}

// One set of loops per instruction set: the same inline code, compiled for each target.
#define DROSKAVEL_CHAIN_KERNELS(Suffix, Target) \
  Target void AmpSection##Suffix(Amp& s1, Amp& s2, Amp& s3, double* io, int n) \
  { \
    AmpSectionLoop(s1, s2, s3, io, n); \
  } \
  Target void Equaliser##Suffix(EQSTATE& eq, double* io, int n) \
  { \
    EqualiserLoop(eq, io, n); \
  } \
  Target void LevelAndClip##Suffix(const Pass2Values& v, const double* d, double* io, int n) \
  { \
    LevelAndClipLoop(v, d, io, n); \
  } \
  Target double Peak##Suffix(const double* v, int n) \
  { \
    return PeakLoop(v, n); \
  } \
  Target float* PackFloats##Suffix(double* buffer, int n) \
  { \
    return PackFloatsLoop(buffer, n); \
  } \
  const ChainKernels kKernels##Suffix = {AmpSection##Suffix, Equaliser##Suffix, LevelAndClip##Suffix, Peak##Suffix, \
                                         PackFloats##Suffix};

DROSKAVEL_CHAIN_KERNELS(Sse2, )
DROSKAVEL_CHAIN_KERNELS(Avx2, __attribute__((target("avx2"))))

std::atomic<int> gSelected{-1}; // a path a test chose, or -1
} // namespace

// Asks the CPU while the library loads rather than in the first block.
[[maybe_unused]] static const ChainPath kBestAtLoad = BestChainPath();

ChainPath BestChainPath()
{
  return CpuHasAvx2() ? ChainPath::kAvx2 : ChainPath::kSse2;
}

ChainPath ActiveChainPath()
{
  const int selected = gSelected.load(std::memory_order_relaxed);
  return selected < 0 ? BestChainPath() : static_cast<ChainPath>(selected);
}

bool SelectChainPath(ChainPath path)
{
  if (path == ChainPath::kAvx2 && !CpuHasAvx2()) return false;
  gSelected.store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

const ChainKernels& KernelsFor(ChainPath path)
{
  return path == ChainPath::kAvx2 ? kKernelsAvx2 : kKernelsSse2;
}
