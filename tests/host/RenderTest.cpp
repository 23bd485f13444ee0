// The host program end to end: renders, bypass, channels, automation and saved state.
#include "HostRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The first frame where the two differ by more than `tolerance`.
size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b, float tolerance = 0.0f)
{
  size_t i = 0;
  while (i < a.size() && i < b.size() && std::fabs(a[i] - b[i]) <= tolerance) ++i;
  return i;
}

bool AllFinite(const std::vector<float>& v)
{
  for (float x : v)
  {
    if (!std::isfinite(x)) return false;
  }
  return true;
}
} // namespace

using HostRender = HostProgram;

TEST_F(HostRender, RestoringASavedStateRendersTheSameAsTheSettings)
{
  WriteAudio("in.wav", Mono(Signal(22050, 55.0)));
  const std::vector<std::string> settings = {"Gain=70",   "Cabinet=Tessik Cab", "Preamp=Tessik",
                                             "Bass=61.5", "Threshold=-60",      "Lowpass=9000"};
  std::vector<std::string> render = {"render", "in.wav", "set.wav"};
  render.insert(render.begin() + 1, settings.begin(), settings.end());
  ASSERT_EQ(Run(render).code, 0);
  std::vector<std::string> save = {"state", "save"};
  save.insert(save.end(), settings.begin(), settings.end());
  save.push_back("saved.state");
  ASSERT_EQ(Run(save).code, 0);
  ASSERT_EQ(Run({"render", "--state", "saved.state", "in.wav", "restored.wav"}).code, 0);

  const Audio in = ReadAudio("in.wav"), set = ReadAudio("set.wav"), restored = ReadAudio("restored.wav");
  EXPECT_EQ(set.Frames(), in.Frames());
  EXPECT_EQ(restored.samples, set.samples);
  EXPECT_NE(set.samples, in.samples);
  EXPECT_TRUE(AllFinite(set.samples));
  // A state with other settings renders differently.
  ASSERT_EQ(Run({"state", "save", "Gain=20", "other.state"}).code, 0);
  ASSERT_EQ(Run({"render", "--state", "other.state", "in.wav", "other.wav"}).code, 0);
  EXPECT_NE(ReadAudio("other.wav").samples, set.samples);
}

