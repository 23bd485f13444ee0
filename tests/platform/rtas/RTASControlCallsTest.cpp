/*
 * Tests the control entries of the loaded bundle's table on a test process. It covers each
 * control's description, host changes and the bypass state, the tokens a process sends to the
 * host, and the refusal of unknown controls and bad arguments. The answering host records every
 * token and, on a value token, calls SetControlValue back into the table from inside the callback.
 */
#include "LoadedBundleFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

using RTASControlCallsTest = LoadedBundleFixture;

// One callback from the process to the host, as Answer records it.
struct SToken
{
  int32_t token;
  int32_t controlIndex;
  int32_t controlValue;
};

// A host that answers every value token with a host change of its own.
struct SAnsweringHost
{
  const RTASHostInterface* table;
  int32_t process;
  std::vector<SToken> tokens;
};

// user is the SAnsweringHost handed over with the settings. The call back into the table re-enters
// the library before the release token has been sent.
void Answer(void* user, int32_t processIndex, int32_t token, int32_t controlIndex, int32_t controlValue)
{
  auto& host = *static_cast<SAnsweringHost*>(user);
  host.tokens.push_back({token, controlIndex, controlValue});
  if (token == kRTASTokenValue)
  {
    host.table->SetControlValue(processIndex, controlIndex, controlValue);
  }
}
} // namespace

TEST_F(RTASControlCallsTest, DescribesTheControls)
{
  const int32_t process = NewProcess();
  int32_t count = 0;
  EXPECT_EQ(mTable->GetNumControls(process, &count), kRTASNoError);
  EXPECT_EQ(count, kNumTestControls);

  // Continuous controls have span × 100 + 1 steps, so Gain has (100 − 1.8) × 100 + 1 = 9821.
  // Defaults are control values: Gain's -991953751 is 28.22 and Lowpass's 2056584868 is 21500, as
  // the conversion tests give. Threshold and the switches start at kMin, their lowest value.
  const struct
  {
    long index;
    uint32_t id;
    int32_t controlClass;
    double minimum;
    double maximum;
    int32_t entries;
    int32_t steps;
    int32_t defaultValue;
  } cases[] = {
    {kBypassControl, 0x62797061u, kRTASControlOnOff, 0, 1, 0, 2, kMin},
    {kGainControl, 0x206C6420u, kRTASControlLinear, 1.8, 100, 0, 9821, -991953751},
    {kLowpassControl, 0x206C6423u, kRTASControlLinear, 3000, 21900, 0, 1890001, 2056584868},
    {kCabinetControl, 0x206C642Bu, kRTASControlList, 0, 2, 3, 3, kMin},
    {kThresholdControl, 0x206C642Cu, kRTASControlLinear, -90, -10, 0, 8001, kMin},
  };
  for (const auto& c : cases)
  {
    RTASControlInfo info;
    // The 0xAB fill shows any field the entry leaves unset.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(mTable->GetControlInfo(process, c.index, &info), kRTASNoError) << c.index;
    // Apart from Bypass, the IDs lie at offsets from 0x206C6420: Lowpass +3, Cabinet +0x0B,
    // Threshold +0x0C.
    EXPECT_EQ(info.controlID, c.id) << c.index;
    EXPECT_EQ(info.controlClass, c.controlClass) << c.index;
    EXPECT_EQ(info.minimum, c.minimum) << c.index;
    EXPECT_EQ(info.maximum, c.maximum) << c.index;
    EXPECT_EQ(info.numListEntries, c.entries) << c.index;
    EXPECT_EQ(info.numSteps, c.steps) << c.index;
    EXPECT_EQ(info.defaultValue, c.defaultValue) << c.index;
    EXPECT_EQ(info.automatable, 1) << c.index;
    int32_t value = 0;
    EXPECT_EQ(mTable->GetControlValue(process, c.index, &value), kRTASNoError);
    EXPECT_EQ(value, c.defaultValue) << c.index;
  }

  char text[32];
  // The return is the number of characters written, and the name follows NameThatFits, so a limit
  // of 4 gives MByp.
  EXPECT_EQ(mTable->GetControlName(process, kBypassControl, 31, text), 13);
  EXPECT_STREQ(text, "Master Bypass");
  EXPECT_EQ(mTable->GetControlName(process, kBypassControl, 4, text), 4);
  EXPECT_STREQ(text, "MByp");
  EXPECT_EQ(mTable->GetControlValueText(process, kLowpassControl, 2056584868, 31, text), 5);
  EXPECT_STREQ(text, "21.5k");
  EXPECT_EQ(mTable->GetControlValueText(process, kBypassControl, kMax, 1, text), 1);
  EXPECT_STREQ(text, "1");
  // Control value 0 is index 1 of Preamp's two entries, since with maximum 1 the split falls
  // between -1 and 0.
  EXPECT_EQ(mTable->GetControlValueText(process, kPreampControl, 0, 31, text), 6);
  EXPECT_STREQ(text, "Tessik");
}

