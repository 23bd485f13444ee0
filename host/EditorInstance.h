// One plug-in instance with its editor, as the editor command drives it through the
// bundle's C interface: created with a control-token service that answers nothing (so
// editor changes stay as the editor made them), its controls read for the settings,
// freed with the object.
//
// Threads: created, set up, asked for its state and freed on one thread, the window's,
// which also calls the editor entries through Api() and Process(). Render may run on
// another thread meanwhile: the interface renders outside its critical section.
#pragma once

#include "RTASHostInterface.h"
#include "Setting.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EditorInstance
{
public:
  // A new, initialised instance of the bundle's mono effect type that renders blocks of
  // up to maxBlockLength frames and has an editor. Null with a one-line reason otherwise.
  static std::unique_ptr<EditorInstance> Create(const RTASHostInterface& api, int32_t maxBlockLength,
                                                std::string& error);
  ~EditorInstance();
  EditorInstance(const EditorInstance&) = delete;
  EditorInstance& operator=(const EditorInstance&) = delete;

  const RTASHostInterface& Api() const { return mApi; }
  int32_t Process() const { return mProcess; }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }

  // Every host control, in index order, for ParseSettings.
  const std::vector<ControlSpec>& Controls() const { return mControls; }
  RTASResult SetControl(int32_t control, int32_t controlValue);
  // The saved-state record, as the bundle writes it.
  RTASResult GetRecord(std::vector<uint8_t>& record) const;
  // `frames` frames of one channel from `in` into the separate buffer `out`.
  RTASResult Render(const float* in, float* out, int32_t frames);

private:
  EditorInstance(const RTASHostInterface& api, int32_t process) : mApi(api), mProcess(process) {}
  RTASResult ReadControls();

  const RTASHostInterface& mApi;
  int32_t mProcess;       // the process index in the bundle
  int32_t mWidth = 0, mHeight = 0; // the editor's size in pixels
  uint32_t mChunkID = 0;  // the process's one saved-state chunk
  std::vector<ControlSpec> mControls;
};
