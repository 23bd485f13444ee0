/*
 * Implements the info command. It prints the bundle's maker and plug-in names and IDs and the
 * group gestalts. Then, for each effect type, it prints the type's IDs, name, formats and
 * gestalts, and whether a process of that type can be created and initialised (with its latency
 * when reported). Finally it creates a full Instance only to list the host controls through
 * PrintControls. The exit status is 1 when any type fails to instantiate or the Instance cannot be
 * made, otherwise 0.
 */
#include "Bundle.h"
#include "Commands.h"
#include "Instance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Asks a name getter for at most maxChars characters, into a buffer with one spare byte, and keeps
// only as many characters as the returned count. A negative count becomes the error text in
// parentheses. RunInfo calls this with 31 and 4 for the full and short names.
std::string Name(RTASResult (*get)(int32_t, char*), int32_t maxChars)
{
  std::string buf(static_cast<size_t>(maxChars) + 1, '\0');
  const RTASResult n = get(maxChars, buf.data());
  return n < 0 ? "(" + ResultText(n) + ")" : buf.substr(0, static_cast<size_t>(n));
}

std::string TypeName(const RTASHostInterface& api, int32_t type, int32_t maxChars)
{
  std::string buf(static_cast<size_t>(maxChars) + 1, '\0');
  const RTASResult n = api.GetEffectTypeName(type, maxChars, buf.data());
  return n < 0 ? "(" + ResultText(n) + ")" : buf.substr(0, static_cast<size_t>(n));
}

// The plain value a user types for a control's default: for a list its entry's text,
// otherwise the shortest decimal that the host turns into that very control value.
std::string DefaultText(const ControlSpec& control)
{
  // The control value spans the whole int32 range: -2147483648 maps to t = 0 and 2147483647 to t =
  // 1. So a default of 0 on a 0..10 control gives t just above 0.5 and plain about 5.0000000012.
  const double t = (static_cast<double>(control.defaultValue) + 2147483648.0) / 4294967295.0;
  const double plain = control.minimum + t * (control.maximum - control.minimum);
  if (control.controlClass != kRTASControlLinear)
  {
    // A list or on/off control takes whole entries counted from its minimum. An entry outside the
    // text list is shown as a number instead.
    const double entry = std::floor(plain + 0.5);
    const double at = entry - control.minimum;
    return at >= 0 && at < static_cast<double>(control.texts.size())
      ? "\"" + control.texts[static_cast<size_t>(at)] + "\""
      : ShortestText(entry);
  }
  // Tries 1 to 17 significant digits and keeps the first text that maps back to exactly the
  // default control value. So plain 5.0000000012 prints as 5 if that already maps back.
  for (int digits = 1; digits <= 17; ++digits)
  {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, plain);
    const double value = std::strtod(text, nullptr);
    if (DoubleToLongControl(value, control.minimum, control.maximum) == control.defaultValue)
      return ShortestText(value);
  }
  return ShortestText(plain);
}

// One line per host control: what NAME=VALUE takes for it, and its default.
void PrintControls(const std::vector<ControlSpec>& controls)
{
  std::printf("host controls %zu (set one with NAME=VALUE; a list takes a text or its number)\n", controls.size());
  for (const ControlSpec& c : controls)
  {
    std::string range;
    if (c.controlClass == kRTASControlLinear)
    {
      range = ShortestText(c.minimum) + " to " + ShortestText(c.maximum);
    }
    else
    {
      range = c.controlClass == kRTASControlOnOff ? "on/off:" : "list:";
      for (size_t i = 0; i < c.texts.size(); ++i)
      {
        // Each entry is shown with the number that selects it, counted up from the minimum.
        range += (i ? ", \"" : " \"") + c.texts[i] + "\" (" + ShortestText(c.minimum + static_cast<double>(i)) + ")";
      }
    }
    std::printf("  %2d %-14s %s; default %s\n", c.index, c.name.c_str(), range.c_str(), DefaultText(c).c_str());
  }
}

