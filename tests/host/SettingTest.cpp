/*
 * Checks how command-line settings such as NAME=VALUE or NAME@TIME=VALUE are parsed against a list
 * of control specs and turned into the 32-bit control values the library uses. It also checks how
 * a command line is split into options, settings and files, and how counts are read. Each test
 * feeds literal text through ParseSetting, ParseSettings, FirstFrameAt, the conversion helpers,
 * SplitArguments or ParseCount, and compares the result with exact numbers or messages. Failure
 * cases also check that outputs passed by reference keep their old contents. Controls() builds a
 * fresh spec list on each call, so no test shares state with another.
 */
#include "CommandLine.h"
#include "RTASHostInterface.h"
#include "Setting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Controls as the plug-in offers them (a few of them), without a bundle.
std::vector<ControlSpec> Controls()
{
  // Each spec gives id, name, kind, minimum, maximum and entry texts, and the id is what
  // ParseSetting reports as control. The tests index the list directly: c[1] is Gain, c[3] Preamp
  // and c[4] Cabinet.
  std::vector<ControlSpec> c(6);
  c[0] = {1, "Master Bypass", kRTASControlOnOff, 0, 1, {"Off", "On"}};
  c[1] = {2, "Gain", kRTASControlLinear, 1.8, 100, {}};
  c[2] = {3, "Input", kRTASControlLinear, 0, 100, {}};
  c[3] = {12, "Preamp", kRTASControlList, 0, 1, {"Vorgal", "Tessik"}};
  c[4] = {13, "Cabinet", kRTASControlList, 0, 2, {"Vorgal Cab", "Tessik Cab", "Omblin Cab"}};
  // Threshold has a negative range, so -90 maps to kLowest and -40 sits (-40 + 90) / 80 = five
  // eighths of the way up, which gives 536870911.
  c[5] = {14, "Threshold", kRTASControlLinear, -90, -10, {}};
  return c;
}

// This is the smallest int32_t, written as -2147483647 - 1 because 2147483648 does not fit an int
// literal before negation; the minimum of every control maps to it.
constexpr int32_t kLowest = -2147483647 - 1;
} // namespace

