/*
 * Tests how CEffectGroup collects effect types. Types may only be added while Initialize runs the
 * group's registration; after that the critical section is created, then view factories are
 * registered. TestGroup lets a test replace the registration through mRegister and records whether
 * the section existed at each stage. CountedEffectType::sLive counts live types, so tests can
 * check who deletes them. CodeOf turns a thrown RTASError into its result code.
 */
#include "RTASError.h"
#include "TestGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
// Any other exception passes through, which lets tests tell RTAS errors apart from exceptions
// thrown by the registration itself.
RTASResult CodeOf(const std::function<void()>& call)
{
  try
  {
    call();
  }
  catch (const RTASError& error)
  {
    return error.GetCode();
  }
  return kRTASNoError;
}

class EmptyGroup : public CEffectGroup
{
protected:
  // Registers nothing, so the group keeps every default.
  void CreateEffectTypes() override {}
};
} // namespace

TEST(CEffectGroup, StartsEmpty)
{
  EmptyGroup group;
  EXPECT_EQ(group.GetMakerName(31), "");
  EXPECT_EQ(group.GetPlugInName(31), "");
  EXPECT_EQ(group.GetMakerID(), 0u);
  EXPECT_EQ(group.GetVersion(), 0u);
  EXPECT_EQ(group.GetNumEffectTypes(), 0);
  EXPECT_EQ(group.GetGestalt(14, nullptr), 0);
  EXPECT_FALSE(group.HasCriticalSection());
}

TEST(CEffectGroup, KeepsNamesIDAndVersion)
{
  TestGroup group;
  EXPECT_EQ(group.GetMakerName(31), "Quorvane");
  // The argument is a maximum length and the name is cut to it, so 5 gives Quorv.
  EXPECT_EQ(group.GetMakerName(5), "Quorv");
  EXPECT_EQ(group.GetPlugInName(9), "Droskavel");
  EXPECT_EQ(group.GetPlugInName(6), "Droska");
  EXPECT_EQ(group.GetMakerID(), kTestMakerID);
  EXPECT_EQ(group.GetVersion(), 1u);
}

TEST(CEffectGroup, AddingATypeOutsideInitialisationFailsAndDeletesIt)
{
  CountedEffectType::sLive = 0;
  TestGroup group;
  // Before Initialize the list is closed, and the rejected type is deleted, leaving sLive at 0.
  EXPECT_EQ(CodeOf([&] { group.AddEffectType(NewBundleLikeType(kTestTypeID1, 0, 0)); }), kRTASWrongState);
  EXPECT_EQ(CountedEffectType::sLive, 0);
  group.Initialize();
  // After Initialize the list is closed again. The one type from the default registration stays
  // alive, while the rejected type is deleted.
  EXPECT_EQ(CodeOf([&] { group.AddEffectType(NewBundleLikeType(kTestTypeID2, 0, 0)); }), kRTASWrongState);
  EXPECT_EQ(CountedEffectType::sLive, 1);
  EXPECT_EQ(group.GetNumEffectTypes(), 1);
  // A null type gives kRTASBadArgument even though the list is closed, so the null check comes
  // before the state check.
  EXPECT_EQ(CodeOf([&] { group.AddEffectType(nullptr); }), kRTASBadArgument);
}

TEST(CEffectGroup, InitialisationRegistersTypesThenCreatesTheCriticalSection)
{
  TestGroup group;
  group.mRegister = [](TestGroup& g) {
    g.AddEffectType(NewBundleLikeType(kTestTypeID1, 0, 0));
    g.AddEffectType(NewBundleLikeType(kTestTypeID2, 1, 1));
  };
  group.Initialize();
  // Order: types are registered first, then the section is created, and the view factories
  // registered after that can see it.
  EXPECT_FALSE(group.mSectionExistedDuringRegistration);
  EXPECT_TRUE(group.HasCriticalSection());
  EXPECT_TRUE(group.mSectionExistedAtViewRegistration);
  EXPECT_NE(group.FindViewFactory("IPlugDigiView"), nullptr);
  EXPECT_EQ(group.FindViewFactory("OtherView"), nullptr);

  ASSERT_EQ(group.GetNumEffectTypes(), 2);
  const uint32_t ids[] = {kTestTypeID1, kTestTypeID2};
  for (int32_t i = 0; i < 2; ++i)
  {
    const CEffectType* type = group.GetEffectType(i);
    EXPECT_EQ(type->GetTypeID(), ids[i]);
    // Indices follow the order of AddEffectType, starting at 0. Each type knows its group and
    // reports the group's maker ID.
    EXPECT_EQ(type->GetTypeIndex(), i);
    EXPECT_EQ(type->GetGroup(), &group);
    EXPECT_EQ(type->GetMakerID(), kTestMakerID);
    EXPECT_EQ(type->GetPlugInID(), kTestPlugInID);
  }
  EXPECT_EQ(group.GetEffectType(1)->GetNumAudioInputs(), 2);
  // Out-of-range indices return null instead of throwing.
  EXPECT_EQ(group.GetEffectType(2), nullptr);
  EXPECT_EQ(group.GetEffectType(-1), nullptr);
  // A group can be initialised only once.
  EXPECT_EQ(CodeOf([&] { group.Initialize(); }), kRTASWrongState);
}

