#include "ProcessHostSettings.h"

namespace
{
thread_local const RTASHostSettings* tPublished = nullptr;
} // namespace

RTASHostSettings DefaultHostSettings()
{
  return RTASHostSettings{0, 0, nullptr, nullptr};
}

bool AreValidHostSettings(const RTASHostSettings& settings)
{
  return settings.maximumBlockLength >= 0 && settings.maximumBlockLength <= RTAS_MAX_BLOCK_LENGTH;
}

int32_t BlockLengthFor(const RTASHostSettings& settings)
{
  if (settings.variableBlockLengths && settings.maximumBlockLength > 0 &&
      settings.maximumBlockLength <= RTAS_MAX_BLOCK_LENGTH)
  {
    return settings.maximumBlockLength;
  }
  return RTAS_FIXED_BLOCK_LENGTH;
}

RTASHostSettings HostSettingsForNewProcess()
{
  return tPublished ? *tPublished : DefaultHostSettings();
}

CNewProcessSettingsScope::CNewProcessSettingsScope(const RTASHostSettings& settings) : mPrevious(tPublished)
{
  tPublished = &settings;
}

CNewProcessSettingsScope::~CNewProcessSettingsScope()
{
  tPublished = mPrevious;
}
