/*
 * Tests the entry table that NewMachOPlugIn hands to a host: loading, name and gestalt queries,
 * argument checks, the life of processes, failures during load and process creation, and closing.
 * Each test starts from reset hooks and zeroed live counters, calls Load to get the table, and
 * inspects library state through gLastGroup, the group that CProcessGroup::CreateProcessGroup
 * built for that load. TearDown closes the plug-in only while mTable is set, so a test that closes
 * it itself clears mTable to avoid a second close. CreateProcess and the name getters return an
 * index or a length in the same RTASResult that otherwise carries an error code.
 */
#include "CDSPProcessGroup.h"
#include "RTASHostInterface.h"
#include "TestGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
class RTASHostInterfaceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // ResetTestHooks clears the process counters, the group factory and gLastGroup. The live
    // counts are zeroed here as well, so each test's counts start at zero even if an earlier test
    // left objects alive.
    ResetTestHooks();
    CountedEffectType::sLive = 0;
    TestGroup::sLive = 0;
    TestProcess::sLive = 0;
  }
  void TearDown() override
  {
    // mTable is null before Load and after a test that closed the plug-in itself. The CloseDeletes
    // test shows that closing an unloaded plug-in returns kRTASNotLoaded.
    if (mTable)
    {
      CloseMachOPlugIn();
    }
    ResetTestHooks();
  }

  // A fatal assertion inside this helper ends only Load, not the calling test.
  void Load()
  {
    ASSERT_EQ(NewMachOPlugIn(&mTable), kRTASNoError);
    ASSERT_NE(mTable, nullptr);
  }

  // The buffer is filled with 'x' first, so it holds a terminator only if the getter wrote one.
  // The length check then requires the getter both to terminate the string and to return the
  // number of characters before the terminator; for example, maxChars 7 must give "Droskav" and 7.
  std::string Name(RTASResult (*get)(int32_t, char*), int32_t maxChars)
  {
    // 64 bytes is more than every maxChars used here (at most 31) plus its terminator.
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    const RTASResult length = get(maxChars, buffer);
    EXPECT_EQ(length, static_cast<RTASResult>(std::strlen(buffer)));
    return buffer;
  }

  // The table belongs to the library, not to the test. Its entries stay callable after close and
  // then report kRTASNotLoaded.
  const RTASHostInterface* mTable = nullptr;
};

// A group that is not an effect group.
class PlainGroup : public CDSPProcessGroup
{
};
} // namespace

TEST_F(RTASHostInterfaceTest, LoadHandsOutTheTable)
{
  Load();
  // structSize lets a host tell which entries the table holds. The truncated tables below show
  // that an entry counts as present only when structSize reaches past that entry's offset.
  EXPECT_EQ(mTable->structSize, sizeof(RTASHostInterface));
  EXPECT_EQ(mTable->version, RTAS_HOST_INTERFACE_VERSION);
  EXPECT_EQ(mTable->version, 4u);
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(mTable, FreeProcess));
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(mTable, SetHostSettings));
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(mTable, RenderAudio));
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(mTable, GetEditorSize));
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(mTable, GetEditorPixels));
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(mTable, SetHostSampleRate));
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(mTable, GetLatency));
  // A table of the first version ends before the entries of the second.
  RTASHostInterface first{};
  // Cutting structSize at the first version-two entry makes that entry and all later ones absent,
  // while earlier entries stay present.
  first.structSize = offsetof(RTASHostInterface, SetHostSettings);
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(&first, FreeProcess));
  EXPECT_FALSE(RTAS_HOST_INTERFACE_HAS(&first, SetHostSettings));
  // One of the second ends before the editor's.
  RTASHostInterface second{};
  second.structSize = offsetof(RTASHostInterface, GetEditorSize);
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(&second, RenderAudio));
  EXPECT_FALSE(RTAS_HOST_INTERFACE_HAS(&second, GetEditorSize));
  // One of the third ends before the sample rate's.
  RTASHostInterface third{};
  third.structSize = offsetof(RTASHostInterface, SetHostSampleRate);
  EXPECT_TRUE(RTAS_HOST_INTERFACE_HAS(&third, GetEditorPixels));
  EXPECT_FALSE(RTAS_HOST_INTERFACE_HAS(&third, SetHostSampleRate));
  // The entries of version 2 kept their places.
  EXPECT_EQ(offsetof(RTASHostInterface, RenderAudio), 8 + 26 * sizeof(void*));
  // One load builds exactly one group, and that group is gLastGroup. Its view factory is present
  // because TestGroup::Initialize registers "IPlugDigiView".
  EXPECT_EQ(TestGroup::sLive, 1);
  EXPECT_NE(gLastGroup->FindViewFactory("IPlugDigiView"), nullptr);
}

