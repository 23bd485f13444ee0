#include "LoadedBundle.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench
{
namespace
{
[[noreturn]] void Fail(const std::string& what)
{
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(1);
}
} // namespace

LoadedBundle& LoadedBundle::Get()
{
  static LoadedBundle bundle;
  return bundle;
}

LoadedBundle::LoadedBundle()
{
  const std::string path = std::string(DROSKAVEL_BUNDLE_DIR) + "/Contents/Linux/Droskavel.so";
  mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mHandle) Fail(std::string("cannot load the bundle: ") + dlerror());
  auto open = reinterpret_cast<RTASNewMachOPlugInProc>(dlsym(mHandle, "NewMachOPlugIn"));
  mClose = reinterpret_cast<RTASCloseMachOPlugInProc>(dlsym(mHandle, "CloseMachOPlugIn"));
  if (!open || !mClose) Fail("the bundle lacks its entries");
  if (open(&mApi) != kRTASNoError || !mApi) Fail("the bundle did not load");
}

LoadedBundle::~LoadedBundle()
{
  if (mClose) mClose();
  // The bundle stays mapped: static destructors of other objects may still refer to it.
}

int32_t LoadedBundle::NewInstance(bool variable, int32_t maxBlock)
{
  const RTASHostSettings settings = {variable ? 1 : 0, variable ? maxBlock : 0, nullptr, nullptr};
  if (mApi->SetHostSettings(&settings) != kRTASNoError) Fail("host settings refused");
  const RTASResult process = mApi->CreateProcess(0);
  if (process < 0 || mApi->InitializeProcess(process) != kRTASNoError) Fail("cannot create an instance");
  return process;
}

int32_t LoadedBundle::Control(int32_t process, const char* name)
{
  int32_t count = 0;
  mApi->GetNumControls(process, &count);
  for (int32_t c = 1; c <= count; ++c)
  {
    char text[64] = {};
    if (mApi->GetControlName(process, c, 63, text) >= 0 && std::strcmp(text, name) == 0) return c;
  }
  return -1;
}
} // namespace bench
