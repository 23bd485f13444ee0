/*
 * A linear control checks its range and step, stores the default as a control value, and converts
 * control values back to doubles for their text.
 */
#include "CPluginControl_Linear.h"

#include "ControlValueConversion.h"
#include "RTASError.h"
#include "RTASHostInterface.h"

#include <cmath>

namespace
{
int32_t CheckedDefault(double minimum, double maximum, double step, double defaultValue)
{
  // The step test also rejects 0 and negative steps, and equal minimum and maximum are allowed.
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(step) || maximum < minimum ||
      !(step > 0.0))
  {
    throw RTASError(kRTASBadArgument);
  }
  // The default becomes a control value mapped onto the range, which the base class stores as the
  // starting value.
  return DoubleToLongControl(defaultValue, minimum, maximum);
}
} // namespace

CPluginControl_Linear::CPluginControl_Linear(uint32_t id, const char* namesText, double minimum, double maximum,
                                             double step, double defaultValue, bool automatable,
                                             const CPrefixDictionary& prefixes)
  : CPluginControl(id, namesText, automatable, CheckedDefault(minimum, maximum, step, defaultValue)),
    mMinimum(minimum), mMaximum(maximum), mStep(step), mPrefixes(prefixes)
{
}

int32_t CPluginControl_Linear::GetControlClass() const
{
  return kRTASControlLinear;
}

int32_t CPluginControl_Linear::GetNumSteps() const
{
  // For example, minimum 0, maximum 10 and step 0.5 give 10 ÷ 0.5 + 1 = 21 steps.
  return SaturateToInt32((mMaximum - mMinimum) / mStep + 1.0);
}

std::string CPluginControl_Linear::GetValueString(int32_t controlValue, std::size_t maxChars) const
{
  // The control value is mapped back into the minimum-to-maximum range before formatting.
  return mPrefixes.FormatValue(LongControlToDouble(controlValue, mMinimum, mMaximum), maxChars);
}
