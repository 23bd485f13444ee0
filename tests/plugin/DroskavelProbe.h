// Test access to the plug-in's processing state.
#pragma once

#include "Droskavel.h"

struct DroskavelProbe
{
  Droskavel& p;
  explicit DroskavelProbe(Droskavel& plug) : p(plug) {}

  double& Master() { return p.mMaster; }
  double& Gain() { return p.mGain; }
  double& Bass() { return p.mBass; }
  double& Mid() { return p.mMid; }
  double& Treble() { return p.mTreble; }
  double& Crush() { return p.mCrush; }
  double& Depth() { return p.mDepth; }
  double& InputGain() { return p.mInputGain; }
  double& GateThreshold() { return p.mGateThreshold; }
  double& InputMeterIdx() { return p.mInputMeterIdx; }
  double& OutputMeterIdx() { return p.mOutputMeterIdx; }
  double& InputMeterLevel() { return p.mInputMeterLevel; }
  double& OutputMeterLevel() { return p.mOutputMeterLevel; }
  int& PreampModel() { return p.mPreampModel; }
  int& Cabinet() { return p.mCabinet; }
  EQSTATE& EQ() { return p.mEQ; }
  Amp& Stage1() { return p.mAmpStage1; }
  Amp& Stage2() { return p.mAmpStage2; }
  Amp& Stage3() { return p.mAmpStage3; }
  Biquad& Lowpass() { return p.mLowpassFilter; }
  Biquad& Highpass() { return p.mHighpassFilter; }
  Biquad& GateSmoother() { return p.mGateSmoother; }
  Biquad& LowCut() { return p.mLowCutFilter; }
  Biquad& Voicing() { return p.mVoicingFilter; }
  Biquad& DepthFilter() { return p.mDepthFilter; }
  WDL_ImpulseBuffer& PreampImpulse() { return p.mPreampImpulse; }
  WDL_ImpulseBuffer& CabinetImpulse() { return p.mCabinetImpulse; }
  WDL_ConvolutionEngine_Div& PreampConvolver() { return p.mPreampConvolver; }
  WDL_ConvolutionEngine_Div& CabinetConvolver() { return p.mCabinetConvolver; }

  // Takes the editor away from the plug-in; the caller owns it.
  IGraphics* DetachEditor()
  {
    IGraphics* g = p.mGraphics;
    p.mGraphics = nullptr;
    return g;
  }

  // Every parameter at its default, each applied as the host would: value stored, then notified.
  void ApplyDefaults()
  {
    for (int i = 0; i < p.NParams(); ++i)
    {
      p.GetParam(i)->Set(p.GetParam(i)->GetDefault());
      p.OnParamChange(i);
    }
  }
  void SetParam(int idx, double plain)
  {
    p.GetParam(idx)->Set(plain);
    p.OnParamChange(idx);
  }
  // Runs one block through the chain; the input buffer is overwritten by the chain.
  void Process(double* in, double* out, int n)
  {
    double* ins[1] = {in};
    double* outs[1] = {out};
    IMutexLock lock(&p);
    p.ProcessDoubleReplacing(ins, outs, n);
  }
};
