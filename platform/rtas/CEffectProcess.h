// Base of every process that an effect type's creator returns: one per instance of the
// effect. The library owns it from its creation until the host frees it, and calls it
// inside the group-wide critical section only; rendering (CEffectProcessRTAS) is the
// exception, and reads only what is marked for it below.
//
// The framework's process class derives from it and overrides EffectInit, which runs
// when the host initialises the process (host controls, channels, sample rate, reset).
#pragma once

#include "CProcess.h"

#include <atomic>
#include <cstdint>

class CEffectType;

class CEffectProcess : public CProcess
{
public:
  CEffectProcess() = default;

  // Run by the library when the host initialises the process: runs EffectInit. Only
  // one attempt is allowed (a half-done EffectInit must not run again); a second call
  // fails with kRTASWrongState.
  virtual void Initialize();
  bool IsInitialized() const { return mInitialized; }
  // EffectInit has completed (or failed after DeclareRenderable); from then on the
  // process may render. Any thread.
  bool IsReadyToRender() const { return mReadyToRender.load(); }

  const CEffectType* GetEffectType() const { return mEffectType; } // null until adopted
  // The audio inputs and outputs of the effect type; 0 until adopted. Any thread.
  int GetNumInputs() const;
  int GetNumOutputs() const;

  // Declares an added control the master bypass: a host change of it sets the bypass
  // flag when its value is above 0 and clears it otherwise, and goes no further. The
  // flag follows the control's current value at once. An index without a control fails
  // with kRTASBadArgument.
  void DefineMasterBypassControlIndex(long controlIndex);
  long GetMasterBypassControlIndex() const { return mMasterBypassControlIndex; } // 0 for none
  // Any thread, without a lock: read by the render callback.
  bool IsBypassed() const { return mBypassed.load(); }

  // The delay the process adds to its audio, in frames; the default adds none.
  virtual long GetLatency() const { return 0; }

  // The library's render entry, on the host's real-time thread (CEffectProcessRTAS). A
  // process that does not render in real time answers kRTASWrongState. Virtual rather
  // than found by a cast, which costs more than a small block's other bookkeeping.
  virtual RTASResult RenderCallback(const float* const* /*inputs*/, float* const* /*outputs*/,
                                    int32_t /*numFrames*/) noexcept
  {
    return kRTASWrongState;
  }

protected:
  virtual void EffectInit() {}
  // Called by EffectInit once the process is complete enough to render: a failure in
  // the rest of EffectInit (say, memory for the plug-in's engines) still fails
  // Initialize, but leaves a process that renders rather than one that can only be freed.
  void DeclareRenderable() { mRenderable = true; }

private:
  friend class CProcessTable;

  void ControlValueChanged(long controlIndex, int32_t controlValue) override;

  const CEffectType* mEffectType = nullptr; // the type it was instantiated from; outlives it
  bool mInitialized = false;                // Initialize attempted
  std::atomic<bool> mReadyToRender{false};  // EffectInit completed
  bool mRenderable = false;                 // DeclareRenderable called
  long mMasterBypassControlIndex = 0;       // 0: none
  std::atomic<bool> mBypassed{false};
};
