/*
 * Wraps one process of the bundle. Create checks the interface, picks the first effect type with
 * one input and one output, sends the host settings and sample rate, then creates and initialises
 * the process, fetches its saved-state chunk ID and reads the controls. Later calls go through the
 * bundle's C interface with the stored process index, and the destructor frees that process.
 * Records move as byte vectors copied into word buffers.
 */
#include "Instance.h"

#include "Results.h"

#include <cstring>

namespace
{
// The host offers the control-token service, as a studio host does, and answers no
// token: values the plug-in writes to its controls (a restored state) stay as written
// instead of coming back rounded to a control value.
void IgnoreToken(void*, int32_t, int32_t, int32_t, int32_t) {}

// Lists and on/off controls with more entries than this are not offered as texts.
constexpr int32_t kMaxEntries = 1024;

// Reads at most 31 characters into a zeroed 32-byte buffer; strnlen stops at the buffer end if no
// terminator was written. A failing call gives empty text.
std::string Text(const RTASHostInterface& api, int32_t process, int32_t control, int32_t value)
{
  char buf[32] = {};
  const RTASResult n = api.GetControlValueText(process, control, value, 31, buf);
  return n < 0 ? std::string() : std::string(buf, strnlen(buf, sizeof buf));
}

// The record travels in 4-byte aligned words, as the bundle asks.
std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes)
{
  // Rounds the byte count up to whole words and zero-fills the padding: 5 bytes become 2 words.
  std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
  if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}
} // namespace

std::unique_ptr<Instance> Instance::Create(const RTASHostInterface& api, int32_t maxBlockLength, std::string& error,
                                           double sampleRate)
{
  // Only an interface that has the RenderAudio entry is accepted; the error names what an older
  // one lacks.
  if (!RTAS_HOST_INTERFACE_HAS(&api, RenderAudio))
  {
    error = "the bundle is too old for this host (no controls, saved state or rendering)";
    return nullptr;
  }
  int32_t nTypes = 0;
  RTASResult result = api.GetNumEffectTypes(&nTypes);
  int32_t type = -1;
  for (int32_t t = 0; result >= 0 && t < nTypes && type < 0; ++t)
  {
    RTASEffectTypeInfo info{};
    if (api.GetEffectTypeInfo(t, &info) >= 0 && info.numAudioInputs == 1 && info.numAudioOutputs == 1) type = t;
  }
  if (type < 0)
  {
    error = result < 0 ? "cannot list the effect types: " + ResultText(result)
                       : "the bundle has no effect type with one input and one output";
    return nullptr;
  }
  const RTASHostSettings settings{1, maxBlockLength, &IgnoreToken, nullptr};
  result = api.SetHostSettings(&settings);
  if (result < 0)
  {
    error = "the bundle refused the host settings: " + ResultText(result);
    return nullptr;
  }
  // An older bundle takes no rate; its plug-in then assumes 44100 Hz.
  if (RTAS_HOST_INTERFACE_HAS(&api, SetHostSampleRate) && (result = api.SetHostSampleRate(sampleRate)) < 0)
  {
    error = "the bundle refused the sample rate: " + ResultText(result);
    return nullptr;
  }
  const RTASResult process = api.CreateProcess(type);
  if (process < 0)
  {
    error = "cannot create an instance: " + ResultText(process);
    return nullptr;
  }
  // The object owns the process from here on, so each failure below frees it through the
  // destructor.
  std::unique_ptr<Instance> instance(new Instance(api, process));
  result = api.InitializeProcess(process);
  if (result < 0)
  {
    error = "cannot initialise an instance: " + ResultText(result);
    return nullptr;
  }
  // Chunk index 1 is taken as the saved state; GetRecord, SetRecord and CompareRecord all use this
  // ID.
  result = api.GetIndexedChunkID(process, 1, &instance->mChunkID);
  if (result < 0)
  {
    error = "the instance offers no saved state: " + ResultText(result);
    return nullptr;
  }
  if (!instance->ReadControls(error)) return nullptr;
  return instance;
}

Instance::~Instance()
{
  mApi.FreeProcess(mProcess);
}

