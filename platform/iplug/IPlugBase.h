// Plug-in base: the parameter list, the channel layout, the plug-in mutex and the
// editor. Parameter and state calls run under the plug-in mutex (re-entrant); the
// audio block holds it for its whole length.
#pragma once

#include "ByteChunk.h"
#include "IParam.h"
#include "WDL_Mutex.h"

#include <memory>
#include <string>
#include <vector>

class IGraphics;

// A preset slot; none is ever filled by this plug-in, so every slot stays "empty".
struct IPreset
{
  bool mInitialized = false;
  char mName[kParamTextLength] = "empty";
};

// One audio channel of the plug-in: connected or not, and its double scratch buffer.
struct IChannel
{
  bool mConnected = false;
  std::vector<double> mScratch; // the block as the chain sees it, in doubles
};

enum EAPI
{
  kAPIVST2 = 0,
  kAPIVST3 = 1,
  kAPIAU = 2,
  kAPIRTAS = 3,
};

struct IPlugInstanceInfo
{
};

class IPlugBase
{
public:
  IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
            const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
            bool plugDoesChunks, bool plugIsInst, EAPI plugAPI);
  virtual ~IPlugBase();
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // Called when the host initialises the effect; the default only takes the mutex.
  virtual void Reset();
  // Called after a parameter's plain value changed; the default only takes the mutex.
  virtual void OnParamChange(int paramIdx);
  // One block of audio, under the plug-in mutex; the default passes input to output.
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);

  int NParams() const { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int idx) { return mParams[idx].get(); }
  const IParam* GetParam(int idx) const { return mParams[idx].get(); }

  IGraphics* GetGUI() const { return mGraphics; }
  // An editor change: the editor value becomes the plain value, the host hears it, and
  // OnParamChange runs. Under the plug-in mutex.
  void SetParameterFromGUI(int paramIdx, double normalizedValue);
  // Telling the host about editor changes; nothing without a host.
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue);
  virtual void BeginInformHostOfParamChange(int paramIdx);
  virtual void EndInformHostOfParamChange(int paramIdx);

  // State: the plain values of every parameter, in index order, 8 bytes each.
  // Appends them under the plug-in mutex; false when the chunk could not grow.
  bool SerializeParams(ByteChunk* pChunk);
  bool SerializeState(ByteChunk* pChunk) { return SerializeParams(pChunk); }
  // Reads them from startPos under the plug-in mutex, each clamped into its range (a
  // value that is not a number counts as 0.0); where the data end, that parameter
  // gets 0.0 clamped and the later ones stay. Then OnParamChange for every parameter.
  // Returns the position after the last value read, or -1 when the data ended early.
  int UnserializeParams(ByteChunk* pChunk, int startPos);
  int UnserializeState(ByteChunk* pChunk, int startPos) { return UnserializeParams(pChunk, startPos); }
  // True when every parameter matches the stored value within single-precision 1e-5.
  // Reads no more than dataLength bytes; data that hold fewer values are not equal.
  bool CompareState(const unsigned char* data, int startPos, int dataLength);

  // Runs OnParamChange for every parameter in index order, under the plug-in mutex.
  void ApplyAllParameters();

  // Gives every bound control its parameter's value, then keeps the editor (owned).
  // A null editor is ignored.
  void AttachGraphics(IGraphics* pGraphics);

  int NInChannels() const { return static_cast<int>(mInChannels.size()); }
  int NOutChannels() const { return static_cast<int>(mOutChannels.size()); }
  bool IsInChannelConnected(int idx) const { return mInChannels[idx].mConnected; }
  bool IsOutChannelConnected(int idx) const { return mOutChannels[idx].mConnected; }
  // Connects the first nIn inputs and nOut outputs and disconnects the rest.
  void SetInputChannelConnections(int nIn);
  void SetOutputChannelConnections(int nOut);

  // Sizes every channel's scratch buffer for blocks of up to blockSize frames.
  void SetBlockSize(int blockSize);
  int GetBlockSize() const { return mBlockSize; }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  double GetSampleRate() const { return mSampleRate; }

  int NPresets() const { return static_cast<int>(mPresets.size()); }
  const IPreset& GetPreset(int idx) const { return mPresets[idx]; }
  // Removes every preset slot that was never filled.
  void PruneUninitializedPresets();
  // The framework tells the plug-in which host it runs in; nothing to do by default.
  virtual void OnHostIdentified() {}
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  int GetLatency() const { return mLatency; }
  EAPI GetAPI() const { return mAPI; }
  const char* GetEffectName() const { return mEffectName.c_str(); }

  WDL_Mutex mMutex; // the plug-in mutex

protected:
  std::vector<std::unique_ptr<IParam>> mParams;
  IGraphics* mGraphics = nullptr; // owned once attached

  std::vector<IChannel> mInChannels, mOutChannels;
  std::vector<IPreset> mPresets;
  int mBlockSize = 0;
  double mSampleRate = 44100.0;

private:
  std::string mEffectName, mProductName, mMfrName;
  [[maybe_unused]] int mVendorVersion; // kept as the plug-in gives it; nothing here reads it
  int mUniqueID, mMfrID, mLatency;
  [[maybe_unused]] bool mDoesMidi, mDoesChunks, mIsInst; // likewise
  EAPI mAPI;
};

// Holds the plug-in mutex for a scope, released also when an exception leaves it.
class IMutexLock
{
public:
  explicit IMutexLock(IPlugBase* pPlug) : mLock(&pPlug->mMutex) {}

private:
  WDL_MutexLock mLock;
};
