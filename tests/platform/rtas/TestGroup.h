// Test stand-ins for the plug-in side of the library: a group registered like the
// bundle's, counted effect types and processes, and the controls of this test
// program's CProcessGroup::CreateProcessGroup. Single-threaded test use.
#pragma once

#include "CEffectGroup.h"
#include "CEffectTypeRTAS.h"
#include "FourCharCode.h"
#include "TestProcess.h"

#include <functional>

constexpr uint32_t kTestTypeID1 = MakeFourCharCode("EFN1");
constexpr uint32_t kTestTypeID2 = MakeFourCharCode("EFN2");
constexpr uint32_t kTestCategory = 8192;

class CountedEffectType : public CEffectTypeRTAS
{
public:
  CountedEffectType(uint32_t typeID, uint32_t plugInID, uint32_t category);
  ~CountedEffectType() override;
  static int sLive;
};

// A type registered as the bundle registers its one type, with the given type ID and
// stem formats.
CountedEffectType* NewBundleLikeType(uint32_t typeID, int32_t inputFormat, int32_t outputFormat);

class TestGroup : public CEffectGroup
{
public:
  // Configured as the bundle's group: "Quorvane", 'zkmq', "Droskavel\nDroskavel", 1, gestalt 14.
  TestGroup();
  ~TestGroup() override;

  // Runs the base initialisation, then registers a view factory, as the framework does.
  void Initialize() override;

  // Replaces the default registration (one bundle-like type 'EFN1', mono in and out).
  std::function<void(TestGroup&)> mRegister;
  bool mSectionExistedDuringRegistration = true;
  bool mSectionExistedAtViewRegistration = false;

  static int sLive;

protected:
  void CreateEffectTypes() override;
};

CPlugInView* NewTestView();

// What this program's CProcessGroup::CreateProcessGroup does; a plain TestGroup when empty.
extern std::function<CProcessGroup*()> gMakeProcessGroup;
// The last group that CreateProcessGroup made (possibly deleted since).
extern CProcessGroup* gLastGroup;
// Puts counters and hooks back to their starting state.
void ResetTestHooks();
