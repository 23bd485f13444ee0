// The per-block amplifier chain. Runs on the audio thread while the framework holds
// the plug-in mutex; takes no lock of its own and allocates nothing.
//
// Speed without changing a bit: every stage still sees its frames in order and does
// exactly the operations of the plain frame-by-frame chain (PlainFrame1, PlainFrame2
// below, which also run each block's last frame), but the stages are scheduled so
// that their work overlaps. Pass 1 is a pipeline over chunks of frames: the recursive
// filters of different chunks run side by side in one loop without calls, and the
// tubes' exp calls of a whole chunk follow in plain loops. Pass 2 is a pipeline over
// frames. Filter state lives in locals for the block and is written back at its end.
#include "Droskavel.h"

#include "IGraphics.h"
#include "OffsetSignal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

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

// The filter of an amplifier stage, as Amp::Filter takes it.
struct StageFilter
{
  double cutoff;    // normalised, 20/44100 .. 1 (the stage clamps it)
  double resonance; // 0..1; the damping is 1 - resonance
};
constexpr StageFilter kStage1{0.0597964, 0.383333};
constexpr StageFilter kStage2{0.125248, 0.35};
constexpr StageFilter kStage3{1.00101, 0.504943}; // just above 1: the stage clamps it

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

// Pass 1 for one frame, plainly: what the pipeline does for every other frame.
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

// The pipeline of pass 1 runs over chunks of kChunk frames. In tick t one loop without
// calls runs the recursive stages, each on its own chunk: the input steps, the
// voicing filters and the first amplifier stage on chunk t, the second stage on chunk
// t − 1, the third on chunk t − 2 and the equaliser on chunk t − 3. Then plain loops
// run the tubes over the chunks those stages have just filled. So the recursions
// overlap each other, the exp calls of a chunk overlap each other, and no filter
// state has to be saved around a call.
constexpr int kChunk = 8;
static_assert(kOffsetFrames % kChunk == 0, "a chunk never straddles the end of the offset table");

// Chunk buffers between the stages: each is written and read within one tick, or
// written at the end of a tick and read in the next.
struct Pass1Buffers
{
  double amp1[kChunk];   // first stage's output, for its tube
  double tube1[kChunk];  // into the second stage
  double amp2[kChunk];   // second stage's output, for its tube
  double tube2[kChunk];  // into the third stage
  double amp3[kChunk];   // third stage's output, for its three tubes
  double tube3[kChunk];  // into the equaliser
  double offset[kChunk]; // offsets of a chunk past the table
};

