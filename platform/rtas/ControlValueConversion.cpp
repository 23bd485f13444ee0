/*
 * Maps control values linearly onto ranges using doubles. (controlValue + kB) / kK is a fraction
 * from 0 to 1 that is scaled into the range, and the reverse direction rounds or truncates and
 * then saturates to int32.
 */
#include "ControlValueConversion.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double kK = 4294967295.0; // control values in the range, less one
constexpr double kB = 2147483648.0; // offset of the minimum from 0

double Limit(double x, double minimum, double maximum)
{
  // Written out rather than std::clamp: a range with maximum below minimum must not be
  // undefined behaviour.
  if (x < minimum)
  {
    return minimum;
  }
  return x > maximum ? maximum : x;
}
} // namespace

int32_t SaturateToInt32(double x)
{
  if (std::isnan(x) || x <= -2147483648.0)
  {
    return std::numeric_limits<int32_t>::min();
  }
  if (x >= 2147483647.0)
  {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(x);
}

double LongControlToDouble(int32_t controlValue, double minimum, double maximum)
{
  // INT32_MIN gives minimum and INT32_MAX gives maximum exactly.
  return minimum + (controlValue + kB) / kK * (maximum - minimum);
}

int32_t DoubleToLongControl(double value, double minimum, double maximum)
{
  const double x = Limit(value, minimum, maximum);
  const double t = (x - minimum) / (maximum - minimum);
  return SaturateToInt32(std::floor((-kB + t * kK) + 0.5));
}

int32_t LongControlToNewRange(int32_t controlValue, int32_t minimum, int32_t maximum)
{
  const double low = minimum;
  const double high = maximum;
  // For the list range 0..2, INT32_MIN gives 0, 0 gives 1 (just past the midpoint, plus 0.5,
  // floored) and INT32_MAX gives 2.
  return SaturateToInt32(std::floor(low + (controlValue + kB) / kK * (high - low) + 0.5));
}

int32_t LongToLongControl(int32_t value, int32_t minimum, int32_t maximum)
{
  const double low = minimum;
  const double high = maximum;
  const double d = Limit(value, low, high);
  // Index 1 of 0..2 gives 0.5 × 4294967295 - 2147483648 = -0.5. This is truncated to 0, which
  // LongControlToNewRange maps back to 1.
  return SaturateToInt32((d - low) / (high - low) * (2147483647.0 + kB) - kB);
}
