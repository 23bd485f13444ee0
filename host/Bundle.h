// A loaded plug-in bundle: the shared library inside it, opened with dlopen, and the
// table of host calls its entry hands out. One per process; not thread-safe.
#pragma once

#include "RTASHostInterface.h"
#include "Results.h"

#include <memory>
#include <string>

class Bundle
{
public:
  // Loads <bundleDir>/Contents/Linux/<name>.so, where <name> is the bundle folder's
  // name without ".bundle". Null with a message in `error` when it cannot.
  static std::unique_ptr<Bundle> Load(const std::string& bundleDir, std::string& error);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const RTASHostInterface& Api() const { return *mApi; }
  const std::string& Path() const { return mPath; }

private:
  Bundle() = default;

  void* mHandle = nullptr;
  const RTASHostInterface* mApi = nullptr;
  RTASCloseMachOPlugInProc mClose = nullptr;
  std::string mPath;
};
