// state save | show | compare: the plug-in's saved-state record as a file.
#include "Bundle.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Instance.h"
#include "OutputFile.h"
#include "StateFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Prints the message and returns the given exit code, which is 1 unless a caller such as Compare
// asks for 2.
int Fail(const std::string& message, int code = 1)
{
  std::fprintf(stderr, "droskavel-host: %s\n", message.c_str());
  return code;
}

int UsageError(const std::string& message, bool hint = true)
{
  std::fprintf(stderr, "droskavel-host: state: %s%s\n", message.c_str(), hint ? " (see droskavel-host --help)" : "");
  return 2;
}

// An instance with the settings applied; null after printing why.
std::unique_ptr<Instance> Configured(Bundle& bundle, const std::vector<std::string>& texts, int& code)
{
  std::string error;
  // `code` arrives as the caller's failure code, so an instance or parameter failure here gives 1
  // for save and show but 2 for compare; bad settings always give 2 through UsageError.
  std::unique_ptr<Instance> instance = Instance::Create(bundle.Api(), RTAS_FIXED_BLOCK_LENGTH, error);
  if (!instance)
  {
    code = Fail(error, code);
    return nullptr;
  }
  std::vector<Setting> settings;
  if (!ParseSettings(texts, instance->Controls(), settings, error))
  {
    code = UsageError(error, false);
    return nullptr;
  }
  for (const Setting& s : settings)
  {
    if (s.timed)
    {
      // ParseSettings yields one setting per text, in order, so a setting's position in the vector
      // identifies the text it came from.
      code = UsageError("a saved state has no times: '" + texts[&s - settings.data()] + "'");
      return nullptr;
    }
    if (s.control == Instance::kBypassControl)
    {
      code = UsageError("the saved state holds no bypass: leave out '" + texts[&s - settings.data()] + "'");
      return nullptr;
    }
    // Settings are written in order, so a later setting of the same control overrides an earlier
    // one.
    const RTASResult result = instance->SetControl(s.control, s.controlValue);
    if (result < 0)
    {
      code = Fail("cannot change a parameter: " + ResultText(result), code);
      return nullptr;
    }
  }
  return instance;
}

// Reads the file as a record that the instance accepts.
bool Load(Instance& instance, const std::string& path, std::vector<uint8_t>& record, std::string& error)
{
  std::vector<uint8_t> reference;
  // The instance's current record serves as the reference that ReadStateFile reads the file
  // against.
  const RTASResult result = instance.GetRecord(reference);
  if (result < 0)
  {
    error = "cannot read an instance's state: " + ResultText(result);
    return false;
  }
  return ReadStateFile(path, reference, record, error);
}

std::string Printable(const std::string& s)
{
  std::string out;
  // Only printable ASCII is printed as it stands; any other byte shows as '?'.
  for (char c : s) out += (c >= 32 && c < 127) ? c : '?';
  return out;
}

// A value of the record by its parameter: the number, and a list's text after `gap`.
std::string ValueWithText(const Instance& instance, size_t i, double value, const char* gap)
{
  const ControlSpec* control = instance.ParameterControl(static_cast<int>(i));
  std::string text = ShortestText(value);
  // A linear value prints as the number alone; list and on/off values also get the instance's text
  // for the entry the number maps to through ControlValueOfPlain.
  if (control && control->controlClass != kRTASControlLinear)
  {
    text += gap + ("(" + Printable(instance.ValueText(control->index, ControlValueOfPlain(*control, value))) + ")");
  }
  return text;
}

std::string ParameterName(const Instance& instance, size_t i)
{
  const ControlSpec* control = instance.ParameterControl(static_cast<int>(i));
  return control ? Printable(control->name) : "(no control)";
}

int Save(Bundle& bundle, const Arguments& a)
{
  if (a.files.size() != 1) return UsageError("save takes [NAME=VALUE...] FILE");
  int code = 1;
  // The saved record is taken from a fresh instance after the settings are applied.
  std::unique_ptr<Instance> instance = Configured(bundle, a.settings, code);
  if (!instance) return code;
  std::vector<uint8_t> record;
  const RTASResult result = instance->GetRecord(record);
  if (result < 0) return Fail("cannot save the state: " + ResultText(result));
  std::string error;
  if (!WriteWholeFile(a.files[0], record.data(), record.size(), error)) return Fail(error);
  std::printf("wrote %s: %zu bytes\n", a.files[0].c_str(), record.size());
  return 0;
}

