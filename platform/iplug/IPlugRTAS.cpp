/*
 * Bridges the plug-in base to its RTAS process. Host control indices map to parameter indices with
 * an offset of two, and values convert between the host's integer control values and the
 * parameters' plain values. Until Created stores the process, every method that reaches the host
 * finds mProcess null and does nothing or returns 0. ProcessAudio runs only the first channel,
 * through double scratch buffers that SetBlockSize sizes, under the plug-in mutex.
 */
#include "IPlugRTAS.h"

#include "CPluginControl.h"
#include "ControlValueConversion.h"
#include "IGraphics.h"
#include "IPlugProcess.h"
#include "RTASHostInterface.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kInitialBlockSize = 1024; // until the process tells the real one
constexpr int kFirstParamControl = 2;   // control 1 is the master bypass

int32_t TruncToInt32(double v)
{
  return SaturateToInt32(std::trunc(v));
}
} // namespace

IPlugRTAS::IPlugRTAS(IPlugInstanceInfo /*instanceInfo*/, int nParams, const char* channelIOStr, int nPresets,
                     const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
                     int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                     int /*nSideChans*/)
  : IPlugBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
              latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPIRTAS)
{
  // Every declared channel starts connected; EffectInit later narrows this through SetIO.
  SetInputChannelConnections(NInChannels());
  SetOutputChannelConnections(NOutChannels());
  SetBlockSize(kInitialBlockSize);
}

void IPlugRTAS::Created(IPlugProcessRTAS* pProcess)
{
  mProcess = pProcess;
  // Presets and buffers are settled before OnHostIdentified, so the plug-in's hook sees the final
  // preset list and block size.
  PruneUninitializedPresets();
  SetBlockSize(pProcess->GetBlockSize());
  OnHostIdentified();
}

void IPlugRTAS::SetIO(int nIn, int nOut)
{
  SetInputChannelConnections(nIn);
  SetOutputChannelConnections(nOut);
}

void IPlugRTAS::SetParameter(int controlIdx)
{
  // Control 2 is parameter 0; the bypass control or any lower index gives a negative index and is
  // ignored below.
  const int paramIdx = controlIdx - kFirstParamControl;
  const CPluginControl* control = mProcess ? mProcess->GetControl(controlIdx) : nullptr;
  if (!control || paramIdx < 0 || paramIdx >= NParams()) return;

  const int32_t value = control->GetValue();
  double plain;
  // List controls use the integer conversion with truncated bounds; every other control uses the
  // double conversion.
  if (control->GetControlClass() == kRTASControlList)
    plain = LongControlToNewRange(value, TruncToInt32(control->GetMinimum()), TruncToInt32(control->GetMaximum()));
  else
    plain = LongControlToDouble(value, control->GetMinimum(), control->GetMaximum());

  // The mutex is taken only after the conversion, then the editor update, the store and
  // OnParamChange happen together under it.
  IMutexLock lock(this);
  if (IGraphics* gui = GetGUI()) gui->SetParameterFromPlug(paramIdx, plain, false);
  IParam* param = GetParam(paramIdx);
  // Clamped into [min, max]: with a range of 0..10, a plain value of -1 stores 0 and 12 stores 10.
  param->Set(plain < param->GetMin() ? param->GetMin() : std::min(plain, param->GetMax()));
  OnParamChange(paramIdx);
}

int32_t IPlugRTAS::ControlValueForParam(int paramIdx) const
{
  const CPluginControl* control = mProcess ? mProcess->GetControl(paramIdx + kFirstParamControl) : nullptr;
  // Without a process or a matching control there is nothing for the host to follow, so 0 is
  // returned.
  if (!control) return 0;
  const double plain = GetParam(paramIdx)->Value();
  if (control->GetControlClass() == kRTASControlList)
    return LongToLongControl(TruncToInt32(plain), TruncToInt32(control->GetMinimum()),
                             TruncToInt32(control->GetMaximum()));
  return DoubleToLongControl(plain, control->GetMinimum(), control->GetMaximum());
}

void IPlugRTAS::InformHostOfParamChange(int paramIdx, double /*normalizedValue*/)
{
  const long controlIdx = paramIdx + kFirstParamControl;
  if (!mProcess || !mProcess->GetControl(controlIdx)) return;
  mProcess->SetControlValue(controlIdx, ControlValueForParam(paramIdx));
}

void IPlugRTAS::BeginInformHostOfParamChange(int paramIdx)
{
  if (mProcess) mProcess->ProcessTouchControl(paramIdx + kFirstParamControl);
}

void IPlugRTAS::EndInformHostOfParamChange(int paramIdx)
{
  if (mProcess) mProcess->ProcessReleaseControl(paramIdx + kFirstParamControl);
}

void IPlugRTAS::ProcessAudio(const float* const* inputs, float* const* outputs, int nFrames, bool bypassed)
{
  // Held for the whole block, so a host or editor change that needs the mutex waits until the
  // block ends.
  IMutexLock lock(this);
  // Without an input or an output channel, the host's output buffer is left as it was.
  if (NInChannels() < 1 || NOutChannels() < 1) return;
  // With a block size of 512 and 1024 frames asked, 512 frames are written and the rest of the
  // output stays untouched; a negative count becomes 0.
  nFrames = std::max(0, std::min(nFrames, GetBlockSize())); // the scratch buffers hold no more
  if (bypassed)
  {
    std::copy(inputs[0], inputs[0] + nFrames, outputs[0]);
    return;
  }
  double* in = mInChannels[0].mScratch.data();
  double* out = mOutChannels[0].mScratch.data();
  for (int i = 0; i < nFrames; ++i) in[i] = inputs[0][i];
  // The chain sees one double channel in and one out, converted from float above and back to float
  // below.
  ProcessDoubleReplacing(&in, &out, nFrames);
  for (int i = 0; i < nFrames; ++i) outputs[0][i] = static_cast<float>(out[i]);
}
