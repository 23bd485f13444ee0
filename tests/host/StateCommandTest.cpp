// state save / show / compare, and state files that are not records.
#include "HostRun.h"

#include <cstring>
#include <fstream>

namespace
{
// The bytes are written in binary mode so no newline translation alters them.
void WriteBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the i-th 8-byte double of a state record, counting from byte 56; memcpy avoids reading a
// double from an unaligned address.
double Value(const std::string& record, int i)
{
  double v;
  std::memcpy(&v, record.data() + 56 + 8 * i, 8);
  return v;
}
} // namespace

using HostState = HostProgram;

TEST_F(HostState, SaveWritesTheRecordOfAnInstanceWithTheSettings)
{
  // With no settings, save writes the instance's starting values: a 168-byte record whose header
  // is compared byte for byte.
  HostResult r = Run({"state", "save", "default.state"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string defaults = Slurp(Path("default.state"));
  ASSERT_EQ(defaults.size(), 168u);
  const unsigned char header[] = {168, 0,   0,   0,   1,   0,   0,   0,   'q', 'm', 'k', 'z', 'p',
                                  'v', 'k', 'z', '1', 'N', 'F', 'E', 'p', 'v', 'k', 'z', 0};
  EXPECT_EQ(std::memcmp(defaults.data(), header, sizeof header), 0);
  EXPECT_EQ(Value(defaults, 0), 28.22);
  EXPECT_EQ(Value(defaults, 12), -90.0);

  // Named settings change only their own slots, here 0, 10, 11 and 12. List entries are stored as
  // plain indices, so Tessik is 1.0 and Omblin Cab is 2.0. Slot 1, which no setting names, keeps
  // 25.
  r = Run({"state", "save", "Gain=100", "Cabinet=Omblin Cab", "Preamp=Tessik", "Threshold=-10", "set.state"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string set = Slurp(Path("set.state"));
  ASSERT_EQ(set.size(), 168u);
  EXPECT_EQ(Value(set, 0), 100.0);
  EXPECT_EQ(Value(set, 10), 1.0);
  EXPECT_EQ(Value(set, 11), 2.0);
  EXPECT_EQ(Value(set, 12), -10.0);
  EXPECT_EQ(Value(set, 1), 25.0);

  // Bad settings, timed ones and the bypass, which the record does not hold, are
  // refused in one line, and nothing is written.
  for (const char* bad : {"Gain=abc", "Gain@1=50", "Foo=1", "Master Bypass=On", "Master Bypass=Off"})
  {
    r = Run({"state", "save", bad, "bad.state"});
    // Exit code 2 marks a refused command line, and the newline count checks that the message
    // fills exactly one line.
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists("bad.state")) << bad;
  }
  EXPECT_NE(Run({"state", "save", "Master Bypass=On", "bad.state"}).err.find("the saved state holds no bypass"),
            std::string::npos);
  // Only the two good saves left files behind.
  EXPECT_EQ(Listing(), (std::set<std::string>{"default.state", "set.state"}));
}

TEST_F(HostState, ShowPrintsTheHeaderAndTheNamedValues)
{
  ASSERT_EQ(Run({"state", "save", "Cabinet=Tessik Cab", "Gain=100", "s.state"}).code, 0);
  const HostResult r = Run({"state", "show", "s.state"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Show prints the header fields, then one line per slot with its index, control name and value.
  // A list control adds its entry text, and a slot with no control says so.
  for (const char* line : {"total size  168\n", "maker ID    'zkmq'\n", "plug-in ID  'zkvp'\n",
                           "type ID     'EFN1'\n", "chunk ID    'zkvp'\n", " 0 Gain         100\n",
                           " 7 Treb         66.6\n", "11 Cabinet      1  (Tessik Cab)\n",
                           "10 Preamp       0  (Vorgal)\n", "12 Threshold    -90\n", "13 (no control) 0\n"})
  {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
  }
}

TEST_F(HostState, CompareAnswersWithItsExitCode)
{
  ASSERT_EQ(Run({"state", "save", "Gain=60", "s.state"}).code, 0);
  struct Case
  {
    std::vector<std::string> settings;
    int code;
    const char* out;
  };
  // When not equal, each value that differs by the plug-in's test, file and instance.
  const Case cases[] = {
    {{"Gain=60"}, 0, "equal\n"},
    {{"Gain=60", "Input=25"}, 0, "equal\n"},
    {{}, 1, "not equal\n  Gain: 60.000000005448236 in the file, 28.22 in the instance\n"},
    {{"Gain=61"}, 1, "not equal\n  Gain: 60.000000005448236 in the file, 61.000000009313226 in the instance\n"},
    {{"Gain=60", "Cabinet=2"},
     1,
     "not equal\n  Cabinet: 0 (Vorgal Cab) in the file, 2 (Omblin Cab) in the instance\n"},
    {{"Gain=60.0001"}, 1, "not equal\n  Gain: 60.000000005448236 in the file, 60.0000999895856 in the instance\n"},
    {{"Gain=60.000001"}, 0, "equal\n"}, // within the plug-in's tolerance
    {{"Threshold=-89", "Treb=0"},
     1,
     "not equal\n  Gain: 60.000000005448236 in the file, 28.22 in the instance\n"
     "  Treb: 66.6 in the file, 0 in the instance\n  Threshold: -90 in the file, -89.00000000349246 in the "
     "instance\n"},
    {{"Gain=x"}, 2, ""},
    {{"Gain=60", "Master Bypass=On"}, 2, ""}, // the record holds no bypass
  };
  // Compare exits 0 when the instance matches the file, 1 with each differing value listed, and 2
  // on a bad setting, with nothing printed in that case. Values go through the control conversion,
  // so Gain=60 reads back as 60.000000005448236, and 60.000001 is still within tolerance of it.
  for (const Case& c : cases)
  {
    std::vector<std::string> args = {"state", "compare", "s.state"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const HostResult r = Run(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(HostState, FilesThatAreNotRecordsAreRefused)
{
  // Each copy of a good record changes one byte, and the case names say which header field it
  // belongs to.
  ASSERT_EQ(Run({"state", "save", "good.state"}).code, 0);
  const std::string good = Slurp(Path("good.state"));
  std::string otherMaker = good;
  otherMaker[8] = 'x';
  std::string otherPlugIn = good;
  otherPlugIn[12] = 'x';
  std::string otherChunk = good;
  otherChunk[20] = 'x';
  std::string wrongSize = good;
  // The size field no longer says 168, while the file itself keeps 168 bytes.
  wrongSize[0] = 112;
  struct Case
  {
    const char* name;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
    {"maker.state", otherMaker, "-7157"},
    {"plugin.state", otherPlugIn, "-7157"},
    {"chunk.state", otherChunk, "-7157"},
    {"size.state", wrongSize, "exactly 168 bytes"},
    {"short.state", good.substr(0, 167), "exactly 168 bytes"},
    {"long.state", good + "x", "exactly 168 bytes"},
    {"empty.state", "", "exactly 168 bytes"},
    {"text.state", "Gain=60\n", "exactly 168 bytes"},
  };
  WriteAudio("in.wav", Mono(Signal(441, 55.0)));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), c.bytes);
    // The same bad file is refused by render and show with code 1 and by compare with code 2. Each
    // gives the same reason in one line and produces no output.
    HostResult r = Run({"render", "--state", c.name, "in.wav", "out.wav"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists("out.wav"));
    r = Run({"state", "show", c.name});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    r = Run({"state", "compare", c.name});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  }
  // A missing file and a directory cannot be read as records either.
  for (const char* name : {"missing.state", "."})
  {
    EXPECT_EQ(Run({"render", "--state", name, "in.wav", "out.wav"}).code, 1) << name;
    EXPECT_EQ(Run({"state", "show", name}).code, 1) << name;
  }
  EXPECT_FALSE(Exists("out.wav"));
}
