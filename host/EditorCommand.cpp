// editor: the plug-in's editor in an X11 window while audio loops through the instance,
// or, with --snapshot, its picture as a PNG file without any window.
#include "AudioFile.h"
#include "AudioLoop.h"
#include "Bundle.h"
#include "CommandLine.h"
#include "Commands.h"
#include "EditorInstance.h"
#include "EditorWindow.h"
#include "OutputFile.h"
#include "Phrase.h"
#include "Snapshot.h"

#include <cctype>
#include <cstdio>

namespace
{
// Failures while running exit with 1; mistakes in the command, reported through UsageError, exit
// with 2.
int Fail(const std::string& message)
{
  std::fprintf(stderr, "droskavel-host: %s\n", message.c_str());
  return 1;
}

int UsageError(const std::string& message)
{
  std::fprintf(stderr, "droskavel-host: editor: %s (see droskavel-host --help)\n", message.c_str());
  return 2;
}

bool EndsWithPng(const std::string& path)
{
  const std::string suffix = ".png";
  // A bare ".png", or a path ending in "/.png", has no file name before the suffix and is refused.
  if (path.size() <= suffix.size() || path[path.size() - suffix.size() - 1] == '/') return false;
  for (size_t i = 0; i < suffix.size(); ++i)
  {
    // The suffix is compared without regard to case, so picture.PNG passes too.
    if (std::tolower(static_cast<unsigned char>(path[path.size() - suffix.size() + i])) != suffix[i]) return false;
  }
  return true;
}

// The audio to loop: the file's channels mixed to one, or the built-in phrase.
bool LoadSource(const std::string& path, std::vector<float>& mono, int& sampleRate, std::string& error)
{
  if (path.empty())
  {
    mono = BassPhrase();
    sampleRate = kPhraseSampleRate;
    return true;
  }
  std::unique_ptr<AudioReader> reader = AudioReader::Open(path, error);
  if (!reader) return false;
  const int channels = reader->Channels();
  // Room for every frame of every channel, so the single Read below fills it.
  std::vector<float> interleaved(static_cast<size_t>(reader->Frames()) * static_cast<size_t>(channels));
  if (!reader->Read(interleaved.data(), reader->Frames(), error)) return false;
  mono.assign(static_cast<size_t>(reader->Frames()), 0.0f);
  for (size_t i = 0; i < mono.size(); ++i)
  {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
    // Each frame's channels are averaged, so full-scale stereo stays at full scale: (1 + 1) / 2 =
    // 1.
    mono[i] = sum / static_cast<float>(channels);
  }
  sampleRate = reader->SampleRate();
  return true;
}

bool SaveState(EditorInstance& instance, const std::string& path, std::string& error)
{
  std::vector<uint8_t> record;
  const RTASResult result = instance.GetRecord(record);
  if (result < 0)
  {
    error = "cannot read the instance's state: " + ResultText(result);
    return false;
  }
  return WriteWholeFile(path, record.data(), record.size(), error);
}
} // namespace

int RunEditor(Bundle& bundle, const std::vector<std::string>& args)
{
  Arguments a;
  std::string error;
  // --panel-open is the only flag; the other three options take a value.
  if (!SplitArguments(args, {"--seconds", "--save-state", "--snapshot"}, {"--panel-open"}, a, error))
    return UsageError(error);
  const bool snapshot = a.options.count("--snapshot") != 0;
  if (a.files.size() > 1) return UsageError("give at most one INPUT file");
  // A snapshot renders no audio, so a length or an input would go unused; either one is refused
  // rather than ignored.
  if (snapshot && (a.options.count("--seconds") || !a.files.empty()))
    return UsageError("--snapshot draws the editor once: it takes no --seconds and no INPUT");
  if (!snapshot && a.options.count("--panel-open")) return UsageError("--panel-open goes with --snapshot");
  if (snapshot && !EndsWithPng(a.options["--snapshot"]))
    return UsageError("--snapshot writes a PNG picture: give a name that ends in .png");
  double seconds = 0.0;
  // Zero or a negative length is refused. Without --seconds the length stays 0, which
  // RunEditorWindow takes as no time limit.
  if (a.options.count("--seconds") && (!ParseDecimal(a.options["--seconds"], seconds) || seconds <= 0.0))
    return UsageError("--seconds takes a number of seconds above 0");

  std::vector<float> source;
  int sampleRate = kPhraseSampleRate; // a snapshot plays nothing
  // An empty path makes LoadSource use the built-in phrase.
  if (!snapshot && !LoadSource(a.files.empty() ? std::string() : a.files[0], source, sampleRate, error))
    return Fail(error);
  // A file that holds no frames gives an empty source, which AudioLoop cannot loop.
  if (!snapshot && source.empty()) return Fail("the input '" + a.files[0] + "' holds no audio");

  std::unique_ptr<EditorInstance> instance =
    EditorInstance::Create(bundle.Api(), AudioLoop::kBlockFrames, error, sampleRate);
  if (!instance) return Fail(error);
  std::vector<Setting> settings;
  // Settings are checked against the instance's own controls, so they can only be parsed once the
  // instance exists.
  if (!ParseSettings(a.settings, instance->Controls(), settings, error)) return UsageError(error);
  for (size_t i = 0; i < settings.size(); ++i)
  {
    // Each setting is applied once, before the editor or the audio starts, so a setting that
    // changes over time is refused.
    if (settings[i].timed) return UsageError("the editor takes no timed settings: '" + a.settings[i] + "'");
    const RTASResult result = instance->SetControl(settings[i].control, settings[i].controlValue);
    if (result < 0) return Fail("cannot change a parameter: " + ResultText(result));
  }

  if (snapshot)
  {
    std::vector<uint32_t> pixels;
    if (!TakeSnapshot(*instance, a.options.count("--panel-open") != 0, pixels, error) ||
        !WritePng(a.options["--snapshot"], instance->Width(), instance->Height(), pixels.data(), error))
      return Fail(error);
  }
  else
  {
    // The loop starts before the window opens and stops only after it closes, so the meters move
    // the whole time the window is shown.
    AudioLoop audio(*instance, std::move(source), sampleRate);
    if (!audio.Start()) return Fail("cannot start the audio thread");
    const bool shown = RunEditorWindow(*instance, seconds, error);
    // Stop runs whatever the window's outcome, so the render thread is joined before the instance
    // can be freed. A window error is reported ahead of a render error.
    const RTASResult rendered = audio.Stop();
    if (!shown) return Fail(error);
    if (rendered < 0) return Fail("rendering failed: " + ResultText(rendered));
  }
  // The state is saved only when the snapshot or the window succeeded, and it is taken as the
  // editor left it. This includes a window ended by SIGINT or SIGTERM.
  if (a.options.count("--save-state") && !SaveState(*instance, a.options["--save-state"], error)) return Fail(error);
  return 0;
}
