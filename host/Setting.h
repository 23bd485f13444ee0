// Settings given on the command line ("Gain=60", "Cabinet=Omblin Cab", "Gain@1.5=80")
// and their conversion to host control values. Pure functions of their arguments, no
// globals and no bundle: safe to call from any thread and to feed with any text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the host knows of one control: enough to turn a plain value or a text into a
// control value without asking the bundle again.
struct ControlSpec
{
  int32_t index = 0;        // the control's index, from 1
  std::string name;         // the control's full name
  int32_t controlClass = 0; // kRTASControlOnOff, kRTASControlLinear or kRTASControlList
  double minimum = 0.0;     // the plain range (list and on/off: 0 to entries - 1)
  double maximum = 0.0;
  std::vector<std::string> texts; // list and on/off: the text of each entry, in order
  int32_t defaultValue = 0;       // the default, as a control value
};

// One parsed setting: which control gets which control value, and when.
struct Setting
{
  int32_t control = 0;      // the control's index
  int32_t controlValue = 0; // the value to write
  bool timed = false;       // false: before the first frame
  double seconds = 0.0;     // timed: when, in seconds from the start (finite, 0 or above)
  std::string time;         // timed: that time as written, without the "s"
};

// Parses "NAME=VALUE" or "NAME@SECONDS=VALUE" against the controls. VALUE is a plain
// value in the control's range, or one of a list control's texts (or its index). On
// failure returns false with a one-line reason in `error`; `out` is then unchanged.
bool ParseSetting(const std::string& text, const std::vector<ControlSpec>& controls, Setting& out,
                  std::string& error);

// Parses every text in order; false with the first failure's reason.
bool ParseSettings(const std::vector<std::string>& texts, const std::vector<ControlSpec>& controls,
                   std::vector<Setting>& out, std::string& error);

// A decimal number as a person types it ("60", "-40", "0.5", "2e3"): no spaces, no hex,
// no "inf" or "nan", and finite. False for anything else.
bool ParseDecimal(const std::string& text, double& value);

// The first frame at or after `time` seconds (a decimal that ParseDecimal takes, not
// below 0) at `sampleRate` frames a second: ceil(time × rate), worked out from the
// decimal digits exactly, so that a time that names a frame gives that frame. A frame
// beyond the 64-bit range gives INT64_MAX, which no file reaches.
int64_t FirstFrameAt(const std::string& time, int sampleRate);

// The shortest decimal text that reads back as `value` ("28.22", "-90", "1e+300").
std::string ShortestText(double value);

// The host library's conversions of a plain value to a control value: linear controls
// map the range linearly onto the 32-bit control range, list and on/off controls map
// the entry number onto it. Both limit their input to the range first.
int32_t DoubleToLongControl(double value, double minimum, double maximum);
int32_t LongToLongControl(int32_t value, int32_t minimum, int32_t maximum);

// The control value for the plain value of a control of any class (a list or on/off
// value is truncated to its entry number first).
int32_t ControlValueOfPlain(const ControlSpec& control, double plain);
