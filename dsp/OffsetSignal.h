// A tiny signal added before the drive stages so that silence never sits exactly on
// zero: value = 1e-5·sin(value + phase), phase advancing 1e-6 a frame. Restarted at
// every block. Plain data; never allocates.
#pragma once

#include <cmath>

struct OffsetSignal
{
  double value = 0.0;
  double phase = 0.0;

  double Next()
  {
    value = 1e-5 * std::sin(value + phase);
    phase = phase + 1e-6;
    return value;
  }
};
