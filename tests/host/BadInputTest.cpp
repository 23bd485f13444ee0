// Input the host must refuse: a one-line error, a non-zero exit, no output and no
// temporary file left behind, and the input untouched.
#include "HostRun.h"

#include <fstream>
#include <sys/stat.h>

namespace
{
void WriteBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

using HostBadInput = HostProgram;

TEST_F(HostBadInput, RefusedInputLeavesNothingBehind)
{
  // Whole files to cut down or to copy under another name.
  WriteAudio("whole.wav", Mono(Signal(11025, 55.0)));
  WriteAudio("whole.aiff", Mono(Signal(11025, 55.0)), SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
  WriteAudio("whole.flac", Mono(Signal(11025, 55.0)), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  WriteAudio("silent.wav", Mono({}));
  const std::string wav = Slurp(Path("whole.wav")), aiff = Slurp(Path("whole.aiff")), flac = Slurp(Path("whole.flac"));

  struct Case { const char* name; std::string bytes; const char* why; };
  const Case cases[] = {
    {"cut-data.wav", wav.substr(0, wav.size() / 2), "truncated"},
    {"cut-header.wav", wav.substr(0, 30), "cannot read"},
    {"cut-data.aiff", aiff.substr(0, aiff.size() / 2), "truncated"},
    {"cut.flac", flac.substr(0, flac.size() / 2), "truncated"},
    {"garbage.wav", std::string("RIFF\x10\x00\x00\x00WAVEjunkjunkjunkjunk", 24), "cannot read"},
    {"text.wav", "this is not audio, whatever its name says\n", "cannot read"},
    {"empty.wav", "", "cannot read"},
    {"silent-copy.wav", Slurp(Path("silent.wav")), "holds no audio"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), c.bytes);
    const std::set<std::string> before = Listing();
    const HostResult r = Run({"render", c.name, "out.wav"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Slurp(Path(c.name)), c.bytes);
  }

  // Not a file at all.
  ASSERT_EQ(mkdir(Path("folder.wav").c_str(), 0700), 0);
  const std::set<std::string> before = Listing();
  for (const char* name : {"missing.wav", "folder.wav", "/dev/null"})
  {
    const HostResult r = Run({"render", name, "out.wav"});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Outputs that cannot be written.
  for (const char* name : {"folder.wav", "nofolder/out.wav", "out.txt", "whole.wav/out.wav"})
  {
    const HostResult r = Run({"render", "whole.wav", name});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(Listing(), before);
  EXPECT_EQ(Slurp(Path("whole.wav")), wav);
}

TEST_F(HostBadInput, TheOutputNeverOverwritesTheInput)
{
  WriteAudio("in.wav", Mono(Signal(4410, 55.0)));
  ASSERT_EQ(symlink("in.wav", Path("link.wav").c_str()), 0);
  ASSERT_EQ(link(Path("in.wav").c_str(), Path("hard.wav").c_str()), 0);
  const std::string bytes = Slurp(Path("in.wav"));
  const std::set<std::string> before = Listing();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
         {"in.wav", "in.wav"}, {"in.wav", "./in.wav"}, {"in.wav", "link.wav"}, {"link.wav", "in.wav"},
         {"in.wav", "hard.wav"}, {"in.wav", Path("in.wav")}})
  {
    const HostResult r = Run({"render", args[0], args[1]});
    EXPECT_EQ(r.code, 1) << args[0] << " " << args[1];
    EXPECT_NE(r.err.find("is the input"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Listing(), before);
  EXPECT_EQ(Slurp(Path("in.wav")), bytes);
}

TEST_F(HostBadInput, AnExistingOutputIsReplacedOnlyWhenTheRenderSucceeds)
{
  WriteAudio("in.wav", Mono(Signal(4410, 55.0)));
  WriteBytes(Path("cut.wav"), Slurp(Path("in.wav")).substr(0, 9000));
  WriteBytes(Path("out.wav"), "precious");
  EXPECT_EQ(Run({"render", "cut.wav", "out.wav"}).code, 1);
  EXPECT_EQ(Run({"render", "Gain=x", "in.wav", "out.wav"}).code, 2);
  EXPECT_EQ(Slurp(Path("out.wav")), "precious");
  ASSERT_EQ(Run({"render", "in.wav", "out.wav"}).code, 0);
  EXPECT_EQ(ReadAudio("out.wav").Frames(), 4410u);
  // It gets the permissions of any new file, not those of a private temporary one.
  struct stat st;
  ASSERT_EQ(stat(Path("out.wav").c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(HostBadInput, AFileIsReadByItsContentNotItsName)
{
  // An AIFF file named .wav is still AIFF audio: it is read as such.
  WriteAudio("aiff-named.wav", Mono(Signal(4410, 55.0)), SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
  const HostResult r = Run({"render", "--bypass", "aiff-named.wav", "out.wav"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadAudio("out.wav").samples, Signal(4410, 55.0));
}

TEST_F(HostBadInput, AnInterruptedRenderLeavesNothing)
{
  // Long enough, in blocks of one frame, to be caught in the middle.
  WriteAudio("in.wav", Mono(Signal(30 * 44100, 55.0)));
  WriteBytes(Path("out.wav"), "precious");
  const pid_t pid = Start({"render", "--block", "1", "in.wav", "out.wav"});
  ASSERT_GT(pid, 0);
  // Once the temporary file is there, the render is under way.
  bool started = false;
  for (int i = 0; i < 60000 && !started; ++i)
  {
    for (const std::string& name : Listing()) started = started || name.rfind(".out.wav.tmp-", 0) == 0;
    if (!started) usleep(1000);
  }
  EXPECT_TRUE(started);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(Slurp(ErrPath()).find("interrupted"), std::string::npos) << Slurp(ErrPath());
  EXPECT_EQ(Listing(), (std::set<std::string>{"in.wav", "out.wav"}));
  EXPECT_EQ(Slurp(Path("out.wav")), "precious");
}
