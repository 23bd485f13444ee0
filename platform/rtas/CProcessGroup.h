// The bundle's one process group: its list of process types, the processes the host
// has created, the editor view factories and the group-wide critical section.
//
// Threads: created, initialised and deleted on the thread that loads and unloads the
// bundle. Every later host call runs inside the critical section, which exists only
// from the end of Initialize on (see RTASDispatch.h).
//
// The plug-in supplies CreateProcessGroup (below).
#pragma once

#include "CEffectType.h"
#include "CProcessTable.h"
#include "CViewFactoryRegistry.h"
#include "RTASHostInterface.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CProcessGroup
{
public:
  // Defined by the plug-in, not by the library: allocates and configures the bundle's
  // group (in practice a CEffectGroup). Never returns null; a failure is an exception.
  // Called once per load by NewMachOPlugIn, before anything else of the plug-in's.
  static CProcessGroup* CreateProcessGroup();

  CProcessGroup() = default;
  virtual ~CProcessGroup();
  CProcessGroup(const CProcessGroup&) = delete;
  CProcessGroup& operator=(const CProcessGroup&) = delete;

  // Creates the empty list of process types, lets CreateProcessTypeObjects fill it,
  // closes the list and, last, creates the critical section. Runs once; a second call
  // fails with kRTASWrongState. An override runs the base's first.
  virtual void Initialize();

  bool HasCriticalSection() const { return mCriticalSection != nullptr; }
  // Recursive: a host call may re-enter the bundle on the same thread.
  // Fails with kRTASWrongState before Initialize has completed.
  std::recursive_mutex& GetCriticalSection() const;

  int32_t GetNumProcessTypes() const;
  CEffectType* GetProcessType(int32_t index) const; // null when out of range

  CProcessTable& GetProcesses() { return mProcesses; }

  // The host's settings for processes created from now on (each keeps the settings it
  // was created with). Invalid settings fail with kRTASBadArgument and change nothing.
  void SetHostSettings(const RTASHostSettings& settings);
  const RTASHostSettings& GetHostSettings() const { return mHostSettings; }
  // Likewise the host's sample rate; an invalid rate fails with kRTASBadArgument.
  void SetHostSampleRate(double sampleRate);
  double GetHostSampleRate() const { return mHostSampleRate; }

  // The framework registers its editor view factory once Initialize has ended.
  void RegisterViewFactory(const char* name, ViewFactory factory);
  ViewFactory FindViewFactory(const char* name) const;

protected:
  // Fills the list of process types; runs in the middle of Initialize.
  virtual void CreateProcessTypeObjects() {}
  bool IsTypeListOpen() const { return mInitState == kInitializing; }
  // Takes the type; fails with kRTASWrongState (and deletes it) while the list is not open.
  void AddProcessType(std::unique_ptr<CEffectType> type);

private:
  enum EInitState
  {
    kUninitialized,
    kInitializing, // the list of types exists and takes types
    kInitialized,  // the list is fixed
  };

  EInitState mInitState = kUninitialized;
  std::vector<std::unique_ptr<CEffectType>> mProcessTypes;
  std::unique_ptr<std::recursive_mutex> mCriticalSection;
  CProcessTable mProcesses;                               // declared after the types: processes go first
  RTASHostSettings mHostSettings{0, 0, nullptr, nullptr}; // no variable lengths, no tokens
  double mHostSampleRate = RTAS_DEFAULT_SAMPLE_RATE;      // Hz
  CViewFactoryRegistry mViewFactories;
};
