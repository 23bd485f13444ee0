#include "TestGroup.h"

#include <memory>
#include <new>
#include <stdexcept>

int CountedEffectType::sLive = 0;
int TestProcess::sCreated = 0;
int TestProcess::sLive = 0;
int TestProcess::sEffectInits = 0;
CreatorFailure TestProcess::sFailure = CreatorFailure::kNone;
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

TestProcess::TestProcess()
{
  ++sCreated;
  ++sLive;
}

TestProcess::~TestProcess()
{
  --sLive;
}

void TestProcess::EffectInit()
{
  ++sEffectInits;
}

CEffectProcess* NewTestProcess()
{
  switch (TestProcess::sFailure)
  {
    case CreatorFailure::kBadAlloc: throw std::bad_alloc();
    case CreatorFailure::kOtherException: throw std::runtime_error("creator failed");
    case CreatorFailure::kNull: return nullptr;
    case CreatorFailure::kNone: break;
  }
  return new TestProcess;
}

CountedEffectType* NewBundleLikeType(uint32_t typeID, int32_t inputFormat, int32_t outputFormat)
{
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
  mSectionExistedAtViewRegistration = HasCriticalSection();
  RegisterViewFactory("IPlugDigiView", NewTestView);
}

void TestGroup::CreateEffectTypes()
{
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
  TestProcess::sCreated = 0;
  TestProcess::sEffectInits = 0;
  TestProcess::sFailure = CreatorFailure::kNone;
  gMakeProcessGroup = nullptr;
  gLastGroup = nullptr;
}
