/*
 * Finds the shared library inside a NAME.bundle folder, opens it with dlopen, looks up its open
 * and close entries and asks the open entry for the host-call table. The destructor calls the
 * close entry before dlclose, and calls it only when the open entry succeeded.
 */
#include "Bundle.h"

#include <dlfcn.h>

std::unique_ptr<Bundle> Bundle::Load(const std::string& bundleDir, std::string& error)
{
  std::string dir = bundleDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
  // name.
  std::string name = dir.substr(dir.find_last_of('/') + 1);
  const std::string suffix = ".bundle";
  if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
  {
    error = "not a bundle folder (expected NAME.bundle): " + bundleDir;
    return nullptr;
  }
  name.resize(name.size() - suffix.size());

  std::unique_ptr<Bundle> bundle(new Bundle());
  bundle->mPath = dir + "/Contents/Linux/" + name + ".so";
  bundle->mHandle = dlopen(bundle->mPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!bundle->mHandle)
  {
    error = std::string("cannot load the bundle: ") + dlerror();
    return nullptr;
  }
  auto open = reinterpret_cast<RTASNewMachOPlugInProc>(dlsym(bundle->mHandle, "NewMachOPlugIn"));
  bundle->mClose = reinterpret_cast<RTASCloseMachOPlugInProc>(dlsym(bundle->mHandle, "CloseMachOPlugIn"));
  if (!open || !bundle->mClose)
  {
    error = "the bundle has no plug-in entries: " + bundle->mPath;
    // Cleared so that the destructor skips a close entry whose open was never called; the
    // destructor still dlcloses the handle.
    bundle->mClose = nullptr;
    return nullptr;
  }
  const RTASResult result = open(&bundle->mApi);
  if (result < 0 || !bundle->mApi)
  {
    error = "the plug-in failed to load: " + ResultText(result);
    bundle->mClose = nullptr;
    return nullptr;
  }
  return bundle;
}

Bundle::~Bundle()
{
  if (mClose) mClose();
  if (mHandle) dlclose(mHandle);
}
