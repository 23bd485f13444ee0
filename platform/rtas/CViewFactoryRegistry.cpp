/*
 * Keeps factories in a map by name. Registering a name again overwrites the earlier factory, and
 * an unknown name finds null.
 */
#include "CViewFactoryRegistry.h"

#include "RTASError.h"

void CViewFactoryRegistry::Register(const std::string& name, ViewFactory factory)
{
  if (!factory)
  {
    throw RTASError(kRTASBadArgument);
  }
  mFactories[name] = factory;
}

ViewFactory CViewFactoryRegistry::Find(const std::string& name) const
{
  const auto found = mFactories.find(name);
  return found == mFactories.end() ? nullptr : found->second;
}
