// A host control over a continuous range, shown with the library's continuous-value
// text (one decimal, a decimal prefix for large magnitudes, no unit).
// Same threading as CPluginControl.
#pragma once

#include "CPluginControl.h"
#include "CPrefixDictionary.h"

class CPluginControl_Linear : public CPluginControl
{
public:
  // A minimum, maximum or step that is not finite, a maximum below the minimum or a
  // step not above 0 fails with kRTASBadArgument. The default is limited to the range.
  CPluginControl_Linear(uint32_t id, const char* namesText, double minimum, double maximum, double step,
                        double defaultValue, bool automatable,
                        const CPrefixDictionary& prefixes = cStandardPrefixDictionary);

  int32_t GetControlClass() const override;
  double GetMinimum() const override { return mMinimum; }
  double GetMaximum() const override { return mMaximum; }
  double GetStep() const { return mStep; }
  // (maximum − minimum) ÷ step + 1, truncated.
  int32_t GetNumSteps() const override;
  std::string GetValueString(int32_t controlValue, std::size_t maxChars) const override;

private:
  double mMinimum;
  double mMaximum;
  double mStep;                // the value grid, in the control's unit
  CPrefixDictionary mPrefixes; // for the value text
};
