// The table's entries for host settings, host controls and the latency.

#include "CEffectProcess.h"
#include "RTASHostCalls.h"

namespace rtas_host_calls
{
RTASResult SetHostSettings(const RTASHostSettings* settings)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    // Only a null pointer is rejected here; the values themselves go to the group as they are.
    group.SetHostSettings(Required(settings));
    return kRTASNoError;
  });
}

RTASResult SetHostSampleRate(double sampleRate)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    // The rate reaches the group without a check in this function.
    group.SetHostSampleRate(sampleRate);
    return kRTASNoError;
  });
}

RTASResult GetLatency(int32_t processIndex, int32_t* frames)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    int32_t& out = Required(frames);
    // Required runs first, so a null frames pointer fails before the process is looked up; the
    // latency is clamped to the 32-bit range.
    out = ToInt32(ProcessAt(group, processIndex).GetLatency());
    return kRTASNoError;
  });
}

RTASResult GetNumControls(int32_t processIndex, int32_t* count)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    Required(count) = ToInt32(ProcessAt(group, processIndex).GetNumControls());
    return kRTASNoError;
  });
}

RTASResult GetControlInfo(int32_t processIndex, int32_t controlIndex, RTASControlInfo* info)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    // ControlAt runs before Required(info), so an unknown process or control is reported ahead of
    // a null info pointer.
    const CPluginControl& control = ControlAt(group, processIndex, controlIndex);
    RTASControlInfo& out = Required(info);
    out.controlID = control.GetID();
    out.controlClass = control.GetControlClass();
    out.minimum = control.GetMinimum();
    out.maximum = control.GetMaximum();
    // Only list controls report their steps as list entries. A list of 5 steps gives
    // numListEntries 5 and numSteps 5; any other class gives 0 and its own step count.
    out.numListEntries = control.GetControlClass() == kRTASControlList ? control.GetNumSteps() : 0;
    out.numSteps = control.GetNumSteps();
    out.defaultValue = control.GetControlDefaultValue();
    out.automatable = control.IsAutomatable() ? 1 : 0;
    return kRTASNoError;
  });
}

RTASResult GetControlName(int32_t processIndex, int32_t controlIndex, int32_t maxChars, char* name)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    // MaxChars rejects a negative length before the control builds its name; WriteName then copies
    // the name with its terminator and returns its length.
    return WriteName(ControlAt(group, processIndex, controlIndex).GetName(MaxChars(maxChars)), name);
  });
}

RTASResult GetControlValue(int32_t processIndex, int32_t controlIndex, int32_t* controlValue)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    Required(controlValue) = ControlAt(group, processIndex, controlIndex).GetValue();
    return kRTASNoError;
  });
}

RTASResult SetControlValue(int32_t processIndex, int32_t controlIndex, int32_t controlValue)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    // Whatever makes SetControlValueFromHost return false is reported to the host as
    // kRTASNoSuchControl.
    return ProcessAt(group, processIndex).SetControlValueFromHost(controlIndex, controlValue) ? kRTASNoError
                                                                                              : kRTASNoSuchControl;
  });
}

RTASResult GetControlValueText(int32_t processIndex, int32_t controlIndex, int32_t controlValue, int32_t maxChars,
                               char* text)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    const CPluginControl& control = ControlAt(group, processIndex, controlIndex);
    // The value is passed to the control as given; only the process, the control and maxChars are
    // checked here.
    return WriteName(control.GetValueString(controlValue, MaxChars(maxChars)), text);
  });
}

RTASResult GetNumChanges(int32_t processIndex, int32_t* count)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    Required(count) = ToInt32(ProcessAt(group, processIndex).GetNumChanges());
    return kRTASNoError;
  });
}

RTASResult GetBypassState(int32_t processIndex, int32_t* bypassed)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    // The bypass flag reaches the host as exactly 1 or 0.
    Required(bypassed) = ProcessAt(group, processIndex).IsBypassed() ? 1 : 0;
    return kRTASNoError;
  });
}
} // namespace rtas_host_calls
