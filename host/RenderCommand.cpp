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
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>

namespace
{
volatile std::sig_atomic_t gInterrupted = 0;

void OnSignal(int) { gInterrupted = 1; }

// Interrupting a render ends it between blocks, so the temporary file is removed.
void CatchInterrupts()
{
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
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

// The first frame at or after `seconds`; times past any file are "never".
int64_t FrameAt(double seconds, int sampleRate)
{
  const double frame = std::ceil(seconds * sampleRate);
  return frame < 9.0e18 ? static_cast<int64_t>(frame) : std::numeric_limits<int64_t>::max();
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
        const RTASResult result = instance->SetControl(events[next].setting.control, events[next].setting.controlValue);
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
    if (gInterrupted)
    {
      error = "interrupted; nothing written";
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
  const SampleFormat format = bits == 16   ? SampleFormat::kPcm16
                              : bits == 24 ? SampleFormat::kPcm24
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
    events.push_back({s.timed ? FrameAt(s.seconds, source->SampleRate()) : 0, s});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.frame < y.frame; });
  for (auto& instance : instances)
  {
    const RTASResult result = instance->SetBypass(a.options.count("--bypass") != 0);
    if (result < 0) return Fail("cannot set the bypass: " + ResultText(result));
  }

  CatchInterrupts();
  std::unique_ptr<AudioWriter> writer = AudioWriter::Create(output, source->SampleRate(), channels, format, error);
  if (!writer) return Fail(error);

  if (!RenderAll(*source, instances, events, static_cast<int32_t>(block), *writer, error)) return Fail(error);
  if (!writer->Finish(error)) return Fail(error);
  std::printf("wrote %s: %lld frames, %d channel%s, %d Hz%s\n", output.c_str(),
              static_cast<long long>(source->Frames()), channels, channels == 1 ? "" : "s", source->SampleRate(),
              input.empty() ? " (the built-in phrase)" : "");
  return 0;
}
