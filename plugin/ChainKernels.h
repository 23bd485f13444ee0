// The chain's block loops that run several stages or frames side by side in the lanes
// of a vector. Each is built once per instruction set (SSE2, the x86-64 baseline, and
// AVX2); every build does, lane by lane, the operations of the plain per-frame chain in
// DroskavelProcess.cpp, so every path gives the same bits. Called on the audio thread
// under the plug-in mutex; nothing here allocates or locks.
#pragma once

#include "Amp.h"
#include "EQ3Band.h"
#include "Lanes.h"

// The filter of an amplifier stage, as Amp::Filter takes it.
struct StageFilter
{
  double cutoff;    // normalised, 20/44100 .. 1 (the stage clamps it)
  double resonance; // 0..1; the damping is 1 - resonance
};
constexpr StageFilter kStage1{0.0597964, 0.383333};
constexpr StageFilter kStage2{0.125248, 0.35};
constexpr StageFilter kStage3{1.00101, 0.504943}; // just above 1: the stage clamps it

// Which code runs the chain. kPlain runs every frame through the plain per-frame chain.
enum class ChainPath
{
  kPlain,
  kSse2,
  kAvx2,
};
// The fastest path this CPU can run.
ChainPath BestChainPath();
// The path the chain runs: BestChainPath() unless SelectChainPath chose another.
ChainPath ActiveChainPath();
// Lets tests run each path. Refuses (returns false) a path the CPU cannot run.
bool SelectChainPath(ChainPath path);

// What pass 2 reads and does not change during a block.
struct Pass2Values
{
  bool cabinetGain; // cabinets 1 and 2 scale by 1.3
  double depth, depthFactor, master, crush;
};

// Pass 2 from the convolved sample to the clipper's input (cabinet gain, fixed level,
// depth path with the depth filter's output, master level), for one frame or for the
// lanes of several.
template <class T>
DROSKAVEL_LANES_INLINE void Pass2Level(const Pass2Values& v, const T& convolved, const T& depthOut, T& out)
{
  T y = convolved;
  if (v.cabinetGain) y = y * 1.3;
  y = (y * 3.0) * 0.75;
  y = y + (((depthOut * -80.0) * v.depth) * 2.0) * v.depthFactor;
  out = (y * 0.4) * v.master;
}

struct ChainKernels
{
  // Pass 1 from stage 1's input to the fifth tube, over n >= 1 frames in place.
  void (*ampSection)(Amp& stage1, Amp& stage2, Amp& stage3, double* io, int n);
  // The equaliser over n frames in place, its gains already set.
  void (*equaliser)(EQSTATE& eq, double* io, int n);
  // Pass 2's levels and clipper (times 0.5) over n frames in place on `io`, with the
  // depth filter's outputs.
  void (*levelAndClip)(const Pass2Values& v, const double* depthOut, double* io, int n);
  // The largest magnitude, as the scan "if |v[i]| > peak: peak = |v[i]|" from 0 finds it.
  double (*peak)(const double* v, int n);
  // Narrows n doubles to floats packed at the start of the same memory.
  float* (*packFloats)(double* buffer, int n);
};
// The loops of kAvx2, or of kSse2 for the other paths (the plain chain scans peaks and
// packs floats with the SSE2 loops, which find the same values).
const ChainKernels& KernelsFor(ChainPath path);
