// One host control of a process: ID, names text, automatable flag and the current
// control value, a signed 32-bit number whose range stands for the control's values.
// The derived classes give the range, the number of steps and the value texts.
//
// Threads: created during the process's initialisation; afterwards its description is
// fixed and may be read from any thread. The current value is atomic, because the
// plug-in side may write it from its editor thread while a host call reads it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CPluginControl
{
public:
  virtual ~CPluginControl() = default;
  CPluginControl(const CPluginControl&) = delete;
  CPluginControl& operator=(const CPluginControl&) = delete;

  uint32_t GetID() const { return mID; }
  const std::string& GetNamesText() const { return mNames; }
  // The first name of the names text of at most maxChars characters (NameThatFits).
  std::string GetName(std::size_t maxChars) const;
  bool IsAutomatable() const { return mAutomatable; }

  int32_t GetValue() const { return mValue.load(); }
  void SetValue(int32_t controlValue) { mValue.store(controlValue); }
  // The default as a control value; the current value starts there.
  int32_t GetControlDefaultValue() const { return mDefaultValue; }

  // kRTASControlOnOff, kRTASControlLinear or kRTASControlList.
  virtual int32_t GetControlClass() const = 0;
  virtual double GetMinimum() const = 0;
  virtual double GetMaximum() const = 0;
  // The number of steps offered to the host.
  virtual int32_t GetNumSteps() const = 0;
  // The text of a control value (any value, not only the current one) in at most
  // maxChars characters.
  virtual std::string GetValueString(int32_t controlValue, std::size_t maxChars) const = 0;

protected:
  // A null names text fails with kRTASBadArgument.
  CPluginControl(uint32_t id, const char* namesText, bool automatable, int32_t defaultValue);

private:
  uint32_t mID;       // four-character code
  std::string mNames; // names text
  bool mAutomatable;
  int32_t mDefaultValue;       // control value
  std::atomic<int32_t> mValue; // current control value
};
