// A host control with two values, off and on, shown as "Off" and "On" (or "0" and "1"
// in a field too short for the word). Same threading as CPluginControl.
#pragma once

#include "CPluginControl.h"

class CPluginControl_OnOff : public CPluginControl
{
public:
  CPluginControl_OnOff(uint32_t id, const char* namesText, bool defaultOn, bool automatable);

  int32_t GetControlClass() const override;
  double GetMinimum() const override { return 0.0; }
  double GetMaximum() const override { return 1.0; }
  int32_t GetNumSteps() const override { return 2; }
  std::string GetValueString(int32_t controlValue, std::size_t maxChars) const override;

  // Whether a control value stands for on.
  static bool IsOn(int32_t controlValue);
};
