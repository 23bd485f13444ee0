/*
 * Parses command-line settings against the control specs and turns plain values into 32-bit
 * control values. ParseSetting splits off the name, an optional @time and the value, finds the
 * control by exact name, and passes the value to LinearValue or EntryValue according to the
 * control's class. Both check the range and finish in DoubleToLongControl or LongToLongControl.
 * FirstFrameAt works on the written decimal digits as strings, so binary rounding never moves a
 * frame.
 */
#include "Setting.h"

#include "RTASHostInterface.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr double kK = 4294967295.0; // the span of the 32-bit control range
constexpr double kB = 2147483648.0; // minus its lowest value

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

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
  // Texts are tried before numbers, and a matching text maps to its position counted from the
  // minimum.
  for (size_t i = 0; i < control.texts.size(); ++i)
  {
    if (control.texts[i] == value)
    {
      controlValue = LongToLongControl(lo + static_cast<int32_t>(i), lo, hi);
      return true;
    }
  }
  double number = 0.0;
  // A number counts only when it is whole and within the range, so "1.5" or a number past the last
  // entry falls through to the error that lists the choices.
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
  // At least one digit is needed before or after the point, so ".", "+" and "e5" are refused while
  // ".5" and "5." pass.
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E'))
  {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  // Checking the whole grammar before strtod keeps out other forms strtod would also accept, such
  // as leading spaces, hex, "inf" and "nan".
  if (i != n) return false;
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v)) return false; // "1e999" overflows to infinity
  value = v;
  return true;
}

int64_t FirstFrameAt(const std::string& time, int sampleRate)
{
  constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  // time = digits × 10^exponent, digits a whole number.
  std::string digits;
  long exponent = 0;
  size_t i = 0;
  if (i < time.size() && (time[i] == '+' || time[i] == '-')) ++i;
  bool fraction = false;
  for (; i < time.size() && (IsDigit(time[i]) || time[i] == '.'); ++i)
  {
    if (time[i] == '.')
    {
      fraction = true;
      continue;
    }
    // Leading zeros are dropped, but every fractional digit, kept or not, lowers the exponent:
    // "0.00001" gives digits "1" and exponent -5.
    if (!(digits.empty() && time[i] == '0')) digits += time[i];
    if (fraction) --exponent;
  }
  if (i < time.size() && (time[i] == 'e' || time[i] == 'E'))
  {
    ++i;
    const bool negative = i < time.size() && time[i] == '-';
    if (i < time.size() && (time[i] == '+' || time[i] == '-')) ++i;
    long e = 0;
    // The exponent is capped at a million so that it cannot overflow.
    for (; i < time.size() && IsDigit(time[i]); ++i) e = std::min(e * 10 + (time[i] - '0'), 1000000L);
    exponent += negative ? -e : e;
  }
  if (digits.empty() || sampleRate <= 0) return 0;

  // product = digits × rate, most significant digit first.
  std::string product;
  uint64_t carry = 0;
  // Schoolbook multiplication from the last digit: "15" at 44100 gives 5 × 44100 = 220500, which
  // writes 0 and carries 22050; then 1 × 44100 + 22050 = 66150, and the carry spells out "661500".
  for (size_t d = digits.size(); d-- > 0;)
  {
    carry += static_cast<uint64_t>(digits[d] - '0') * static_cast<uint64_t>(sampleRate);
    product.insert(product.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  for (; carry > 0; carry /= 10) product.insert(product.begin(), static_cast<char>('0' + carry % 10));

  // Whole part of product × 10^exponent, and whether anything is left after the point.
  std::string whole = product;
  bool remainder = false;
  if (exponent >= 0)
  {
    // The digits start with a non-zero digit, so the product is at least 1, and any exponent above
    // 19 already passes the 64-bit range.
    if (exponent > 19) return kNever;
    whole.append(static_cast<size_t>(exponent), '0');
  }
  else
  {
    const size_t cut = static_cast<size_t>(-exponent);
    const size_t keep = cut >= product.size() ? 0 : product.size() - cut;
    whole = product.substr(0, keep);
    // A non-zero digit that is cut off means the time falls between frames, so the next frame is
    // taken. "1.5" at 44100 cuts "661500" to 66150 with nothing left over, while "0.00001" keeps
    // nothing, leaves a remainder and gives frame 1.
    remainder = product.find_first_not_of('0', keep) != std::string::npos;
  }
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  const std::string limit = std::to_string(kNever);
  // Comparing first by length and then as text needs no conversion that could overflow. A value
  // equal to the limit also counts as too far, so the +1 below cannot overflow.
  if (whole.size() > limit.size() || (whole.size() == limit.size() && whole >= limit)) return kNever;
  const int64_t frame = whole.empty() ? 0 : std::stoll(whole);
  return frame + (remainder ? 1 : 0);
}

int32_t DoubleToLongControl(double value, double minimum, double maximum)
{
  // A range with no width, or a NaN bound, gives the lowest control value. For range 0 to 10,
  // value 5 gives t = 0.5 and -2147483648 + 0.5 × 4294967295 = -0.5; adding 0.5 before floor gives
  // 0, and value 10 gives 2147483647.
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
  // For entries 0 to 2, entry 1 gives 0.5 × 4294967295 - 2147483648 = -0.5, which truncates to 0;
  // entry 2 gives 2147483647 and entry 0 the lowest value.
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
  // List and on/off values are clamped to the entries and truncated toward zero; a NaN fails both
  // tests and gives the first entry.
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
    // The time is kept as written because FirstFrameAt needs its decimal digits rather than the
    // double.
    parsed.time = when;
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
  // Parsing into a fresh vector and swapping only after every text succeeds leaves `out` unchanged
  // on failure; the results keep the order of the texts.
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
  // to_chars with no format gives the shortest text that reads back exactly, and 32 characters
  // hold the longest such text for a double.
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}
