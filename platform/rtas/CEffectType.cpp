/*
 * Keeps one effect type's identity, formats, gestalts and process creator, and does the type's
 * part of the saved-state routines. The group sets the back-pointer and index through
 * InitializeType. That pointer is what lets a type reach the group's maker ID, host settings and
 * process table. Chunk routines check the buffer and this type's plug-in ID, find the process in
 * the group's table, and hand the process the data length after the header.
 */
#include "CEffectType.h"

#include "CEffectGroup.h"
#include "CEffectProcess.h"
#include "EPlugIn_StemFormat.h"
#include "NamesText.h"
#include "ProcessHostSettings.h"
#include "RTASError.h"

#include <algorithm>

CEffectType::CEffectType(uint32_t typeID, uint32_t plugInID, uint32_t category)
  : mTypeID(typeID), mPlugInID(plugInID), mCategory(category)
{
}

void CEffectType::DefineTypeNames(const char* namesText)
{
  if (!namesText)
  {
    throw RTASError(kRTASBadArgument);
  }
  mTypeNames = namesText;
}

void CEffectType::DefineSampleRateSupport(int32_t flags)
{
  mSampleRateFlags = flags;
}

void CEffectType::DefineStemFormats(int32_t inputFormat, int32_t outputFormat, int32_t thirdFormat)
{
  const int inputs = StemFormatChannelCount(inputFormat);
  const int outputs = StemFormatChannelCount(outputFormat);
  // All three formats are checked before any field is assigned, so a failure leaves the type
  // unchanged.
  if (inputs < 0 || outputs < 0 || StemFormatChannelCount(thirdFormat) < 0)
  {
    throw RTASError(kRTASBadArgument);
  }
  mStemFormats[0] = inputFormat;
  mStemFormats[1] = outputFormat;
  mStemFormats[2] = thirdFormat;
  mNumAudioInputs = inputs;
  mNumAudioOutputs = outputs;
}

void CEffectType::AddGestalt(int32_t selector)
{
  mGestalts.push_back(selector);
}

void CEffectType::AttachEffectProcessCreator(EffectProcessCreator creator, void* /*data*/)
{
  mCreator = creator;
}

CEffectProcess* CEffectType::CreateCDSPProcess() const
{
  if (!mCreator)
  {
    throw RTASError(kRTASWrongState);
  }
  const RTASHostSettings settings = mGroup ? mGroup->GetHostSettings() : DefaultHostSettings();
  // The scope makes the settings and sample rate available while the creator constructs the
  // process. Without a group, the defaults are used.
  CNewProcessSettingsScope scope(settings, mGroup ? mGroup->GetHostSampleRate() : RTAS_DEFAULT_SAMPLE_RATE);
  CEffectProcess* process = mCreator();
  if (!process)
  {
    throw RTASError(kRTASCreateFailed);
  }
  return process;
}

uint32_t CEffectType::GetMakerID() const
{
  return mGroup ? mGroup->GetMakerID() : 0;
}

std::string CEffectType::GetTypeName(std::size_t maxChars) const
{
  return NameThatFits(mTypeNames, maxChars);
}

bool CEffectType::HasGestalt(int32_t selector) const
{
  return std::find(mGestalts.begin(), mGestalts.end(), selector) != mGestalts.end();
}

int32_t CEffectType::GetGestaltAnswer(int32_t selector) const
{
  if (HasGestalt(selector))
  {
    return 1;
  }
  // An added selector wins over the sample-rate flags, even for kSampleRateGestaltSelector.
  return selector == kSampleRateGestaltSelector ? mSampleRateFlags : 0;
}

void CEffectType::InitializeType(CEffectGroup& group, int32_t typeIndex)
{
  mGroup = &group;
  mTypeIndex = typeIndex;
}

CEffectProcess* CEffectType::FindProcess(int32_t processIndex) const
{
  return mGroup ? mGroup->GetProcesses().Lookup(processIndex) : nullptr;
}

RTASResult CEffectType::GetChunk(int32_t processIndex, uint32_t chunkID, SFicPlugInChunk* chunk,
                                 int32_t bufferLength) const
{
  if (!chunk || bufferLength < kSFicPlugInChunkHeaderSize)
  {
    return kRTASBadChunk;
  }
  // The header fields are written before the process lookup, so a missing process still leaves the
  // header filled in.
  chunk->fProductID = mPlugInID;
  chunk->fTypeID = mTypeID;
  chunk->fChunkID = chunkID;
  chunk->fName[0] = 0;
  CEffectProcess* process = FindProcess(processIndex);
  if (!process)
  {
    return kRTASNoSuchProcess;
  }
  // The size first, so that a record the buffer cannot hold is never written.
  long size = 0;
  const RTASResult sized = process->GetChunkSize(chunkID, &size);
  if (sized != kRTASNoError)
  {
    return sized;
  }
  // The size covers the header, so with a 100-byte buffer a reported size of 120 is refused before
  // the process writes.
  if (size < kSFicPlugInChunkHeaderSize || size > bufferLength)
  {
    return kRTASBadChunk;
  }
  // The process gets only the room that follows the header.
  const RTASResult result = process->GetChunk(chunkID, chunk, bufferLength - kSFicPlugInChunkHeaderSize);
  // The size the process wrote is checked again against the buffer before the host sees success.
  if (result == kRTASNoError && ChunkDataLength(chunk, bufferLength) < 0)
  {
    return kRTASBadChunk; // the process wrote a size the host must not trust
  }
  return result;
}

RTASResult CEffectType::SetChunk(int32_t processIndex, uint32_t chunkID, const SFicPlugInChunk* chunk,
                                 int32_t bufferLength) const
{
  const int32_t dataLength = ChunkDataLength(chunk, bufferLength);
  if (dataLength < 0 || chunk->fProductID != mPlugInID)
  {
    return kRTASBadChunk;
  }
  CEffectProcess* process = FindProcess(processIndex);
  if (!process)
  {
    return kRTASNoSuchProcess;
  }
  // The process receives the data length, not the host's buffer length.
  return process->SetChunk(chunkID, chunk, dataLength);
}

RTASResult CEffectType::CompareActiveChunk(int32_t processIndex, const SFicPlugInChunk* chunk, int32_t bufferLength,
                                           unsigned char* isEqual) const
{
  // A null result pointer is refused before the chunk is examined.
  if (!isEqual)
  {
    return kRTASBadArgument;
  }
  const int32_t dataLength = ChunkDataLength(chunk, bufferLength);
  if (dataLength < 0 || chunk->fProductID != mPlugInID)
  {
    return kRTASBadChunk;
  }
  CEffectProcess* process = FindProcess(processIndex);
  if (!process)
  {
    return kRTASNoSuchProcess;
  }
  return process->CompareActiveChunk(chunk, dataLength, isEqual);
}
