// The framework's process: one per instance, owning the plug-in object. The library
// calls it inside its group-wide critical section.
#pragma once

#include "CEffectProcess.h"

#include <cstdint>

class IPlugRTAS;

// Supplied by the plug-in: the one place that makes a plug-in object. Never null.
IPlugRTAS* MakePlug();

class IPlugProcess : public CEffectProcess
{
public:
  // Keeps the plug-in ID (the ID of the saved state) and makes the plug-in.
  explicit IPlugProcess(uint32_t plugInID);
  ~IPlugProcess() override;

  IPlugRTAS* GetPlug() const { return mPlug; }
  uint32_t GetPlugInID() const { return mPlugInID; }

protected:
  // Host controls, channel connections, sample rate, then Reset.
  void EffectInit() override;

  IPlugRTAS* mPlug;   // owned
  uint32_t mPlugInID; // four-character code
};

class IPlugProcessRTAS : public IPlugProcess
{
public:
  // Makes the plug-in and hands this process to it (IPlugRTAS::Created).
  explicit IPlugProcessRTAS(uint32_t plugInID);

  // The block size the plug-in's buffers must hold: the host's largest quantum, or 32.
  int GetBlockSize() const;
};
