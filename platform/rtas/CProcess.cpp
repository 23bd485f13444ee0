/*
 * Implements the process base. Controls are owned in a vector and addressed from 1. Host changes
 * are stored and then handed to ControlValueChanged. Plug-in changes are stored and then reach the
 * host as a touch, value and release token sequence, or, without a token service, are applied as a
 * host change. Wide long values are limited to 32 bits before a control sees them, and the chunk
 * hooks by default report no chunks.
 */
#include "CProcess.h"

#include "ProcessHostSettings.h"
#include "RTASError.h"

#include <limits>

namespace
{
// Clamps a long to the int32 range, so 3000000000 becomes 2147483647. Where long is 32 bits, every
// value passes through unchanged.
int32_t LimitedControlValue(long controlValue)
{
  if (controlValue < std::numeric_limits<int32_t>::min())
  {
    return std::numeric_limits<int32_t>::min();
  }
  if (controlValue > std::numeric_limits<int32_t>::max())
  {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(controlValue);
}
} // namespace

CProcess::CProcess() : mHostSettings(HostSettingsForNewProcess()), mSampleRate(HostSampleRateForNewProcess()) {}

CProcess::~CProcess() = default;

long CProcess::AddControl(CPluginControl* control)
{
  // Owned before anything can fail, so a throwing push_back still deletes the control.
  std::unique_ptr<CPluginControl> owned(control);
  if (!owned)
  {
    throw RTASError(kRTASBadArgument);
  }
  mControls.push_back(std::move(owned));
  // The new control is the last one, so the count is its 1-based index.
  return GetNumControls();
}

CPluginControl* CProcess::GetControl(long controlIndex) const
{
  if (controlIndex < 1 || controlIndex > GetNumControls())
  {
    return nullptr;
  }
  // Index 1 maps to slot 0.
  return mControls[static_cast<std::size_t>(controlIndex - 1)].get();
}

bool CProcess::SetControlValueFromHost(long controlIndex, long controlValue)
{
  CPluginControl* control = GetControl(controlIndex);
  if (!control)
  {
    return false;
  }
  const int32_t value = LimitedControlValue(controlValue);
  // Stored before ControlValueChanged so that the algorithm reads the new value.
  control->SetValue(value);
  ControlValueChanged(controlIndex, value);
  return true;
}

void CProcess::ControlValueChanged(long controlIndex, int32_t /*controlValue*/)
{
  UpdateControlValueInAlgorithm(controlIndex);
}

void CProcess::SetControlValueFromPlugIn(long controlIndex, long controlValue)
{
  CPluginControl* control = GetControl(controlIndex);
  if (!control)
  {
    return;
  }
  control->SetValue(LimitedControlValue(controlValue));
  // Passes the unlimited value. SetControlValue limits it again for the token, and without a token
  // service it stores the value a second time through SetControlValueFromHost.
  SetControlValue(controlIndex, controlValue);
}

void CProcess::SetControlValue(long controlIndex, long controlValue)
{
  if (!GetControl(controlIndex))
  {
    return;
  }
  if (!mHostSettings.controlToken)
  {
    SetControlValueFromHost(controlIndex, controlValue);
    return;
  }
  // The touch and release tokens bracket the value, so the host gets it as one complete gesture.
  SendToken(kRTASTokenTouch, controlIndex, 0);
  SendToken(kRTASTokenValue, controlIndex, LimitedControlValue(controlValue));
  SendToken(kRTASTokenRelease, controlIndex, 0);
}

void CProcess::ProcessTouchControl(long controlIndex)
{
  if (GetControl(controlIndex) && mHostSettings.controlToken)
  {
    SendToken(kRTASTokenTouch, controlIndex, 0);
  }
}

void CProcess::ProcessReleaseControl(long controlIndex)
{
  if (GetControl(controlIndex) && mHostSettings.controlToken)
  {
    SendToken(kRTASTokenRelease, controlIndex, 0);
  }
}

void CProcess::SendToken(int32_t token, long controlIndex, int32_t controlValue) const
{
  // Valid control indices fit: a process cannot hold 2^31 controls.
  mHostSettings.controlToken(mHostSettings.controlTokenUser, mProcessIndex, token, static_cast<int32_t>(controlIndex),
                             controlValue);
}

RTASResult CProcess::GetNumChunks(long* numChunks)
{
  if (!numChunks)
  {
    return kRTASBadArgument;
  }
  *numChunks = 0;
  return kRTASNoError;
}

RTASResult CProcess::GetIndexedChunkID(long /*chunkPosition*/, unsigned long* /*chunkID*/)
{
  return kRTASBadChunk;
}

RTASResult CProcess::GetChunkSize(unsigned long /*chunkID*/, long* /*size*/)
{
  return kRTASBadChunk;
}

RTASResult CProcess::GetChunk(unsigned long /*chunkID*/, SFicPlugInChunk* /*chunk*/, long /*maxDataLength*/)
{
  return kRTASBadChunk;
}

RTASResult CProcess::SetChunk(unsigned long /*chunkID*/, const SFicPlugInChunk* /*chunk*/, long /*dataLength*/)
{
  return kRTASBadChunk;
}

RTASResult CProcess::CompareActiveChunk(const SFicPlugInChunk* /*chunk*/, long /*dataLength*/,
                                        unsigned char* /*isEqual*/)
{
  return kRTASBadChunk;
}
