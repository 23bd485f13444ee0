#include "CEffectType.h"

#include "CEffectGroup.h"
#include "EPlugIn_StemFormat.h"
#include "NamesText.h"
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
  return selector == kSampleRateGestaltSelector ? mSampleRateFlags : 0;
}

void CEffectType::InitializeType(CEffectGroup& group, int32_t typeIndex)
{
  mGroup = &group;
  mTypeIndex = typeIndex;
}
