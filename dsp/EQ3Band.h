// Three-band equaliser: low band from a four-pole cascade at the low split, high band
// from the input three samples back minus a cascade at the high split, mid the rest.
// Called on the audio thread under the plug-in mutex; never allocates or locks.
#pragma once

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

// do_3band itself, inline, for a block loop that keeps the record in locals.
inline double Do3BandStep(EQSTATE& es, double sample)
{
  // Keeps the cascades off denormals in silence.
  constexpr double kDenormalOffset = 1.0 / 4294967295.0;
  double* p = es.low_poles;
  double c = es.low_coef;
  p[0] = ((sample - p[0]) * c + kDenormalOffset) + p[0];
  p[1] = (p[0] - p[1]) * c + p[1];
  p[2] = (p[1] - p[2]) * c + p[2];
  p[3] = (p[2] - p[3]) * c + p[3];
  const double l = p[3];

  p = es.high_poles;
  c = es.high_coef;
  p[0] = ((sample - p[0]) * c + kDenormalOffset) + p[0];
  p[1] = (p[0] - p[1]) * c + p[1];
  p[2] = (p[1] - p[2]) * c + p[2];
  p[3] = (p[2] - p[3]) * c + p[3];

  const double d = es.history[2];
  const double h = d - p[3];
  const double m = d - (l + h);
  const double result = (m * es.mid_gain + l * es.low_gain) + h * es.high_gain;

  es.history[2] = es.history[1];
  es.history[1] = es.history[0];
  es.history[0] = sample;
  return result;
}
