/*
 * Checks what the bundle reports without any instance: maker and plug-in identity, its one effect
 * type and the gestalt answers. It also checks the lifecycle of an instance, including an
 * allocation failure that must reach the host as kRTASOutOfMemory and still let the next call go
 * through.
 */
#include "BundleHost.h"
#include "support/AllocationProbe.h"

#include <dlfcn.h>

#include <new>

using BundleRegistration = BundleHost;

TEST_F(BundleRegistration, GroupAndItsOneEffectType)
{
  uint32_t makerID = 0, version = 0;
  ASSERT_EQ(api->GetMakerID(&makerID), kRTASNoError);
  ASSERT_EQ(api->GetVersion(&version), kRTASNoError);
  EXPECT_EQ(makerID, RTAS_FOUR_CHAR_CODE('z', 'k', 'm', 'q'));
  EXPECT_EQ(version, 1u);
  EXPECT_EQ(Name(api->GetMakerName, 31), "Quorvane");
  EXPECT_EQ(Name(api->GetPlugInName, 31), "Droskavel");
  // Name keeps only as many characters as the entry reports, so a 5-character limit yields five
  // letters.
  EXPECT_EQ(Name(api->GetPlugInName, 5), "Drosk"); // no name fits: the last one, cut

  int32_t count = 0;
  ASSERT_EQ(api->GetNumEffectTypes(&count), kRTASNoError);
  ASSERT_EQ(count, 1);
  RTASEffectTypeInfo info{};
  ASSERT_EQ(api->GetEffectTypeInfo(0, &info), kRTASNoError);
  EXPECT_EQ(info.typeID, RTAS_FOUR_CHAR_CODE('E', 'F', 'N', '1'));
  EXPECT_EQ(info.plugInID, RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p'));
  EXPECT_EQ(info.makerID, RTAS_FOUR_CHAR_CODE('z', 'k', 'm', 'q'));
  EXPECT_EQ(info.categoryCode, 8192u);
  EXPECT_EQ(info.sampleRateFlags, 6);
  EXPECT_EQ(info.stemFormats[0], 0);
  EXPECT_EQ(info.stemFormats[1], 0);
  EXPECT_EQ(info.stemFormats[2], 0);
  EXPECT_EQ(info.numAudioInputs, 1);
  EXPECT_EQ(info.numAudioOutputs, 1);
  char name[8];
  // The entry returns the count of characters written, 4 here, and name still ends right after
  // them.
  EXPECT_EQ(api->GetEffectTypeName(0, 4, name), 4);
  EXPECT_STREQ(name, "Dros");
}

TEST_F(BundleRegistration, Gestalts)
{
  struct Case
  {
    int32_t type, selector, answer;
  };
  // RTAS_NO_EFFECT_TYPE asks about the group as a whole and 0 asks about the first effect type.
  // Selector 8 answers 1 for the type but 0 for the group.
  const Case cases[] = {
    {RTAS_NO_EFFECT_TYPE, 14, 1}, {0, 14, 1}, {0, 8, 1}, {0, 48, 1}, {0, 55, 1}, {0, 9, 0},
    {RTAS_NO_EFFECT_TYPE, 8, 0},
  };
  for (const Case& c : cases)
  {
    int32_t answer = -1;
    ASSERT_EQ(api->GetGestalt(c.type, c.selector, &answer), kRTASNoError);
    EXPECT_EQ(answer, c.answer) << "type " << c.type << " selector " << c.selector;
  }
}

TEST_F(BundleRegistration, InstancesAndOutOfMemoryReachTheHostAsCodes)
{
  ASSERT_EQ(api->SetHostSampleRate(96000.0), kRTASNoError); // the plug-in keeps the host's rate
  const RTASResult process = api->CreateProcess(0);
  ASSERT_GE(process, 0);
  EXPECT_EQ(api->InitializeProcess(process), kRTASNoError);
  int32_t latency = -1;
  EXPECT_EQ(api->GetLatency(process, &latency), kRTASNoError);
  EXPECT_EQ(latency, 0);
  EXPECT_EQ(api->FreeProcess(process), kRTASNoError);
  // A freed process number is no longer known, so freeing it a second time is refused.
  EXPECT_EQ(api->FreeProcess(process), kRTASNoSuchProcess);

  {
    // The block bounds the probe's lifetime, so only the CreateProcess inside it runs under the
    // probe.
    AllocationProbe probe(5); // the bundle's allocations come through the host's operator new
    EXPECT_EQ(api->CreateProcess(0), kRTASOutOfMemory);
  }
  // The critical section was left: the next call goes through.
  const RTASResult again = api->CreateProcess(0);
  EXPECT_GE(again, 0);
  EXPECT_EQ(api->FreeProcess(again), kRTASNoError);
}
