/*
 * Turns the plug-in's parameters into the values, filters and responses that processing reads, and
 * builds the editor alongside them. The constructor creates the controls and parameter ranges and
 * sets the fixed depth filter. OnParamChange and Reset take the plug-in mutex, so they do not run
 * at the same time as a block. Both Reset and a preamp or cabinet change go through Change, which
 * reloads both convolution engines from the stored responses.
 */
#include "Droskavel.h"

#include "DroskavelConfig.h"
#include "IControls.h"
#include "IGraphicsMac.h"
#include "TextControls.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Each is a reference bound to an array of exactly kImpulseLength taps, so the responses are read
// in place rather than copied.
const float (&Droskavel::pre_1)[kImpulseLength] = kPre1Response;
const float (&Droskavel::pre_2)[kImpulseLength] = kPre2Response;
const float (&Droskavel::cab1)[kImpulseLength] = kCab1Response;
const float (&Droskavel::cab2)[kImpulseLength] = kCab2Response;
const float (&Droskavel::cab3)[kImpulseLength] = kCab3Response;

namespace
{
// Preamp voicings, RBJ designs at 44100 Hz held as constants: {b0, b1, b2, a1, a2}.
struct BiquadCoefficients
{
  double b0, b1, b2, a1, a2;
};

// Voicing 1 serves preamp value 1, and voicing 0 serves every other value.
struct Voicing
{
  BiquadCoefficients voicing; // mVoicingFilter, run first
  BiquadCoefficients lowCut;  // mLowCutFilter
};

constexpr Voicing kVoicings[2] = {
  // "Vorgal": high shelf 7834 Hz, Q 4, +1 dB; high-pass 227.8 Hz, Q 2
  {{1.083597926341584, -0.9014738939155061, 0.8673278352949035, -0.7463760006110527, 0.7958278683320346},
   {0.9916915028278104, -1.9833830056556208, 0.9916915028278104, -1.982860594015157, 0.9839054172960846}},
  // "Tessik": low-pass 12000 Hz, Q 2; high-pass 300 Hz, Q 2
  {{0.4562660934675441, 0.9125321869350882, 0.4562660934675441, 0.22197585117691904, 0.6030885226932574},
   {0.9889786328529399, -1.9779572657058797, 0.9889786328529399, -1.9770535866169234, 0.9788609447948362}},
};

// RBJ low-pass at 10 Hz, Q 0.5: smooths the gate's on/off target.
constexpr BiquadCoefficients kGateSmoother = {5.067621485553468e-07, 1.0135242971106935e-06, 5.067621485553468e-07,
                                              -1.9971525108644803, 0.9971545379130745};

// RBJ low-pass at 150 Hz, Q 2: the depth path's filter, fixed.
constexpr BiquadCoefficients kDepthLowpass = {0.00011357285392147969, 0.00022714570784295937, 0.00011357285392147969,
                                              -1.988917612633772, 0.9893719040494579};

void SetCoefficients(Biquad& f, const BiquadCoefficients& c)
{
  BiquadSetCoefficients(f, c.b0, c.b1, c.b2, c.a1, c.a2);
}

// Output filters: RBJ designs with alpha = sin w (Q 0.5) at 44100 Hz.
void DesignOutputLowpass(Biquad& f, double freq)
{
  // w is the frequency in radians per sample. For 3000 Hz, w ≈ 0.4274, sin ≈ 0.4145, cos ≈ 0.9100
  // and n ≈ 1.4145, which gives b0 ≈ 0.0318.
  const double w = (freq * 6.283185307179586) / 44100.0;
  const double s = std::sin(w), c = std::cos(w), n = 1.0 + s;
  BiquadSetCoefficients(f, ((1.0 - c) * 0.5) / n, (1.0 - c) / n, ((1.0 - c) * 0.5) / n, (c * -2.0) / n,
                        (1.0 - s) / n);
}

void DesignOutputHighpass(Biquad& f, double freq)
{
  const double w = (freq * 6.283185307179586) / 44100.0;
  const double s = std::sin(w), c = std::cos(w), n = 1.0 + s;
  BiquadSetCoefficients(f, ((1.0 + c) * 0.5) / n, -(1.0 + c) / n, ((1.0 + c) * 0.5) / n, (c * -2.0) / n,
                        (1.0 - s) / n);
}

// Truncates toward zero, so an enum value of 1.0 gives 1.
int TruncateToInt(double v)
{
  return static_cast<int>(v); // plain values are clamped into small ranges
}
} // namespace

