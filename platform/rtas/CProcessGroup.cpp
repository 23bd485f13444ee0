/*
 * Implements the group's one-time set-up and its accessors. Initialize drives a three-state
 * machine in which types can be added only while CreateProcessTypeObjects runs, and the critical
 * section is created only after that call succeeds. Host settings and the sample rate are
 * validated before they replace the stored ones.
 */
#include "CProcessGroup.h"

#include "ProcessHostSettings.h"
#include "RTASError.h"

#include <utility>

CProcessGroup::~CProcessGroup() = default;

void CProcessGroup::Initialize()
{
  if (mInitState != kUninitialized)
  {
    throw RTASError(kRTASWrongState);
  }
  // Opens the list so that AddProcessType accepts types during CreateProcessTypeObjects.
  mInitState = kInitializing;
  try
  {
    CreateProcessTypeObjects();
  }
  catch (...)
  {
    // A failed group stays closed and never gets its critical section.
    mInitState = kInitialized;
    throw;
  }
  mInitState = kInitialized;
  // Created last, so HasCriticalSection becomes true only once the type list is fixed.
  mCriticalSection = std::make_unique<std::recursive_mutex>();
}

std::recursive_mutex& CProcessGroup::GetCriticalSection() const
{
  if (!mCriticalSection)
  {
    throw RTASError(kRTASWrongState);
  }
  return *mCriticalSection;
}

int32_t CProcessGroup::GetNumProcessTypes() const
{
  return static_cast<int32_t>(mProcessTypes.size());
}

CEffectType* CProcessGroup::GetProcessType(int32_t index) const
{
  if (index < 0 || index >= GetNumProcessTypes())
  {
    return nullptr;
  }
  return mProcessTypes[static_cast<std::size_t>(index)].get();
}

void CProcessGroup::RegisterViewFactory(const char* name, ViewFactory factory)
{
  if (!name)
  {
    throw RTASError(kRTASBadArgument);
  }
  // The registry itself refuses a null factory with kRTASBadArgument.
  mViewFactories.Register(name, factory);
}

ViewFactory CProcessGroup::FindViewFactory(const char* name) const
{
  return name ? mViewFactories.Find(name) : nullptr;
}

void CProcessGroup::AddProcessType(std::unique_ptr<CEffectType> type)
{
  if (!IsTypeListOpen())
  {
    // When this throws, the type argument is deleted as it leaves scope.
    throw RTASError(kRTASWrongState);
  }
  mProcessTypes.push_back(std::move(type));
}

void CProcessGroup::SetHostSettings(const RTASHostSettings& settings)
{
  if (!AreValidHostSettings(settings))
  {
    throw RTASError(kRTASBadArgument);
  }
  mHostSettings = settings;
}

void CProcessGroup::SetHostSampleRate(double sampleRate)
{
  if (!IsValidHostSampleRate(sampleRate))
  {
    throw RTASError(kRTASBadArgument);
  }
  mHostSampleRate = sampleRate;
}