TEST(HostSetting, AcceptedSettingsGiveTheLibrarysControlValues)
{
  struct Case
  {
    const char* text;
    int32_t control;
    int32_t value;
    bool timed;
    double seconds;
  };
  // Linear controls map their minimum to kLowest and their maximum to 2147483647. Input=25 on
  // 0..100 is a quarter of the way: -2147483648 + 0.25 * 4294967295 = -1073741824.25, which gives
  // -1073741824. List controls spread their entries the same way, so Cabinet's three entries give
  // kLowest, 0 and 2147483647, and a whole number such as 2 or 1.0 picks an entry by index. A time
  // after @ may carry a trailing s and sets timed and seconds.
  const Case cases[] = {
    {"Gain=28.22", 2, -991953751, false, 0}, // the default, as the library converts it
    {"Gain=1.8", 2, kLowest, false, 0},
    {"Gain=100", 2, 2147483647, false, 0},
    {"Gain=1e2", 2, 2147483647, false, 0},
    {"Input=25", 3, -1073741824, false, 0},
    {"Input=50", 3, 0, false, 0}, // floor(-B + K / 2 + 0.5) = floor(0) = 0
    {"Input=+0", 3, kLowest, false, 0},
    {"Input=-0", 3, kLowest, false, 0},
    {"Input=.5", 3, -2126008812, false, 0},
    {"Threshold=-40", 14, 536870911, false, 0},
    {"Threshold=-90", 14, kLowest, false, 0},
    {"Cabinet=Vorgal Cab", 13, kLowest, false, 0},
    {"Cabinet=Tessik Cab", 13, 0, false, 0},
    {"Cabinet=Omblin Cab", 13, 2147483647, false, 0},
    {"Cabinet=2", 13, 2147483647, false, 0},
    {"Cabinet=1.0", 13, 0, false, 0},
    {"Preamp=Tessik", 12, 2147483647, false, 0},
    {"Preamp=Vorgal", 12, kLowest, false, 0},
    {"Master Bypass=On", 1, 2147483647, false, 0},
    {"Master Bypass=0", 1, kLowest, false, 0},
    {"Gain@1.5=100", 2, 2147483647, true, 1.5},
    {"Gain@1.5s=100", 2, 2147483647, true, 1.5},
    {"Gain@0=100", 2, 2147483647, true, 0},
    {"Gain@-0=100", 2, 2147483647, true, 0},
    {"Gain@1e300=100", 2, 2147483647, true, 1e300}, // never reached, never an overflow
    {"Cabinet@2=Omblin Cab", 13, 2147483647, true, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    Setting s;
    std::string error;
    ASSERT_TRUE(ParseSetting(c.text, Controls(), s, error)) << error;
    EXPECT_EQ(s.control, c.control);
    EXPECT_EQ(s.controlValue, c.value);
    EXPECT_EQ(s.timed, c.timed);
    EXPECT_EQ(s.seconds, c.seconds);
    // A time of -0 is stored as +0, so seconds never carries a negative sign.
    EXPECT_FALSE(std::signbit(s.seconds));
  }
}

TEST(HostSetting, ATimeGivesTheFirstFrameAtOrAfterItExactly)
{
  // The largest int64_t is the answer for a time that no frame reaches.
  constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  struct Case
  {
    const char* time;
    int rate;
    int64_t frame;
  };
  // FirstFrameAt returns the ceiling of time times rate, worked from the decimal text rather than
  // a double. 0.07 * 44100 is exactly 3087, whereas the double product 3087.0000000000005 would
  // round up to 3088. Any time above zero, even 1e-400, gives at least frame 1. 209146758205323 *
  // 44100 = 9223372036854744300 still fits in int64_t, but one second more overflows and gives
  // kNever, as does a ceiling that lands on the int64_t maximum itself.
  const Case cases[] = {
    {"0.07", 44100, 3087}, // 3087.0000000000005 in doubles
    {"0.017", 48000, 816}, // 816.0000000000001 in doubles
    {".07", 44100, 3087},
    {"7e-2", 44100, 3087},
    {"0.7E-1", 44100, 3087},
    {"0.0700000000000000000001", 44100, 3088},
    {"0.0699999999999999999999", 44100, 3087},
    {"0.5", 44100, 22050},
    {"1.5", 44100, 66150},
    {"2", 1, 2},
    {"2.5", 1, 3},
    {"0", 44100, 0},
    {"-0", 44100, 0},
    {"+0.00", 48000, 0},
    {"0e5", 48000, 0},
    {"1e-400", 44100, 1}, // after time 0, however little
    {"1e-5", 44100, 1},
    {"1e-5", 100000, 1},
    {"1.00001e-5", 100000, 2},
    {"100", 384000, 38400000},
    {"209146758205323", 44100, 9223372036854744300},
    {"209146758205324", 44100, kNever},
    {"1e300", 44100, kNever},
    {"1e19", 1, kNever},
    {"9223372036854775806", 1, 9223372036854775806},
    {"9223372036854775806.5", 1, kNever},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.time) + " at " + std::to_string(c.rate));
    EXPECT_EQ(FirstFrameAt(c.time, c.rate), c.frame);
  }
  // A setting keeps its time as written, for this.
  Setting s;
  std::string error;
  ASSERT_TRUE(ParseSetting("Gain@0.07s=60", Controls(), s, error)) << error;
  EXPECT_EQ(s.time, "0.07");
  EXPECT_EQ(FirstFrameAt(s.time, 44100), 3087);
}

