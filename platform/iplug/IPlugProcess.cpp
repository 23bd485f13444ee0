#include "IPlugProcess.h"

#include "CPluginControl_Linear.h"
#include "CPluginControl_List.h"
#include "CPluginControl_OnOff.h"
#include "FourCharCode.h"
#include "IGraphics.h"
#include "IPlugRTAS.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kBypassID = MakeFourCharCode("bypa");
constexpr uint32_t kFirstParamID = MakeFourCharCode(" ld ");
constexpr const char* kBypassNames = "Master Bypass\nMastrByp\nMByp\nByp";
constexpr long kBypassControl = 1;
constexpr long kFirstParamControl = 2;
} // namespace

IPlugProcess::IPlugProcess(uint32_t plugInID) : mPlug(MakePlug()), mPlugInID(plugInID)
{
  try
  {
    if (IGraphics* gui = mPlug->GetGUI()) mCustomUI = std::make_unique<IPlugCustomUI>(gui);
  }
  catch (...)
  {
    delete mPlug;
    throw;
  }
}

IPlugProcess::~IPlugProcess()
{
  mCustomUI.reset();
  delete mPlug;
}

void IPlugProcess::EffectInit()
{
  DefineMasterBypassControlIndex(AddControl(new CPluginControl_OnOff(kBypassID, kBypassNames, false, true)));
  for (int i = 0; i < mPlug->NParams(); ++i)
  {
    const IParam* p = mPlug->GetParam(i);
    const uint32_t id = kFirstParamID + static_cast<uint32_t>(i);
    switch (p->Type())
    {
      case IParam::kTypeDouble:
        AddControl(new CPluginControl_Linear(id, p->GetNameForHost(), p->GetMin(), p->GetMax(), p->GetStep(),
                                             p->GetDefault(), p->GetCanAutomate()));
        break;
      case IParam::kTypeEnum:
      case IParam::kTypeInt:
      case IParam::kTypeBool:
      {
        std::vector<std::string> texts;
        for (int t = 0; t < p->GetNDisplayTexts(); ++t) texts.emplace_back(p->GetDisplayTextAtIdx(t));
        AddControl(new CPluginControl_List(id, p->GetNameForHost(), texts, static_cast<int32_t>(p->GetDefault()),
                                           p->GetCanAutomate()));
        break;
      }
      case IParam::kTypeNone: break; // no control, and none of the later ones move up
    }
  }
  mPlug->SetIO(1, 1);
  mPlug->SetSampleRate(GetSampleRate()); // kept for the host; the chain is voiced for 44100 Hz
  // What follows only hands the plug-in its parameters and resets it. Should that run
  // out of memory (rebuilding the plug-in's engines), the process still renders with
  // what the plug-in has, until a later change rebuilds the rest.
  DeclareRenderable();
  // Nothing guarantees that the host sets every control before the first block, so
  // the plug-in hears every parameter's value once, as a restored state would give it.
  try
  {
    mPlug->ApplyAllParameters();
  }
  catch (...)
  {
    mPlug->Reset(); // the reset is owed even so; it rebuilds the engines again
    throw;
  }
  mPlug->Reset();
}

long IPlugProcess::GetLatency() const
{
  return mPlug->GetLatency();
}

void IPlugProcess::UpdateControlValueInAlgorithm(long controlIndex)
{
  if (controlIndex != kBypassControl && GetControl(controlIndex)) mPlug->SetParameter(static_cast<int>(controlIndex));
}

void IPlugProcess::SetControlValue(long controlIndex, long controlValue)
{
  SetControlValueFromPlugIn(controlIndex, controlValue);
}

void IPlugProcess::RenderAudio(const float* const* inputs, float* const* outputs, long numFrames, bool bypassed)
{
  mPlug->ProcessAudio(inputs, outputs, static_cast<int>(numFrames), bypassed);
}

RTASResult IPlugProcess::GetNumChunks(long* numChunks)
{
  *numChunks = 1;
  return kRTASNoError;
}

RTASResult IPlugProcess::GetIndexedChunkID(long chunkPosition, unsigned long* chunkID)
{
  if (chunkPosition != 1) return kRTASBadChunk;
  *chunkID = mPlugInID;
  return kRTASNoError;
}

RTASResult IPlugProcess::GetChunkSize(unsigned long chunkID, long* size)
{
  if (chunkID != mPlugInID) return kRTASBadChunk;
  ByteChunk data;
  if (!mPlug->SerializeState(&data)) return kRTASBadChunk;
  *size = kSFicPlugInChunkHeaderSize + data.Size();
  return kRTASNoError;
}

RTASResult IPlugProcess::GetChunk(unsigned long chunkID, SFicPlugInChunk* chunk, long maxDataLength)
{
  if (chunkID != mPlugInID) return kRTASBadChunk;
  ByteChunk data;
  if (!mPlug->SerializeState(&data) || data.Size() > maxDataLength) return kRTASBadChunk;
  chunk->fSize = kSFicPlugInChunkHeaderSize + data.Size();
  std::memcpy(ChunkData(chunk), data.GetBytes(), static_cast<size_t>(data.Size()));
  return kRTASNoError;
}

RTASResult IPlugProcess::SetChunk(unsigned long chunkID, const SFicPlugInChunk* chunk, long dataLength)
{
  if (chunkID != mPlugInID) return kRTASBadChunk;
  ByteChunk data;
  if (!data.PutBytes(ChunkData(chunk), static_cast<int>(dataLength))) throw std::bad_alloc();
  mPlug->UnserializeState(&data, 0);
  // The host's controls follow the restored state, once the plug-in mutex is free.
  for (int i = 0; i < mPlug->NParams(); ++i)
    if (GetControl(i + kFirstParamControl)) SetControlValue(i + kFirstParamControl, mPlug->ControlValueForParam(i));
  IncrementNumChanges();
  return kRTASNoError;
}

RTASResult IPlugProcess::CompareActiveChunk(const SFicPlugInChunk* chunk, long dataLength, unsigned char* isEqual)
{
  if (chunk->fChunkID != mPlugInID) return kRTASBadChunk;
  *isEqual = mPlug->CompareState(ChunkData(chunk), 0, static_cast<int>(dataLength)) ? 1 : 0;
  return kRTASNoError;
}

IPlugProcessRTAS::IPlugProcessRTAS(uint32_t plugInID) : IPlugProcess(plugInID)
{
  mPlug->Created(this);
}

int IPlugProcessRTAS::GetBlockSize() const
{
  return static_cast<int>(GetMaximumRTASQuantum());
}
