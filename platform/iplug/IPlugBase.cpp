#include "IPlugBase.h"

#include "IGraphics.h"

#include <cstdio>
#include <cstring>

IPlugBase::IPlugBase(int nParams, const char* channelIOStr, int /*nPresets*/, const char* effectName,
                     const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                     int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, EAPI plugAPI)
  : mEffectName(effectName ? effectName : ""), mProductName(productName ? productName : ""),
    mMfrName(mfrName ? mfrName : ""), mVendorVersion(vendorVersion), mUniqueID(uniqueID), mMfrID(mfrID),
    mLatency(latency), mDoesMidi(plugDoesMidi), mDoesChunks(plugDoesChunks), mIsInst(plugIsInst), mAPI(plugAPI)
{
  mParams.reserve(nParams > 0 ? nParams : 0);
  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());

  // "in-out" pairs separated by blanks; the widest pair sets the channel counts.
  for (const char* p = channelIOStr; p;)
  {
    int nIn = 0, nOut = 0;
    if (std::sscanf(p, "%d-%d", &nIn, &nOut) == 2)
    {
      if (nIn > mNInChannels) mNInChannels = nIn;
      if (nOut > mNOutChannels) mNOutChannels = nOut;
    }
    p = std::strstr(p, " ");
    if (p) ++p;
  }
}

IPlugBase::~IPlugBase()
{
  delete mGraphics;
}

void IPlugBase::AttachGraphics(IGraphics* pGraphics)
{
  if (!pGraphics) return;
  IMutexLock lock(this);
  for (int i = 0; i < NParams(); ++i) pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  mGraphics = pGraphics;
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
  if (mNInChannels < 1 || mNOutChannels < 1) return;
  for (int i = 0; i < nFrames; ++i) outputs[0][i] = inputs[0][i];
}
