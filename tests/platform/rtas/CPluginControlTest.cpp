/*
 * Tests the linear, list and on/off plug-in controls. It checks how each control maps its range
 * onto int32 control values from kMin to kMax, how many steps it has, and how a length is chosen
 * among several newline-separated names. It also checks how values become text of a limited width,
 * with linear values gaining k, M or E prefixes when large. Constructors reject bad descriptions
 * by throwing RTASError with kRTASBadArgument.
 */
#include "CPluginControl_Linear.h"
#include "CPluginControl_List.h"
#include "CPluginControl_OnOff.h"
#include "RTASError.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace
{
// The two ends of the control value range: a control's minimum maps to kMin and its maximum to
// kMax.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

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

CPluginControl_OnOff Bypass()
{
  // Four names from longest to shortest; GetName picks among them by the length allowed.
  return CPluginControl_OnOff(MakeFourCharCode("bypa"), "Master Bypass\nMastrByp\nMByp\nByp", false, true);
}

CPluginControl_List Cabinet()
{
  // Three entries, so values span indices 0 to 2, and the default, index 0, is kMin.
  return CPluginControl_List(kParamControlID + 11, "Cabinet", {"Vorgal Cab", "Tessik Cab", "Omblin Cab"}, 0, true);
}
} // namespace

TEST(CPluginControl, StepsAndDefaults)
{
  const struct
  {
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    int32_t steps;
    int32_t defaultControlValue;
  } cases[] = {
    {"Gain", 1.8, 100.0, 28.22, 9821, -991953751},
    {"Input", 0.0, 100.0, 25.0, 10001, -1073741824},
    {"Lowpass", 3000.0, 21900.0, 21500.0, 1890001, 2056584868},
    {"Highpass", 20.0, 400.0, 20.0, 38001, kMin},
    {"Threshold", -90.0, -10.0, -90.0, 8001, kMin},
  };
  for (const auto& c : cases)
  {
    // Steps are the range divided by the 0.01 step, plus one: Gain gives (100 - 1.8) / 0.01 + 1 =
    // 9821. The default is placed linearly between kMin and kMax: Input's 25 is a quarter of the
    // way, so kMin + 2^32 / 4 = -1073741824.
    const CPluginControl_Linear control(kParamControlID, c.name, c.minimum, c.maximum, 0.01, c.defaultValue, true);
    EXPECT_EQ(control.GetNumSteps(), c.steps) << c.name;
    EXPECT_EQ(control.GetControlDefaultValue(), c.defaultControlValue) << c.name;
    EXPECT_EQ(control.GetValue(), c.defaultControlValue) << c.name;
    EXPECT_EQ(control.GetControlClass(), kRTASControlLinear) << c.name;
    EXPECT_EQ(control.GetMinimum(), c.minimum) << c.name;
    EXPECT_EQ(control.GetMaximum(), c.maximum) << c.name;
  }

  const CPluginControl_OnOff bypass = Bypass();
  EXPECT_EQ(bypass.GetNumSteps(), 2);
  EXPECT_EQ(bypass.GetControlDefaultValue(), kMin);
  EXPECT_EQ(bypass.GetControlClass(), kRTASControlOnOff);
  // An on/off control whose default is on starts at kMax.
  EXPECT_EQ(CPluginControl_OnOff(1, "x", true, false).GetValue(), kMax);

  const CPluginControl_List cabinet = Cabinet();
  EXPECT_EQ(cabinet.GetNumSteps(), 3);
  EXPECT_EQ(cabinet.GetControlDefaultValue(), kMin);
  EXPECT_EQ(cabinet.GetControlClass(), kRTASControlList);
  EXPECT_EQ(cabinet.GetMaximum(), 2.0);
  // The middle of three entries sits halfway between kMin and kMax, which is 0.
  EXPECT_EQ(CPluginControl_List(1, "x", {"a", "b", "c"}, 1, true).GetValue(), 0);
}

TEST(CPluginControl, IdentityNamesAndValue)
{
  CPluginControl_OnOff bypass = Bypass();
  EXPECT_EQ(bypass.GetID(), 0x62797061u);
  EXPECT_EQ(bypass.GetName(31), "Master Bypass");
  // GetName gives the first name that fits the length: 13-letter Master Bypass is too long for 8,
  // so MastrByp is used.
  EXPECT_EQ(bypass.GetName(8), "MastrByp");
  EXPECT_EQ(bypass.GetName(4), "MByp");
  // When no name fits, the last one is cut, so Byp becomes By.
  EXPECT_EQ(bypass.GetName(2), "By");
  EXPECT_TRUE(bypass.IsAutomatable());
  // SetValue changes only the current value; the default stays.
  bypass.SetValue(12345);
  EXPECT_EQ(bypass.GetValue(), 12345);
  EXPECT_EQ(bypass.GetControlDefaultValue(), kMin);
  EXPECT_FALSE(CPluginControl_Linear(kParamControlID + 12, "Threshold", -90, -10, 0.01, -90, false).IsAutomatable());
  EXPECT_EQ(CPluginControl_Linear(kParamControlID + 12, "Threshold", -90, -10, 0.01, -90, true).GetID(), 0x206C642Cu);
}

