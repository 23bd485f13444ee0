/*
 * A list control keeps one text per choice and maps control values to list indices. The default
 * index is converted into a control value at construction, and each value text comes from the
 * index that the current mapping gives, held within the list.
 */
#include "CPluginControl_List.h"

#include "ControlValueConversion.h"
#include "NamesText.h"
#include "RTASError.h"
#include "RTASHostInterface.h"

#include <limits>
#include <utility>

namespace
{
int32_t CheckedDefault(const std::vector<std::string>& texts, int32_t defaultIndex)
{
  // An empty list, or one whose size cannot be an int32_t, fails, so the highest index is always
  // at least 0 and representable.
  if (texts.empty() || texts.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
  {
    throw RTASError(kRTASBadArgument);
  }
  // The default index is converted into a control value over the range 0 to size − 1.
  return LongToLongControl(defaultIndex, 0, static_cast<int32_t>(texts.size()) - 1);
}
} // namespace

CPluginControl_List::CPluginControl_List(uint32_t id, const char* namesText, std::vector<std::string> texts,
                                         int32_t defaultIndex, bool automatable)
  : CPluginControl(id, namesText, automatable, CheckedDefault(texts, defaultIndex)), mTexts(std::move(texts))
{
}

int32_t CPluginControl_List::GetControlClass() const
{
  return kRTASControlList;
}

int32_t CPluginControl_List::GetIndex(int32_t controlValue) const
{
  // Maps the control value onto indices 0 to the highest index.
  const int32_t index = LongControlToNewRange(controlValue, 0, GetMaximumIndex());
  // Rounding cannot leave the list, but a text must never be read outside it.
  if (index < 0)
  {
    return 0;
  }
  return index > GetMaximumIndex() ? GetMaximumIndex() : index;
}

std::string CPluginControl_List::GetValueString(int32_t controlValue, std::size_t maxChars) const
{
  // The index from GetIndex is held within the list, so the subscript stays in bounds.
  return NameThatFits(mTexts[static_cast<std::size_t>(GetIndex(controlValue))], maxChars);
}
