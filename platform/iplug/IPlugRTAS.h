// The plug-in base as the RTAS bridge sees it.
#pragma once

#include "IPlugBase.h"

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

  IPlugProcessRTAS* GetProcess() const { return mProcess; }

private:
  IPlugProcessRTAS* mProcess = nullptr;
};
