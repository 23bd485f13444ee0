// One plug-in instance with its editor, as the editor command drives it: an Instance
// (created with a control-token service that answers nothing, so editor changes stay as
// the editor made them) whose bundle offers the editor entries, and the editor's size.
//
// Threads: created, set up, asked for its state and freed on one thread, the window's,
// which also calls the editor entries through Api() and Process(). Render may run on
// another thread meanwhile: the interface renders outside its critical section.
#pragma once

#include "Instance.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EditorInstance
{
public:
  // A new, initialised instance that renders blocks of up to maxBlockLength frames and
  // has an editor. Null with a one-line reason otherwise.
  static std::unique_ptr<EditorInstance> Create(const RTASHostInterface& api, int32_t maxBlockLength,
                                                std::string& error, double sampleRate = RTAS_DEFAULT_SAMPLE_RATE);

  const RTASHostInterface& Api() const { return mInstance->Api(); }
  int32_t Process() const { return mInstance->Process(); }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }

  const std::vector<ControlSpec>& Controls() const { return mInstance->Controls(); }
  RTASResult SetControl(int32_t control, int32_t controlValue)
  {
    return mInstance->SetControl(control, controlValue);
  }
  RTASResult GetRecord(std::vector<uint8_t>& record) const { return mInstance->GetRecord(record); }
  RTASResult Render(const float* in, float* out, int32_t frames) { return mInstance->Render(in, out, frames); }

private:
  explicit EditorInstance(std::unique_ptr<Instance> instance) : mInstance(std::move(instance)) {}

  std::unique_ptr<Instance> mInstance;
  int32_t mWidth = 0, mHeight = 0; // the editor's size in pixels
};
