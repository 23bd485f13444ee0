// Loads the built bundle the way a host does, for the tests that go through its entries.
#pragma once

#include "RTASHostInterface.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

class BundleHost : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::string path = std::string(DROSKAVEL_BUNDLE_DIR) + "/Contents/Linux/Droskavel.so";
    mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mHandle, nullptr) << dlerror();
    auto open = reinterpret_cast<RTASNewMachOPlugInProc>(dlsym(mHandle, "NewMachOPlugIn"));
    mClose = reinterpret_cast<RTASCloseMachOPlugInProc>(dlsym(mHandle, "CloseMachOPlugIn"));
    ASSERT_TRUE(open && mClose);
    ASSERT_EQ(open(&api), kRTASNoError);
  }
  void TearDown() override
  {
    if (mClose) mClose();
    if (mHandle) dlclose(mHandle);
  }

  std::string Name(RTASResult (*get)(int32_t, char*), int32_t maxChars)
  {
    std::string buf(maxChars + 1, '\0');
    const RTASResult n = get(maxChars, buf.data());
    return n < 0 ? "" : buf.substr(0, n);
  }

  const RTASHostInterface* api = nullptr;

private:
  void* mHandle = nullptr;
  RTASCloseMachOPlugInProc mClose = nullptr;
};