Droskavel::Droskavel(IPlugInstanceInfo instanceInfo)
  : IPlugRTAS(instanceInfo, kNumParams, PLUG_CHANNEL_IO, 1, PLUG_NAME, "", PLUG_MFR, PLUG_VER,
              static_cast<int>(PLUG_UNIQUE_ID), static_cast<int>(PLUG_MFR_ID), PLUG_LATENCY, false, false, false, 0)
{
  // Held here until attached, so that a failure on the way frees it.
  std::unique_ptr<IGraphics> pGraphics = BuildEditorAndParameters();
  // These coefficients are set only here; no parameter changes the depth filter.
  SetCoefficients(mDepthFilter, kDepthLowpass);
  AttachGraphics(pGraphics.get());
  // The pointer is released only after AttachGraphics has returned, so the unique_ptr never
  // deletes what was attached.
  pGraphics.release();
}

Droskavel::~Droskavel() = default;

std::unique_ptr<IGraphics> Droskavel::BuildEditorAndParameters()
{
  auto pGraphics = std::make_unique<IGraphicsMac>(this, kEditorWidth, kEditorHeight, 0);
  IGraphics* g = pGraphics.get();
  g->SetBundleID(BUNDLE_ID);
  g->AttachBackground(BG_ID, BG_FN);

  IBitmap knob = g->LoadIBitmap(KNOB_ID, KNOB_FN, kKnobFrames);
  IBitmap bknob = g->LoadIBitmap(BKNOB_ID, BKNOB_FN, kSmallKnobFrames);
  IBitmap amps = g->LoadIBitmap(AMPS_ID, AMPS_FN, kAmpFrames);
  IBitmap miniknob = g->LoadIBitmap(MINIKNOB_ID, MINIKNOB_FN, kSmallKnobFrames);
  IBitmap vuknob = g->LoadIBitmap(VUKNOB_ID, VUKNOB_FN, kMeterFrames);

  const IText text(18, COLOR_WHITE, "Verdana", IText::kStyleNormal, IText::kAlignCenter, 0,
                   IText::kQualityAntiAliased);
  g->AttachControl(new IKnobMultiControlText(this, IRECT(0, 0, kEditorWidth, kEditorHeight), kPreamp, &amps, &text,
                                             IRECT(29, 554, 109, 570), 5, 51));
  g->AttachControl(new ICabControl(this, IRECT(382, 554, 477, 570), kCabinet, &text));

  GetParam(kGain)->InitDouble("Gain", 28.22, 1.8, 100.0, 0.01, "%");
  GetParam(kGain)->SetShape(2.0);
  g->AttachControl(new IKnobMultiControl(this, 106, 110, kGain, &knob));

  GetParam(kThreshold)->InitDouble("Threshold", -90.0, -90.0, -10.0, 0.01, "%");
  g->AttachControl(new IKnobMultiControl(this, 504, 13, kThreshold, &bknob));

  IParam* preamp = GetParam(kPreamp);
  preamp->InitEnum("Preamp", 0, 2);
  preamp->SetDisplayText(0, "Vorgal");
  preamp->SetDisplayText(1, "Tessik");
  IParam* cabinet = GetParam(kCabinet);
  cabinet->InitEnum("Cabinet", 0, 3);
  cabinet->SetDisplayText(0, "Vorgal Cab");
  cabinet->SetDisplayText(1, "Tessik Cab");
  cabinet->SetDisplayText(2, "Omblin Cab");

  GetParam(kBass)->InitDouble("Bass", 36.0, 0.0, 100.0, 0.01, "%");
  g->AttachControl(new IKnobMultiControl(this, 166, 110, kBass, &knob));
  GetParam(kMid)->InitDouble("Mid", 52.0, 0.0, 100.0, 0.01, "%");
  g->AttachControl(new IKnobMultiControl(this, 222, 110, kMid, &knob));
  GetParam(kTreb)->InitDouble("Treb", 66.6, 0.0, 100.0, 0.01, "%");
  g->AttachControl(new IKnobMultiControl(this, 277, 110, kTreb, &knob));
  GetParam(kCrush)->InitDouble("Crush", 52.0, 0.0, 100.0, 0.01, "%");
  g->AttachControl(new IKnobMultiControl(this, 395, 110, kCrush, &knob));
  GetParam(kDepth)->InitDouble("Depth", 31.0, 0.0, 100.0, 0.01, "%");
  g->AttachControl(new IKnobMultiControl(this, 339, 110, kDepth, &knob));

  GetParam(kMaster)->InitDouble("Master", 25.0, 0.0, 100.0, 0.01, "%");
  GetParam(kMaster)->SetShape(2.0);
  // The index AttachControl returns for each meter is kept in a member; the knob drawn on the same
  // spot is attached after it.
  mOutputMeterIdx = g->AttachControl(new IBitmapControl(this, 164, 13, &vuknob));
  g->AttachControl(new IKnobMultiControl(this, 164, 13, kMaster, &miniknob));

  GetParam(kInput)->InitDouble("Input", 25.0, 0.0, 100.0, 0.01, "%");
  GetParam(kInput)->SetShape(2.0);
  mInputMeterIdx = g->AttachControl(new IBitmapControl(this, 66, 13, &vuknob));
  g->AttachControl(new IKnobMultiControl(this, 66, 13, kInput, &miniknob));

  GetParam(kHighpass)->InitDouble("Highpass", 20.0, 20.0, 400.0, 0.01, "%");
  GetParam(kHighpass)->SetShape(2.0);
  g->AttachControl(new IKnobMultiControl(this, 359, 13, kHighpass, &bknob));
  GetParam(kLowpass)->InitDouble("Lowpass", 21500.0, 3000.0, 21900.0, 0.01, "%");
  GetParam(kLowpass)->SetShape(2.0);
  g->AttachControl(new IKnobMultiControl(this, 414, 13, kLowpass, &bknob));

  IBitmap pedal = g->LoadIBitmap(PEDAL_ID, PEDAL_FN, 1);
  g->AttachControl(new IBitmapOverlayControl(this, 164, 81, &pedal, IRECT(205, 7, 318, 45)));
  return pGraphics;
}

