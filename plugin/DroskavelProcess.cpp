// The per-block amplifier chain. Runs on the audio thread while the framework holds
// the plug-in mutex; takes no lock of its own and allocates nothing.
//
// Speed without changing a bit: every stage still sees its frames in order and does
// exactly the operations of the plain per-frame chain (PlainFrame1 and PlainFrame2
// below), but the stages run over the whole block one after another, or side by side
// on different frames, so that their work overlaps. The order, in ProcessDoubleReplacing:
//   pass 1: the input steps and voicing filters over the block; the amplifier section
//     (three stages and five tubes, ChainKernels.cpp) over the block; the equaliser;
//   the two convolutions;
//   pass 2, in chunks: levels and clipper, several frames at once; then the output
//     filters, in one loop with the depth filter on the next chunk.
// The peaks are scanned after each pass. Filter state lives in locals for the block
// and is written back at its end; the stages' latest-call members end as the plain
// chain leaves them. ChainPath::kPlain runs the plain chain itself, as do tiny blocks.
#include "Droskavel.h"

#include "ChainKernels.h"
#include "IGraphics.h"
#include "OffsetSignal.h"

#include <algorithm>
#include <cmath>

// Pairing two history updates into one 16-byte store only to read them back 8 bytes at
// a time in the next frame defeats store forwarding on the filters' recursions; the
// scalar stores are faster here (the arithmetic is the same either way). GCC only:
// clang does not know the pragma.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

