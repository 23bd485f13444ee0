// The framework's process: one per instance, owning the plug-in object. It defines the
// host controls from the parameters, carries host control changes and the saved state
// to the plug-in, offers the plug-in's editor to the host, and renders. Host calls
// arrive inside the library's critical section; RenderAudio on the real-time thread.
#pragma once

#include "CEffectProcessRTAS.h"
#include "IPlugCustomUI.h"

#include <cstdint>
#include <memory>

class IPlugRTAS;

// Supplied by the plug-in: the one place that makes a plug-in object. Never null.
IPlugRTAS* MakePlug();

class IPlugProcess : public CEffectProcessRTAS
{
public:
  // Keeps the plug-in ID (the ID of the saved state), makes the plug-in and, when it
  // has an editor, the editor interface over it.
  explicit IPlugProcess(uint32_t plugInID);
  // Deletes the editor interface, then the plug-in.
  ~IPlugProcess() override;

  IPlugRTAS* GetPlug() const { return mPlug; }
  uint32_t GetPlugInID() const { return mPlugInID; }

  // The plug-in's latency, as it gave it at construction.
  long GetLatency() const override;

  // A plug-in side write of a control: stored, then passed to the host.
  void SetControlValue(long controlIndex, long controlValue);

  RTASResult GetNumChunks(long* numChunks) override;
  RTASResult GetIndexedChunkID(long chunkPosition, unsigned long* chunkID) override;
  RTASResult GetChunkSize(unsigned long chunkID, long* size) override;
  RTASResult GetChunk(unsigned long chunkID, SFicPlugInChunk* chunk, long maxDataLength) override;
  RTASResult SetChunk(unsigned long chunkID, const SFicPlugInChunk* chunk, long dataLength) override;
  RTASResult CompareActiveChunk(const SFicPlugInChunk* chunk, long dataLength, unsigned char* isEqual) override;

  // The plug-in's editor, from creation on; null for a plug-in without one.
  CProcessEditor* GetEditor() override { return mCustomUI.get(); }

protected:
  // Host controls, channel connections, the host's sample rate, then Reset.
  void EffectInit() override;
  void UpdateControlValueInAlgorithm(long controlIndex) override;
  void RenderAudio(const float* const* inputs, float* const* outputs, long numFrames, bool bypassed) override;

  IPlugRTAS* mPlug;                         // owned
  uint32_t mPlugInID;                       // four-character code
  std::unique_ptr<IPlugCustomUI> mCustomUI; // over mPlug's editor; goes before mPlug
};

class IPlugProcessRTAS : public IPlugProcess
{
public:
  // Makes the plug-in and hands this process to it (IPlugRTAS::Created).
  explicit IPlugProcessRTAS(uint32_t plugInID);

  // The block size the plug-in's buffers must hold: the host's largest quantum, or 32.
  int GetBlockSize() const;
};
