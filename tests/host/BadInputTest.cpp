// Input the host must refuse: a one-line error, a non-zero exit, no output and no
// temporary file left behind, and the input untouched.
#include "HostRun.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace
{
// Opens in binary mode, so the bytes go out unchanged, and replaces any file already there. The
// stream is a temporary, so it is closed at the end of the statement and the file is complete
// before the next step reads or runs on it.
void WriteBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

using HostBadInput = HostProgram;

// Each refused run must exit with code 1 and print a single error line. It must also add no file
// to the folder and leave its input byte for byte as it was.
TEST_F(HostBadInput, RefusedInputLeavesNothingBehind)
{
  // Whole files to cut down or to copy under another name.
  WriteAudio("whole.wav", Mono(Signal(11025, 55.0)));
  WriteAudio("whole.aiff", Mono(Signal(11025, 55.0)), SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
  WriteAudio("whole.flac", Mono(Signal(11025, 55.0)), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  // A valid file with zero frames, used below as a copy that reads correctly but holds nothing.
  WriteAudio("silent.wav", Mono({}));
  // The raw bytes of the valid files, so that the cases below can cut them short at a chosen
  // length.
  const std::string wav = Slurp(Path("whole.wav")), aiff = Slurp(Path("whole.aiff")),
                    flac = Slurp(Path("whole.flac"));

  struct Case
  {
    const char* name;
    std::string bytes;
    // Text the error line must contain for this case.
    const char* why;
  };
  // Halving a file keeps its header but loses half its data, so the error is "truncated". Keeping
  // only 30 bytes leaves a WAV whose header cannot even be read.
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
    // Taken after the case's file is written, so any later difference can only be out.wav or a
    // temporary file from the run.
    const std::set<std::string> before = Listing();
    const HostResult r = Run({"render", c.name, "out.wav"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    // Exactly one newline in the error stream means a single line with no usage text after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Slurp(Path(c.name)), c.bytes);
  }

  // Not a file at all.
  ASSERT_EQ(mkdir(Path("folder.wav").c_str(), 0700), 0);
  const std::set<std::string> before = Listing();
  // A name that does not exist, a directory named like audio, and an absolute device path. The
  // listing above already holds folder.wav and every case file from the first loop.
  for (const char* name : {"missing.wav", "folder.wav", "/dev/null"})
  {
    const HostResult r = Run({"render", name, "out.wav"});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Outputs that cannot be written.
  for (const char* name : {"folder.wav", "nofolder/out.wav", "out.txt", "whole.wav/out.wav"})
  {
    // The outputs are a directory, a file in a folder that does not exist, an extension with no
    // audio format, and a path through a regular file. Each must fail before anything is created.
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
  // The relative target resolves from the link's own folder, so link.wav points to in.wav.
  ASSERT_EQ(symlink("in.wav", Path("link.wav").c_str()), 0);
  // A hard link is a second name for the same file, so only comparing the files themselves, not
  // their names, shows it is the input.
  ASSERT_EQ(link(Path("in.wav").c_str(), Path("hard.wav").c_str()), 0);
  const std::string bytes = Slurp(Path("in.wav"));
  const std::set<std::string> before = Listing();
  // Each pair names one file in two ways: the same text, a "./" prefix, a symlink in either
  // position, a hard link, and an absolute path against a relative one.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"in.wav", "in.wav"},
                                                                                    {"in.wav", "./in.wav"},
                                                                                    {"in.wav", "link.wav"},
                                                                                    {"link.wav", "in.wav"},
                                                                                    {"in.wav", "hard.wav"},
                                                                                    {"in.wav", Path("in.wav")}})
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
  // Cut partway: 4410 float frames are 17640 data bytes, so 9000 bytes ends inside the data.
  WriteBytes(Path("cut.wav"), Slurp(Path("in.wav")).substr(0, 9000));
  WriteBytes(Path("out.wav"), "precious");
  // A refused input exits with 1, while an unreadable setting at 107 exits with 2. Neither may
  // touch the existing out.wav.
  EXPECT_EQ(Run({"render", "cut.wav", "out.wav"}).code, 1);
  EXPECT_EQ(Run({"render", "Gain=x", "in.wav", "out.wav"}).code, 2);
  EXPECT_EQ(Slurp(Path("out.wav")), "precious");
  // The same output name now succeeds and replaces the old bytes with real audio.
  ASSERT_EQ(Run({"render", "in.wav", "out.wav"}).code, 0);
  EXPECT_EQ(ReadAudio("out.wav").Frames(), 4410u);
  // It gets the permissions of any new file, not those of a private temporary one.
  struct stat st;
  ASSERT_EQ(stat(Path("out.wav").c_str(), &st), 0);
  // The umask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022, for example, a new file gets 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(HostBadInput, AFileIsReadByItsContentNotItsName)
{
  // An AIFF file named .wav is still AIFF audio: it is read as such.
  WriteAudio("aiff-named.wav", Mono(Signal(4410, 55.0)), SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
  // Bypass makes the output equal the input, so any misreading of the AIFF data would show as a
  // difference.
  const HostResult r = Run({"render", "--bypass", "aiff-named.wav", "out.wav"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadAudio("out.wav").samples, Signal(4410, 55.0));
}

TEST_F(HostBadInput, AnInterruptedRenderLeavesNothingAndEndsByItsSignal)
{
  // Long enough, in blocks of one frame, to be caught in the middle.
  WriteAudio("in.wav", Mono(Signal(3 * 44100, 55.0)));
  // A reference render with the same one-frame blocks, for comparing against the runs that ignore
  // the signal and finish.
  const std::vector<float> rendered = [&] {
    EXPECT_EQ(Run({"render", "--block", "1", "in.wav", "plain.wav"}).code, 0);
    return ReadAudio("plain.wav").samples;
  }();
  // Removed so the closing listing check sees only in.wav and out.wav.
  unlink(Path("plain.wav").c_str());
  struct Case
  {
    int signal;
    bool ignoredAtStart;
  };
  // A signal ignored when the program starts (nohup, a background job) stays ignored.
  const Case cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGHUP, true}, {SIGINT, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignoredAtStart ? ", ignored at start" : ""));
    // Rewritten for every case, because a run that finishes replaces it.
    WriteBytes(Path("out.wav"), "precious");
    // An ignored disposition is inherited by the program.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    // The old disposition is saved so that the test process itself ignores the signal only around
    // the start.
    if (c.ignoredAtStart) sigaction(c.signal, &ignore, &before);
    const pid_t pid = Start({"render", "--block", "1", "in.wav", "out.wav"});
    if (c.ignoredAtStart) sigaction(c.signal, &before, nullptr);
    ASSERT_GT(pid, 0);
    // Once the temporary file is there, the render is under way.
    bool started = false;
    // Polls about once a millisecond for up to 60000 tries. rfind at position 0 tests whether a
    // name starts with the temporary prefix.
    for (int i = 0; i < 60000 && !started; ++i)
    {
      for (const std::string& name : Listing()) started = started || name.rfind(".out.wav.tmp-", 0) == 0;
      if (!started) usleep(1000);
    }
    EXPECT_TRUE(started);
    kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // An inherited ignore means the signal has no effect: the render runs to completion and
    // matches the reference.
    if (c.ignoredAtStart)
    {
      ASSERT_TRUE(WIFEXITED(status));
      // Start, unlike Run, leaves the error file in place, so it is read here directly.
      EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(ErrPath());
      EXPECT_EQ(ReadAudio("out.wav").samples, rendered);
    }
    else
    {
      // Ended by the same signal, as the shell that started it expects.
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.signal);
      EXPECT_NE(Slurp(ErrPath()).find("interrupted"), std::string::npos) << Slurp(ErrPath());
      EXPECT_EQ(Slurp(Path("out.wav")), "precious");
    }
    // In both branches the temporary file is gone and nothing new is left.
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.wav", "out.wav"}));
  }
}

TEST_F(HostBadInput, AnOutputTheUserMayNotWriteIsRefused)
{
  WriteAudio("in.wav", Mono(Signal(4410, 55.0)));
  // A state saved with no settings, used as a fixture; the listing at the end expects it.
  ASSERT_EQ(Run({"state", "save", "good.state"}).code, 0);
  WriteBytes(Path("readonly.wav"), "precious");
  WriteBytes(Path("readonly.state"), "precious");
  ASSERT_EQ(chmod(Path("readonly.wav").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Path("readonly.state").c_str(), 0444), 0);
  // The same user may write a new file there.
  const HostResult fresh = RunUnprivileged({"render", "in.wav", "new.wav"});
  // Code 127 means the switch to another user failed, so the check cannot be made.
  if (fresh.code == 127) GTEST_SKIP() << "cannot run the program as another user";
  ASSERT_EQ(fresh.code, 0) << fresh.err;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
         {"render", "in.wav", "readonly.wav"}, {"state", "save", "readonly.state"}})
  {
    SCOPED_TRACE(args.back());
    const HostResult r = RunUnprivileged(args);
    EXPECT_EQ(r.code, 1);
    // The message must carry the system's own reason text.
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(Slurp(Path("readonly.wav")), "precious");
  EXPECT_EQ(Slurp(Path("readonly.state")), "precious");
  // An exact listing: no temporary file and nothing changed beside the read-only files.
  EXPECT_EQ(Listing(), (std::set<std::string>{"in.wav", "good.state", "new.wav", "readonly.wav", "readonly.state"}));
}

TEST_F(HostBadInput, AnOutputLinkIsWrittenThroughAndPermissionsStay)
{
  WriteAudio("in.wav", Mono(Signal(4410, 55.0)));
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  struct stat st;
  const mode_t mask = umask(0);
  umask(mask);
  struct Case
  {
    const char* output; // the name given
    const char* link;   // what the output links to, or null for a plain file
    const char* file;   // the file written
    int mode;           // that file's permissions before, or -1 when it is new
    // Expected permissions after the render. For a new file this is 0666 less the umask.
    int modeAfter;
  };
  const Case cases[] = {
    {"plain.wav", nullptr, "plain.wav", 0640, 0640},
    {"private.wav", nullptr, "private.wav", 0600, 0600},
    {"link.wav", "target.wav", "target.wav", 0604, 0604},
    {"deep-link.wav", "sub/deep.wav", "sub/deep.wav", 0644, 0644},
    {"dangling.wav", "made.wav", "made.wav", -1, static_cast<int>(0666 & ~mask)},
    {"absolute.wav", nullptr, "sub/absolute-target.wav", 0660, 0660}, // linked by its full path below
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.output);
    if (c.mode >= 0)
    {
      WriteBytes(Path(c.file), "old");
      ASSERT_EQ(chmod(Path(c.file).c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    // The link text comes from the case when it has one. It is empty when output and file are the
    // same plain name. Otherwise it is the file's absolute path: for "absolute.wav" it is
    // Path("sub/absolute-target.wav").
    const std::string link = c.link ? c.link : std::string(c.output) == c.file ? "" : Path(c.file);
    if (!link.empty())
    {
      ASSERT_EQ(symlink(link.c_str(), Path(c.output).c_str()), 0);
    }
    const HostResult r = Run({"render", "in.wav", c.output});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAudio(c.file).Frames(), 4410u);
    ASSERT_EQ(stat(Path(c.file).c_str(), &st), 0);
    // Masking with 07777 also compares the setuid, setgid and sticky bits, not only the read and
    // write bits.
    EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.modeAfter);
    if (!link.empty())
    {
      // lstat does not follow the link, so this checks the name itself is still a symlink.
      ASSERT_EQ(lstat(Path(c.output).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)); // still a link, to the same file
      char buf[4096] = {};
      // readlink writes no terminating zero and returns the length read; the zeroed buffer and
      // size minus one keep the text bounded.
      EXPECT_EQ(std::string(buf, static_cast<size_t>(readlink(Path(c.output).c_str(), buf, sizeof buf - 1))), link);
    }
  }
  // No temporary file left beside the targets either.
  for (const std::string& name : Listing()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  for (const char* name : {"sub/deep.wav", "sub/absolute-target.wav"}) EXPECT_TRUE(Exists(name));
  // A link that leads round in a circle is refused.
  ASSERT_EQ(symlink("loop-b.wav", Path("loop-a.wav").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.wav", Path("loop-b.wav").c_str()), 0);
  const HostResult r = Run({"render", "in.wav", "loop-a.wav"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // TearDown only empties the top folder, and rmdir fails on a folder that is not empty, so the
  // files in sub are removed here.
  unlink(Path("sub/deep.wav").c_str());
  unlink(Path("sub/absolute-target.wav").c_str());
}