void Droskavel::Reset()
{
  IMutexLock lock(this);
  // The equaliser is set up with 300 Hz and 3000 Hz split points at 44100 Hz before Change reloads
  // the engines. SetImpulse discards the queued output of each engine either way.
  init_3band_state(&mEQ, 300, 3000, 44100);
  Change();
}

void Droskavel::Change()
{
  // When the buffer already has one channel and kImpulseLength samples, these calls return without
  // allocating. If SetLength runs out of memory, it leaves the buffer empty, the copy below is
  // skipped, and SetImpulse loads no response, so that engine outputs silence.
  mPreampImpulse.SetNumChannels(1);
  mPreampImpulse.SetLength(kImpulseLength);
  // A model other than 0 or 1 copies nothing, and the buffer keeps whatever samples it held
  // before.
  const float* preamp = mPreampModel == 1 ? pre_2 : mPreampModel == 0 ? pre_1 : nullptr;
  if (preamp && mPreampImpulse.GetLength() == kImpulseLength)
    std::copy(preamp, preamp + kImpulseLength, mPreampImpulse.GetSamples(0));
  // SetImpulse with the response already in use, or with the one in use before it, only clears. So
  // switching back to a recent preamp rebuilds nothing, and a preamp change leaves the cabinet
  // engine merely cleared.
  mPreampConvolver.SetImpulse(&mPreampImpulse, 0, 0, 0, 0, 0);

  mCabinetImpulse.SetLength(kImpulseLength);
  const float* cabinet = mCabinet == 2 ? cab3 : mCabinet == 1 ? cab2 : mCabinet == 0 ? cab1 : nullptr;
  if (cabinet && mCabinetImpulse.GetLength() == kImpulseLength)
    std::copy(cabinet, cabinet + kImpulseLength, mCabinetImpulse.GetSamples(0));
  mCabinetConvolver.SetImpulse(&mCabinetImpulse, 0, 0, 0, 0, 0);
}

void Droskavel::OnParamChange(int paramIdx)
{
  IMutexLock lock(this);
  // Negative indexes and indexes above kThreshold return before GetParam is called.
  if (paramIdx < 0 || paramIdx > kThreshold) return;
  const double v = GetParam(paramIdx)->Value();

  switch (paramIdx)
  {
    // The range 1.8..100 maps to 0.0045..0.25; the default of 28.22 gives about 0.0706.
    case kGain: mGain = v / 400.0; break;
    // The range 0..100 maps to a gain of 0..2; the default of 25 gives 0.5.
    case kInput: mInputGain = (v / 100.0) * 2.0; break;
    case kMaster: mMaster = v / 100.0; break;
    case kLowpass: DesignOutputLowpass(mLowpassFilter, v); break;
    case kHighpass: DesignOutputHighpass(mHighpassFilter, v); break;
    // Bass, mid and treble map 0..100 to 0..2, with 50 giving 1.0.
    case kBass: mBass = v / 50.0; break;
    case kMid: mMid = v / 50.0; break;
    case kTreb: mTreble = v / 50.0; break;
    case kCrush: mCrush = v / 100.0; break;
    case kDepth: mDepth = v / 100.0; break;
    case kPreamp:
    {
      mPreampModel = TruncateToInt(v);
      // The filters get their new coefficients before Change reloads the responses, and all of
      // this happens under the same lock.
      const Voicing& voicing = kVoicings[mPreampModel == 1 ? 1 : 0];
      SetCoefficients(mLowCutFilter, voicing.lowCut);
      SetCoefficients(mVoicingFilter, voicing.voicing);
      Change();
      break;
    }
    case kCabinet:
      mCabinet = TruncateToInt(v);
      Change();
      break;
    case kThreshold:
      // The threshold is turned from decibels to a linear level: the range -90..-10 gives about
      // 3.16e-5..0.316.
      mGateThreshold = std::pow(10.0, v / 20.0);
      SetCoefficients(mGateSmoother, kGateSmoother);
      break;
    default: break;
  }
}
