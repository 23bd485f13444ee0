/*
 * Stores a control's identity, names text, automatable flag and value, starting the current value
 * at the default. Name lookups cut the names text to a length.
 */
#include "CPluginControl.h"

#include "NamesText.h"
#include "RTASError.h"

namespace
{
// Lets the null check run inside the constructor's initializer list, before a std::string is built
// from the pointer.
const char* Required(const char* namesText)
{
  if (!namesText)
  {
    throw RTASError(kRTASBadArgument);
  }
  return namesText;
}
} // namespace

CPluginControl::CPluginControl(uint32_t id, const char* namesText, bool automatable, int32_t defaultValue)
  : mID(id), mNames(Required(namesText)), mAutomatable(automatable), mDefaultValue(defaultValue), mValue(defaultValue)
{
}

std::string CPluginControl::GetName(std::size_t maxChars) const
{
  return NameThatFits(mNames, maxChars);
}
