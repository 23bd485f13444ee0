// Base of every process: its host controls (numbered from 1), the passing of control
// changes between host and plug-in, the change count and the saved-state hooks.
//
// Threads: the library calls it inside the group-wide critical section. The plug-in
// side may also write controls (SetControlValueFromPlugIn, touch and release) from its
// own threads, e.g. the editor's event loop; control values are atomic for that. The
// list of controls is filled in EffectInit and fixed afterwards.
//
// The host settings (block lengths, token service) and the host's sample rate are those
// the process was created with, taken at construction from HostSettingsForNewProcess
// and HostSampleRateForNewProcess.
//
// The framework's process class derives (through CEffectProcess) from it: it adds its
// controls in EffectInit, overrides UpdateControlValueInAlgorithm to hear host changes
// and the chunk hooks to save and restore its state, and GetEditor to offer its editor.
#pragma once

#include "CPluginControl.h"
#include "CProcessEditor.h"
#include "RTASHostInterface.h"
#include "SFicPlugInChunk.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CProcess
{
public:
  CProcess();
  virtual ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  int32_t GetProcessIndex() const { return mProcessIndex; } // -1 until adopted
  const RTASHostSettings& GetHostSettings() const { return mHostSettings; }
  double GetSampleRate() const { return mSampleRate; } // Hz

  // Takes ownership and returns the control's index: 1 for the first. Null fails with
  // kRTASBadArgument.
  long AddControl(CPluginControl* control);
  long GetNumControls() const { return static_cast<long>(mControls.size()); }
  // Null for an index without a control.
  CPluginControl* GetControl(long controlIndex) const;

  // A change made by the host: the value is stored, then handed on (the master bypass
  // of CEffectProcess, or UpdateControlValueInAlgorithm). False, and nothing changes,
  // for an index without a control. A value outside 32 bits is limited to them.
  bool SetControlValueFromHost(long controlIndex, long controlValue);

  // A change made by the plug-in: stores the value, then SetControlValue. An index
  // without a control changes nothing.
  void SetControlValueFromPlugIn(long controlIndex, long controlValue);
  // Passes a plug-in side value to the host: with a token service, as touch, value and
  // release tokens; without, applied at once as a host change. Not virtual: the
  // framework's own SetControlValue(long, long) hides it and calls it.
  void SetControlValue(long controlIndex, long controlValue);
  // The plug-in side starts and ends a gesture on a control; reaches the host's token
  // service when it has one. An index without a control is ignored.
  void ProcessTouchControl(long controlIndex);
  void ProcessReleaseControl(long controlIndex);

  // How often the plug-in's state has changed by other means than the host's.
  long GetNumChanges() const { return mNumChanges.load(); }
  void IncrementNumChanges() { mNumChanges.fetch_add(1); }

  // Saved-state hooks (results 0 or a negative code; defaults: no chunks, every chunk
  // ID and position refused with kRTASBadChunk). The library has checked the record's
  // header before it calls them.
  virtual RTASResult GetNumChunks(long* numChunks);
  // Positions count from 1.
  virtual RTASResult GetIndexedChunkID(long chunkPosition, unsigned long* chunkID);
  // The record's total size: header + data.
  virtual RTASResult GetChunkSize(unsigned long chunkID, long* size);
  // Writes fSize and at most maxDataLength bytes of data; refuses (kRTASBadChunk, size
  // and data unwritten) when the data would not fit. The library has written the rest
  // of the header.
  virtual RTASResult GetChunk(unsigned long chunkID, SFicPlugInChunk* chunk, long maxDataLength);
  // Reads exactly dataLength bytes of data, never more.
  virtual RTASResult SetChunk(unsigned long chunkID, const SFicPlugInChunk* chunk, long dataLength);
  // Tests the record's own chunk ID, reads at most dataLength bytes and writes isEqual.
  virtual RTASResult CompareActiveChunk(const SFicPlugInChunk* chunk, long dataLength, unsigned char* isEqual);

  // The process's editor, owned by the process and alive as long as it; the default,
  // null, is a process without an editor (the editor entries give kRTASNoEditor).
  virtual CProcessEditor* GetEditor() { return nullptr; }

protected:
  // A host change of a control other than the master bypass, after the value is stored.
  virtual void UpdateControlValueInAlgorithm(long /*controlIndex*/) {}

private:
  friend class CProcessTable;

  // Where a stored host change goes; CEffectProcess takes the master bypass first.
  virtual void ControlValueChanged(long controlIndex, int32_t controlValue);
  void SendToken(int32_t token, long controlIndex, int32_t controlValue) const;

  int32_t mProcessIndex = -1;                             // the host's handle, set on adoption
  RTASHostSettings mHostSettings;                         // as at construction
  double mSampleRate;                                     // Hz, as at construction
  std::vector<std::unique_ptr<CPluginControl>> mControls; // control i at [i - 1]
  std::atomic<long> mNumChanges{0};
};
