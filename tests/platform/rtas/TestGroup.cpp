/*
 * Supplies the group, the effect type and the hooks the library uses on load.
 * CProcessGroup::CreateProcessGroup calls gMakeProcessGroup when it is set and otherwise makes a
 * TestGroup, and it records the result in gLastGroup for tests to inspect. The live counters rise
 * in constructors and fall in destructors, so tests can see that close and failed loads destroy
 * everything they built. ResetTestHooks restores the default factory between tests.
 */
#include "TestGroup.h"

#include <memory>

int CountedEffectType::sLive = 0;
int TestGroup::sLive = 0;
std::function<CProcessGroup*()> gMakeProcessGroup;
CProcessGroup* gLastGroup = nullptr;

CountedEffectType::CountedEffectType(uint32_t typeID, uint32_t plugInID, uint32_t category)
  : CEffectTypeRTAS(typeID, plugInID, category)
{
  ++sLive;
}

CountedEffectType::~CountedEffectType()
{
  --sLive;
}

CountedEffectType* NewBundleLikeType(uint32_t typeID, int32_t inputFormat, int32_t outputFormat)
{
  // The unique_ptr deletes the type if any define call throws. After release, ownership passes to
  // the caller.
  std::unique_ptr<CountedEffectType> type(new CountedEffectType(typeID, kTestPlugInID, kTestCategory));
  type->DefineTypeNames("Droskavel\nDroskavel");
  type->DefineSampleRateSupport(6);
  type->DefineStemFormats(inputFormat, outputFormat, 0);
  type->AddGestalt(8);
  type->AddGestalt(48);
  type->AddGestalt(55);
  type->AttachEffectProcessCreator(NewTestProcess, nullptr);
  return type.release();
}

TestGroup::TestGroup()
{
  ++sLive;
  DefineManufacturerNamesAndID("Quorvane", kTestMakerID);
  DefinePlugInNamesAndVersion("Droskavel\nDroskavel", 1);
  AddGestalt(14);
}

TestGroup::~TestGroup()
{
  --sLive;
}

void TestGroup::Initialize()
{
  CEffectGroup::Initialize();
  // Records whether the critical section exists once the base Initialize has run and views are
  // about to be registered.
  mSectionExistedAtViewRegistration = HasCriticalSection();
  RegisterViewFactory("IPlugDigiView", NewTestView);
}

void TestGroup::CreateEffectTypes()
{
  // When mRegister is set it replaces the default single type, so a test can register other types
  // or throw partway through.
  mSectionExistedDuringRegistration = HasCriticalSection();
  if (mRegister)
  {
    mRegister(*this);
  }
  else
  {
    AddEffectType(NewBundleLikeType(kTestTypeID1, 0, 0));
  }
}

CPlugInView* NewTestView()
{
  return new CPlugInView;
}

CProcessGroup* CProcessGroup::CreateProcessGroup()
{
  gLastGroup = gMakeProcessGroup ? gMakeProcessGroup() : new TestGroup;
  return gLastGroup;
}

void ResetTestHooks()
{
  TestProcess::ResetCounters();
  gMakeProcessGroup = nullptr;
  gLastGroup = nullptr;
}