namespace
{
constexpr double kPreGain[2] = {0.75, 2.2};     // per preamp model
constexpr double kDepthFactor[2] = {0.7, 0.6};  // per preamp model
constexpr double kMeterFactor[2] = {0.6, 0.05}; // rising (peak at or above level), falling

// Blocks this short run the plain chain: the pipelines' ends would cost more.
constexpr int kPlainBelow = 3;

// The offset signal restarts with every block, so frame i always gets the same value:
// worked out once per process, with the same calls as frame by frame.
constexpr int kOffsetFrames = 8192;
struct OffsetTable
{
  double value[kOffsetFrames]; // offset of frame i
  OffsetSignal after;          // the signal as it stands after the last frame in the table
  OffsetTable()
  {
    OffsetSignal signal;
    for (double& v : value) v = signal.Next();
    after = signal;
  }
};
const OffsetTable kOffsets;

// Frame i's offset, for frames in order; `tail` carries the signal past the table.
double OffsetAt(int i, OffsetSignal& tail)
{
  return i < kOffsetFrames ? kOffsets.value[i] : tail.Next();
}

// What pass 1 reads and does not change during a block.
struct Pass1Values
{
  double gateThreshold, inputGain, gain, preGain;
};
// What pass 1 advances.
struct Pass1State
{
  Biquad& gate;
  Biquad& voicing;
  Biquad& lowCut;
  Amp& stage1;
  Amp& stage2;
  Amp& stage3;
  EQSTATE& eq; // its gains already set for the block
};
// What pass 2 advances.
struct Pass2State
{
  Biquad& depth;
  Biquad& highpass;
  Biquad& lowpass;
  Amp& stage1;
};

// The input steps of frame i up to the voicing filters: gate, input gain (stored back
// for the depth path and the input peak), offset, drive gain and pre-gain.
template <bool kGate>
inline double InputStep(const Pass1Values& v, Biquad& gate, double* in, int i, double offset)
{
  double x = in[i];
  // One non-finite sample would poison every recursive filter for good.
  if (!std::isfinite(x)) x = 0.0;
  if (kGate)
  {
    const double target = std::fabs(x) > v.gateThreshold ? 1.0 : 0.0;
    x = BiquadStep(gate, target) * x;
  }
  x = x * v.inputGain;
  in[i] = x;
  double y = x + offset;
  y = y * v.gain;
  return y * v.preGain;
}

// Pass 1 for one frame, plainly: the chain every faster path is held to.
template <bool kGate>
void PlainFrame1(const Pass1Values& v, const Pass1State& s, double* in, double* out, int i, double offset)
{
  double y = InputStep<kGate>(v, s.gate, in, i, offset);
  y = BiquadStep(s.voicing, y);
  y = BiquadStep(s.lowCut, y);
  y = s.stage1.Filter(y, kStage1.cutoff, kStage1.resonance, kFilterPeak);
  y = s.stage1.Tube(y);
  y = s.stage2.Filter(y, kStage2.cutoff, kStage2.resonance, kFilterPeak) * 5.9375 * 2.0;
  y = s.stage1.Tube(y);
  y = s.stage3.Filter(y, kStage3.cutoff, kStage3.resonance, kFilterLowpass) * 5.9375;
  y = s.stage1.Tube(y) * 5.9375;
  y = s.stage1.Tube(y);
  y = s.stage1.Tube(y);
  out[i] = Do3BandStep(s.eq, y);
}

// Pass 2 for one frame, plainly.
void PlainFrame2(const Pass2Values& v, const Pass2State& s, const double* in, double* out, int i)
{
  double y;
  Pass2Level(v, out[i], BiquadStep(s.depth, in[i]), y);
  y = s.stage1.Clip(y, v.crush + v.crush) * 0.5;
  y = BiquadStep(s.highpass, y);
  y = BiquadStep(s.lowpass, y);
  out[i] = y;
}

// Pass 1 over n frames: writes the gated, input-gained samples back into `in` and the
// equaliser's output into `out`, which also carries each section's output to the next.
template <bool kGate>
void Pass1(const Pass1Values& v, const Pass1State& state, double* in, double* out, int n, const ChainKernels& kernels)
{
  OffsetSignal tail = kOffsets.after;
  Biquad gate = state.gate, voicing = state.voicing, lowCut = state.lowCut;
  for (int i = 0; i < n; ++i)
  {
    double y = InputStep<kGate>(v, gate, in, i, OffsetAt(i, tail));
    y = BiquadStep(voicing, y);
    out[i] = BiquadStep(lowCut, y);
  }
  state.gate = gate;
  state.voicing = voicing;
  state.lowCut = lowCut;

  kernels.ampSection(state.stage1, state.stage2, state.stage3, out, n);

  kernels.equaliser(state.eq, out, n);
}

// Pass 2 over n frames, in place on `out`, in chunks: the depth filter runs one chunk
// ahead of the output filters, in the same loop, so that the two recursions overlap;
// the levels and the clipper run over a chunk between the two.
void Pass2(const Pass2Values& v, const Pass2State& state, const double* in, double* out, int n,
           const ChainKernels& kernels)
{
  constexpr int kChunk = 64;
  double depthOut[2][kChunk]; // by chunk parity
  double lastLevel = 0.0;     // the clipper's input in the last frame
  Biquad depth = state.depth, highpass = state.highpass, lowpass = state.lowpass;
  auto length = [&](int c) { return std::max(0, std::min(kChunk, n - c * kChunk)); };
  for (int k = 0; k < length(0); ++k) depthOut[0][k] = BiquadStep(depth, in[k]);
  for (int c = 0; c * kChunk < n; ++c)
  {
    const int m = length(c), ahead = length(c + 1);
    const double* d = depthOut[c & 1];
    double* dNext = depthOut[(c + 1) & 1];
    const double* x = in + std::min(n, (c + 1) * kChunk); // the next chunk's input
    double* y = out + c * kChunk;
    if (c * kChunk + m == n) Pass2Level(v, y[m - 1], d[m - 1], lastLevel);
    kernels.levelAndClip(v, d, y, m);
    int k = 0;
    for (; k < ahead; ++k) // ahead <= m
    {
      dNext[k] = BiquadStep(depth, x[k]);
      y[k] = BiquadStep(lowpass, BiquadStep(highpass, y[k]));
    }
    for (; k < m; ++k) y[k] = BiquadStep(lowpass, BiquadStep(highpass, y[k]));
  }
  state.depth = depth;
  state.highpass = highpass;
  state.lowpass = lowpass;
  // Only for the latest-call members, which the plain chain's last Clip leaves.
  state.stage1.Clip(lastLevel, v.crush + v.crush);
}

// Widens an engine's first `ready` output samples into the buffer and consumes them.
void WidenReady(WDL_ConvolutionEngine_Div& engine, double* buffer, int ready)
{
  if (ready <= 0) return;
  const float* out = engine.Get()[0];
  for (int k = 0; k < ready; ++k) buffer[k] = out[k];
  engine.Advance(ready);
}

void UpdateMeter(double& level, double peak)
{
  const double a = kMeterFactor[level > peak ? 1 : 0];
  level = (1.0 - a) * level + peak * a;
}
} // namespace

