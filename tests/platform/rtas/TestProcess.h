// A test stand-in for the framework's process: it defines controls like the bundle's
// (a master bypass and some of the parameters), hears host changes, keeps a state of
// bytes as its one chunk 'zkvp' and records the slices it renders.
// Test use: set up on one thread; the render hook may run on another, and its records
// are read after that thread has been joined.
#pragma once

#include "CEffectProcessRTAS.h"
#include "FourCharCode.h"
#include "TestEditor.h"

#include <functional>
#include <memory>
#include <vector>

constexpr uint32_t kTestMakerID = MakeFourCharCode("zkmq");
constexpr uint32_t kTestPlugInID = MakeFourCharCode("zkvp");
constexpr uint32_t kParamControlID = MakeFourCharCode(" ld ");

// The controls EffectInit defines, by index, and the parameter each stands for.
enum ETestControl : long
{
  kBypassControl = 1,
  kGainControl,      // parameter 0, 1.8 to 100, default 28.22
  kInputControl,     // parameter 1, 0 to 100, default 25
  kLowpassControl,   // parameter 3, 3000 to 21900, default 21500
  kHighpassControl,  // parameter 4, 20 to 400, default 20
  kPreampControl,    // parameter 10, "Vorgal", "Tessik"
  kCabinetControl,   // parameter 11, "Vorgal Cab", "Tessik Cab", "Omblin Cab"
  kThresholdControl, // parameter 12, -90 to -10, default -90
  kNumTestControls = kThresholdControl,
};

// How the test creator fails, if at all.
enum class CreatorFailure
{
  kNone,
  kBadAlloc,
  kOtherException,
  kNull,
};

class TestProcess : public CEffectProcessRTAS
{
public:
  TestProcess();
  ~TestProcess() override;

  static int sCreated;
  static int sLive;
  static int sEffectInits;
  static CreatorFailure sFailure;
  static TestProcess* sLast; // the last one constructed
  // Puts sCreated, sEffectInits, sFailure and sLast back.
  static void ResetCounters();

  long mQuantumAtConstruction; // the block length as the process saw it while constructed

  struct SChange
  {
    long controlIndex;
    int32_t storedValue; // the control's value when the process heard of it
    bool operator==(const SChange& other) const
    {
      return controlIndex == other.controlIndex && storedValue == other.storedValue;
    }
  };
  std::vector<SChange> mChanges; // host changes, in order

  std::vector<unsigned char> mState{1, 2, 3, 4, 5, 6, 7, 8}; // the data of chunk 'zkvp'
  long mLastDataLength = -1;                                 // as handed to SetChunk or CompareActiveChunk

  struct SSlice
  {
    long frames;
    bool bypassed;
  };
  std::vector<SSlice> mSlices;     // rendered slices, in order
  std::function<void()> mOnRender; // runs inside each slice, when set

  std::unique_ptr<TestEditor> mEditor; // none unless a test gives it one
  CProcessEditor* GetEditor() override { return mEditor.get(); }

protected:
  void EffectInit() override;
  void UpdateControlValueInAlgorithm(long controlIndex) override;
  RTASResult GetNumChunks(long* numChunks) override;
  RTASResult GetIndexedChunkID(long chunkPosition, unsigned long* chunkID) override;
  RTASResult GetChunkSize(unsigned long chunkID, long* size) override;
  RTASResult GetChunk(unsigned long chunkID, SFicPlugInChunk* chunk, long maxDataLength) override;
  RTASResult SetChunk(unsigned long chunkID, const SFicPlugInChunk* chunk, long dataLength) override;
  RTASResult CompareActiveChunk(const SFicPlugInChunk* chunk, long dataLength, unsigned char* isEqual) override;
  // Output = 2 × input, or input while bypassed.
  void RenderAudio(const float* const* inputs, float* const* outputs, long numFrames, bool bypassed) override;
};

// The process creator attached to every test type; obeys TestProcess::sFailure.
CEffectProcess* NewTestProcess();
