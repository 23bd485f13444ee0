// Three-band equaliser: low band from a four-pole cascade at the low split, high band
// from the input three samples back minus a cascade at the high split, mid the rest.
// Called on the audio thread under the plug-in mutex; never allocates or locks.
#pragma once

#include "Lanes.h"

struct EQSTATE
{
  double low_coef;      // 2 sin(pi · lowfreq / mixfreq)
  double low_poles[4];  // low cascade, first to fourth stage
  double high_coef;     // 2 sin(pi · highfreq / mixfreq)
  double high_poles[4]; // high cascade
  double history[3];    // last three inputs, newest first
  double low_gain;      // band gains, written by the caller
  double mid_gain;
  double high_gain;
};

// Sets every field: coefficients from the splits, state cleared, gains 1.
void init_3band_state(EQSTATE* es, int lowfreq, int highfreq, int mixfreq);
// One sample through the equaliser.
double do_3band(EQSTATE* es, double sample);

// One step of a cascade's four one-pole stages on x: one cascade (double) or the lanes
// of several side by side (Lanes2). The offset keeps the stages off denormals in silence.
template <class T>
DROSKAVEL_LANES_INLINE void Do3BandCascade(const T& x, const T& c, T (&p)[4])
{
  constexpr double kDenormalOffset = 1.0 / 4294967295.0;
  p[0] = ((x - p[0]) * c + kDenormalOffset) + p[0];
  p[1] = (p[0] - p[1]) * c + p[1];
  p[2] = (p[1] - p[2]) * c + p[2];
  p[3] = (p[2] - p[3]) * c + p[3];
}

// The three bands from the two cascades' last stages, mixed by the gains; then the
// input joins the history.
inline double Do3BandMix(EQSTATE& es, double sample, double lowLast, double highLast)
{
  const double l = lowLast;
  const double d = es.history[2];
  const double h = d - highLast;
  const double m = d - (l + h);
  const double result = (m * es.mid_gain + l * es.low_gain) + h * es.high_gain;

  es.history[2] = es.history[1];
  es.history[1] = es.history[0];
  es.history[0] = sample;
  return result;
}

// do_3band itself, inline, for a block loop that keeps the record in locals.
inline double Do3BandStep(EQSTATE& es, double sample)
{
  Do3BandCascade(sample, es.low_coef, es.low_poles);
  Do3BandCascade(sample, es.high_coef, es.high_poles);
  return Do3BandMix(es, sample, es.low_poles[3], es.high_poles[3]);
}
