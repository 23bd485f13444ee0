// Loads the built bundle the way a host does (the host program's loader), for the tests
// that go through its entries.
#pragma once

#include "Bundle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class BundleHost : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    mBundle = Bundle::Load(DROSKAVEL_BUNDLE_DIR, error);
    ASSERT_NE(mBundle, nullptr) << error;
    api = &mBundle->Api();
  }
  void TearDown() override { mBundle.reset(); }

  std::string Name(RTASResult (*get)(int32_t, char*), int32_t maxChars)
  {
    std::string buf(maxChars + 1, '\0');
    const RTASResult n = get(maxChars, buf.data());
    return n < 0 ? "" : buf.substr(0, n);
  }

  // A new, initialised instance.
  int32_t NewInstance()
  {
    const RTASResult process = api->CreateProcess(0);
    EXPECT_GE(process, 0);
    EXPECT_EQ(api->InitializeProcess(process), kRTASNoError);
    return process;
  }

  // The saved-state record as the host gets it.
  std::vector<uint8_t> Record(int32_t process)
  {
    const uint32_t id = RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p');
    int32_t size = 0;
    EXPECT_EQ(api->GetChunkSize(process, id, &size), kRTASNoError);
    std::vector<uint32_t> words((size + 3) / 4); // the record is read as 32-bit fields
    EXPECT_EQ(api->GetChunk(process, id, words.data(), size), kRTASNoError);
    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), words.data(), size);
    return bytes;
  }

  // The plain value of parameter i as the saved state holds it.
  double Plain(int32_t process, int i)
  {
    const std::vector<uint8_t> r = Record(process);
    double v;
    std::memcpy(&v, r.data() + 56 + 8 * i, 8);
    return v;
  }

  const RTASHostInterface* api = nullptr;

private:
  std::unique_ptr<Bundle> mBundle;
};
