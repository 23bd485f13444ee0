/*
 * Tests CEffectProcess through TestProcess. Controls are numbered from 1, and host writes are
 * stored and passed on to the algorithm. Plug-in writes either apply at once or, when the host
 * settings supply a token callback, go out as touch, value and release tokens and wait for the
 * host to answer. Settings reach a process only if a CNewProcessSettingsScope is alive while it is
 * constructed, which NewInitializedProcess arranges. TestProcess records in mChanges every change
 * that reaches the algorithm.
 */
#include "CPluginControl_OnOff.h"
#include "ProcessHostSettings.h"
#include "RTASError.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// One call of the token callback, compared field by field.
struct SToken
{
  int32_t processIndex;
  int32_t token;
  int32_t controlIndex;
  int32_t controlValue;
  bool operator==(const SToken& other) const
  {
    return processIndex == other.processIndex && token == other.token && controlIndex == other.controlIndex &&
      controlValue == other.controlValue;
  }
};

// The token callback; user is the std::vector<SToken> given in the settings, and each call appends
// one entry to it.
void RecordToken(void* user, int32_t processIndex, int32_t token, int32_t controlIndex, int32_t controlValue)
{
  static_cast<std::vector<SToken>*>(user)->push_back({processIndex, token, controlIndex, controlValue});
}

// A process created as the library creates one, with these settings, and initialised.
std::unique_ptr<TestProcess> NewInitializedProcess(const RTASHostSettings& settings)
{
  // The scope must exist while the process is constructed, since that is when the process picks up
  // the settings; Initialize follows after construction.
  CNewProcessSettingsScope scope(settings);
  auto process = std::make_unique<TestProcess>();
  process->Initialize();
  return process;
}
} // namespace

TEST(CProcess, ControlsAreNumberedFromOne)
{
  auto process = NewInitializedProcess(DefaultHostSettings());
  EXPECT_EQ(process->GetNumControls(), kNumTestControls);
  // Index 0 and indices past the count give null.
  EXPECT_EQ(process->GetControl(0), nullptr);
  EXPECT_EQ(process->GetControl(kNumTestControls + 1), nullptr);
  EXPECT_EQ(process->GetControl(-1), nullptr);
  EXPECT_EQ(process->GetControl(kBypassControl)->GetName(31), "Master Bypass");
  EXPECT_EQ(process->GetControl(kGainControl)->GetID(), 0x206C6420u);
  EXPECT_EQ(process->GetControl(kThresholdControl)->GetID(), 0x206C642Cu);
  EXPECT_EQ(process->GetMasterBypassControlIndex(), kBypassControl);
  // A new control gets the next index.
  EXPECT_EQ(process->AddControl(new CPluginControl_OnOff(1, "Extra", false, true)), kNumTestControls + 1);
  try
  {
    // Adding null throws an RTASError with kRTASBadArgument; ADD_FAILURE catches the case where
    // the call returns instead.
    process->AddControl(nullptr);
    ADD_FAILURE() << "a null control was added";
  }
  catch (const RTASError& error)
  {
    EXPECT_EQ(error.GetCode(), kRTASBadArgument);
  }
}

TEST(CProcess, HostChangesAreStoredThenReachTheAlgorithm)
{
  auto process = NewInitializedProcess(DefaultHostSettings());
  EXPECT_TRUE(process->SetControlValueFromHost(kGainControl, 0));
  EXPECT_TRUE(process->SetControlValueFromHost(kCabinetControl, kMax));
  EXPECT_TRUE(process->SetControlValueFromHost(kInputControl, 1L << 40)); // limited to 32 bits
  const std::vector<TestProcess::SChange> expected = {
    {kGainControl, 0}, {kCabinetControl, kMax}, {kInputControl, kMax}};
  // Host writes reach the algorithm in order, with the 2^40 value held at kMax.
  EXPECT_EQ(process->mChanges, expected);

  // Invalid indices change nothing.
  for (long index : {0L, -1L, long(kNumTestControls) + 1})
  {
    // Returns false and records nothing.
    EXPECT_FALSE(process->SetControlValueFromHost(index, 5)) << index;
  }
  EXPECT_EQ(process->mChanges.size(), expected.size());
}

TEST(CProcess, TheMasterBypassFollowsItsControlAndGoesNoFurther)
{
  auto process = NewInitializedProcess(DefaultHostSettings());
  EXPECT_FALSE(process->IsBypassed());
  const struct
  {
    int32_t controlValue;
    bool bypassed;
  } cases[] = {{kMax, true}, {0, false}, {1, true}, {-1, false}, {kMin, false}};
  for (const auto& c : cases)
  {
    // Positive values bypass; zero and negative values do not. Either way the value is stored as
    // given.
    process->SetControlValueFromHost(kBypassControl, c.controlValue);
    EXPECT_EQ(process->IsBypassed(), c.bypassed) << c.controlValue;
    EXPECT_EQ(process->GetControl(kBypassControl)->GetValue(), c.controlValue);
  }
  // Bypass changes never reach the algorithm's change list.
  EXPECT_TRUE(process->mChanges.empty());
}

