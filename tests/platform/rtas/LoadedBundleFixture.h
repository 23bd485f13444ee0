// A test fixture that loads the bundle through its entry (with the test group) and
// unloads it afterwards; helpers create initialised test processes through the table.
#pragma once

#include "RTASHostInterface.h"
#include "TestGroup.h"

#include <gtest/gtest.h>

class LoadedBundleFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetTestHooks();
    TestProcess::sLive = 0;
    ASSERT_EQ(NewMachOPlugIn(&mTable), kRTASNoError);
  }
  void TearDown() override
  {
    CloseMachOPlugIn();
    ResetTestHooks();
  }

  // Creates and initialises a process of type 0 under these settings; its index.
  int32_t NewProcess(const RTASHostSettings& settings)
  {
    EXPECT_EQ(mTable->SetHostSettings(&settings), kRTASNoError);
    const RTASResult index = mTable->CreateProcess(0);
    EXPECT_GE(index, 0);
    EXPECT_EQ(mTable->InitializeProcess(index), kRTASNoError);
    return index;
  }
  int32_t NewProcess() { return NewProcess(RTASHostSettings{0, 0, nullptr, nullptr}); }

  TestProcess& ProcessAt(int32_t index) { return static_cast<TestProcess&>(gLastGroup->GetProcesses().Find(index)); }

  const RTASHostInterface* mTable = nullptr;
};
