/*
 * Runs a process's one-time initialisation and keeps the flags that the render thread reads.
 * Initialize marks the attempt before EffectInit runs. Readiness is set on success, or on failure
 * only if DeclareRenderable was called. A change to the master bypass control updates the atomic
 * bypass flag and is not passed to the algorithm.
 */
#include "CEffectProcess.h"

#include "CEffectType.h"
#include "RTASError.h"

void CEffectProcess::Initialize()
{
  if (mInitialized)
  {
    throw RTASError(kRTASWrongState);
  }
  // Set before EffectInit, so a throw still blocks a second attempt.
  mInitialized = true;
  try
  {
    EffectInit();
  }
  catch (...)
  {
    mReadyToRender.store(mRenderable);
    throw;
  }
  mReadyToRender.store(true);
}

int CEffectProcess::GetNumInputs() const
{
  return mEffectType ? mEffectType->GetNumAudioInputs() : 0;
}

int CEffectProcess::GetNumOutputs() const
{
  return mEffectType ? mEffectType->GetNumAudioOutputs() : 0;
}

void CEffectProcess::DefineMasterBypassControlIndex(long controlIndex)
{
  const CPluginControl* control = GetControl(controlIndex);
  if (!control)
  {
    throw RTASError(kRTASBadArgument);
  }
  mMasterBypassControlIndex = controlIndex;
  // Any value above 0 counts as bypassed; 0 and negatives do not.
  mBypassed.store(control->GetValue() > 0);
}

void CEffectProcess::ControlValueChanged(long controlIndex, int32_t controlValue)
{
  if (controlIndex == mMasterBypassControlIndex)
  {
    mBypassed.store(controlValue > 0);
    return;
  }
  UpdateControlValueInAlgorithm(controlIndex);
}