TEST(HostSetting, RefusedSettingsSayWhyInOneLineAndLeaveTheResultAlone)
{
  struct Case
  {
    const char* text;
    const char* why;
  };
  // Names must match in case and spaces. Values must be plain decimals, so hex, nan, inf,
  // surrounding spaces, commas and values that overflow a double are refused as not numbers.
  // 1e-400 underflows to 0 and then fails the range check. A list value takes an entry text or a
  // whole index from 0 to n-1, and a time must be a non-negative number with an optional s.
  const Case cases[] = {
    {"Gain", "expected NAME=VALUE"},
    {"", "expected NAME=VALUE"},
    {"Foo=1", "no parameter is called \"Foo\""},
    {"gain=60", "no parameter is called \"gain\""},
    {" Gain=60", "no parameter is called \" Gain\""},
    {"=60", "no parameter is called \"\""},
    {"Gain=", "no value given"},
    {"Gain=abc", "\"abc\" is not a number"},
    {"Gain=1e999", "\"1e999\" is not a number"},
    {"Gain=-1e999", "\"-1e999\" is not a number"},
    {"Gain=nan", "\"nan\" is not a number"},
    {"Gain=inf", "\"inf\" is not a number"},
    {"Gain=0x10", "\"0x10\" is not a number"},
    {"Gain= 60", "\" 60\" is not a number"},
    {"Gain=60 ", "\"60 \" is not a number"},
    {"Gain=6,0", "\"6,0\" is not a number"},
    {"Gain=.", "\".\" is not a number"},
    {"Gain=1e", "\"1e\" is not a number"},
    {"Gain=--1", "\"--1\" is not a number"},
    {"Gain=200", "200 is out of range (1.8 to 100)"},
    {"Gain=1.7999999", "1.7999999 is out of range (1.8 to 100)"},
    {"Gain=0", "0 is out of range (1.8 to 100)"},
    {"Threshold=0", "0 is out of range (-90 to -10)"},
    {"Gain=1e-400", "0 is out of range"}, // underflows to 0: a number, but too small
    {"Cabinet=Omblin", "\"Omblin\" is not one of \"Vorgal Cab\", \"Tessik Cab\", \"Omblin Cab\" (or 0 to 2)"},
    {"Cabinet=omblin cab", "is not one of"},
    {"Cabinet=3", "is not one of"},
    {"Cabinet=-1", "is not one of"},
    {"Cabinet=1.5", "is not one of"},
    {"Preamp=nan", "is not one of"},
    {"Gain@=60", "the time \"\" is not a number of seconds"},
    {"Gain@s=60", "the time \"s\" is not a number of seconds"},
    {"Gain@-1=60", "the time \"-1\" is not a number of seconds, 0 or above"},
    {"Gain@1e999=60", "the time \"1e999\" is not a number"},
    {"Gain@nan=60", "the time \"nan\" is not a number"},
    {"Gain@1.5ms=60", "the time \"1.5ms\" is not a number"},
    {"Gain@1@2=60", "the time \"1@2\" is not a number"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    Setting s;
    // This is a marker value: a refused setting must leave the Setting it was given untouched.
    s.control = 77;
    std::string error;
    EXPECT_FALSE(ParseSetting(c.text, Controls(), s, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    // The message must begin with this prefix, which quotes the whole setting text.
    EXPECT_EQ(error.find(std::string("setting '") + c.text + "': "), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(s.control, 77);
  }
}

TEST(HostSetting, ParseSettingsStopsAtTheFirstBadOneAndKeepsOrder)
{
  // out starts with one element so the test can see that a failed call leaves it as it was, while
  // a successful call replaces its contents in input order.
  std::vector<Setting> out(1);
  std::string error;
  // The message names the first bad setting, Gain=x.
  EXPECT_FALSE(ParseSettings({"Gain=60", "Gain=x", "Foo=1"}, Controls(), out, error));
  EXPECT_NE(error.find("Gain=x"), std::string::npos);
  EXPECT_EQ(out.size(), 1u);
  ASSERT_TRUE(ParseSettings({"Gain=100", "Gain=1.8"}, Controls(), out, error));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].controlValue, 2147483647);
  EXPECT_EQ(out[1].controlValue, kLowest);
}

TEST(HostSetting, ConversionsMatchTheLibrarysFormulas)
{
  // Linear: a default of the plug-in's controls, and limits at both ends.
  EXPECT_EQ(DoubleToLongControl(21500, 3000, 21900), 2056584868);
  EXPECT_EQ(DoubleToLongControl(-1e300, 0, 100), kLowest);
  EXPECT_EQ(DoubleToLongControl(1e300, 0, 100), 2147483647);
  // NaN and values below the range map to kLowest, and values above it map to the maximum.
  EXPECT_EQ(DoubleToLongControl(std::numeric_limits<double>::quiet_NaN(), 0, 100), kLowest);
  EXPECT_EQ(DoubleToLongControl(5, 1, 1), kLowest); // an empty range does not divide by zero
  // List: entries spread over the whole range, limited to it.
  EXPECT_EQ(LongToLongControl(0, 0, 2), kLowest);
  EXPECT_EQ(LongToLongControl(1, 0, 2), 0);
  EXPECT_EQ(LongToLongControl(2, 0, 2), 2147483647);
  EXPECT_EQ(LongToLongControl(9, 0, 2), 2147483647);
  EXPECT_EQ(LongToLongControl(-9, 0, 2), kLowest);
  EXPECT_EQ(LongToLongControl(1, 0, 1), 2147483647);
  // A plain list value truncates to its entry, as a restored 0.5 does.
  const std::vector<ControlSpec> c = Controls();
  // For a list control the plain value is truncated and then clamped, so 0.5 is entry 0, 1.99
  // entry 1 and 7.0 the last entry. For Gain, 28.22 gives the same value as in the parse table.
  EXPECT_EQ(ControlValueOfPlain(c[3], 0.5), kLowest);
  EXPECT_EQ(ControlValueOfPlain(c[4], 1.99), 0);
  EXPECT_EQ(ControlValueOfPlain(c[4], 7.0), 2147483647);
  EXPECT_EQ(ControlValueOfPlain(c[4], std::numeric_limits<double>::quiet_NaN()), kLowest);
  EXPECT_EQ(ControlValueOfPlain(c[1], 28.22), -991953751);
}

TEST(HostSetting, NumbersAreShownShortAndExact)
{
  // ShortestText gives the shortest text that reads back as the same double, so 60.000000005448236
  // keeps all its digits and very large numbers use exponent form.
  EXPECT_EQ(ShortestText(28.22), "28.22");
  EXPECT_EQ(ShortestText(200), "200");
  EXPECT_EQ(ShortestText(-90), "-90");
  EXPECT_EQ(ShortestText(60.000000005448236), "60.000000005448236");
  EXPECT_EQ(ShortestText(1e300), "1e+300");
}

TEST(HostCommandLine, ArgumentsSortIntoOptionsSettingsAndFiles)
{
  // SplitArguments is given the options that take a value and the flags that take none. Gain=60
  // and Threshold=-40 become settings and in.wav becomes a file. After "--", every argument, even
  // --odd and a=b.wav, is a file. A flag is stored with an empty value.
  Arguments a;
  std::string error;
  ASSERT_TRUE(
    SplitArguments({"--block", "32", "Gain=60", "in.wav", "--bypass", "Threshold=-40", "--", "--odd", "a=b.wav"},
                   {"--block", "--state"}, {"--bypass"}, a, error))
    << error;
  EXPECT_EQ(a.options, (std::map<std::string, std::string>{{"--block", "32"}, {"--bypass", ""}}));
  EXPECT_EQ(a.settings, (std::vector<std::string>{"Gain=60", "Threshold=-40"}));
  EXPECT_EQ(a.files, (std::vector<std::string>{"in.wav", "--odd", "a=b.wav"}));

  // --name=value wherever --name value; a value may hold "=" itself.
  ASSERT_TRUE(SplitArguments({"--block=32", "--state=a=b.state", "--bypass", "in.wav"}, {"--block", "--state"},
                             {"--bypass"}, a, error))
    << error;
  EXPECT_EQ(a.options,
            (std::map<std::string, std::string>{{"--block", "32"}, {"--state", "a=b.state"}, {"--bypass", ""}}));
  EXPECT_EQ(a.files, std::vector<std::string>{"in.wav"});

  struct Bad
  {
    std::vector<std::string> args;
    const char* why;
  };
  // An option may be given once, in either form. A value option needs a non-empty value, a flag
  // refuses one, and an empty argument anywhere, even after "--", is refused.
  const Bad bad[] = {
    {{"--frob"}, "unknown option '--frob'"},
    {{"--block"}, "option '--block' needs a value"},
    {{"--bypass", "--bypass"}, "option '--bypass' given twice"},
    {{"--block", "1", "--block", "2"}, "option '--block' given twice"},
    {{"--block=1", "--block", "2"}, "option '--block' given twice"},
    {{"--frob=32"}, "unknown option '--frob'"},
    {{"--block="}, "option '--block' needs a value"},
    {{"--block", ""}, "option '--block' needs a value"},
    {{"--bypass=1"}, "option '--bypass' takes no value"},
    {{"Gain=60", ""}, "an argument is empty"},
    {{"", "out.wav"}, "an argument is empty"},
    {{"--", ""}, "an argument is empty"},
  };
  for (const Bad& b : bad)
  {
    // A failure must leave a as it was, which the untouched file entry shows.
    a = Arguments();
    a.files = {"untouched"};
    EXPECT_FALSE(SplitArguments(b.args, {"--block"}, {"--bypass"}, a, error));
    EXPECT_EQ(error, b.why);
    EXPECT_EQ(a.files, std::vector<std::string>{"untouched"});
  }
}

TEST(HostCommandLine, Counts)
{
  // ParseCount accepts only plain digits within the given inclusive bounds. Signs, decimals,
  // exponents, spaces and out-of-range values are refused, and v keeps its old value.
  long v = -1;
  EXPECT_TRUE(ParseCount("32", 1, 65536, v));
  EXPECT_EQ(v, 32);
  EXPECT_TRUE(ParseCount("65536", 1, 65536, v));
  EXPECT_EQ(v, 65536);
  for (const char* bad : {"0", "65537", "", "-1", "+5", "1.0", "1e3", "999999999999999999999", " 5", "5 "})
  {
    v = -1;
    EXPECT_FALSE(ParseCount(bad, 1, 65536, v)) << bad;
    EXPECT_EQ(v, -1);
  }
}
