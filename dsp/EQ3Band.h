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
