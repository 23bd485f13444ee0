#include "EQ3Band.h"

#include <cmath>

namespace
{
// Keeps the cascades off denormals in silence.
constexpr double kDenormalOffset = 1.0 / 4294967295.0;
constexpr double kPi = 3.141592653589793;

double SplitCoefficient(int freq, int mixfreq)
{
  return 2.0 * std::sin((static_cast<double>(freq) / static_cast<double>(mixfreq)) * kPi);
}
} // namespace

void init_3band_state(EQSTATE* es, int lowfreq, int highfreq, int mixfreq)
{
  *es = EQSTATE{};
  es->low_gain = 1.0;
  es->mid_gain = 1.0;
  es->high_gain = 1.0;
  es->low_coef = SplitCoefficient(lowfreq, mixfreq);
  es->high_coef = SplitCoefficient(highfreq, mixfreq);
}

double do_3band(EQSTATE* es, double sample)
{
  double* p = es->low_poles;
  double c = es->low_coef;
  p[0] = ((sample - p[0]) * c + kDenormalOffset) + p[0];
  p[1] = (p[0] - p[1]) * c + p[1];
  p[2] = (p[1] - p[2]) * c + p[2];
  p[3] = (p[2] - p[3]) * c + p[3];
  const double l = p[3];

  p = es->high_poles;
  c = es->high_coef;
  p[0] = ((sample - p[0]) * c + kDenormalOffset) + p[0];
  p[1] = (p[0] - p[1]) * c + p[1];
  p[2] = (p[1] - p[2]) * c + p[2];
  p[3] = (p[2] - p[3]) * c + p[3];

  const double d = es->history[2];
  const double h = d - p[3];
  const double m = d - (l + h);
  const double result = (m * es->mid_gain + l * es->low_gain) + h * es->high_gain;

  es->history[2] = es->history[1];
  es->history[1] = es->history[0];
  es->history[0] = sample;
  return result;
}
