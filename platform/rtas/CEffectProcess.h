// Base of every process that an effect type's creator returns: one per instance of the
// effect. The library owns it from its creation until the host frees it, and calls it
// inside the group-wide critical section only (rendering will be the exception).
//
// The framework's process class derives from it and overrides EffectInit, which runs
// when the host initialises the process (host controls, channels, sample rate, reset).
#pragma once

#include <cstdint>

class CEffectType;

class CEffectProcess
{
public:
  CEffectProcess() = default;
  virtual ~CEffectProcess() = default;
  CEffectProcess(const CEffectProcess&) = delete;
  CEffectProcess& operator=(const CEffectProcess&) = delete;

  // Run by the library when the host initialises the process: runs EffectInit. Only
  // one attempt is allowed (a half-done EffectInit must not run again); a second call
  // fails with kRTASWrongState.
  virtual void Initialize();
  bool IsInitialized() const { return mInitialized; }

  int32_t GetProcessIndex() const { return mProcessIndex; }        // -1 until adopted
  const CEffectType* GetEffectType() const { return mEffectType; } // null until adopted

protected:
  virtual void EffectInit() {}

private:
  friend class CProcessTable;

  int32_t mProcessIndex = -1;              // the host's handle, set when the library adopts it
  const CEffectType* mEffectType = nullptr; // the type it was instantiated from; outlives it
  bool mInitialized = false;                // Initialize attempted
};
