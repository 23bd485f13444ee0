/*
 * Checks the list of controls one new instance shows the host: each control's number, ID, class,
 * range, step count, default, name and starting value. It also checks how host values across the
 * whole 32-bit range become the plain values in the saved record, the text shown for a value, and
 * that bypass copies input to output. Each test makes its own instance with NewInstance and reads
 * plain values back through Plain.
 */
#include "BundleHost.h"

#include <cmath>

using BundleControls = BundleHost;

namespace
{
// Parameter i gets the base four-character code plus i, so ParamID(12) is the ID of "Threshold" on
// control 14.
constexpr uint32_t ParamID(int i)
{
  return RTAS_FOUR_CHAR_CODE(' ', 'l', 'd', ' ') + static_cast<uint32_t>(i);
}
} // namespace

TEST_F(BundleControls, ControlListOfANewInstance)
{
  const int32_t p = NewInstance();
  int32_t count = 0;
  ASSERT_EQ(api->GetNumControls(p, &count), kRTASNoError);
  EXPECT_EQ(count, 14);
  RTASControlInfo info{};
  // Controls are numbered from 1 and the count is 14, so 15 is past the end.
  EXPECT_EQ(api->GetControlInfo(p, 15, &info), kRTASNoSuchControl);

  struct Row
  {
    int32_t control;
    uint32_t id;
    const char* name;
    int32_t cls;
    double min, max;
    int32_t steps, def;
  };
  const Row rows[] = {
    {1, RTAS_FOUR_CHAR_CODE('b', 'y', 'p', 'a'), "Master Bypass", kRTASControlOnOff, 0, 1, 2, -2147483648},
    {2, ParamID(0), "Gain", kRTASControlLinear, 1.8, 100, 9821, -991953751},
    {3, ParamID(1), "Input", kRTASControlLinear, 0, 100, 10001, -1073741824},
    {4, ParamID(2), "Master", kRTASControlLinear, 0, 100, 10001, -1073741824},
    {5, ParamID(3), "Lowpass", kRTASControlLinear, 3000, 21900, 1890001, 2056584868},
    {6, ParamID(4), "Highpass", kRTASControlLinear, 20, 400, 38001, -2147483648},
    {9, ParamID(7), "Treb", kRTASControlLinear, 0, 100, 10001, 0 /* not checked */},
    {12, ParamID(10), "Preamp", kRTASControlList, 0, 1, 2, -2147483648},
    {13, ParamID(11), "Cabinet", kRTASControlList, 0, 2, 3, -2147483648},
    {14, RTAS_FOUR_CHAR_CODE(' ', 'l', 'd', ' ') + 12, "Threshold", kRTASControlLinear, -90, -10, 8001, -2147483648},
  };
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(api->GetControlInfo(p, r.control, &info), kRTASNoError);
    EXPECT_EQ(info.controlID, r.id);
    EXPECT_EQ(info.controlClass, r.cls);
    EXPECT_EQ(info.minimum, r.min);
    EXPECT_EQ(info.maximum, r.max);
    EXPECT_EQ(info.numSteps, r.steps);
    if (r.control != 9)
    {
      EXPECT_EQ(info.defaultValue, r.def);
    }
    EXPECT_EQ(info.automatable, 1);
    char name[32];
    // A limit of 31 characters leaves room in the 32-byte name buffer for the terminator that
    // EXPECT_STREQ reads up to.
    ASSERT_GE(api->GetControlName(p, r.control, 31, name), 0);
    EXPECT_STREQ(name, r.name);
    int32_t value = 0;
    ASSERT_EQ(api->GetControlValue(p, r.control, &value), kRTASNoError);
    EXPECT_EQ(value, info.defaultValue); // controls start at their defaults
  }
  EXPECT_EQ(0x206C642Cu, ParamID(12));
  char shortName[8];
  // With a 4-character limit the name comes back in a short form rather than as the first four
  // letters of "Master Bypass".
  ASSERT_GE(api->GetControlName(p, 1, 4, shortName), 0);
  EXPECT_STREQ(shortName, "MByp");
}

TEST_F(BundleControls, HostChangesReachTheParameters)
{
  const int32_t p = NewInstance();
  struct Case
  {
    int32_t control;
    int32_t value;
    int param;
    double plain;
  };
  // Host values span the whole int32 range: the lowest gives the parameter's minimum and the
  // highest its maximum, as the two Gain cases at 1.8 and 100 show. For the list controls the
  // cases mark where entries change: Preamp goes from entry 0 to entry 1 between -1 and 0, and
  // Cabinet's three entries split at -1073741824 and 1073741824.
  const Case cases[] = {
    {2, -991953751, 0, 28.219999988707713},
    {3, 0, 1, 50.00000001164153},
    {2, 0, 0, 50.900000011431985},
    {2, -2147483647 - 1, 0, 1.8},
    {2, 2147483647, 0, 100.0},
    {12, -1, 10, 0.0},
    {12, 0, 10, 1.0},
    {13, -1073741825, 11, 0.0},
    {13, -1073741824, 11, 1.0},
    {13, 1073741823, 11, 1.0},
    {13, 1073741824, 11, 2.0},
  };
  for (const Case& c : cases)
  {
    ASSERT_EQ(api->SetControlValue(p, c.control, c.value), kRTASNoError);
    EXPECT_EQ(Plain(p, c.param), c.plain) << "control " << c.control << " value " << c.value;
  }
}

TEST_F(BundleControls, ValueTexts)
{
  const int32_t p = NewInstance();
  char text[32];
  struct Case
  {
    int32_t control, value, maxChars;
    const char* text;
  };
  const Case cases[] = {
    {5, 2056584868, 31, "21.5k"}, {1, 2147483647, 31, "On"},          {1, -2147483647 - 1, 31, "Off"},
    {1, 2147483647, 1, "1"},      {13, 2147483647, 31, "Omblin Cab"}, {12, -2147483647 - 1, 31, "Vorgal"},
  };
  for (const Case& c : cases)
  {
    ASSERT_GE(api->GetControlValueText(p, c.control, c.value, c.maxChars, text), 0);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(BundleControls, BypassPassesTheInputThrough)
{
  // There is no token service here, so SetControlValue applies the bypass value at once.
  RTASHostSettings settings{1, 512, nullptr, nullptr};
  ASSERT_EQ(api->SetHostSettings(&settings), kRTASNoError);
  const int32_t p = NewInstance();
  std::vector<float> in(300), out(300);
  for (int i = 0; i < 300; ++i) in[i] = 0.5f * std::sin(i * 0.1f);
  const float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};

  ASSERT_EQ(api->SetControlValue(p, 1, 2147483647), kRTASNoError);
  int32_t bypassed = 0;
  ASSERT_EQ(api->GetBypassState(p, &bypassed), kRTASNoError);
  EXPECT_EQ(bypassed, 1);
  ASSERT_EQ(api->RenderAudio(p, ins, outs, 300), kRTASNoError);
  // Bypassed output must equal the input exactly, sample for sample.
  EXPECT_EQ(out, in);

  ASSERT_EQ(api->SetControlValue(p, 1, -2147483647 - 1), kRTASNoError);
  ASSERT_EQ(api->RenderAudio(p, ins, outs, 300), kRTASNoError);
  EXPECT_NE(out, in);
  // With bypass off the signal is processed, so the output differs, but every sample must still be
  // finite.
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
}