bool Instance::ReadControls(std::string& error)
{
  int32_t count = 0;
  RTASResult result = mApi.GetNumControls(mProcess, &count);
  // Controls are numbered from 1. The first failing call ends the loop and turns the whole read
  // into an error.
  for (int32_t c = 1; result >= 0 && c <= count; ++c)
  {
    RTASControlInfo info{};
    result = mApi.GetControlInfo(mProcess, c, &info);
    char name[32] = {};
    if (result >= 0) result = mApi.GetControlName(mProcess, c, 31, name);
    if (result < 0) break;
    ControlSpec control;
    control.index = c;
    control.name.assign(name, strnlen(name, sizeof name));
    control.controlClass = info.controlClass;
    control.minimum = info.minimum;
    control.maximum = info.maximum;
    control.defaultValue = info.defaultValue;
    // Entry texts are read only for a non-linear control whose range is non-negative, ordered and
    // spans fewer than kMaxEntries entries. Each entry number is converted to the control value
    // that selects it before its text is requested.
    if (info.controlClass != kRTASControlLinear && info.minimum >= 0 && info.maximum >= info.minimum &&
        info.maximum - info.minimum < kMaxEntries)
    {
      const int32_t lo = static_cast<int32_t>(info.minimum), hi = static_cast<int32_t>(info.maximum);
      for (int32_t entry = lo; entry <= hi; ++entry)
      {
        control.texts.push_back(Text(mApi, mProcess, c, LongToLongControl(entry, lo, hi)));
      }
    }
    mControls.push_back(control);
  }
  if (result < 0)
  {
    error = "cannot read the instance's controls: " + ResultText(result);
    return false;
  }
  return true;
}

const ControlSpec* Instance::ParameterControl(int parameter) const
{
  // Parameter 0 maps to index 1 of mControls, which is control 2. The parameter >= 0 test rejects
  // negatives.
  const size_t at = static_cast<size_t>(parameter + kFirstParameterControl - 1);
  return parameter >= 0 && at < mControls.size() ? &mControls[at] : nullptr;
}

RTASResult Instance::SetControl(int32_t control, int32_t controlValue)
{
  return mApi.SetControlValue(mProcess, control, controlValue);
}

RTASResult Instance::SetBypass(bool on)
{
  // On and off are sent as the largest and smallest int32.
  return mApi.SetControlValue(mProcess, kBypassControl, on ? 2147483647 : -2147483647 - 1);
}

RTASResult Instance::IsBypassed(bool& bypassed) const
{
  int32_t state = 0;
  const RTASResult result = mApi.GetBypassState(mProcess, &state);
  // bypassed is written even when the call fails, and is then false unless the bundle wrote a
  // state.
  bypassed = state != 0;
  return result;
}

std::string Instance::ValueText(int32_t control, int32_t controlValue) const
{
  return Text(mApi, mProcess, control, controlValue);
}

RTASResult Instance::GetRecord(std::vector<uint8_t>& record) const
{
  int32_t size = 0;
  RTASResult result = mApi.GetChunkSize(mProcess, mChunkID, &size);
  if (result < 0) return result;
  // A 10-byte record gets 3 words and a 12-byte capacity, of which only 10 bytes are copied out.
  std::vector<uint32_t> words((static_cast<size_t>(size) + 3) / 4, 0);
  result = mApi.GetChunk(mProcess, mChunkID, words.data(), static_cast<int32_t>(words.size() * 4));
  if (result < 0) return result;
  record.resize(static_cast<size_t>(size));
  std::memcpy(record.data(), words.data(), record.size());
  return kRTASNoError;
}

RTASResult Instance::SetRecord(const std::vector<uint8_t>& record)
{
  const std::vector<uint32_t> words = Words(record);
  // The length passed is the record's byte count, not the padded length.
  return mApi.SetChunk(mProcess, mChunkID, words.data(), static_cast<int32_t>(record.size()));
}

RTASResult Instance::CompareRecord(const std::vector<uint8_t>& record, bool& equal) const
{
  const std::vector<uint32_t> words = Words(record);
  int32_t isEqual = 0;
  const RTASResult result =
    mApi.CompareActiveChunk(mProcess, words.data(), static_cast<int32_t>(record.size()), &isEqual);
  equal = isEqual != 0;
  return result;
}

RTASResult Instance::Render(const float* in, float* out, int32_t frames)
{
  const float* ins[1] = {in};
  float* outs[1] = {out};
  return mApi.RenderAudio(mProcess, ins, outs, frames);
}