// Pass 1 over n ≥ 1 frames: writes the gated, input-gained samples back into `in` and
// the equaliser's output into `out`.
template <bool kGate>
void Pass1(const Pass1Values& v, const Pass1State& state, double* in, double* out, int n)
{
  OffsetSignal tail = kOffsets.after;
  auto offsetAt = [&](int i) { return i < kOffsetFrames ? kOffsets.value[i] : tail.Next(); };

  // All frames but the last through the pipeline.
  const int piped = n - 1;
  if (piped > 0)
  {
    Biquad gate = state.gate, voicing = state.voicing, lowCut = state.lowCut;
    EQSTATE eq = state.eq;
    Amp::FilterRun<kFilterPeak> amp1(state.stage1, kStage1.cutoff, kStage1.resonance);
    Amp::FilterRun<kFilterPeak> amp2(state.stage2, kStage2.cutoff, kStage2.resonance);
    Amp::FilterRun<kFilterLowpass> amp3(state.stage3, kStage3.cutoff, kStage3.resonance);
    const Amp& shaper = state.stage1; // the tubes touch no member
    Pass1Buffers b;

    const int chunks = (piped + kChunk - 1) / kChunk;
    auto length = [&](int c) { return c < 0 || c >= chunks ? 0 : std::min(kChunk, piped - c * kChunk); };
    for (int t = 0; t < chunks + 3; ++t)
    {
      const int l0 = length(t), l1 = length(t - 1), l2 = length(t - 2), l3 = length(t - 3);
      const int base0 = t * kChunk, base3 = (t - 3) * kChunk; // first frames of chunks t and t − 3
      const double* offset = b.offset;
      if (base0 < kOffsetFrames)
        offset = kOffsets.value + base0;
      else
        for (int i = 0; i < l0; ++i) b.offset[i] = offsetAt(base0 + i); // in frame order

      // Frame i of each chunk; the guarded form skips chunks that are shorter or absent.
      auto frame = [&](int i, auto guarded) {
        constexpr bool kGuarded = decltype(guarded)::value;
        if (!kGuarded || i < l0)
        {
          double y = InputStep<kGate>(v, gate, in, base0 + i, offset[i]);
          y = BiquadStep(voicing, y);
          y = BiquadStep(lowCut, y);
          b.amp1[i] = amp1.Step(y);
        }
        if (!kGuarded || i < l1) b.amp2[i] = amp2.Step(b.tube1[i]) * 5.9375 * 2.0;
        if (!kGuarded || i < l2) b.amp3[i] = amp3.Step(b.tube2[i]) * 5.9375;
        if (!kGuarded || i < l3) out[base3 + i] = Do3BandStep(eq, b.tube3[i]);
      };
      if (l0 == kChunk && l3 == kChunk) // then the chunks between are whole too
      {
        for (int i = 0; i < kChunk; ++i) frame(i, std::false_type{});
      }
      else
      {
        const int longest = std::max(std::max(l0, l1), std::max(l2, l3));
        for (int i = 0; i < longest; ++i) frame(i, std::true_type{});
      }

      for (int i = 0; i < l0; ++i) b.tube1[i] = shaper.Tube(b.amp1[i]);
      for (int i = 0; i < l1; ++i) b.tube2[i] = shaper.Tube(b.amp2[i]);
      for (int i = 0; i < l2; ++i) b.tube3[i] = shaper.Tube(b.amp3[i]) * 5.9375;
      for (int i = 0; i < l2; ++i) b.tube3[i] = shaper.Tube(b.tube3[i]);
      for (int i = 0; i < l2; ++i) b.tube3[i] = shaper.Tube(b.tube3[i]);
    }

    state.gate = gate;
    state.voicing = voicing;
    state.lowCut = lowCut;
    state.eq = eq;
    amp1.Finish();
    amp2.Finish();
    amp3.Finish();
  }

  // The last frame plainly: the stages' latest-call members end as frame by frame.
  PlainFrame1<kGate>(v, state, in, out, piped, offsetAt(piped));
}

// What pass 2 reads and does not change during a block.
struct Pass2Values
{
  bool cabinetGain;
  double depth, depthFactor, master, crush;
};
// What pass 2 advances.
struct Pass2State
{
  Biquad& depth;
  Biquad& highpass;
  Biquad& lowpass;
  Amp& stage1;
};

// Pass 2 up to the clipper's input for frame i: cabinet gain, fixed level, depth path
// and master level.
inline double LevelStep(const Pass2Values& v, Biquad& depth, const double* in, const double* out, int i)
{
  double y = out[i];
  if (v.cabinetGain) y = y * 1.3;
  y = (y * 3.0) * 0.75;
  const double o = BiquadStep(depth, in[i]);
  y = y + (((o * -80.0) * v.depth) * 2.0) * v.depthFactor;
  return (y * 0.4) * v.master;
}

// Pass 2 for one frame, plainly: what the pipeline does for every other frame.
void PlainFrame2(const Pass2Values& v, const Pass2State& s, const double* in, double* out, int i)
{
  double y = LevelStep(v, s.depth, in, out, i);
  y = s.stage1.Clip(y, v.crush + v.crush) * 0.5;
  y = BiquadStep(s.highpass, y);
  y = BiquadStep(s.lowpass, y);
  out[i] = y;
}

// Pass 2 over n ≥ 1 frames, in place on `out`. A pipeline over frames: in tick j the
// levels and the clipper work on frame j, the high-pass on frame j − 1 and the low-pass
// on frame j − 2.
void Pass2(const Pass2Values& v, const Pass2State& state, const double* in, double* out, int n)
{
  const int piped = n - 1;
  if (piped > 0)
  {
    Biquad depth = state.depth, highpass = state.highpass, lowpass = state.lowpass;
    const Amp::ClipRun clip(v.crush + v.crush);
    double clipped = 0.0, highpassed = 0.0; // what the first two stages made in the latest tick
    auto tick = [&](int j, auto guarded) {
      constexpr bool kGuarded = decltype(guarded)::value;
      auto runs = [&](int stage) { return !kGuarded || (j - stage >= 0 && j - stage < piped); };
      if (runs(2)) out[j - 2] = BiquadStep(lowpass, highpassed);
      if (runs(1)) highpassed = BiquadStep(highpass, clipped);
      if (runs(0)) clipped = clip.Step(LevelStep(v, depth, in, out, j)) * 0.5;
    };
    int j = 0;
    for (; j < 2; ++j) tick(j, std::true_type{});
    for (; j < piped; ++j) tick(j, std::false_type{});
    for (; j < piped + 2; ++j) tick(j, std::true_type{});

    state.depth = depth;
    state.highpass = highpass;
    state.lowpass = lowpass;
  }
  PlainFrame2(v, state, in, out, piped);
}

