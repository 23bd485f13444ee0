#include "EditorInstance.h"

#include "Results.h"

#include <cstring>

namespace
{
void IgnoreToken(void*, int32_t, int32_t, int32_t, int32_t) {}

constexpr int32_t kMaxEntries = 1024; // more list entries than this are not offered as texts

std::string Text(const RTASHostInterface& api, int32_t process, int32_t control, int32_t value, RTASResult& result)
{
  char buf[32] = {};
  result = api.GetControlValueText(process, control, value, 31, buf);
  return result < 0 ? std::string() : std::string(buf, strnlen(buf, sizeof buf));
}
} // namespace

std::unique_ptr<EditorInstance> EditorInstance::Create(const RTASHostInterface& api, int32_t maxBlockLength,
                                                       std::string& error)
{
  if (!RTAS_HOST_INTERFACE_HAS(&api, GetEditorPixels))
  {
    error = "the bundle is too old for the editor (its interface has no editor entries)";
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
    error = "the bundle has no effect type with one input and one output";
    return nullptr;
  }
  const RTASHostSettings settings{1, maxBlockLength, &IgnoreToken, nullptr};
  if ((result = api.SetHostSettings(&settings)) < 0)
  {
    error = "the bundle refused the host settings: " + ResultText(result);
    return nullptr;
  }
  const RTASResult process = api.CreateProcess(type);
  if (process < 0)
  {
    error = "cannot create an instance: " + ResultText(process);
    return nullptr;
  }
  std::unique_ptr<EditorInstance> instance(new EditorInstance(api, process));
  if ((result = api.InitializeProcess(process)) < 0 || (result = api.GetIndexedChunkID(process, 1, &instance->mChunkID)) < 0 ||
      (result = instance->ReadControls()) < 0)
  {
    error = "cannot set up an instance: " + ResultText(result);
    return nullptr;
  }
  result = api.GetEditorSize(process, &instance->mWidth, &instance->mHeight);
  if (result < 0 || instance->mWidth <= 0 || instance->mHeight <= 0)
  {
    error = result == kRTASNoEditor ? "the plug-in has no editor" : "cannot size the editor: " + ResultText(result);
    return nullptr;
  }
  return instance;
}

EditorInstance::~EditorInstance()
{
  mApi.FreeProcess(mProcess);
}

RTASResult EditorInstance::ReadControls()
{
  int32_t count = 0;
  RTASResult result = mApi.GetNumControls(mProcess, &count);
  for (int32_t c = 1; result >= 0 && c <= count; ++c)
  {
    RTASControlInfo info{};
    char name[32] = {};
    if ((result = mApi.GetControlInfo(mProcess, c, &info)) < 0 || (result = mApi.GetControlName(mProcess, c, 31, name)) < 0)
      break;
    ControlSpec spec;
    spec.index = c;
    spec.name.assign(name, strnlen(name, sizeof name));
    spec.controlClass = info.controlClass;
    spec.minimum = info.minimum;
    spec.maximum = info.maximum;
    if (info.controlClass != kRTASControlLinear && info.minimum >= 0 && info.maximum >= info.minimum &&
        info.maximum - info.minimum < kMaxEntries)
    {
      const int32_t lo = static_cast<int32_t>(info.minimum), hi = static_cast<int32_t>(info.maximum);
      for (int32_t entry = lo; entry <= hi && result >= 0; ++entry)
        spec.texts.push_back(Text(mApi, mProcess, c, LongToLongControl(entry, lo, hi), result));
    }
    mControls.push_back(spec);
  }
  return result;
}

RTASResult EditorInstance::SetControl(int32_t control, int32_t controlValue)
{
  return mApi.SetControlValue(mProcess, control, controlValue);
}

RTASResult EditorInstance::GetRecord(std::vector<uint8_t>& record) const
{
  int32_t size = 0;
  RTASResult result = mApi.GetChunkSize(mProcess, mChunkID, &size);
  if (result < 0) return result;
  std::vector<uint32_t> words((static_cast<size_t>(size) + 3) / 4, 0); // 4-byte aligned, as the bundle asks
  result = mApi.GetChunk(mProcess, mChunkID, words.data(), static_cast<int32_t>(words.size() * 4));
  if (result < 0) return result;
  record.resize(static_cast<size_t>(size));
  std::memcpy(record.data(), words.data(), record.size());
  return kRTASNoError;
}

RTASResult EditorInstance::Render(const float* in, float* out, int32_t frames)
{
  const float* ins[1] = {in};
  float* outs[1] = {out};
  return mApi.RenderAudio(mProcess, ins, outs, frames);
}
