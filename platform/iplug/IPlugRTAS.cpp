#include "IPlugRTAS.h"

#include "IPlugProcess.h"

namespace
{
constexpr int kInitialBlockSize = 1024; // until the process tells the real one
} // namespace

IPlugRTAS::IPlugRTAS(IPlugInstanceInfo /*instanceInfo*/, int nParams, const char* channelIOStr, int nPresets,
                     const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
                     int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                     int /*nSideChans*/)
  : IPlugBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
              latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPIRTAS)
{
  SetInputChannelConnections(NInChannels());
  SetOutputChannelConnections(NOutChannels());
  SetBlockSize(kInitialBlockSize);
}

void IPlugRTAS::Created(IPlugProcessRTAS* pProcess)
{
  mProcess = pProcess;
  PruneUninitializedPresets();
  SetBlockSize(pProcess->GetBlockSize());
  OnHostIdentified();
}

void IPlugRTAS::SetIO(int nIn, int nOut)
{
  SetInputChannelConnections(nIn);
  SetOutputChannelConnections(nOut);
}