TEST_F(RTASHostInterfaceTest, AnswersGroupQueries)
{
  Load();
  // maxChars bounds the copy. 31 yields the whole maker name and 4 its first four characters. For
  // the plug-in name, 9 equals its length, 7 cuts it, and 0 gives an empty string of length 0.
  EXPECT_EQ(Name(mTable->GetMakerName, 31), "Quorvane");
  EXPECT_EQ(Name(mTable->GetMakerName, 4), "Quor");
  EXPECT_EQ(Name(mTable->GetPlugInName, 31), "Droskavel");
  EXPECT_EQ(Name(mTable->GetPlugInName, 9), "Droskavel");
  EXPECT_EQ(Name(mTable->GetPlugInName, 7), "Droskav");
  EXPECT_EQ(Name(mTable->GetPlugInName, 0), "");
  uint32_t makerID = 0;
  uint32_t version = 0;
  EXPECT_EQ(mTable->GetMakerID(&makerID), kRTASNoError);
  EXPECT_EQ(mTable->GetVersion(&version), kRTASNoError);
  EXPECT_EQ(makerID, RTAS_FOUR_CHAR_CODE('z', 'k', 'm', 'q'));
  // The version is the 1 that TestGroup's constructor passes to DefinePlugInNamesAndVersion.
  EXPECT_EQ(version, 1u);
}