int Show(Bundle& bundle, const Arguments& a)
{
  if (a.files.size() != 1 || !a.settings.empty()) return UsageError("show takes FILE");
  const std::string& path = a.files[0];
  int code = 1;
  // With no settings, the instance only supplies parameter names, value texts and the reference
  // record.
  std::unique_ptr<Instance> instance = Configured(bundle, {}, code);
  if (!instance) return code;
  std::vector<uint8_t> record;
  std::string error;
  if (!Load(*instance, path, record, error)) return Fail(error);
  // A record the plug-in would refuse is not shown as if it were one.
  const RTASResult result = instance->SetRecord(record);
  if (result < 0) return Fail(RefusalText(path, result));

  const RecordHeader h = ReadRecordHeader(record);
  std::printf("total size  %d\n", h.totalSize);
  std::printf("version     %u\n", h.version);
  std::printf("maker ID    '%s'\n", FourCharText(h.makerID).c_str());
  std::printf("plug-in ID  '%s'\n", FourCharText(h.plugInID).c_str());
  std::printf("type ID     '%s'\n", FourCharText(h.typeID).c_str());
  std::printf("chunk ID    '%s'\n", FourCharText(h.chunkID).c_str());
  std::printf("name        \"%s\"\n", Printable(h.name).c_str());
  // Each parameter value takes 8 bytes after the header, so the count is the rest of the record
  // divided by 8.
  const size_t count = (record.size() - kRecordHeaderSize) / 8;
  for (size_t i = 0; i < count; ++i)
  {
    std::printf("%2zu %-12s %s\n", i, ParameterName(*instance, i).c_str(),
                ValueWithText(*instance, i, RecordValue(record, i), "  ").c_str());
  }
  return 0;
}

// 0 equal, 1 not equal, 2 anything else: like cmp, so 1 always means "not equal".
int Compare(Bundle& bundle, const Arguments& a)
{
  if (a.files.size() != 1) return UsageError("compare takes FILE [NAME=VALUE...]");
  const std::string& path = a.files[0];
  // Failures start at 2, so that 1 keeps meaning only "not equal".
  int code = 2;
  std::unique_ptr<Instance> instance = Configured(bundle, a.settings, code);
  if (!instance) return code;
  std::vector<uint8_t> record;
  std::string error;
  if (!Load(*instance, path, record, error)) return Fail(error, 2);
  bool equal = false;
  RTASResult result = instance->CompareRecord(record, equal);
  std::vector<uint8_t> current;
  // The instance's record is needed only to list the differences, so it is read only when the
  // records differ.
  if (result >= 0 && !equal) result = instance->GetRecord(current);
  if (result < 0) return Fail(RefusalText(path, result), 2);
  std::printf("%s\n", equal ? "equal" : "not equal");
  // Each value that differs, by the plug-in's own test: in single precision, by 1e-5 or more.
  const size_t shorter = std::min(record.size(), current.size());
  // Nothing is listed when the records are equal, and the size check keeps the subtraction from
  // wrapping around when a record is shorter than its header.
  const size_t count = equal || shorter < kRecordHeaderSize ? 0 : (shorter - kRecordHeaderSize) / 8;
  for (size_t i = 0; i < count; ++i)
  {
    const double inFile = RecordValue(record, i), inInstance = RecordValue(current, i);
    // Both values are rounded to float before subtracting, so a difference that vanishes in single
    // precision is not listed.
    const float difference = static_cast<float>(inInstance) - static_cast<float>(inFile);
    if (std::fabs(static_cast<double>(difference)) < 1e-5) continue;
    std::printf("  %s: %s in the file, %s in the instance\n", ParameterName(*instance, i).c_str(),
                ValueWithText(*instance, i, inFile, " ").c_str(),
                ValueWithText(*instance, i, inInstance, " ").c_str());
  }
  // Returns 0 for equal and 1 for not equal, after any differences have been listed.
  return equal ? 0 : 1;
}
} // namespace

int RunState(Bundle& bundle, const std::vector<std::string>& args)
{
  if (args.empty()) return UsageError("give save, show or compare");
  const std::string what = args[0];
  Arguments a;
  std::string error;
  // The first word picks the command; the rest is split with no options or flags allowed, leaving
  // only files and settings.
  if (!SplitArguments(std::vector<std::string>(args.begin() + 1, args.end()), {}, {}, a, error))
  {
    return UsageError(error);
  }
  if (what == "save") return Save(bundle, a);
  if (what == "show") return Show(bundle, a);
  if (what == "compare") return Compare(bundle, a);
  return UsageError("unknown state command '" + what + "'; give save, show or compare");
}
