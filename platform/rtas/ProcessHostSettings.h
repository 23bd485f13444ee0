// The host settings and sample rate a process is created with. A process's constructor
// runs inside the plug-in's creator, which takes no arguments, yet the framework sizes
// its buffers from the block length during that construction; so the library publishes
// them for the duration of the creator call, on the creating thread only.
// Any thread; the published settings are per thread.
#pragma once

#include "RTASHostInterface.h"

// No variable block lengths, no maximum reported, no token service.
RTASHostSettings DefaultHostSettings();

// Whether a host may declare these settings (a maximum of 0 to RTAS_MAX_BLOCK_LENGTH).
bool AreValidHostSettings(const RTASHostSettings& settings);

// The block length a process works in: the host's maximum when it offers variable
// block lengths and reports a maximum, else RTAS_FIXED_BLOCK_LENGTH.
int32_t BlockLengthFor(const RTASHostSettings& settings);

// Whether a host may declare this sample rate: a finite number of hertz above 0.
bool IsValidHostSampleRate(double sampleRate);

// The settings and the rate published on this thread, the defaults when none are.
RTASHostSettings HostSettingsForNewProcess();
double HostSampleRateForNewProcess();

// Publishes settings and a rate on this thread for its lifetime; scopes nest.
class CNewProcessSettingsScope
{
public:
  explicit CNewProcessSettingsScope(const RTASHostSettings& settings, double sampleRate = RTAS_DEFAULT_SAMPLE_RATE);
  ~CNewProcessSettingsScope();
  CNewProcessSettingsScope(const CNewProcessSettingsScope&) = delete;
  CNewProcessSettingsScope& operator=(const CNewProcessSettingsScope&) = delete;

private:
  friend RTASHostSettings HostSettingsForNewProcess();
  friend double HostSampleRateForNewProcess();

  RTASHostSettings mSettings;
  double mSampleRate;
  const CNewProcessSettingsScope* mPrevious;
};
