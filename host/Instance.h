// One plug-in instance as the host drives it: a process of the bundle's mono effect
// type, created with this host's settings (variable block lengths up to a maximum, a
// control-token service) and freed with the object. Everything goes through the bundle's
// C interface. Not thread-safe: one thread creates, drives and frees an instance.
#pragma once

#include "RTASHostInterface.h"
#include "Setting.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Instance
{
public:
  // A new, initialised instance that renders blocks of up to maxBlockLength frames at
  // sampleRate (Hz, handed to the plug-in when the bundle takes it). Null with a
  // one-line reason in `error` when the bundle cannot give one.
  static std::unique_ptr<Instance> Create(const RTASHostInterface& api, int32_t maxBlockLength, std::string& error,
                                          double sampleRate = RTAS_DEFAULT_SAMPLE_RATE);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  const RTASHostInterface& Api() const { return mApi; }
  int32_t Process() const { return mProcess; } // the process index in the bundle

  // Every host control, in index order (control 1 is the master bypass).
  const std::vector<ControlSpec>& Controls() const { return mControls; }
  // The control of a parameter, or null when the parameter has none.
  const ControlSpec* ParameterControl(int parameter) const;

  RTASResult SetControl(int32_t control, int32_t controlValue);
  RTASResult SetBypass(bool on);
  RTASResult IsBypassed(bool& bypassed) const;
  // The text the plug-in shows for a control value; empty when it has none.
  std::string ValueText(int32_t control, int32_t controlValue) const;

  // The saved-state record, as the bundle writes it (native byte order).
  RTASResult GetRecord(std::vector<uint8_t>& record) const;
  RTASResult SetRecord(const std::vector<uint8_t>& record);
  RTASResult CompareRecord(const std::vector<uint8_t>& record, bool& equal) const;

  // Renders `frames` frames of one channel from `in` into the separate buffer `out`.
  RTASResult Render(const float* in, float* out, int32_t frames);

  // The first control of the parameters: parameter i is control i + kFirstParameterControl.
  static constexpr int32_t kBypassControl = 1;
  static constexpr int32_t kFirstParameterControl = 2;

private:
  Instance(const RTASHostInterface& api, int32_t process) : mApi(api), mProcess(process) {}
  bool ReadControls(std::string& error);

  const RTASHostInterface& mApi;
  int32_t mProcess;      // the process index in the bundle
  uint32_t mChunkID = 0; // the ID of the process's one saved-state chunk
  std::vector<ControlSpec> mControls;
};
