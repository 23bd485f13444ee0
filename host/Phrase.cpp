#include "Phrase.h"

#include <cmath>
#include <cstdint>

namespace
{
struct Note
{
  int key;      // MIDI key number
  int start;    // in eighths from the start
  int length;   // in eighths
  double level; // pluck strength, 0..1
};

// Two bars of a driving line in E minor at 120 beats per minute, then a held low E.
constexpr Note kNotes[] = {
  {28, 0, 1, 1.0},  {28, 1, 1, 0.7},  {31, 2, 1, 0.9},  {33, 3, 1, 0.8},  {28, 4, 1, 1.0},  {28, 5, 1, 0.7},
  {38, 6, 1, 0.9},  {35, 7, 1, 0.8},  {28, 8, 1, 1.0},  {28, 9, 1, 0.7},  {31, 10, 1, 0.9}, {33, 11, 1, 0.8},
  {36, 12, 1, 1.0}, {35, 13, 1, 0.8}, {33, 14, 1, 0.9}, {31, 15, 1, 0.8}, {28, 16, 4, 1.0},
};
constexpr int kEighth = kPhraseSampleRate / 4; // 120 beats per minute
constexpr int kTail = kPhraseSampleRate / 2;   // room for the last note to ring out
constexpr double kLoss = 0.997;                // string loss per round trip
constexpr double kGate = 0.92;                 // the part of its length a note is held
constexpr double kRelease = 0.015;             // seconds for a released note to fall by 1/e
constexpr double kPeak = 0.5;

// A fixed linear congruential generator: the same noise everywhere.
struct Noise
{
  uint32_t state = 0x2545F491u;
  double Next()
  {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0; // -1..1
  }
};

// Adds one plucked note (a Karplus-Strong string) to `out` from its start frame on.
void Pluck(const Note& note, Noise& noise, std::vector<double>& out)
{
  const double frequency = 440.0 * std::pow(2.0, (note.key - 69) / 12.0);
  // The averaging filter in the loop adds half a sample of delay.
  const size_t period = static_cast<size_t>(std::lround(kPhraseSampleRate / frequency - 0.5));
  std::vector<double> line(period);
  // A thumb pluck: soft, so the noise burst is low-passed, and free of DC.
  double smooth = 0.0, mean = 0.0;
  for (double& v : line)
  {
    smooth += 0.25 * (noise.Next() - smooth);
    v = smooth;
    mean += v;
  }
  mean /= static_cast<double>(period);
  for (double& v : line) v = (v - mean) * note.level;

  const size_t start = static_cast<size_t>(note.start) * kEighth;
  const size_t held = static_cast<size_t>(kGate * note.length * kEighth);
  const double fall = std::exp(-1.0 / (kRelease * kPhraseSampleRate));
  double envelope = 1.0;
  double previous = line[period - 1];
  for (size_t i = 0; start + i < out.size() && envelope > 1e-6; ++i)
  {
    const size_t at = i % period;
    const double current = line[at];
    line[at] = kLoss * 0.5 * (current + previous);
    previous = current;
    if (i >= held) envelope *= fall;
    out[start + i] += envelope * current;
  }
}
} // namespace

std::vector<float> BassPhrase()
{
  int eighths = 0;
  for (const Note& n : kNotes) eighths = n.start + n.length > eighths ? n.start + n.length : eighths;
  std::vector<double> mix(static_cast<size_t>(eighths) * kEighth + kTail, 0.0);
  Noise noise;
  for (const Note& n : kNotes) Pluck(n, noise, mix);

  double peak = 0.0;
  for (double v : mix) peak = std::fabs(v) > peak ? std::fabs(v) : peak;
  const double scale = peak > 0.0 ? kPeak / peak : 0.0;
  std::vector<float> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * scale);
  return out;
}