std::string Gestalts(const RTASHostInterface& api, int32_t type)
{
  std::string s;
  // Probes selectors 0 to 63 and lists those answered with 1. A selector whose call fails is left
  // out, like one answered with anything else.
  for (int32_t selector = 0; selector < 64; ++selector)
  {
    int32_t answer = 0;
    if (api.GetGestalt(type, selector, &answer) >= 0 && answer == 1) s += " " + std::to_string(selector);
  }
  return s.empty() ? " none" : s;
}

std::string Latency(const RTASHostInterface& api, int32_t process)
{
  // A bundle whose interface has no GetLatency entry shows this text instead of a number.
  if (!RTAS_HOST_INTERFACE_HAS(&api, GetLatency)) return "not reported";
  int32_t frames = 0;
  const RTASResult result = api.GetLatency(process, &frames);
  if (result < 0) return "(" + ResultText(result) + ")";
  return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}
} // namespace

int RunInfo(Bundle& bundle, const std::vector<std::string>& /*args*/)
{
  const RTASHostInterface& api = bundle.Api();
  uint32_t makerID = 0, version = 0;
  api.GetMakerID(&makerID);
  api.GetVersion(&version);
  std::printf("bundle        %s\n", bundle.Path().c_str());
  std::printf("maker         %s ('%s'), short: %s\n", Name(api.GetMakerName, 31).c_str(),
              FourCharText(makerID).c_str(), Name(api.GetMakerName, 4).c_str());
  std::printf("plug-in       %s, version %u, short: %s\n", Name(api.GetPlugInName, 31).c_str(), version,
              Name(api.GetPlugInName, 4).c_str());
  std::printf("group gestalts (answered 1 for every type):%s\n", Gestalts(api, RTAS_NO_EFFECT_TYPE).c_str());

  int32_t nTypes = 0;
  api.GetNumEffectTypes(&nTypes);
  std::printf("effect types  %d\n", nTypes);
  int failures = 0;
  for (int32_t t = 0; t < nTypes; ++t)
  {
    RTASEffectTypeInfo info{};
    api.GetEffectTypeInfo(t, &info);
    std::printf("type %d        '%s' of plug-in '%s' by '%s': %s\n", t, FourCharText(info.typeID).c_str(),
                FourCharText(info.plugInID).c_str(), FourCharText(info.makerID).c_str(),
                TypeName(api, t, 31).c_str());
    std::printf("  category %u, sample rates 0x%x, stem formats %d/%d/%d, audio in %d, out %d\n", info.categoryCode,
                static_cast<unsigned>(info.sampleRateFlags), info.stemFormats[0], info.stemFormats[1],
                info.stemFormats[2], info.numAudioInputs, info.numAudioOutputs);
    std::printf("  gestalts:%s\n", Gestalts(api, t).c_str());

    // Each type is instantiated and freed at once. init starts as the create result, so a failed
    // create is reported and counted as the failure.
    const RTASResult process = api.CreateProcess(t);
    RTASResult init = process;
    std::string latency;
    if (process >= 0)
    {
      init = api.InitializeProcess(process);
      if (init >= 0) latency = Latency(api, process);
      api.FreeProcess(process);
    }
    std::printf("  instantiates: %s\n", init >= 0 ? "yes" : ResultText(init).c_str());
    if (!latency.empty()) std::printf("  latency: %s\n", latency.c_str());
    if (init < 0) ++failures;
  }

  std::string error;
  // The control list comes from a full Instance, which uses the first one-in, one-out type rather
  // than each type tested above.
  std::unique_ptr<Instance> instance = Instance::Create(api, RTAS_FIXED_BLOCK_LENGTH, error);
  if (!instance)
  {
    std::fprintf(stderr, "droskavel-host: %s\n", error.c_str());
    return 1;
  }
  PrintControls(instance->Controls());
  return failures == 0 ? 0 : 1;
}