TEST_F(RTASHostInterfaceTest, AnswersEffectTypeQueries)
{
  Load();
  int32_t count = 0;
  EXPECT_EQ(mTable->GetNumEffectTypes(&count), kRTASNoError);
  EXPECT_EQ(count, 1);

  RTASEffectTypeInfo info;
  // Filling info with 0xAB beforehand shows that each checked field was written by the call and
  // not left over from the buffer.
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(mTable->GetEffectTypeInfo(0, &info), kRTASNoError);
  EXPECT_EQ(info.typeID, RTAS_FOUR_CHAR_CODE('E', 'F', 'N', '1'));
  EXPECT_EQ(info.plugInID, RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p'));
  EXPECT_EQ(info.makerID, RTAS_FOUR_CHAR_CODE('z', 'k', 'm', 'q'));
  EXPECT_EQ(info.categoryCode, 8192u);
  // The sample-rate flags and the three zero stem formats are the values NewBundleLikeType passes
  // to DefineSampleRateSupport and DefineStemFormats.
  EXPECT_EQ(info.sampleRateFlags, 6);
  EXPECT_EQ(info.stemFormats[0], 0);
  EXPECT_EQ(info.stemFormats[1], 0);
  EXPECT_EQ(info.stemFormats[2], 0);
  EXPECT_EQ(info.numAudioInputs, 1);
  EXPECT_EQ(info.numAudioOutputs, 1);

  char name[16];
  // The call returns the copied length and terminates the string. With 15 the whole 9-character
  // name fits; with 5 it stops after 5 characters. name[16] leaves room for 15 characters plus the
  // terminator.
  EXPECT_EQ(mTable->GetEffectTypeName(0, 15, name), 9);
  EXPECT_STREQ(name, "Droskavel");
  EXPECT_EQ(mTable->GetEffectTypeName(0, 5, name), 5);
  EXPECT_STREQ(name, "Drosk");

  // Selector 14 is added on the group, so it answers 1 for type 0 and also for
  // RTAS_NO_EFFECT_TYPE. Selectors 8, 48 and 55 are added on the type, so they answer 1 only for
  // type 0. Selector 32 answers 6. An unknown selector such as 99 answers 0 with kRTASNoError
  // rather than an error.
  const struct
  {
    int32_t type;
    int32_t selector;
    int32_t answer;
  } gestalts[] = {
    {0, 14, 1}, {RTAS_NO_EFFECT_TYPE, 14, 1}, {0, 8, 1},  {0, 48, 1}, {0, 55, 1},
    {0, 32, 6}, {RTAS_NO_EFFECT_TYPE, 8, 0},  {0, 99, 0},
  };
  for (const auto& g : gestalts)
  {
    // Starting at -1 makes a call that leaves answer untouched fail the check, including the cases
    // whose expected answer is 0.
    int32_t answer = -1;
    EXPECT_EQ(mTable->GetGestalt(g.type, g.selector, &answer), kRTASNoError);
    EXPECT_EQ(answer, g.answer) << "type " << g.type << " selector " << g.selector;
  }
}

TEST_F(RTASHostInterfaceTest, RejectsBadArguments)
{
  Load();
  char name[8];
  int32_t answer = 0;
  RTASEffectTypeInfo info;
  // Every call runs as the array is built, in order, before any check.
  const struct
  {
    const char* what;
    RTASResult result;
    RTASResult expected;
  } cases[] = {
    {"null name", mTable->GetMakerName(4, nullptr), kRTASBadArgument},
    {"negative length", mTable->GetPlugInName(-1, name), kRTASBadArgument},
    {"null maker ID", mTable->GetMakerID(nullptr), kRTASBadArgument},
    {"null version", mTable->GetVersion(nullptr), kRTASBadArgument},
    {"null count", mTable->GetNumEffectTypes(nullptr), kRTASBadArgument},
    {"null answer", mTable->GetGestalt(0, 14, nullptr), kRTASBadArgument},
    {"null info", mTable->GetEffectTypeInfo(0, nullptr), kRTASBadArgument},
    {"type 1 info", mTable->GetEffectTypeInfo(1, &info), kRTASNoSuchType},
    {"type -2 gestalt", mTable->GetGestalt(-2, 14, &answer), kRTASNoSuchType},
    {"type 1 name", mTable->GetEffectTypeName(1, 7, name), kRTASNoSuchType},
    {"type 1 process", mTable->CreateProcess(1), kRTASNoSuchType},
    {"unknown process init", mTable->InitializeProcess(0), kRTASNoSuchProcess},
    {"unknown process free", mTable->FreeProcess(-1), kRTASNoSuchProcess},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.result, c.expected) << c.what;
  }
  // No creator ran: CreateProcess(1) rejects the type before anything is constructed.
  EXPECT_EQ(TestProcess::sCreated, 0);
}

