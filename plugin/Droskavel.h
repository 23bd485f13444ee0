// The Droskavel plug-in: one object per instance, owning all processing state.
// Reset, OnParamChange and Change run under the plug-in mutex; ProcessDoubleReplacing
// runs on the audio thread while the framework holds that mutex for the block.
#pragma once

#include "Amp.h"
#include "Biquad.h"
#include "EQ3Band.h"
#include "IPlugRTAS.h"
#include "ImpulseResponses.h"
#include "WDL_ConvolutionEngine_Div.h"
#include "WDL_ImpulseBuffer.h"

#include <memory>

class IGraphics;
struct ChainKernels;

enum EParams
{
  kGain = 0,
  kInput,
  kMaster,
  kLowpass,
  kHighpass,
  kBass,
  kMid,
  kTreb,
  kCrush,
  kDepth,
  kPreamp,
  kCabinet,
  kThreshold,
  kNumParams = 14 // slot 13 is stored with the state but never initialised
};

class Droskavel : public IPlugRTAS
{
public:
  explicit Droskavel(IPlugInstanceInfo instanceInfo);
  ~Droskavel() override;

  void Reset() override;
  void OnParamChange(int paramIdx) override;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;

  // Loads the selected preamp and cabinet responses and rebuilds both engines.
  // The caller holds the plug-in mutex.
  void Change();

  static const float (&pre_1)[kImpulseLength];
  static const float (&pre_2)[kImpulseLength];
  static const float (&cab1)[kImpulseLength];
  static const float (&cab2)[kImpulseLength];
  static const float (&cab3)[kImpulseLength];

private:
  friend struct DroskavelProbe; // tests look at the processing state

  // The editor with its controls, interleaved with the parameters' initialisation.
  std::unique_ptr<IGraphics> BuildEditorAndParameters();
  // The preamp and then the cabinet convolution over the block in `buffer`.
  void RunConvolutions(double* buffer, int nFrames, const ChainKernels& kernels);

  // Values that OnParamChange gives each of these, until it first runs for their parameter.
  double mMaster = 0.0; // master level, 0..1
  double mGain = 1.0;   // drive gain
  double mBass = 1.0;   // equaliser band gains, 1 is unity
  double mMid = 1.0;
  double mTreble = 1.0;
  double mCrush = 0.0;          // half the clipper drive, 0..1
  double mDepth = 0.0;          // depth amount, 0..1
  double mInputGain = 1.0;      // factor after the gate, 0..2
  double mGateThreshold = 0.0;  // linear gate threshold
  double mInputMeterIdx = -1.0; // editor index of the input meter, set when it is attached
  double mOutputMeterIdx = -1.0;
  double mInputMeterLevel = 0.0;  // smoothed peak magnitude at the input
  double mOutputMeterLevel = 0.0; // and at the output
  int mPreampModel = 0;           // 0 "Vorgal", 1 "Tessik"
  int mCabinet = 0;               // 0..2
  EQSTATE mEQ{};                  // set up by Reset
  Amp mAmpStage1, mAmpStage2, mAmpStage3;
  Biquad mLowpassFilter{}, mHighpassFilter{}, mGateSmoother{}, mLowCutFilter{}, mVoicingFilter{};
  Biquad mDepthFilter{};
  WDL_ImpulseBuffer mPreampImpulse{44100.0}, mCabinetImpulse{44100.0};
  WDL_ConvolutionEngine_Div mPreampConvolver, mCabinetConvolver;
};
