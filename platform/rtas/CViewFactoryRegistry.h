// Editor view factories by name. The framework registers its factory while the bundle
// loads, right after the group's initialisation; the editor entries look factories up.
// Not thread-safe: registered on the loading thread, read inside the group-wide
// critical section afterwards.
#pragma once

#include <map>
#include <string>

// Base of every editor view a factory creates; the library deletes views through it.
class CPlugInView
{
public:
  virtual ~CPlugInView() = default;
};

using ViewFactory = CPlugInView* (*)();

class CViewFactoryRegistry
{
public:
  // Replaces an earlier factory of the same name. A null factory fails with kRTASBadArgument.
  void Register(const std::string& name, ViewFactory factory);
  // Null when none has that name.
  ViewFactory Find(const std::string& name) const;

private:
  std::map<std::string, ViewFactory> mFactories;
};
