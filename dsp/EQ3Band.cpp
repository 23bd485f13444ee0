/*
 * init_3band_state clears the record, sets unit gains and both split coefficients; do_3band
 * forwards one sample to the inline step.
 */
#include "EQ3Band.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;

double SplitCoefficient(int freq, int mixfreq)
{
  // E.g. 880 Hz at 44100 Hz gives 2·sin(0.0627) ≈ 0.125.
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
  return Do3BandStep(*es, sample);
}
