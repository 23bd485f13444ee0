// The plug-in base as the RTAS bridge sees it.
#pragma once

#include "IPlugBase.h"

class IPlugRTAS : public IPlugBase
{
public:
  IPlugRTAS(IPlugInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
            const char* effectName, const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
            int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int nSideChans);
};
