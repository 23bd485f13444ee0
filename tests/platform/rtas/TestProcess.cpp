/*
 * Builds a test process whose static counters track how many are made, alive and initialised, and
 * which one was made last. EffectInit defines a master bypass and seven parameter controls, and
 * host changes are logged with each control's value at that moment. The single chunk 'zkvp' holds
 * the bytes of mState, and rendering doubles the input unless bypassed, logging each slice.
 * NewTestProcess, the creator, first obeys sFailure and only then constructs.
 */
#include "TestProcess.h"

#include "CPluginControl_Linear.h"
#include "CPluginControl_List.h"
#include "CPluginControl_OnOff.h"

#include <cstring>
#include <new>
#include <stdexcept>

int TestProcess::sCreated = 0;
int TestProcess::sLive = 0;
int TestProcess::sEffectInits = 0;
CreatorFailure TestProcess::sFailure = CreatorFailure::kNone;
TestProcess* TestProcess::sLast = nullptr;

// The quantum is read in the initialiser list, so it is the value the base reported while this
// process was being built.
TestProcess::TestProcess() : mQuantumAtConstruction(GetMaximumRTASQuantum())
{
  ++sCreated;
  ++sLive;
  sLast = this;
}

TestProcess::~TestProcess()
{
  --sLive;
  // Only the newest process clears sLast, so destroying an older one leaves the pointer to the
  // newest in place.
  if (sLast == this)
  {
    sLast = nullptr;
  }
}

// sLive is left as is, so it still counts processes built before the reset that are alive.
void TestProcess::ResetCounters()
{
  sCreated = 0;
  sEffectInits = 0;
  sFailure = CreatorFailure::kNone;
  sLast = nullptr;
}

void TestProcess::EffectInit()
{
  ++sEffectInits;
  // The order of AddControl calls must follow ETestControl: bypass comes first as index 1, then
  // Gain at 2, on up to Threshold at 8. The parameter IDs skip 2 and 5 to 9 while the indices stay
  // contiguous.
  AddControl(new CPluginControl_OnOff(MakeFourCharCode("bypa"), "Master Bypass\nMastrByp\nMByp\nByp", false, true));
  DefineMasterBypassControlIndex(kBypassControl);
  AddControl(new CPluginControl_Linear(kParamControlID + 0, "Gain", 1.8, 100.0, 0.01, 28.22, true));
  AddControl(new CPluginControl_Linear(kParamControlID + 1, "Input", 0.0, 100.0, 0.01, 25.0, true));
  AddControl(new CPluginControl_Linear(kParamControlID + 3, "Lowpass", 3000.0, 21900.0, 0.01, 21500.0, true));
  AddControl(new CPluginControl_Linear(kParamControlID + 4, "Highpass", 20.0, 400.0, 0.01, 20.0, true));
  AddControl(new CPluginControl_List(kParamControlID + 10, "Preamp", {"Vorgal", "Tessik"}, 0, true));
  AddControl(
    new CPluginControl_List(kParamControlID + 11, "Cabinet", {"Vorgal Cab", "Tessik Cab", "Omblin Cab"}, 0, true));
  AddControl(new CPluginControl_Linear(kParamControlID + 12, "Threshold", -90.0, -10.0, 0.01, -90.0, true));
}

void TestProcess::UpdateControlValueInAlgorithm(long controlIndex)
{
  // Stores the value at notification time, so later changes to the control do not alter the log.
  mChanges.push_back({controlIndex, GetControl(controlIndex)->GetValue()});
}

RTASResult TestProcess::GetNumChunks(long* numChunks)
{
  *numChunks = 1;
  return kRTASNoError;
}

RTASResult TestProcess::GetIndexedChunkID(long chunkPosition, unsigned long* chunkID)
{
  // Chunk positions count from 1, and 1 is the only one there is.
  if (chunkPosition != 1)
  {
    return kRTASBadChunk;
  }
  *chunkID = kTestPlugInID;
  return kRTASNoError;
}

RTASResult TestProcess::GetChunkSize(unsigned long chunkID, long* size)
{
  if (chunkID != kTestPlugInID)
  {
    return kRTASBadChunk;
  }
  *size = kSFicPlugInChunkHeaderSize + static_cast<long>(mState.size());
  return kRTASNoError;
}

RTASResult TestProcess::GetChunk(unsigned long chunkID, SFicPlugInChunk* chunk, long maxDataLength)
{
  // maxDataLength is checked against the data alone, not the header.
  if (chunkID != kTestPlugInID || static_cast<long>(mState.size()) > maxDataLength)
  {
    return kRTASBadChunk;
  }
  chunk->fSize = kSFicPlugInChunkHeaderSize + static_cast<int32_t>(mState.size());
  std::memcpy(ChunkData(chunk), mState.data(), mState.size());
  return kRTASNoError;
}

RTASResult TestProcess::SetChunk(unsigned long chunkID, const SFicPlugInChunk* chunk, long dataLength)
{
  // The length is recorded before the ID check, so a test can see it even when the chunk is
  // rejected.
  mLastDataLength = dataLength;
  if (chunkID != kTestPlugInID)
  {
    return kRTASBadChunk;
  }
  mState.assign(ChunkData(chunk), ChunkData(chunk) + dataLength);
  IncrementNumChanges();
  return kRTASNoError;
}

RTASResult TestProcess::CompareActiveChunk(const SFicPlugInChunk* chunk, long dataLength, unsigned char* isEqual)
{
  // Recorded before the ID check as in SetChunk. The lengths are compared first, so memcmp runs
  // only when dataLength equals mState.size().
  mLastDataLength = dataLength;
  if (chunk->fChunkID != kTestPlugInID)
  {
    return kRTASBadChunk;
  }
  *isEqual = static_cast<std::size_t>(dataLength) == mState.size() &&
    std::memcmp(ChunkData(chunk), mState.data(), mState.size()) == 0;
  return kRTASNoError;
}

void TestProcess::RenderAudio(const float* const* inputs, float* const* outputs, long numFrames, bool bypassed)
{
  mSlices.push_back({numFrames, bypassed});
  const int numInputs = GetNumInputs();
  for (int channel = 0; channel < GetNumOutputs(); ++channel)
  {
    // Extra outputs reuse the last input: with 1 input and 2 outputs, both read inputs[0]. With no
    // inputs, the output is silence.
    const float* in = numInputs ? inputs[channel < numInputs ? channel : numInputs - 1] : nullptr;
    for (long i = 0; i < numFrames; ++i)
    {
      const float x = in ? in[i] : 0.0f;
      outputs[channel][i] = bypassed ? x : 2.0f * x;
    }
  }
  // The hook runs after the whole slice has been written.
  if (mOnRender)
  {
    mOnRender();
  }
}

CEffectProcess* NewTestProcess()
{
  switch (TestProcess::sFailure)
  {
    case CreatorFailure::kBadAlloc: throw std::bad_alloc();
    case CreatorFailure::kOtherException: throw std::runtime_error("creator failed");
    case CreatorFailure::kNull: return nullptr;
    case CreatorFailure::kNone: break;
  }
  return new TestProcess;
}