// The largest magnitude of a block, found as frame by frame: the same comparisons in
// the same order, after the pass instead of inside its loop.
double Peak(const double* v, int n)
{
  double peak = 0.0;
  for (int i = 0; i < n; ++i)
    if (std::fabs(v[i]) > peak) peak = std::fabs(v[i]);
  return peak;
}

// Narrows the block to floats packed at the start of the same memory. Each double is
// read before any float lands on it, since float k overlaps only doubles below k/2+1.
float* PackFloatsInPlace(double* buffer, int nFrames)
{
  unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer);
  for (int k = 0; k < nFrames; ++k)
  {
    double d;
    std::memcpy(&d, bytes + sizeof(double) * k, sizeof d);
    const float f = static_cast<float>(d);
    std::memcpy(bytes + sizeof(float) * k, &f, sizeof f);
  }
  return reinterpret_cast<float*>(buffer);
}

void UpdateMeter(double& level, double peak)
{
  const double a = kMeterFactor[level > peak ? 1 : 0];
  level = (1.0 - a) * level + peak * a;
}
} // namespace

void Droskavel::RunConvolution(WDL_ConvolutionEngine_Div& engine, double* buffer, int nFrames)
{
  float* packed = nFrames > 0 ? PackFloatsInPlace(buffer, nFrames) : reinterpret_cast<float*>(buffer);
  engine.Add(&packed, nFrames, 1);
  int ready = engine.Avail(nFrames);
  if (ready > nFrames) ready = nFrames;
  if (ready > 0)
  {
    const float* out = engine.Get()[0];
    for (int k = 0; k < ready; ++k) buffer[k] = out[k];
    engine.Advance(ready);
  }
}

void Droskavel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  double* in = inputs[0];
  double* out = outputs[0];
  const int model = mPreampModel == 1 ? 1 : 0;

  double inPeak = 0.0, outPeak = 0.0;
  if (nFrames > 0)
  {
    // Members and "Threshold" cannot change during the block (plug-in mutex), so the
    // equaliser's gains are set once for all its frames.
    mEQ.low_gain = mBass;
    mEQ.mid_gain = mMid;
    mEQ.high_gain = mTreble;
    const Pass1Values values{mGateThreshold, mInputGain, mGain, kPreGain[model]};
    const Pass1State state{mGateSmoother, mVoicingFilter, mLowCutFilter, mAmpStage1, mAmpStage2, mAmpStage3, mEQ};
    if (GetParam(kThreshold)->Value() > -89.0)
      Pass1<true>(values, state, in, out, nFrames);
    else
      Pass1<false>(values, state, in, out, nFrames);
    inPeak = Peak(in, nFrames); // the input buffer holds the gated, input-gained samples
  }

  RunConvolution(mPreampConvolver, out, nFrames);
  RunConvolution(mCabinetConvolver, out, nFrames);

  if (nFrames > 0)
  {
    const Pass2Values values{mCabinet == 1 || mCabinet == 2, mDepth, kDepthFactor[model], mMaster, mCrush};
    const Pass2State state{mDepthFilter, mHighpassFilter, mLowpassFilter, mAmpStage1};
    Pass2(values, state, in, out, nFrames);
    outPeak = Peak(out, nFrames);
  }

  IGraphics* gui = GetGUI();
  UpdateMeter(mInputMeterLevel, inPeak);
  if (gui) gui->SetControlFromPlug(static_cast<int>(mInputMeterIdx), mInputMeterLevel);
  UpdateMeter(mOutputMeterLevel, outPeak);
  if (gui) gui->SetControlFromPlug(static_cast<int>(mOutputMeterIdx), mOutputMeterLevel);
}
