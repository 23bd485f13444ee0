#include "IPlugProcess.h"

#include "IPlugRTAS.h"

namespace
{
// A host without a variable quantum renders 32 frames at a time.
constexpr int kDefaultRTASQuantum = 32;
} // namespace

IPlugProcess::IPlugProcess(uint32_t plugInID) : mPlug(MakePlug()), mPlugInID(plugInID)
{
}

IPlugProcess::~IPlugProcess()
{
  delete mPlug;
}

void IPlugProcess::EffectInit()
{
  mPlug->SetIO(1, 1);
  mPlug->SetSampleRate(44100.0);
  // Nothing guarantees that the host sets every control before the first block, so
  // the plug-in hears every parameter's value once, as a restored state would give it.
  mPlug->ApplyAllParameters();
  mPlug->Reset();
}

IPlugProcessRTAS::IPlugProcessRTAS(uint32_t plugInID) : IPlugProcess(plugInID)
{
  mPlug->Created(this);
}

int IPlugProcessRTAS::GetBlockSize() const
{
  return kDefaultRTASQuantum;
}
