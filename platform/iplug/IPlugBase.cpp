/*
 * Holds the plug-in's parameters, channels and presets, and links them to the editor and to saved
 * state. The constructor makes the parameters and sizes the channel lists from the channel string;
 * SetBlockSize later sizes each channel's scratch buffer. Editor writes, saving and restoring
 * state, and attaching the editor run under the plug-in lock. Each of these paths that changes
 * values calls OnParamChange. The default processing copies the first input channel to the first
 * output.
 */
#include "IPlugBase.h"

#include "IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

IPlugBase::IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                     int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, EAPI plugAPI)
  : mEffectName(effectName ? effectName : ""), mProductName(productName ? productName : ""),
    mMfrName(mfrName ? mfrName : ""), mVendorVersion(vendorVersion), mUniqueID(uniqueID), mMfrID(mfrID),
    mLatency(latency), mDoesMidi(plugDoesMidi), mDoesChunks(plugDoesChunks), mIsInst(plugIsInst), mAPI(plugAPI)
{
  // A negative count gives no parameters.
  mParams.reserve(nParams > 0 ? nParams : 0);
  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());

  // "in-out" pairs separated by blanks; the widest pair sets the channel counts.
  int nInputs = 0, nOutputs = 0;
  // For example, "1-1 2-2" gives 2 inputs and 2 outputs; a pair that does not parse is skipped.
  for (const char* p = channelIOStr; p;)
  {
    int nIn = 0, nOut = 0;
    if (std::sscanf(p, "%d-%d", &nIn, &nOut) == 2)
    {
      nInputs = std::max(nInputs, nIn);
      nOutputs = std::max(nOutputs, nOut);
    }
    // The scan moves on after each blank; a null channel string leaves both counts at zero.
    p = std::strstr(p, " ");
    if (p) ++p;
  }
  mInChannels.resize(nInputs);
  mOutChannels.resize(nOutputs);
  mPresets.resize(nPresets > 0 ? nPresets : 0);
}

void IPlugBase::SetInputChannelConnections(int nIn)
{
  // Channels below nIn are marked connected, the rest disconnected; a count beyond the list just
  // connects them all.
  for (int i = 0; i < NInChannels(); ++i) mInChannels[i].mConnected = i < nIn;
}

void IPlugBase::SetOutputChannelConnections(int nOut)
{
  for (int i = 0; i < NOutChannels(); ++i) mOutChannels[i].mConnected = i < nOut;
}

void IPlugBase::SetBlockSize(int blockSize)
{
  if (blockSize < 0) blockSize = 0;
  // Each scratch buffer holds one block and is refilled with zeros on every call.
  for (IChannel& c : mInChannels) c.mScratch.assign(blockSize, 0.0);
  for (IChannel& c : mOutChannels) c.mScratch.assign(blockSize, 0.0);
  mBlockSize = blockSize;
}

void IPlugBase::PruneUninitializedPresets()
{
  // Presets that were never initialized are dropped and the order of the rest is kept.
  mPresets.erase(std::remove_if(mPresets.begin(), mPresets.end(), [](const IPreset& p) { return !p.mInitialized; }),
                 mPresets.end());
}

IPlugBase::~IPlugBase()
{
  // The plug-in owns the attached editor.
  delete mGraphics;
}

void IPlugBase::AttachGraphics(IGraphics* pGraphics)
{
  if (!pGraphics) return;
  IMutexLock lock(this);
  // Every control is given its parameter's current value before the editor is installed.
  for (int i = 0; i < NParams(); ++i) pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  pGraphics->PrepDraw();
  // Re-attaching the same editor does not delete it.
  if (mGraphics != pGraphics) delete mGraphics;
  mGraphics = pGraphics;
}

void IPlugBase::SetParameterFromGUI(int paramIdx, double normalizedValue)
{
  IMutexLock lock(this);
  GetParam(paramIdx)->SetNormalized(normalizedValue);
  // The host hears of the change before OnParamChange runs.
  InformHostOfParamChange(paramIdx, normalizedValue);
  OnParamChange(paramIdx);
}

void IPlugBase::InformHostOfParamChange(int, double) {}
void IPlugBase::BeginInformHostOfParamChange(int) {}
void IPlugBase::EndInformHostOfParamChange(int) {}

bool IPlugBase::SerializeParams(ByteChunk* pChunk)
{
  IMutexLock lock(this);
  // Space for every value is reserved up front, so a failed reservation returns false before
  // anything is written.
  if (!pChunk->Reserve(pChunk->Size() + NParams() * static_cast<int>(sizeof(double)))) return false;
  for (int i = 0; i < NParams(); ++i)
  {
    const double v = GetParam(i)->Value();
    // Values are written as plain doubles in parameter order.
    if (!pChunk->Put(&v)) return false;
  }
  return true;
}

int IPlugBase::UnserializeParams(ByteChunk* pChunk, int startPos)
{
  IMutexLock lock(this);
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i)
  {
    double v = 0.0;
    // A negative position means the chunk ran out; the loop stops and later parameters keep their
    // values.
    pos = pChunk->Get(&v, pos);
    // A missing value or NaN is read as 0, then clamped into the range.
    if (pos < 0 || !(v == v)) v = 0.0;
    IParam* param = GetParam(i);
    // Each restored value is clamped to its parameter's minimum and maximum.
    param->Set(v < param->GetMin() ? param->GetMin() : std::min(v, param->GetMax()));
  }
  // OnParamChange runs for every parameter, including ones left unread.
  for (int i = 0; i < NParams(); ++i) OnParamChange(i);
  // Returns the position after the last value read, or a negative value when the chunk was too
  // short.
  return pos;
}

bool IPlugBase::CompareState(const unsigned char* data, int startPos, int dataLength)
{
  bool equal = true;
  for (int i = 0; i < NParams(); ++i)
  {
    // startPos counts whole values rather than bytes: startPos 2 makes parameter 0 start at byte
    // 16.
    const long long offset = (static_cast<long long>(startPos) + i) * static_cast<long long>(sizeof(double));
    if (offset < 0 || offset + static_cast<long long>(sizeof(double)) > dataLength)
    {
      equal = false; // fewer values than parameters
      continue;
    }
    double stored;
    std::memcpy(&stored, data + offset, sizeof stored);
    // Values are compared after rounding to float, so differences below float precision count as
    // equal.
    const float difference = static_cast<float>(GetParam(i)->Value()) - static_cast<float>(stored);
    // Written as a negated test so that a NaN difference also counts as unequal.
    if (!(std::fabs(static_cast<double>(difference)) < 1e-5)) equal = false;
  }
  return equal;
}

void IPlugBase::ApplyAllParameters()
{
  IMutexLock lock(this);
  for (int i = 0; i < NParams(); ++i) OnParamChange(i);
}

void IPlugBase::Reset()
{
  IMutexLock lock(this);
}

void IPlugBase::OnParamChange(int /*paramIdx*/)
{
  IMutexLock lock(this);
}

void IPlugBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  if (NInChannels() < 1 || NOutChannels() < 1) return;
  // Only channel 0 is copied; other outputs are not written.
  for (int i = 0; i < nFrames; ++i) outputs[0][i] = inputs[0][i];
}
