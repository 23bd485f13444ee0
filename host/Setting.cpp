#include "Setting.h"

#include "RTASHostInterface.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr double kK = 4294967295.0; // the span of the 32-bit control range
constexpr double kB = 2147483648.0; // minus its lowest value

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Choices(const ControlSpec& control)
{
  std::string s;
  for (size_t i = 0; i < control.texts.size(); ++i)
  {
    s += (i ? ", \"" : "\"") + control.texts[i] + "\"";
  }
  return s;
}

const ControlSpec* Find(const std::vector<ControlSpec>& controls, const std::string& name)
{
  for (const ControlSpec& c : controls)
  {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::string Names(const std::vector<ControlSpec>& controls)
{
  std::string s;
  for (const ControlSpec& c : controls)
  {
    s += (s.empty() ? "" : ", ") + c.name;
  }
  return s;
}

// A list or on/off value: one of the texts, or the entry number.
bool EntryValue(const ControlSpec& control, const std::string& value, int32_t& controlValue, std::string& error)
{
  const int32_t lo = static_cast<int32_t>(control.minimum), hi = static_cast<int32_t>(control.maximum);
  for (size_t i = 0; i < control.texts.size(); ++i)
  {
    if (control.texts[i] == value)
    {
      controlValue = LongToLongControl(lo + static_cast<int32_t>(i), lo, hi);
      return true;
    }
  }
  double number = 0.0;
  if (ParseDecimal(value, number) && number == std::floor(number) && number >= lo && number <= hi)
  {
    controlValue = LongToLongControl(static_cast<int32_t>(number), lo, hi);
    return true;
  }
  error = "\"" + value + "\" is not one of " + Choices(control) + " (or " + std::to_string(lo) + " to " +
          std::to_string(hi) + ")";
  return false;
}

bool LinearValue(const ControlSpec& control, const std::string& value, int32_t& controlValue, std::string& error)
{
  double number = 0.0;
  if (!ParseDecimal(value, number))
  {
    error = "\"" + value + "\" is not a number";
    return false;
  }
  if (number < control.minimum || number > control.maximum)
  {
    error = ShortestText(number) + " is out of range (" + ShortestText(control.minimum) + " to " +
            ShortestText(control.maximum) + ")";
    return false;
  }
  controlValue = DoubleToLongControl(number, control.minimum, control.maximum);
  return true;
}
} // namespace

bool ParseDecimal(const std::string& text, double& value)
{
  // sign? digits [. digits] ([eE] sign? digits)?, with at least one digit in the mantissa
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.')
  {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E'))
  {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != n) return false;
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v)) return false; // "1e999" overflows to infinity
  value = v;
  return true;
}

int32_t DoubleToLongControl(double value, double minimum, double maximum)
{
  if (!(maximum > minimum)) return static_cast<int32_t>(-kB);
  double x = value;
  if (!(x >= minimum)) x = minimum; // also a value that is not a number
  if (x > maximum) x = maximum;
  const double t = (x - minimum) / (maximum - minimum);
  return static_cast<int32_t>(std::floor((-kB + t * kK) + 0.5));
}

int32_t LongToLongControl(int32_t value, int32_t minimum, int32_t maximum)
{
  if (maximum <= minimum) return static_cast<int32_t>(-kB);
  int32_t d = value < minimum ? minimum : value;
  if (d > maximum) d = maximum;
  const double span = static_cast<double>(maximum) - minimum;
  const double v = (static_cast<double>(d) - minimum) / span * (2147483647.0 + kB) - kB;
  return static_cast<int32_t>(std::trunc(v));
}

int32_t ControlValueOfPlain(const ControlSpec& control, double plain)
{
  if (control.controlClass == kRTASControlLinear)
  {
    return DoubleToLongControl(plain, control.minimum, control.maximum);
  }
  const int32_t lo = static_cast<int32_t>(control.minimum), hi = static_cast<int32_t>(control.maximum);
  int32_t entry = lo;
  if (plain >= hi)
  {
    entry = hi;
  }
  else if (plain > lo)
  {
    entry = static_cast<int32_t>(std::trunc(plain));
  }
  return LongToLongControl(entry, lo, hi);
}

bool ParseSetting(const std::string& text, const std::vector<ControlSpec>& controls, Setting& out, std::string& error)
{
  const std::string context = "setting '" + text + "': ";
  const size_t equals = text.find('=');
  if (equals == std::string::npos)
  {
    error = context + "expected NAME=VALUE or NAME@SECONDS=VALUE";
    return false;
  }
  std::string name = text.substr(0, equals);
  const std::string value = text.substr(equals + 1);
  Setting parsed;
  const size_t at = name.find('@');
  if (at != std::string::npos)
  {
    std::string when = name.substr(at + 1);
    name.resize(at);
    if (!when.empty() && when.back() == 's') when.pop_back();
    if (!ParseDecimal(when, parsed.seconds) || parsed.seconds < 0.0)
    {
      error =
          context + "the time \"" + text.substr(at + 1, equals - at - 1) + "\" is not a number of seconds, 0 or above";
      return false;
    }
    parsed.seconds += 0.0; // -0 becomes 0
    parsed.timed = true;
  }
  const ControlSpec* control = Find(controls, name);
  if (!control)
  {
    error = context + "no parameter is called \"" + name + "\" (there are: " + Names(controls) + ")";
    return false;
  }
  if (value.empty())
  {
    error = context + "no value given";
    return false;
  }
  std::string why;
  const bool ok = control->controlClass == kRTASControlLinear ? LinearValue(*control, value, parsed.controlValue, why)
                                                              : EntryValue(*control, value, parsed.controlValue, why);
  if (!ok)
  {
    error = context + why;
    return false;
  }
  parsed.control = control->index;
  out = parsed;
  return true;
}

bool ParseSettings(const std::vector<std::string>& texts, const std::vector<ControlSpec>& controls,
                   std::vector<Setting>& out, std::string& error)
{
  std::vector<Setting> parsed(texts.size());
  for (size_t i = 0; i < texts.size(); ++i)
  {
    if (!ParseSetting(texts[i], controls, parsed[i], error)) return false;
  }
  out.swap(parsed);
  return true;
}

std::string ShortestText(double value)
{
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}