TEST_F(HostRender, BypassGivesTheInputBackBitForBit)
{
  std::vector<float> s = Signal(5000, 41.2);
  s[10] = 1.5f; // above full scale: a float file keeps it
  s[11] = -1.5f;
  s[12] = 1e-40f; // subnormal
  s[13] = -0.0f;
  WriteAudio("in.wav", Mono(s));
  for (const char* block : {"512", "32", "1"})
  {
    SCOPED_TRACE(block);
    const HostResult r = Run({"render", "--bypass", "--block", block, "Gain=100", "in.wav", "out.wav"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Audio out = ReadAudio("out.wav");
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(out.samples.size(), s.size());
    EXPECT_EQ(std::memcmp(out.samples.data(), s.data(), s.size() * sizeof(float)), 0);
  }
}

TEST_F(HostRender, EachChannelIsRenderedAsIfAlone)
{
  const std::vector<float> left = Signal(9000, 55.0), right = Signal(9000, 82.4, 0.8);
  Audio stereo;
  stereo.channels = 2;
  for (size_t i = 0; i < left.size(); ++i)
  {
    stereo.samples.push_back(left[i]);
    stereo.samples.push_back(right[i]);
  }
  WriteAudio("stereo.wav", stereo);
  WriteAudio("left.wav", Mono(left));
  WriteAudio("right.wav", Mono(right));
  const std::vector<std::string> common = {"--block", "32", "Gain=80", "Gain@0.1=20", "Cabinet@0.15=Omblin Cab"};
  for (const char* name : {"stereo", "left", "right"})
  {
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), common.begin(), common.end());
    args.push_back(std::string(name) + ".wav");
    args.push_back(std::string(name) + "-out.wav");
    const HostResult r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  const Audio out = ReadAudio("stereo-out.wav");
  ASSERT_EQ(out.channels, 2);
  ASSERT_EQ(out.Frames(), left.size());
  EXPECT_EQ(out.Channel(0), ReadAudio("left-out.wav").samples);
  EXPECT_EQ(out.Channel(1), ReadAudio("right-out.wav").samples);
  EXPECT_NE(out.Channel(0), out.Channel(1));
}

TEST_F(HostRender, ATimedChangeTakesEffectOnItsFrame)
{
  WriteAudio("in.wav", Mono(Signal(33075, 55.0)));
  ASSERT_EQ(Run({"render", "in.wav", "plain.wav"}).code, 0);
  // 0.5 s is frame 22050, inside a block of 512: the block is split there.
  ASSERT_EQ(Run({"render", "Gain@0.5=90", "in.wav", "timed.wav"}).code, 0);
  // A time no file reaches changes nothing, and overflows nothing.
  ASSERT_EQ(Run({"render", "Gain@1e300=90", "in.wav", "never.wav"}).code, 0);
  // At time 0 it is the same as an untimed setting.
  ASSERT_EQ(Run({"render", "Gain@0=90", "in.wav", "zero.wav"}).code, 0);
  ASSERT_EQ(Run({"render", "Gain=90", "in.wav", "untimed.wav"}).code, 0);

  const std::vector<float> plain = ReadAudio("plain.wav").samples, timed = ReadAudio("timed.wav").samples;
  // Nothing changes before that frame, and the change shows at once (the chain's gain
  // may reach the output a frame later). Splitting the block may change how the
  // convolution engines round: frames before the change match to float rounding.
  const size_t first = FirstDifference(plain, timed, 5e-7f);
  EXPECT_GE(first, 22050u);
  EXPECT_LE(first, 22051u);
  EXPECT_EQ(ReadAudio("never.wav").samples, plain);
  EXPECT_EQ(ReadAudio("zero.wav").samples, ReadAudio("untimed.wav").samples);

  // A decimal time that names a frame exactly gives that frame, whatever its double
  // makes of it (0.07 × 44100 is 3087.0000000000005 in doubles). The master level
  // reaches the output on its own frame; before it, the split block may differ only by
  // the engines' rounding.
  struct Exact
  {
    int rate;
    const char* setting;
    size_t frame;
  };
  const Exact exact[] = {
    {44100, "Master@0.07=80", 3087}, {44100, "Master@0.07s=80", 3087},       {44100, "Master@7e-2=80", 3087},
    {48000, "Master@0.017=80", 816}, {48000, "Master@0.0170000001=80", 817}, {44100, "Master@0.5=80", 22050},
  };
  for (const Exact& e : exact)
  {
    SCOPED_TRACE(e.setting);
    WriteAudio("rate.wav", Mono(Signal(26460, 55.0), e.rate));
    ASSERT_EQ(Run({"render", "rate.wav", "before.wav"}).code, 0);
    ASSERT_EQ(Run({"render", e.setting, "rate.wav", "after.wav"}).code, 0);
    EXPECT_EQ(FirstDifference(ReadAudio("before.wav").samples, ReadAudio("after.wav").samples, 5e-7f), e.frame);
  }
}

TEST_F(HostRender, SettingsByValueTextOrIndexAndTheirFailures)
{
  WriteAudio("in.wav", Mono(Signal(4410, 55.0)));
  struct Case
  {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
    {{"Gain=60"}, 0},
    {{"Cabinet=Omblin Cab"}, 0},
    {{"Preamp=Tessik"}, 0},
    {{"Threshold=-40"}, 0},
    {{"Gain=60", "Cabinet=Omblin Cab", "Preamp=Tessik", "Threshold=-40", "Lowpass=21900", "Highpass=20"}, 0},
    {{"--bits", "16"}, 0},
    {{"--bits", "24"}, 0},
    {{"--block", "65536"}, 0},
    {{"--block=64", "--bits=24"}, 0},
    {{"--state=missing.state"}, 1},
    {{"--block="}, 2},
    {{"--bypass=on"}, 2},
    {{"Gain=abc"}, 2},
    {{"Foo=1"}, 2},
    {{"Gain=1e999"}, 2},
    {{"Gain=nan"}, 2},
    {{"Gain="}, 2},
    {{"Gain=200"}, 2},
    {{"Threshold=0"}, 2},
    {{"Cabinet=Omblin"}, 2},
    {{"Cabinet=3"}, 2},
    {{"Gain@-1=60"}, 2},
    {{"Gain=60", "Gain=x"}, 2},
    {{"--block", "0"}, 2},
    {{"--block", "65537"}, 2},
    {{"--block", "x"}, 2},
    {{"--bits", "8"}, 2},
    {{"--bits", "20"}, 2},
    {{"--frob"}, 2},
    {{"--state", "missing.state"}, 1},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("in.wav");
    args.push_back("out.wav");
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const HostResult r = Run(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(Exists("out.wav"), c.code == 0);
    if (c.code != 0)
    {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err; // one line
      EXPECT_EQ(r.err.rfind("droskavel-host: ", 0), 0u) << r.err;
    }
    unlink(Path("out.wav").c_str());
    EXPECT_EQ(Listing(), std::set<std::string>{"in.wav"}); // no temporary file left behind
  }

  // A list entry by its text or by its number is the same setting.
  ASSERT_EQ(Run({"render", "Cabinet=Omblin Cab", "in.wav", "text.wav"}).code, 0);
  ASSERT_EQ(Run({"render", "Cabinet=2", "in.wav", "index.wav"}).code, 0);
  ASSERT_EQ(Run({"render", "in.wav", "default.wav"}).code, 0);
  EXPECT_EQ(ReadAudio("text.wav").samples, ReadAudio("index.wav").samples);
  EXPECT_NE(ReadAudio("text.wav").samples, ReadAudio("default.wav").samples);
}

TEST_F(HostRender, CommandLineShapes)
{
  WriteAudio("in.wav", Mono(Signal(441, 55.0)));
  struct Case
  {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
    {{"render"}, 2},                            // no output
    {{"render", "a.wav", "b.wav", "c.wav"}, 2}, // one file too many
    {{"render", "--help"}, 0},
    {{"--help"}, 0},
    {{}, 2},
    {{"frob"}, 2},
    {{"state"}, 2},
    {{"state", "frob", "x"}, 2},
    {{"state", "save"}, 2},
    {{"state", "show"}, 2},
    {{"state", "compare"}, 2},
    // An empty argument (a script's empty variable) is never "no file".
    {{"render", "", "out.wav"}, 2},
    {{"render", "in.wav", ""}, 2},
    {{"render", ""}, 2},
    {{"render", "--state", "", "in.wav", "out.wav"}, 2},
    {{"state", "save", ""}, 2},
    {{"state", "show", ""}, 2},
    {{"editor", ""}, 2},
    {{"editor", "--snapshot", ""}, 2},
    // A picture goes to a .png file.
    {{"editor", "--snapshot", "picture.txt"}, 2},
    {{"editor", "--snapshot", "picture"}, 2},
    {{"editor", "--snapshot=picture.jpg"}, 2},
  };
  for (const Case& c : cases)
  {
    std::string shown;
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const HostResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    // One line per error: no usage dumped on top of it (only a bare call shows it).
    if (c.code != 0 && !c.args.empty())
    {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  EXPECT_NE(Run({"frob"}).err.find("--help"), std::string::npos); // with a hint where to look
  // The bundle option, given before the command, in both forms.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--bundle"}, {"--bundle="}, {"--bundle", ""}})
  {
    const HostResult r = RunWithoutBundle(args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("--bundle needs a value"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(RunWithoutBundle({std::string("--bundle=") + DROSKAVEL_BUNDLE_DIR, "info"}).code, 0);
  const HostResult help = Run({"render", "--help"});
  EXPECT_NE(help.out.find("render [OPTIONS]"), std::string::npos);
  EXPECT_EQ(Listing(), std::set<std::string>{"in.wav"});
  // A file whose name starts with "-" or holds "=" follows "--".
  ASSERT_EQ(Run({"render", "--", "in.wav", "-odd=name.wav"}).code, 0);
  EXPECT_TRUE(Exists("-odd=name.wav"));
  // Counts read as English.
  WriteAudio("one.wav", Mono({0.25f}));
  EXPECT_EQ(Run({"render", "one.wav", "one-out.wav"}).out, "wrote one-out.wav: 1 frame, 1 channel, 44100 Hz\n");
}

TEST_F(HostRender, OtherSampleRatesAndIntegerOutput)
{
  std::vector<float> s = Signal(4800, 55.0);
  s[5] = 1.5f;
  s[6] = -1.5f;
  WriteAudio("in48.wav", Mono(s, 48000));
  HostResult r = Run({"render", "in48.wav", "out48.wav"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("44100"), std::string::npos); // a note that the amplifier is voiced for 44100 Hz
  EXPECT_EQ(ReadAudio("out48.wav").sampleRate, 48000);

  // Integer output saturates at full scale instead of wrapping round, and says how
  // many samples it clipped.
  r = Run({"render", "--bypass", "--bits", "16", "in48.wav", "out16.wav"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("2 samples beyond full scale clipped in the 16-bit output\n"), std::string::npos) << r.err;
  Audio out = ReadAudio("out16.wav");
  EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(out.samples[5], 32767.0f / 32768.0f);
  EXPECT_EQ(out.samples[6], -1.0f);
  r = Run({"render", "--bypass", "--bits", "24", "in48.wav", "out24.flac"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("2 samples beyond full scale clipped in the 24-bit output\n"), std::string::npos) << r.err;
  out = ReadAudio("out24.flac");
  EXPECT_EQ(out.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
  EXPECT_EQ(out.samples[6], -1.0f);
  EXPECT_NEAR(out.samples[100], s[100], 0.5 / 8388608.0);

  // Each sample goes to the nearest step (a tie to the even one); only those beyond
  // full scale count as clipped.
  for (const int bits : {16, 24})
  {
    SCOPED_TRACE(bits);
    const float lsb = bits == 16 ? 1.0f / 32768.0f : 1.0f / 8388608.0f;
    const float top = bits == 16 ? 32767.0f : 8388607.0f;
    struct Step
    {
      float in;
      float steps;
    };
    const Step steps[] = {{0.7f, 1},  {-0.3f, 0},  {1.3f, 1},  {-1.7f, -2},       {0.5f, 0},           {1.5f, 2},
                          {-0.5f, 0}, {-2.5f, -2}, {top, top}, {top + 0.5f, top}, {-top - 1, -top - 1}};
    std::vector<float> in;
    for (const Step& x : steps) in.push_back(x.in * lsb);
    in.push_back(1.0f);  // clipped
    in.push_back(-1.0f); // full scale, not clipped
    WriteAudio("steps.wav", Mono(in));
    r = Run({"render", "--bypass", "--bits", std::to_string(bits), "steps.wav", "steps-out.wav"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("note: 2 samples beyond full scale clipped"), std::string::npos) << r.err;
    out = ReadAudio("steps-out.wav");
    ASSERT_EQ(out.samples.size(), in.size());
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(out.samples[i] / lsb, steps[i].steps) << steps[i].in;
    EXPECT_EQ(out.samples[std::size(steps)], top * lsb);
    EXPECT_EQ(out.samples[std::size(steps) + 1], -1.0f);
  }
  // Nothing clipped, nothing said; float output clips nothing.
  WriteAudio("in.wav", Mono(Signal(4800, 55.0)));
  r = Run({"render", "--bypass", "--bits", "16", "in.wav", "quiet.wav"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  r = Run({"render", "--bypass", "in48.wav", "float.wav"});
  EXPECT_EQ(r.err.find("clipped"), std::string::npos) << r.err;
  r = Run({"render", "--bypass", "in48.wav", "out.aiff"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadAudio("out.aiff").samples, s);
  // FLAC holds no floats, and an unknown extension says which ones it knows.
  EXPECT_EQ(Run({"render", "in48.wav", "float.flac"}).code, 1);
  EXPECT_EQ(Run({"render", "in48.wav", "out.mp3"}).code, 1);
  EXPECT_FALSE(Exists("float.flac"));
  EXPECT_FALSE(Exists("out.mp3"));
}

TEST_F(HostRender, TheBuiltInPhraseIsTheSameOnEveryRun)
{
  HostResult r = Run({"render", "--bypass", "dry.wav"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Run({"render", "--bypass", "dry2.wav"}).code, 0);
  ASSERT_EQ(Run({"render", "demo.wav"}).code, 0);
  EXPECT_EQ(Slurp(Path("dry.wav")), Slurp(Path("dry2.wav"))); // byte for byte: no time stamps
  const Audio dry = ReadAudio("dry.wav"), demo = ReadAudio("demo.wav");
  EXPECT_EQ(dry.channels, 1);
  EXPECT_EQ(dry.sampleRate, 44100);
  EXPECT_GE(dry.Frames(), 44100u * 3);
  float peak = 0;
  for (float v : dry.samples) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.5f, 1e-6f);
  EXPECT_EQ(demo.Frames(), dry.Frames());
  EXPECT_NE(demo.samples, dry.samples);
  EXPECT_TRUE(AllFinite(demo.samples));
}
