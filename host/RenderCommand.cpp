// render: an audio file (or the built-in phrase) through one instance per channel.
#include "AudioFile.h"
#include "Bundle.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Instance.h"
#include "Phrase.h"
#include "Progress.h"
#include "StateFile.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace
{
volatile std::sig_atomic_t gSignal = 0; // the interrupting signal, 0 for none
const char* const kInterrupted = "interrupted; nothing written";

void OnSignal(int signal)
{
  gSignal = signal;
}

// Interrupting a render ends it between blocks, so the temporary file is removed. A
// signal ignored when the program started (nohup, a background job) stays ignored.
void CatchInterrupts()
{
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
  {
    struct sigaction old = {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

// Once cleaned up, ends by the signal that interrupted, so that the caller (a shell
// loop, say) sees an interrupted program and stops too.
int EndBySignal(int signal)
{
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  return 1; // the signal is blocked: an ordinary failure
}

int Fail(const std::string& message)
{
  std::fprintf(stderr, "droskavel-host: %s\n", message.c_str());
  return 1;
}

int UsageError(const std::string& message, bool hint = true)
{
  std::fprintf(stderr, "droskavel-host: render: %s%s\n", message.c_str(), hint ? " (see droskavel-host --help)" : "");
  return 2;
}

struct Event
{
  int64_t frame;
  Setting setting;
};

// The audio to render: a file, or the built-in phrase.
class Source
{
public:
  explicit Source(std::unique_ptr<AudioReader> file) : mFile(std::move(file)) {}
  explicit Source(std::vector<float> phrase) : mPhrase(std::move(phrase)) {}
  int SampleRate() const { return mFile ? mFile->SampleRate() : kPhraseSampleRate; }
  int Channels() const { return mFile ? mFile->Channels() : 1; }
  int64_t Frames() const { return mFile ? mFile->Frames() : static_cast<int64_t>(mPhrase.size()); }
  bool Read(float* interleaved, int64_t frames, std::string& error)
  {
    if (mFile) return mFile->Read(interleaved, frames, error);
    std::copy(mPhrase.begin() + mAt, mPhrase.begin() + mAt + frames, interleaved);
    mAt += frames;
    return true;
  }

private:
  std::unique_ptr<AudioReader> mFile;
  std::vector<float> mPhrase;
  int64_t mAt = 0;
};

// Renders the whole source into the writer, applying each event at its frame.
bool RenderAll(Source& source, std::vector<std::unique_ptr<Instance>>& instances, const std::vector<Event>& events,
               int32_t block, AudioWriter& writer, std::string& error)
{
  const size_t width = instances.size();
  std::vector<float> in(static_cast<size_t>(block) * width), out(in.size()), dry(static_cast<size_t>(block)),
    wet(static_cast<size_t>(block));
  const int64_t total = source.Frames();
  Progress progress(total);
  size_t next = 0;
  for (int64_t at = 0; at < total;)
  {
    for (; next < events.size() && events[next].frame <= at; ++next)
    {
      for (auto& instance : instances)
      {
        const RTASResult result =
          instance->SetControl(events[next].setting.control, events[next].setting.controlValue);
        if (result < 0)
        {
          error = "cannot change a parameter: " + ResultText(result);
          return false;
        }
      }
    }
    // A timed change splits the block, so it takes effect on its own frame.
    int64_t frames = std::min<int64_t>(block, total - at);
    if (next < events.size()) frames = std::min(frames, events[next].frame - at);
    if (!source.Read(in.data(), frames, error)) return false;
    for (size_t c = 0; c < width; ++c)
    {
      for (int64_t i = 0; i < frames; ++i) dry[i] = in[i * width + c];
      const RTASResult result = instances[c]->Render(dry.data(), wet.data(), static_cast<int32_t>(frames));
      if (result < 0)
      {
        error = "rendering failed: " + ResultText(result);
        return false;
      }
      for (int64_t i = 0; i < frames; ++i) out[i * width + c] = wet[i];
    }
    if (!writer.Write(out.data(), frames, error)) return false;
    at += frames;
    progress.Update(at);
    if (gSignal)
    {
      error = kInterrupted;
      return false;
    }
  }
  return true;
}
} // namespace

int RunRender(Bundle& bundle, const std::vector<std::string>& args)
{
  Arguments a;
  std::string error;
  if (!SplitArguments(args, {"--block", "--bits", "--state"}, {"--bypass"}, a, error)) return UsageError(error);
  if (a.files.empty() || a.files.size() > 2) return UsageError("give [INPUT] OUTPUT");
  long block = 512, bits = 32;
  if (a.options.count("--block") && !ParseCount(a.options["--block"], 1, RTAS_MAX_BLOCK_LENGTH, block))
  {
    return UsageError("--block takes a whole number of frames from 1 to " + std::to_string(RTAS_MAX_BLOCK_LENGTH));
  }
  if (a.options.count("--bits") &&
      (!ParseCount(a.options["--bits"], 16, 32, bits) || (bits != 16 && bits != 24 && bits != 32)))
  {
    return UsageError("--bits takes 16, 24 or 32 (32-bit float)");
  }
  const SampleFormat format = bits == 16 ? SampleFormat::kPcm16
    : bits == 24                         ? SampleFormat::kPcm24
                                         : SampleFormat::kFloat;
  const std::string output = a.files.back();
  const std::string input = a.files.size() == 2 ? a.files.front() : std::string();
  if (!input.empty() && (input == output || IsSameFile(input, output)))
  {
    return Fail("the output '" + output + "' is the input file; choose another name");
  }

  std::unique_ptr<Source> source;
  if (input.empty())
  {
    source.reset(new Source(BassPhrase()));
  }
  else
  {
    std::unique_ptr<AudioReader> reader = AudioReader::Open(input, error);
    if (!reader) return Fail(error);
    source.reset(new Source(std::move(reader)));
  }
  if (source->SampleRate() != kPhraseSampleRate)
  {
    std::fprintf(stderr, "droskavel-host: note: the amplifier is voiced for 44100 Hz; rendering %d Hz as it is\n",
                 source->SampleRate());
  }

  // One instance per channel, as a host runs a mono plug-in on a multi-channel track;
  // the first tells whether the settings are good before the others are made.
  const int channels = source->Channels();
  std::vector<std::unique_ptr<Instance>> instances;
  std::vector<Setting> settings;
  for (int c = 0; c < channels; ++c)
  {
    instances.push_back(Instance::Create(bundle.Api(), static_cast<int32_t>(block), error, source->SampleRate()));
    if (!instances.back()) return Fail(error);
    if (c == 0 && !ParseSettings(a.settings, instances[0]->Controls(), settings, error))
    {
      return UsageError(error, false);
    }
  }
  std::vector<uint8_t> record;
  if (a.options.count("--state"))
  {
    const std::string& path = a.options["--state"];
    std::vector<uint8_t> reference;
    RTASResult result = instances[0]->GetRecord(reference);
    if (result < 0) return Fail("cannot read an instance's state: " + ResultText(result));
    if (!ReadStateFile(path, reference, record, error)) return Fail(error);
    for (auto& instance : instances)
    {
      if ((result = instance->SetRecord(record)) < 0) return Fail(RefusalText(path, result));
    }
  }
  std::vector<Event> events;
  for (const Setting& s : settings)
  {
    events.push_back({s.timed ? FirstFrameAt(s.time, source->SampleRate()) : 0, s});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.frame < y.frame; });
  for (auto& instance : instances)
  {
    const RTASResult result = instance->SetBypass(a.options.count("--bypass") != 0);
    if (result < 0) return Fail("cannot set the bypass: " + ResultText(result));
  }

  CatchInterrupts();
  std::unique_ptr<AudioWriter> writer =
    AudioWriter::Create(output, source->SampleRate(), channels, format, source->Frames(), error);
  if (!writer) return Fail(error);

  if (!RenderAll(*source, instances, events, static_cast<int32_t>(block), *writer, error) || gSignal)
  {
    writer.reset(); // removes the temporary file
    if (!gSignal) return Fail(error);
    Fail(kInterrupted);
    return EndBySignal(gSignal);
  }
  if (!writer->Finish(error)) return Fail(error);
  std::printf("wrote %s: %s, %s, %d Hz%s\n", output.c_str(), CountText(source->Frames(), "frame").c_str(),
              CountText(channels, "channel").c_str(), source->SampleRate(),
              input.empty() ? " (the built-in phrase)" : "");
  if (writer->Clipped() > 0)
  {
    std::fprintf(stderr, "droskavel-host: note: %s beyond full scale clipped in the %ld-bit output\n",
                 CountText(writer->Clipped(), "sample").c_str(), bits);
  }
  std::fflush(stdout);
  // Arrived while the file was put in place: it is complete, but the caller still hears.
  if (gSignal) return EndBySignal(gSignal);
  return 0;
}
