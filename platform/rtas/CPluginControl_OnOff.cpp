/*
 * Implements the two-state control. The default is stored as the control value for 0 or 1 in the
 * range 0..1, and the text for any value comes from IsOn.
 */
#include "CPluginControl_OnOff.h"

#include "ControlValueConversion.h"
#include "RTASHostInterface.h"

CPluginControl_OnOff::CPluginControl_OnOff(uint32_t id, const char* namesText, bool defaultOn, bool automatable)
  : CPluginControl(id, namesText, automatable, LongToLongControl(defaultOn ? 1 : 0, 0, 1))
{
}

int32_t CPluginControl_OnOff::GetControlClass() const
{
  return kRTASControlOnOff;
}

bool CPluginControl_OnOff::IsOn(int32_t controlValue)
{
  // Rounds into 0..1. INT32_MIN gives 0. Any value from 0 upward gives 1, because 0 lands just
  // past the midpoint before the 0.5 is added and floored.
  return LongControlToNewRange(controlValue, 0, 1) == 1;
}

std::string CPluginControl_OnOff::GetValueString(int32_t controlValue, std::size_t maxChars) const
{
  const bool on = IsOn(controlValue);
  const std::string word = on ? "On" : "Off";
  if (word.size() <= maxChars)
  {
    return word;
  }
  // A field too short for the word gets the digit ("Off" in two characters too).
  return std::string(on ? "1" : "0").substr(0, maxChars);
}
