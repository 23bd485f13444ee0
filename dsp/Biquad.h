// Direct-form-I biquad record: coefficients with a0 normalised to 1, then history.
// Plain data; the owner serialises access.
#pragma once

struct Biquad
{
  double b0, b1, b2, a1, a2; // coefficients
  double y1, y2;             // last two outputs
  double x1, x2;             // last two inputs
};

// One step on x. The sum runs strictly from the left, as the chain is bit-exact.
inline double BiquadStep(Biquad& f, double x)
{
  const double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
  f.x2 = f.x1;
  f.x1 = x;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

// Writes the five coefficients and leaves the history alone.
inline void BiquadSetCoefficients(Biquad& f, double b0, double b1, double b2, double a1, double a2)
{
  f.b0 = b0;
  f.b1 = b1;
  f.b2 = b2;
  f.a1 = a1;
  f.a2 = a2;
}