TEST(CPluginControl, ValueTexts)
{
  const CPluginControl_OnOff bypass = Bypass();
  const CPluginControl_List cabinet = Cabinet();
  // A list entry may itself hold a long and a short name separated by a newline.
  const CPluginControl_List twoNames(1, "Names", {"Long name\nShort", "Other"}, 0, true);
  const CPluginControl_Linear gain(kParamControlID, "Gain", 1.8, 100.0, 0.01, 28.22, true);
  const CPluginControl_Linear lowpass(kParamControlID + 3, "Lowpass", 3000.0, 21900.0, 0.01, 21500.0, true);
  const CPluginControl_Linear threshold(kParamControlID + 12, "Threshold", -90.0, -10.0, 0.01, -90.0, true);
  const CPluginControl_Linear wide(1, "Wide", -5e6, 3e18, 1.0, 0.0, true);
  const struct
  {
    const CPluginControl* control;
    int32_t controlValue;
    std::size_t maxChars;
    const char* text;
  } cases[] = {
    {&bypass, kMax, 3, "On"},
    {&bypass, kMin, 3, "Off"},
    {&bypass, kMax, 1, "1"},
    {&bypass, kMin, 1, "0"},
    {&bypass, kMin, 2, "0"}, // "Off" does not fit
    {&bypass, kMax, 2, "On"},
    {&bypass, kMin, 0, ""},
    {&cabinet, kMin, 31, "Vorgal Cab"},
    {&cabinet, 0, 31, "Tessik Cab"},
    {&cabinet, kMax, 31, "Omblin Cab"},
    {&cabinet, kMax, 6, "Omblin"},
    {&twoNames, kMin, 31, "Long name"},
    {&twoNames, kMin, 5, "Short"},
    {&lowpass, 2056584868, 31, "21.5k"}, // 21500
    {&lowpass, kMax, 31, "21.9k"},
    {&lowpass, kMax, 4, "22k"}, // no decimal in a short field
    {&lowpass, kMin, 31, "3.0k"},
    {&gain, -991953751, 31, "28.2"}, // under 1000: no prefix
    {&gain, kMax, 31, "100.0"},
    {&gain, kMax, 3, "100"},
    {&gain, kMax, 2, "10"}, // cut when even that does not fit
    {&threshold, kMin, 31, "-90.0"},
    {&threshold, kMax, 31, "-10.0"},
    {&wide, kMin, 31, "-5.0M"},
    {&wide, kMax, 31, "3.0E"},
  };
  for (const auto& c : cases)
  {
    // Bypass prints On or Off, falls back to 1 or 0 when the word does not fit, and is empty at 0.
    // Lists print the entry for the value, cut to the length. Linear values keep one decimal and
    // drop it when too long, as 21.9k becomes 22k at 4, and are finally cut, as 100 becomes 10 at
    // 2.
    EXPECT_EQ(c.control->GetValueString(c.controlValue, c.maxChars), c.text)
      << c.control->GetNamesText() << " " << c.controlValue << " at " << c.maxChars;
  }
}

TEST(CPluginControl, RefusesBadDescriptions)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    const char* what;
    std::function<void()> make;
  } cases[] = {
    {"null name", [] { CPluginControl_OnOff(1, nullptr, false, true); }},
    {"empty list", [] { CPluginControl_List(1, "List", {}, 0, true); }},
    {"maximum below minimum", [] { CPluginControl_Linear(1, "L", 10.0, 0.0, 0.01, 5.0, true); }},
    {"zero step", [] { CPluginControl_Linear(1, "L", 0.0, 1.0, 0.0, 0.5, true); }},
    {"negative step", [] { CPluginControl_Linear(1, "L", 0.0, 1.0, -1.0, 0.5, true); }},
    {"NaN minimum", [&] { CPluginControl_Linear(1, "L", nan, 1.0, 0.1, 0.5, true); }},
    {"NaN step", [&] { CPluginControl_Linear(1, "L", 0.0, 1.0, nan, 0.5, true); }},
  };
  for (const auto& c : cases)
  {
    // Each bad description throws from the constructor.
    EXPECT_EQ(CodeOf(c.make), kRTASBadArgument) << c.what;
  }
  // Out-of-range defaults are limited, a NaN default is the minimum.
  EXPECT_EQ(CPluginControl_Linear(1, "L", 0.0, 1.0, 0.1, 9.0, true).GetValue(), kMax);
  EXPECT_EQ(CPluginControl_Linear(1, "L", 0.0, 1.0, 0.1, nan, true).GetValue(), kMin);
  EXPECT_EQ(CPluginControl_List(1, "L", {"a", "b"}, 5, true).GetValue(), kMax);
  // The step count would be about 1e300, so it is limited to kMax.
  EXPECT_EQ(CPluginControl_Linear(1, "L", 0.0, 1.0, 1e-300, 0.5, true).GetNumSteps(), kMax);
}
