/*
 * Publishes host settings per thread through a chain of scopes. Each CNewProcessSettingsScope
 * makes itself the current one in tPublished and remembers the one before it. The getters read the
 * innermost live scope, or fall back to the defaults when none is live. The validity and
 * block-length helpers are separate pure checks against RTAS_MAX_BLOCK_LENGTH.
 */
#include "ProcessHostSettings.h"

#include <cmath>

namespace
{
thread_local const CNewProcessSettingsScope* tPublished = nullptr;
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
  // The range is checked again here, so settings that were never validated still fall back to the
  // fixed 32 frames; a maximum of 0 means none was reported.
  if (settings.variableBlockLengths && settings.maximumBlockLength > 0 &&
      settings.maximumBlockLength <= RTAS_MAX_BLOCK_LENGTH)
  {
    return settings.maximumBlockLength;
  }
  return RTAS_FIXED_BLOCK_LENGTH;
}

bool IsValidHostSampleRate(double sampleRate)
{
  return std::isfinite(sampleRate) && sampleRate > 0.0;
}

RTASHostSettings HostSettingsForNewProcess()
{
  return tPublished ? tPublished->mSettings : DefaultHostSettings();
}

double HostSampleRateForNewProcess()
{
  return tPublished ? tPublished->mSampleRate : RTAS_DEFAULT_SAMPLE_RATE;
}

CNewProcessSettingsScope::CNewProcessSettingsScope(const RTASHostSettings& settings, double sampleRate)
  : mSettings(settings), mSampleRate(sampleRate), mPrevious(tPublished)
{
  tPublished = this;
}

CNewProcessSettingsScope::~CNewProcessSettingsScope()
{
  // Restoring mPrevious assumes scopes end in reverse order of creation, as automatic objects on
  // one thread do.
  tPublished = mPrevious;
}
