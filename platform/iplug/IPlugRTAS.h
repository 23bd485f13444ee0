// The plug-in base as the RTAS bridge sees it: host control changes, editor changes
// passed to the host, and the audio block. Host calls arrive inside the library's
// critical section; ProcessAudio on the real-time thread; both take the plug-in mutex.
#pragma once

#include "IPlugBase.h"

#include <cstdint>

class IPlugProcessRTAS;

class IPlugRTAS : public IPlugBase
{
public:
  IPlugRTAS(IPlugInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
            const char* effectName, const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
            int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int nSideChans);

  // The process is complete: drop unfilled presets, size the scratch buffers for the
  // process's block size, and tell the plug-in its host.
  void Created(IPlugProcessRTAS* pProcess);
  // Connects the first nIn inputs and nOut outputs.
  void SetIO(int nIn, int nOut);

  // A host change of control `controlIdx` (parameter controlIdx − 2): the editor hears
  // it, the plain value is stored clamped, then OnParamChange.
  void SetParameter(int controlIdx);
  // Writes the parameter's plain value, converted, to its host control.
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  // The control value that stands for the parameter's current plain value.
  int32_t ControlValueForParam(int paramIdx) const;

  // One block: float in, float out, under the plug-in mutex. While bypassed the input
  // is copied to the output and the chain is not called. nFrames never exceeds the
  // block size given to Created.
  void ProcessAudio(const float* const* inputs, float* const* outputs, int nFrames, bool bypassed);

  IPlugProcessRTAS* GetProcess() const { return mProcess; }

private:
  IPlugProcessRTAS* mProcess = nullptr;
};