TEST_F(RTASHostInterfaceTest, CreatesInitialisesAndFreesProcesses)
{
  Load();
  // Process indices start at 0 and rise by one with each creation.
  const RTASResult first = mTable->CreateProcess(0);
  const RTASResult second = mTable->CreateProcess(0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(TestProcess::sCreated, 2);
  EXPECT_EQ(TestProcess::sLive, 2);

  EXPECT_EQ(TestProcess::sEffectInits, 0);
  EXPECT_EQ(mTable->InitializeProcess(first), kRTASNoError);
  EXPECT_EQ(TestProcess::sEffectInits, 1);
  // A second initialisation is refused with kRTASWrongState and does not run the effect's
  // initialisation again.
  EXPECT_EQ(mTable->InitializeProcess(first), kRTASWrongState);
  EXPECT_EQ(TestProcess::sEffectInits, 1);

  // Find returns the process with that index. The process reports its own index and type 0 of the
  // group as its effect type.
  CEffectProcess& process = gLastGroup->GetProcesses().Find(second);
  EXPECT_EQ(process.GetProcessIndex(), second);
  EXPECT_EQ(process.GetEffectType(), static_cast<CEffectGroup*>(gLastGroup)->GetEffectType(0));

  EXPECT_EQ(mTable->FreeProcess(first), kRTASNoError);
  EXPECT_EQ(TestProcess::sLive, 1);
  // Once freed, the index is unknown to FreeProcess and to InitializeProcess alike.
  EXPECT_EQ(mTable->FreeProcess(first), kRTASNoSuchProcess);
  EXPECT_EQ(mTable->InitializeProcess(first), kRTASNoSuchProcess);
  EXPECT_EQ(mTable->CreateProcess(0), 2); // indices are not reused
}

TEST_F(RTASHostInterfaceTest, CreatorFailuresBecomeCodesAndReleaseTheSection)
{
  Load();
  const struct
  {
    CreatorFailure failure;
    RTASResult result;
  } cases[] = {
    {CreatorFailure::kBadAlloc, kRTASOutOfMemory},
    {CreatorFailure::kOtherException, kRTASUnknownException},
    {CreatorFailure::kNull, kRTASCreateFailed},
  };
  // Each creator failure maps to a code: bad_alloc becomes kRTASOutOfMemory, any other exception
  // kRTASUnknownException, and a null result kRTASCreateFailed.
  for (const auto& c : cases)
  {
    TestProcess::sFailure = c.failure;
    EXPECT_EQ(mTable->CreateProcess(0), c.result);
    bool entered = false;
    // The section is a recursive mutex, so the test thread could re-enter it even if CreateProcess
    // had left it held. Only a try_lock from a second thread shows that it was released.
    std::thread other([&] {
      entered = gLastGroup->GetCriticalSection().try_lock();
      if (entered)
      {
        gLastGroup->GetCriticalSection().unlock();
      }
    });
    other.join();
    EXPECT_TRUE(entered) << c.result;
  }
  TestProcess::sFailure = CreatorFailure::kNone;
  RTASResult fromOtherThread = -1;
  // The failed attempts used up no index, so the first success, made here from another thread,
  // gets 0 and is the group's only process.
  std::thread other([&] { fromOtherThread = mTable->CreateProcess(0); });
  other.join();
  EXPECT_EQ(fromOtherThread, 0);
  EXPECT_EQ(gLastGroup->GetProcesses().GetCount(), 1u);
}

TEST_F(RTASHostInterfaceTest, CloseDeletesProcessesTypesAndGroup)
{
  Load();
  mTable->CreateProcess(0);
  EXPECT_EQ(CountedEffectType::sLive, 1);
  EXPECT_EQ(TestProcess::sLive, 1);
  // The live counts show that close ran the destructor of the process, of the type and of the
  // group.
  EXPECT_EQ(CloseMachOPlugIn(), kRTASNoError);
  EXPECT_EQ(TestProcess::sLive, 0);
  EXPECT_EQ(CountedEffectType::sLive, 0);
  EXPECT_EQ(TestGroup::sLive, 0);

  int32_t count = -1;
  // After close, the table's entries and a second close report kRTASNotLoaded instead of touching
  // the deleted group.
  EXPECT_EQ(mTable->GetNumEffectTypes(&count), kRTASNotLoaded);
  EXPECT_EQ(mTable->CreateProcess(0), kRTASNotLoaded);
  EXPECT_EQ(CloseMachOPlugIn(), kRTASNotLoaded);
  // Cleared so that TearDown does not close a second time.
  mTable = nullptr;
}

TEST_F(RTASHostInterfaceTest, LoadsOnceAtATimeAndAgainAfterClose)
{
  Load();
  const RTASHostInterface* second = mTable;
  // A second load while one is active fails with kRTASWrongState, clears the caller's pointer and
  // builds no second group.
  EXPECT_EQ(NewMachOPlugIn(&second), kRTASWrongState);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(TestGroup::sLive, 1);
  EXPECT_EQ(NewMachOPlugIn(nullptr), kRTASBadArgument);

  // After close a fresh load succeeds, and process indices start again at 0.
  EXPECT_EQ(CloseMachOPlugIn(), kRTASNoError);
  mTable = nullptr;
  Load();
  EXPECT_EQ(mTable->CreateProcess(0), 0);
}

TEST_F(RTASHostInterfaceTest, FailedLoadReportsACodeAndLeavesNothingLoaded)
{
  const struct
  {
    // Each case installs a group factory that CProcessGroup::CreateProcessGroup calls instead of
    // making a TestGroup. A failure at any stage must return its code, null the caller's table
    // pointer, and leave no group or type alive, so that a following close reports kRTASNotLoaded.
    const char* what;
    std::function<CProcessGroup*()> make;
    RTASResult result;
  } cases[] = {
    {"group allocation", []() -> CProcessGroup* { throw std::bad_alloc(); }, kRTASOutOfMemory},
    {"group construction", []() -> CProcessGroup* { throw std::runtime_error("x"); }, kRTASUnknownException},
    {"no group", []() -> CProcessGroup* { return nullptr; }, kRTASCreateFailed},
    {"not an effect group", []() -> CProcessGroup* { return new PlainGroup; }, kRTASCreateFailed},
    {"type registration",
     [] {
       auto* group = new TestGroup;
       // The hook adds one type before throwing, so the zero type count shows that a partly
       // registered type is freed together with the group.
       group->mRegister = [](TestGroup& g) {
         g.AddEffectType(NewBundleLikeType(kTestTypeID1, 0, 0));
         throw std::bad_alloc();
       };
       return group;
     },
     kRTASOutOfMemory},
    {"invalid stem format",
     [] {
       auto* group = new TestGroup;
       // Input stem format 13 makes the load fail with kRTASBadArgument.
       group->mRegister = [](TestGroup& g) { g.AddEffectType(NewBundleLikeType(kTestTypeID1, 13, 0)); };
       return group;
     },
     kRTASBadArgument},
  };
  for (const auto& c : cases)
  {
    gMakeProcessGroup = c.make;
    static const RTASHostInterface stale{};
    const RTASHostInterface* table = &stale; // to see it cleared
    EXPECT_EQ(NewMachOPlugIn(&table), c.result) << c.what;
    EXPECT_EQ(table, nullptr) << c.what;
    EXPECT_EQ(TestGroup::sLive, 0) << c.what;
    EXPECT_EQ(CountedEffectType::sLive, 0) << c.what;
    EXPECT_EQ(CloseMachOPlugIn(), kRTASNotLoaded) << c.what;
  }
  // With the factory cleared, the final Load builds a TestGroup and shows that loading still works
  // after every kind of failure.
  gMakeProcessGroup = nullptr;
  Load();
}

TEST_F(RTASHostInterfaceTest, HostSettingsReachProcessesCreatedAfterThem)
{
  Load();
  ASSERT_EQ(mTable->CreateProcess(0), 0);
  // Without host settings a process is built with a maximum quantum of 32.
  EXPECT_EQ(TestProcess::sLast->mQuantumAtConstruction, 32);
  const RTASHostSettings variable{1, 256, nullptr, nullptr};
  // Variable blocks with a maximum of 256 apply only to processes created after this call.
  EXPECT_EQ(mTable->SetHostSettings(&variable), kRTASNoError);
  ASSERT_EQ(mTable->CreateProcess(0), 1);
  EXPECT_EQ(TestProcess::sLast->mQuantumAtConstruction, 256);
  // The earlier process keeps the settings it was created with.
  auto& first = static_cast<CEffectProcessRTAS&>(gLastGroup->GetProcesses().Find(0));
  EXPECT_EQ(first.GetMaximumRTASQuantum(), 32);

  // The sample rate likewise, from 44100 Hz until the host gives one.
  EXPECT_EQ(first.GetSampleRate(), 44100.0);
  // The sample rate applies in the same way: process 2 gets 96000 Hz, while process 0 keeps its
  // 44100 Hz.
  EXPECT_EQ(mTable->SetHostSampleRate(96000.0), kRTASNoError);
  ASSERT_EQ(mTable->CreateProcess(0), 2);
  EXPECT_EQ(gLastGroup->GetProcesses().Find(2).GetSampleRate(), 96000.0);
  EXPECT_EQ(first.GetSampleRate(), 44100.0);
  int32_t latency = -1;
  // Process 2 was never initialised, yet GetLatency answers for it, giving 0.
  EXPECT_EQ(mTable->GetLatency(2, &latency), kRTASNoError); // before its initialisation too
  EXPECT_EQ(latency, 0);
}
