// The host program's parsing of what a user gives it: command-line arguments, settings
// ("Gain=60", "Cabinet@1.5=Omblin Cab") against the plug-in's real controls, counts,
// and saved-state files. Any text gives a result or a one-line reason, never a crash;
// whatever is accepted lies within the stated limits, and a refusal leaves the output
// as it was.
//
// Input: arguments separated by newlines; the whole input is also tried as a state file.
#include "CommandLine.h"
#include "FuzzCheck.h"
#include "RTASHostInterface.h"
#include "Setting.h"
#include "StateFile.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t kRecordSize = 168;

// The plug-in's host controls as the host learns them from the bundle.
std::vector<ControlSpec> Controls()
{
  auto linear = [](int32_t index, const char* name, double min, double max) {
    ControlSpec c;
    c.index = index;
    c.name = name;
    c.controlClass = kRTASControlLinear;
    c.minimum = min;
    c.maximum = max;
    return c;
  };
  auto list = [](int32_t index, const char* name, int32_t cls, std::vector<std::string> texts) {
    ControlSpec c;
    c.index = index;
    c.name = name;
    c.controlClass = cls;
    c.minimum = 0;
    c.maximum = static_cast<double>(texts.size() - 1);
    c.texts = std::move(texts);
    return c;
  };
  return {list(1, "Master Bypass", kRTASControlOnOff, {"Off", "On"}),
          linear(2, "Gain", 1.8, 100),
          linear(3, "Input", 0, 100),
          linear(4, "Master", 0, 100),
          linear(5, "Lowpass", 3000, 21900),
          linear(6, "Highpass", 20, 400),
          linear(7, "Bass", 0, 100),
          linear(8, "Mid", 0, 100),
          linear(9, "Treb", 0, 100),
          linear(10, "Crush", 0, 100),
          linear(11, "Depth", 0, 100),
          list(12, "Preamp", kRTASControlList, {"Vorgal", "Tessik"}),
          list(13, "Cabinet", kRTASControlList, {"Vorgal Cab", "Tessik Cab", "Omblin Cab"}),
          linear(14, "Threshold", -90, -10)};
}

const std::vector<ControlSpec> kControls = Controls();

void CheckSetting(const std::string& text)
{
  const Setting before{-7, 12345, true, 0.25, "0.25"};
  Setting s = before;
  std::string error;
  if (ParseSetting(text, kControls, s, error))
  {
    FUZZ_CHECK(s.control >= 1 && s.control <= static_cast<int32_t>(kControls.size()));
    FUZZ_CHECK(!s.timed || (std::isfinite(s.seconds) && s.seconds >= 0.0));
    // The exact frame of a time lies where its double says, within the double's error.
    for (int rate : {1, 44100, 48000, 384000})
    {
      if (!s.timed) break;
      const int64_t frame = FirstFrameAt(s.time, rate);
      const double want = s.seconds * rate;
      if (want >= 9.3e18) FUZZ_CHECK(frame == std::numeric_limits<int64_t>::max());
      if (want < 9.0e18)
        FUZZ_CHECK(frame >= 0 && static_cast<double>(frame) >= want * (1.0 - 1e-12) - 1e-9 &&
                   static_cast<double>(frame) <= want * (1.0 + 1e-12) + 1.0);
    }
    const ControlSpec& c = kControls[static_cast<size_t>(s.control - 1)];
    if (c.controlClass != kRTASControlLinear)
    {
      bool isEntry = false; // a list value is one of its entries' control values
      for (int32_t e = 0; e <= static_cast<int32_t>(c.maximum); ++e)
        isEntry = isEntry || s.controlValue == LongToLongControl(e, 0, static_cast<int32_t>(c.maximum));
      FUZZ_CHECK(isEntry);
    }
  }
  else
  {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    FUZZ_CHECK(s.control == before.control && s.controlValue == before.controlValue && s.timed == before.timed &&
               s.seconds == before.seconds && s.time == before.time);
  }
  double v = 0.0;
  if (ParseDecimal(text, v)) FUZZ_CHECK(std::isfinite(v));
  long count = -1;
  if (ParseCount(text, 1, RTAS_MAX_BLOCK_LENGTH, count)) FUZZ_CHECK(count >= 1 && count <= RTAS_MAX_BLOCK_LENGTH);
}

void CheckArguments(const std::vector<std::string>& args)
{
  Arguments a;
  std::string error;
  if (SplitArguments(args, {"--block", "--bits", "--state"}, {"--bypass"}, a, error))
  {
    FUZZ_CHECK(a.settings.size() + a.files.size() + a.options.size() <= args.size());
    for (const std::string& s : a.settings) CheckSetting(s);
  }
  else
  {
    FUZZ_CHECK(!error.empty());
  }
  for (const std::string& s : args) CheckSetting(s);
}

void CheckStateFile(const uint8_t* data, size_t size)
{
  static const std::string path = "/tmp/droskavel-fuzz-state-" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
  std::fclose(f);
  std::vector<uint8_t> record;
  std::string error;
  if (ReadStateFile(path, kRecordSize, record, error))
  {
    FUZZ_CHECK(record.size() == kRecordSize && size == kRecordSize);
    const RecordHeader h = ReadRecordHeader(record);
    FUZZ_CHECK(h.totalSize == static_cast<int32_t>(kRecordSize) && h.name.size() <= 31);
    for (size_t i = 0; i < (kRecordSize - kRecordHeaderSize) / 8; ++i) (void)RecordValue(record, i);
  }
  else
  {
    FUZZ_CHECK(!error.empty() && record.empty());
  }
  std::remove(path.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i)
  {
    if (data[i] == '\n')
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  CheckArguments(args);
  CheckStateFile(data, size);
  return 0;
}
