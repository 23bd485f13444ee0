// info: what the bundle is, and every host control as the user sets it.
#include "HostRun.h"

using HostInfo = HostProgram;

TEST_F(HostInfo, ListsEveryHostControlWithItsRangeTextsAndDefault)
{
  // Every listed control is checked against its exact expected line, in order.
  const HostResult r = Run({"info"});
  ASSERT_EQ(r.code, 0) << r.err;
  // A successful info run prints nothing to standard error.
  EXPECT_EQ(r.err, "");
  const char* const lines[] = {
    "host controls 14 (set one with NAME=VALUE; a list takes a text or its number)\n",
    "   1 Master Bypass  on/off: \"Off\" (0), \"On\" (1); default \"Off\"\n",
    "   2 Gain           1.8 to 100; default 28.22\n",
    "   3 Input          0 to 100; default 25\n",
    "   4 Master         0 to 100; default 25\n",
    "   5 Lowpass        3000 to 21900; default 21500\n",
    "   6 Highpass       20 to 400; default 20\n",
    "   7 Bass           0 to 100; default 36\n",
    "   8 Mid            0 to 100; default 52\n",
    "   9 Treb           0 to 100; default 66.6\n",
    "  10 Crush          0 to 100; default 52\n",
    "  11 Depth          0 to 100; default 31\n",
    "  12 Preamp         list: \"Vorgal\" (0), \"Tessik\" (1); default \"Vorgal\"\n",
    "  13 Cabinet        list: \"Vorgal Cab\" (0), \"Tessik Cab\" (1), \"Omblin Cab\" (2); default \"Vorgal Cab\"\n",
    "  14 Threshold      -90 to -10; default -90\n",
  };
  size_t at = r.out.find(lines[0]);
  ASSERT_NE(at, std::string::npos) << r.out;
  for (const char* line : lines)
  {
    // Each line is compared at a running offset, so the lines must be consecutive and in this
    // order.
    EXPECT_EQ(r.out.compare(at, std::string(line).size(), line), 0) << "expected " << line << "at\n"
                                                                    << r.out.substr(at);
    at += std::string(line).size();
  }
  // The list ends the output: nothing may follow its last line.
  EXPECT_EQ(at, r.out.size()); // the last lines
  // What it lists is what a setting takes: each default, typed in, is the default.
  ASSERT_EQ(Run({"state", "save", "default.state"}).code, 0);
  // Typing the defaults as listed, including a list entry by its text, must give a state equal to
  // the saved one.
  EXPECT_EQ(
    Run({"state", "compare", "default.state", "Gain=28.22", "Lowpass=21500", "Treb=66.6", "Cabinet=Vorgal Cab"}).out,
    "equal\n");
}