TEST(CProcess, PlugInWritesWithoutTokenServiceApplyAtOnce)
{
  auto process = NewInitializedProcess(DefaultHostSettings());
  process->SetControlValueFromPlugIn(kLowpassControl, 2056584868);
  process->SetControlValueFromPlugIn(kBypassControl, kMax);
  // Unknown indices are ignored.
  process->SetControlValueFromPlugIn(kNumTestControls + 1, 7); // no such control
  process->ProcessTouchControl(kGainControl);                  // nobody to tell
  process->ProcessReleaseControl(kGainControl);
  const std::vector<TestProcess::SChange> expected = {{kLowpassControl, 2056584868}};
  // Without a token service, the gain write goes to the algorithm and the bypass write sets the
  // bypass at once.
  EXPECT_EQ(process->mChanges, expected);
  EXPECT_TRUE(process->IsBypassed());
}

TEST(CProcess, PlugInWritesWithTokenServiceGoOutAsTokens)
{
  std::vector<SToken> tokens;
  // Fields in the same order as in the block length test: variable, maximum, token callback and
  // its user pointer.
  const RTASHostSettings settings{0, 0, RecordToken, &tokens};
  auto process = NewInitializedProcess(settings);
  const int32_t index = process->GetProcessIndex(); // -1: not adopted by a table here

  process->ProcessTouchControl(kGainControl);
  process->SetControlValueFromPlugIn(kGainControl, 123);
  process->ProcessReleaseControl(kGainControl);
  process->SetControlValueFromPlugIn(kBypassControl, kMax);
  process->SetControlValueFromPlugIn(0, 5); // no such control: nothing
  process->ProcessTouchControl(99);
  process->ProcessReleaseControl(99);

  // Each plug-in write sends its own touch, value and release, so the explicit touch and release
  // around the gain write add a second pair. Writes and touches to unknown indices send nothing.
  const std::vector<SToken> expected = {
    {index, kRTASTokenTouch, kGainControl, 0},      {index, kRTASTokenTouch, kGainControl, 0},
    {index, kRTASTokenValue, kGainControl, 123},    {index, kRTASTokenRelease, kGainControl, 0},
    {index, kRTASTokenRelease, kGainControl, 0},    {index, kRTASTokenTouch, kBypassControl, 0},
    {index, kRTASTokenValue, kBypassControl, kMax}, {index, kRTASTokenRelease, kBypassControl, 0},
  };
  EXPECT_EQ(tokens, expected);
  // Stored, but not applied until the host answers with a change of its own.
  EXPECT_EQ(process->GetControl(kGainControl)->GetValue(), 123);
  EXPECT_TRUE(process->mChanges.empty());
  EXPECT_FALSE(process->IsBypassed());
  // Only the host's own change of the bypass makes the process bypassed.
  process->SetControlValueFromHost(kBypassControl, kMax);
  EXPECT_TRUE(process->IsBypassed());
}

TEST(CProcess, ChangeCountAndDefaultChunkHooks)
{
  // A bare CEffectProcess is used so the default chunk hooks are exercised.
  CEffectProcess process; // no chunks of its own
  EXPECT_EQ(process.GetNumChanges(), 0);
  process.IncrementNumChanges();
  process.IncrementNumChanges();
  EXPECT_EQ(process.GetNumChanges(), 2);

  long count = -1;
  unsigned long id = 0;
  long size = 0;
  // With no chunks the count is 0, and asking for a chunk by index or by ID gives kRTASBadChunk.
  EXPECT_EQ(process.GetNumChunks(&count), kRTASNoError);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(process.GetIndexedChunkID(1, &id), kRTASBadChunk);
  EXPECT_EQ(process.GetChunkSize(kTestPlugInID, &size), kRTASBadChunk);
}

TEST(CProcess, BlockLengthFollowsTheHostSettingsAtConstruction)
{
  const struct
  {
    int32_t variable;
    int32_t maximum;
    long quantum;
  } cases[] = {{0, 0, 32}, {0, 512, 32}, {1, 0, 32}, {1, 512, 512}, {1, 7, 7}, {1, RTAS_MAX_BLOCK_LENGTH, 65536}};
  for (const auto& c : cases)
  {
    // With variable 0 the quantum stays at the 32-sample default whatever the maximum. With
    // variable 1, a maximum above 0 becomes the quantum, as 512 or 7, while 0 keeps 32.
    const RTASHostSettings settings{c.variable, c.maximum, nullptr, nullptr};
    auto process = NewInitializedProcess(settings);
    EXPECT_EQ(process->mQuantumAtConstruction, c.quantum) << c.variable << " " << c.maximum;
    EXPECT_EQ(process->GetMaximumRTASQuantum(), c.quantum) << c.variable << " " << c.maximum;
  }
  EXPECT_EQ(TestProcess().GetMaximumRTASQuantum(), 32); // outside any creation: the defaults
}