TEST_F(RTASControlCallsTest, HostChangesReachTheProcessAndTheBypass)
{
  const int32_t process = NewProcess();
  // Control value 0 is stored as given and reaches the process as one recorded change.
  EXPECT_EQ(mTable->SetControlValue(process, kGainControl, 0), kRTASNoError);
  int32_t value = 0;
  EXPECT_EQ(mTable->GetControlValue(process, kGainControl, &value), kRTASNoError);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(ProcessAt(process).mChanges.size(), 1u);
  EXPECT_EQ(ProcessAt(process).mChanges[0].controlIndex, kGainControl);

  int32_t bypassed = -1;
  EXPECT_EQ(mTable->GetBypassState(process, &bypassed), kRTASNoError);
  EXPECT_EQ(bypassed, 0);
  // Turning the bypass on shows in GetBypassState but adds nothing to the process's changes.
  EXPECT_EQ(mTable->SetControlValue(process, kBypassControl, 1), kRTASNoError);
  EXPECT_EQ(mTable->GetBypassState(process, &bypassed), kRTASNoError);
  EXPECT_EQ(bypassed, 1);
  EXPECT_EQ(ProcessAt(process).mChanges.size(), 1u);
}

TEST_F(RTASControlCallsTest, TokensGoToTheHostWhichMayAnswerWithAChange)
{
  SAnsweringHost host{mTable, 0, {}};
  host.process = NewProcess(RTASHostSettings{0, 0, Answer, &host});
  TestProcess& process = ProcessAt(host.process);
  // A change made by the process itself sends touch, value and release in that order. The value
  // token makes the host set the same control again through the table.
  process.SetControlValueFromPlugIn(kCabinetControl, 0);
  ASSERT_EQ(host.tokens.size(), 3u);
  EXPECT_EQ(host.tokens[0].token, kRTASTokenTouch);
  EXPECT_EQ(host.tokens[1].token, kRTASTokenValue);
  EXPECT_EQ(host.tokens[1].controlValue, 0);
  EXPECT_EQ(host.tokens[2].token, kRTASTokenRelease);
  ASSERT_EQ(process.mChanges.size(), 1u); // the host's answer
  EXPECT_EQ(process.mChanges[0].controlIndex, kCabinetControl);
}

TEST_F(RTASControlCallsTest, RefusesUnknownControlsAndBadArguments)
{
  const int32_t process = NewProcess();
  RTASControlInfo info;
  char text[8];
  int32_t value = 0;
  const RTASHostSettings tooLong{1, RTAS_MAX_BLOCK_LENGTH + 1, nullptr, nullptr};
  const RTASHostSettings negative{1, -1, nullptr, nullptr};
  // Every call runs while the array is built, before any check. Controls are numbered from 1, so 0
  // and kNumTestControls + 1 are unknown.
  const struct
  {
    const char* what;
    RTASResult result;
    RTASResult expected;
  } cases[] = {
    {"info of control 0", mTable->GetControlInfo(process, 0, &info), kRTASNoSuchControl},
    {"set control 9", mTable->SetControlValue(process, kNumTestControls + 1, 0), kRTASNoSuchControl},
    {"value of control -1", mTable->GetControlValue(process, -1, &value), kRTASNoSuchControl},
    {"name of control 9", mTable->GetControlName(process, kNumTestControls + 1, 7, text), kRTASNoSuchControl},
    {"text of control 0", mTable->GetControlValueText(process, 0, 0, 7, text), kRTASNoSuchControl},
    {"no process", mTable->SetControlValue(process + 1, kGainControl, 0), kRTASNoSuchProcess},
    {"null info", mTable->GetControlInfo(process, kGainControl, nullptr), kRTASBadArgument},
    {"null text", mTable->GetControlValueText(process, kGainControl, 0, 7, nullptr), kRTASBadArgument},
    {"negative length", mTable->GetControlName(process, kGainControl, -1, text), kRTASBadArgument},
    {"null count", mTable->GetNumControls(process, nullptr), kRTASBadArgument},
    {"null settings", mTable->SetHostSettings(nullptr), kRTASBadArgument},
    {"block too long", mTable->SetHostSettings(&tooLong), kRTASBadArgument},
    {"negative block", mTable->SetHostSettings(&negative), kRTASBadArgument},
    {"rate 0", mTable->SetHostSampleRate(0.0), kRTASBadArgument},
    {"negative rate", mTable->SetHostSampleRate(-44100.0), kRTASBadArgument},
    {"rate not a number", mTable->SetHostSampleRate(std::nan("")), kRTASBadArgument},
    {"infinite rate", mTable->SetHostSampleRate(HUGE_VAL), kRTASBadArgument},
    {"null latency", mTable->GetLatency(process, nullptr), kRTASBadArgument},
    {"latency, no process", mTable->GetLatency(process + 1, &value), kRTASNoSuchProcess},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.result, c.expected) << c.what;
  }
  // None of the refused calls reached the process as a change.
  EXPECT_TRUE(ProcessAt(process).mChanges.empty());
  EXPECT_EQ(ProcessAt(NewProcess()).GetSampleRate(), 44100.0); // a refused rate changed nothing
}
