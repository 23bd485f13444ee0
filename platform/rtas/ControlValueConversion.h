// Conversions between a host control's signed 32-bit control value and the values it
// stands for. The minimum of a range is -2147483648, the maximum 2147483647, linear in
// between. All arithmetic is in doubles, in the order written in the .cpp.
// Pure functions; any thread, also the render thread.
#pragma once

#include <cstdint>

// x truncated toward zero and limited to the 32-bit range; a NaN gives INT32_MIN.
// Never undefined, whatever x is.
int32_t SaturateToInt32(double x);

// Linear control value → plain value in minimum..maximum.
double LongControlToDouble(int32_t controlValue, double minimum, double maximum);
// Plain value (limited to minimum..maximum first) → linear control value.
int32_t DoubleToLongControl(double value, double minimum, double maximum);
// List or on/off control value → integer in minimum..maximum, rounded.
int32_t LongControlToNewRange(int32_t controlValue, int32_t minimum, int32_t maximum);
// Integer (limited to minimum..maximum first) → list or on/off control value.
int32_t LongToLongControl(int32_t value, int32_t minimum, int32_t maximum);
