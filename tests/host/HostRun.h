// Runs the built host program as a user does, in a fresh folder of its own, and reads
// and writes the audio files it works on.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct HostResult
{
  int code = -1;   // the exit code, or -1 when the program did not exit normally
  std::string out; // standard output
  std::string err; // standard error
};

struct Audio
{
  int sampleRate = 44100;
  int channels = 1;
  int format = 0;             // the file's libsndfile format, when read
  std::vector<float> samples; // interleaved
  size_t Frames() const { return samples.size() / static_cast<size_t>(channels); }
  std::vector<float> Channel(int c) const
  {
    std::vector<float> out;
    for (size_t i = static_cast<size_t>(c); i < samples.size(); i += static_cast<size_t>(channels))
      out.push_back(samples[i]);
    return out;
  }
};

class HostProgram : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = ::testing::TempDir() + "droskavel-host-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir = buf.data();
  }
  void TearDown() override
  {
    for (const std::string& name : Listing())
    {
      if (unlink(Path(name).c_str()) != 0) rmdir(Path(name).c_str());
    }
    rmdir(dir.c_str());
    unlink(OutPath().c_str());
    unlink(ErrPath().c_str());
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // The names in the test's folder.
  std::set<std::string> Listing() const
  {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.insert(n);
      }
      closedir(d);
    }
    return names;
  }

  // Runs droskavel-host with these arguments in the test's folder, without a shell.
  HostResult Run(const std::vector<std::string>& args) const { return Finish(Start(args)); }
  // The same without the "--bundle DIR" that Run puts first.
  HostResult RunWithoutBundle(const std::vector<std::string>& args) const { return Finish(Start(args, false)); }

  // Runs droskavel-host as a user without special rights: as root, as the user nobody
  // (uid and gid 65534, the test's folder opened to everyone); otherwise as the caller.
  // Code 127: it could not be started so.
  HostResult RunUnprivileged(const std::vector<std::string>& args) const
  {
    if (geteuid() != 0) return Run(args);
    chmod(dir.c_str(), 0777);
    std::vector<std::string> all = {DROSKAVEL_HOST_EXE, "--bundle", DROSKAVEL_BUNDLE_DIR};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = OutPath(), err = ErrPath();
    const pid_t pid = fork();
    if (pid == 0)
    {
      // Only calls that are safe after fork from here on.
      const int in = open("/dev/null", O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666),
                e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
          chdir(dir.c_str()) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        _exit(127);
      execve(argv[0], argv.data(), environ);
      _exit(127);
    }
    return Finish(pid);
  }

  // Starts droskavel-host and returns at once with its process ID (0 when it failed to
  // start); its output goes where Run reads it from.
  pid_t Start(const std::vector<std::string>& args, bool withBundle = true) const
  {
    std::vector<std::string> all = {DROSKAVEL_HOST_EXE};
    if (withBundle)
    {
      all.push_back("--bundle");
      all.push_back(DROSKAVEL_BUNDLE_DIR);
    }
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, ErrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program runs in the test's folder, so relative names land there.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << DROSKAVEL_HOST_EXE;
    return spawned == 0 ? pid : 0;
  }

  // Waits for a program Start made and collects what it printed.
  HostResult Finish(pid_t pid) const
  {
    HostResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.code = WEXITSTATUS(status);
    result.out = Slurp(OutPath());
    result.err = Slurp(ErrPath());
    unlink(OutPath().c_str());
    unlink(ErrPath().c_str());
    return result;
  }

  static std::string Slurp(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void WriteAudio(const std::string& name, const Audio& audio, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) const
  {
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = audio.channels;
    info.format = format;
    SNDFILE* f = sf_open(Path(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_float(f, audio.samples.data(), static_cast<sf_count_t>(audio.Frames())),
              static_cast<sf_count_t>(audio.Frames()));
    sf_close(f);
  }

  Audio ReadAudio(const std::string& name) const
  {
    Audio audio;
    SF_INFO info{};
    SNDFILE* f = sf_open(Path(name).c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << name << ": " << sf_strerror(nullptr);
    if (!f) return audio;
    audio.sampleRate = info.samplerate;
    audio.channels = info.channels;
    audio.format = info.format;
    audio.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    EXPECT_EQ(sf_readf_float(f, audio.samples.data(), info.frames), info.frames);
    sf_close(f);
    return audio;
  }

  bool Exists(const std::string& name) const { return access(Path(name).c_str(), F_OK) == 0; }

  // A bass-like test signal: two partials and a decaying pluck, the same every time.
  static std::vector<float> Signal(size_t frames, double frequency, double level = 0.4)
  {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
    {
      const double t = static_cast<double>(i) / 44100.0;
      s[i] = static_cast<float>(
        level *
        (0.7 * std::sin(6.283185307179586 * frequency * t) + 0.3 * std::sin(6.283185307179586 * 2 * frequency * t)) *
        std::exp(-2.0 * t));
    }
    return s;
  }

  static Audio Mono(std::vector<float> samples, int sampleRate = 44100)
  {
    Audio a;
    a.sampleRate = sampleRate;
    a.samples = std::move(samples);
    return a;
  }

  std::string dir;

  // Beside the test's folder, so they never show in its listing.
  std::string OutPath() const { return dir + ".stdout"; }
  std::string ErrPath() const { return dir + ".stderr"; }
};