TEST(CEffectGroup, FailedRegistrationLeavesNoCriticalSectionAndAClosedList)
{
  CountedEffectType::sLive = 0;
  {
    TestGroup group;
    group.mRegister = [](TestGroup& g) {
      g.AddEffectType(NewBundleLikeType(kTestTypeID1, 0, 0));
      throw std::runtime_error("registration failed");
    };
    // The registration's exception comes out unchanged, not as an RTASError.
    EXPECT_THROW(group.Initialize(), std::runtime_error);
    EXPECT_FALSE(group.HasCriticalSection());
    EXPECT_EQ(CodeOf([&] { group.GetCriticalSection(); }), kRTASWrongState);
    EXPECT_EQ(CodeOf([&] { group.AddEffectType(NewBundleLikeType(kTestTypeID2, 0, 0)); }), kRTASWrongState);
    // The type added before the throw stays owned by the group and is deleted with it.
    EXPECT_EQ(CountedEffectType::sLive, 1);
  }
  EXPECT_EQ(CountedEffectType::sLive, 0);
}

TEST(CEffectGroup, GestaltsConsultTheGroupFirstThenTheType)
{
  TestGroup group;
  group.mRegister = [](TestGroup& g) {
    g.AddEffectType(NewBundleLikeType(kTestTypeID1, 0, 0));
    CountedEffectType* plain = new CountedEffectType(kTestTypeID2, kTestPlugInID, kTestCategory);
    g.AddEffectType(plain);
  };
  // Added before Initialize. A group gestalt answers 1 for any type and also when no type is
  // given.
  group.AddGestalt(kSampleRateGestaltSelector);
  group.Initialize();
  const CEffectType* bundleLike = group.GetEffectType(0);
  const CEffectType* plain = group.GetEffectType(1);
  const struct
  {
    const CEffectType* type;
    int32_t selector;
    int32_t answer;
  } cases[] = {
    {bundleLike, 14, 1}, {plain, 14, 1},      {nullptr, 14, 1}, {bundleLike, 8, 1},
    {bundleLike, 48, 1}, {bundleLike, 55, 1}, {plain, 8, 0},    {plain, 48, 0},
    {nullptr, 55, 0},    {bundleLike, 32, 1}, // the group's selector wins over the type's flags (6)
    {bundleLike, 7, 0},  {plain, 0, 0},
  };
  // Selectors the group added answer 1 whatever the type. Any other selector goes to the type, and
  // with a null type it answers 0.
  for (const auto& c : cases)
  {
    EXPECT_EQ(group.GetGestalt(c.selector, c.type), c.answer)
      << "type " << (c.type ? c.type->GetTypeIndex() : -1) << " selector " << c.selector;
  }
}

TEST(CEffectGroup, RejectsANullViewFactory)
{
  TestGroup group;
  EXPECT_EQ(CodeOf([&] { group.RegisterViewFactory("IPlugDigiView", nullptr); }), kRTASBadArgument);
  // A refused registration leaves nothing behind.
  EXPECT_EQ(group.FindViewFactory("IPlugDigiView"), nullptr);
}

TEST(CEffectGroup, DeletingTheGroupDeletesItsTypes)
{
  CountedEffectType::sLive = 0;
  {
    TestGroup group;
    group.Initialize();
    // The default registration adds exactly one type.
    EXPECT_EQ(CountedEffectType::sLive, 1);
  }
  EXPECT_EQ(CountedEffectType::sLive, 0);
}