void Droskavel::RunConvolutions(double* buffer, int nFrames, const ChainKernels& kernels)
{
  float* packed = kernels.packFloats(buffer, nFrames);
  mPreampConvolver.Add(&packed, nFrames, 1);
  const int ready = std::min(mPreampConvolver.Avail(nFrames), nFrames);
  if (ready == nFrames && nFrames > 0)
  {
    // Widening the preamp's floats into the buffer and narrowing them again for the
    // cabinet would give back the same floats: they go straight across.
    float* preampOut = mPreampConvolver.Get()[0];
    mCabinetConvolver.Add(&preampOut, nFrames, 1);
    mPreampConvolver.Advance(nFrames);
  }
  else
  {
    WidenReady(mPreampConvolver, buffer, ready);
    packed = kernels.packFloats(buffer, nFrames);
    mCabinetConvolver.Add(&packed, nFrames, 1);
  }
  WidenReady(mCabinetConvolver, buffer, std::min(mCabinetConvolver.Avail(nFrames), nFrames));
}

void Droskavel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  double* in = inputs[0];
  double* out = outputs[0];
  const int model = mPreampModel == 1 ? 1 : 0;
  const ChainPath path = nFrames < kPlainBelow ? ChainPath::kPlain : ActiveChainPath();
  const ChainKernels& kernels = KernelsFor(path);
  const bool gateOn = GetParam(kThreshold)->Value() > -89.0;

  double inPeak = 0.0, outPeak = 0.0;
  // Members and "Threshold" cannot change during the block (plug-in mutex), so the
  // equaliser's gains are set once for all its frames.
  if (nFrames > 0)
  {
    mEQ.low_gain = mBass;
    mEQ.mid_gain = mMid;
    mEQ.high_gain = mTreble;
  }
  const Pass1Values values1{mGateThreshold, mInputGain, mGain, kPreGain[model]};
  const Pass1State state1{mGateSmoother, mVoicingFilter, mLowCutFilter, mAmpStage1, mAmpStage2, mAmpStage3, mEQ};
  if (path == ChainPath::kPlain)
  {
    OffsetSignal tail = kOffsets.after;
    for (int i = 0; i < nFrames; ++i)
    {
      if (gateOn)
        PlainFrame1<true>(values1, state1, in, out, i, OffsetAt(i, tail));
      else
        PlainFrame1<false>(values1, state1, in, out, i, OffsetAt(i, tail));
    }
  }
  else if (gateOn)
  {
    Pass1<true>(values1, state1, in, out, nFrames, kernels);
  }
  else
  {
    Pass1<false>(values1, state1, in, out, nFrames, kernels);
  }
  inPeak = kernels.peak(in, nFrames); // the input buffer holds the gated, input-gained samples

  RunConvolutions(out, nFrames, kernels);

  const Pass2Values values2{mCabinet == 1 || mCabinet == 2, mDepth, kDepthFactor[model], mMaster, mCrush};
  const Pass2State state2{mDepthFilter, mHighpassFilter, mLowpassFilter, mAmpStage1};
  if (path == ChainPath::kPlain)
  {
    for (int i = 0; i < nFrames; ++i) PlainFrame2(values2, state2, in, out, i);
  }
  else
  {
    Pass2(values2, state2, in, out, nFrames, kernels);
  }
  outPeak = kernels.peak(out, nFrames);

  IGraphics* gui = GetGUI();
  UpdateMeter(mInputMeterLevel, inPeak);
  if (gui) gui->SetControlFromPlug(static_cast<int>(mInputMeterIdx), mInputMeterLevel);
  UpdateMeter(mOutputMeterLevel, outPeak);
  if (gui) gui->SetControlFromPlug(static_cast<int>(mOutputMeterIdx), mOutputMeterLevel);
}
