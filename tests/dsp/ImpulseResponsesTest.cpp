// Each built-in impulse response is measured from the compiled table and held to the
// character it was designed to (tools/design_impulses.py measures the same way).
#include "ImpulseResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSampleRate = 44100.0;
constexpr float kPeak = 0.966f;
constexpr int kTailStart = 480;

// Measurement definitions:
//   gain(f)    = 20 log10 |sum_k h[k] exp(-j 2 pi f k / 44100)|, k = 0..511, in dB re 1
//   octave average at fc = mean of gain(f) over kOctavePoints frequencies
//                f_i = lo (hi / lo)^(i / (kOctavePoints - 1)), lo = fc / sqrt 2,
//                hi = min(fc sqrt 2, 22050): the octave is cut at the Nyquist frequency
//   maximum    = the largest gain(f) over kMaxPoints frequencies spaced the same way from
//                20 Hz to 20 kHz, at the first frequency where it occurs
//   end level  = 20 log10(rms(h[480..511]) / 0.966); steady level = mean(h[480..511])
constexpr int kOctavePoints = 64;
constexpr int kMaxPoints = 2001;
constexpr double kMaxLowHz = 20.0;
constexpr double kMaxHighHz = 20000.0;

constexpr double kEnergyTolerance = 0.01; // relative
constexpr double kShareTolerance = 1.0;   // percentage points
constexpr double kEndLevelToleranceDb = 1.0;
constexpr double kSteadyTolerance = 0.01;
constexpr double kGainToleranceDb = 1.5;
constexpr double kMaxFrequencyTolerance = 0.10; // relative

double LogGridPoint(double lo, double hi, int count, int i) {
  return lo * std::pow(hi / lo, static_cast<double>(i) / (count - 1));
}

double GainDb(const float* h, double hz) {
  double re = 0.0;
  double im = 0.0;
  for (int k = 0; k < kImpulseLength; ++k) {
    const double w = 2.0 * kPi * hz * k / kSampleRate;
    re += h[k] * std::cos(w);
    im += h[k] * std::sin(w);
  }
  return 10.0 * std::log10(re * re + im * im);
}

double OctaveAverageDb(const float* h, double centreHz) {
  const double lo = centreHz / std::sqrt(2.0);
  const double hi = std::min(centreHz * std::sqrt(2.0), kSampleRate / 2.0);
  double total = 0.0;
  for (int i = 0; i < kOctavePoints; ++i) {
    total += GainDb(h, LogGridPoint(lo, hi, kOctavePoints, i));
  }
  return total / kOctavePoints;
}

struct Maximum {
  double gainDb;
  double hz;
};

Maximum FindMaximum(const float* h) {
  Maximum best{-HUGE_VAL, 0.0};
  for (int i = 0; i < kMaxPoints; ++i) {
    const double hz = LogGridPoint(kMaxLowHz, kMaxHighHz, kMaxPoints, i);
    const double g = GainDb(h, hz);
    if (g > best.gainDb) {
      best = {g, hz};
    }
  }
  return best;
}

double SumOfSquares(const float* h, int begin, int end) {
  double total = 0.0;
  for (int k = begin; k < end; ++k) {
    total += static_cast<double>(h[k]) * h[k];
  }
  return total;
}

struct Octave {
  double centreHz;
  double gainDb;
};

struct ResponseCase {
  const char* name;
  const float* samples;
  float head[4];          // elements 0..3
  int peakIndex;          // where +0.966 sits
  float last;             // element 511
  double energy;          // sum of squares
  double share64;         // percent of the energy in elements 0..63
  double share256;        // percent of the energy in elements 0..255
  double endLevelDb;
  bool hasSteady;         // the cabinets whose response has not decayed
  double steady;
  double sum;
  double sumTolerance;    // absolute
  std::vector<Octave> octaves;
  double maxHz;
  double maxDb;
};

// Failures name the table instead of dumping its bytes.
void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

const ResponseCase kCases[] = {
    {"pre_1", kPre1Response, {0.757827f, 0.966f, 0.089447f, -0.215275f}, 1, 0.006947f,
     5.158, 94.9, 99.3, -40.0, false, 0.0, 0.0118, 0.005, {{31.5, -19.9}, {125.0, -11.3}}, 4300.0, 20.7},
    {"pre_2", kPre2Response, {0.966f, 0.13793f, 0.220303f, -0.00464f}, 0, 0.004934f,
     2.599, 99.1, 99.8, -47.0, false, 0.0, -0.0051, 0.005, {{31.5, -20.4}, {125.0, -10.7}}, 4600.0, 15.4},
    {"cab1", kCab1Response, {0.966f, -0.660363f, 0.506173f, -0.215057f}, 0, -0.174896f,
     11.126, 20.6, 61.4, -15.0, true, -0.176, 11.28, 0.02 * 11.28, {{4000.0, -6.0}}, 64.0, 34.3},
    {"cab2", kCab2Response, {0.690275f, -0.23037f, -0.484498f, 0.966f}, 3, -0.055447f,
     9.796, 77.8, 94.5, -24.5, true, -0.058, 13.11, 0.02 * 13.11, {{4000.0, -10.3}, {16000.0, 11.6}}, 60.0, 28.5},
    {"cab3", kCab3Response, {0.930495f, 0.109522f, -0.917789f, 0.966f}, 3, 0.002081f,
     7.719, 90.5, 96.3, -52.0, false, 0.0, 2.66, 0.02 * 2.66, {{4000.0, -5.8}, {16000.0, 11.4}}, 72.0, 23.7},
};

class ImpulseResponseTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ImpulseResponseTest, HoldsItsFixedSamplesExactly) {
  const ResponseCase& c = GetParam();
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c.samples[k], c.head[k]) << "element " << k;
  }
  EXPECT_EQ(c.samples[c.peakIndex], kPeak);
  EXPECT_EQ(c.samples[kImpulseLength - 1], c.last);
}

TEST_P(ImpulseResponseTest, PeakIsTheOnlyLargestMagnitude) {
  const ResponseCase& c = GetParam();
  for (int k = 0; k < kImpulseLength; ++k) {
    if (k != c.peakIndex) {
      EXPECT_LT(std::fabs(c.samples[k]), kPeak) << "element " << k;
    }
  }
}

TEST_P(ImpulseResponseTest, EveryValueIsASixPlaceDecimal) {
  const ResponseCase& c = GetParam();
  for (int k = 0; k < kImpulseLength; ++k) {
    const double decimal = std::round(static_cast<double>(c.samples[k]) * 1e6) / 1e6;
    EXPECT_EQ(static_cast<float>(decimal), c.samples[k]) << "element " << k;
  }
}

TEST_P(ImpulseResponseTest, EnergyAndItsSpreadOverTime) {
  const ResponseCase& c = GetParam();
  const double energy = SumOfSquares(c.samples, 0, kImpulseLength);
  EXPECT_NEAR(energy / c.energy, 1.0, kEnergyTolerance);
  EXPECT_NEAR(100.0 * SumOfSquares(c.samples, 0, 64) / energy, c.share64, kShareTolerance);
  EXPECT_NEAR(100.0 * SumOfSquares(c.samples, 0, 256) / energy, c.share256, kShareTolerance);
}

TEST_P(ImpulseResponseTest, EndsAtItsLevelAndSumsToItsGain) {
  const ResponseCase& c = GetParam();
  const int tailLength = kImpulseLength - kTailStart;
  const double rms = std::sqrt(SumOfSquares(c.samples, kTailStart, kImpulseLength) / tailLength);
  EXPECT_NEAR(20.0 * std::log10(rms / kPeak), c.endLevelDb, kEndLevelToleranceDb);
  if (c.hasSteady) {
    double tail = 0.0;
    for (int k = kTailStart; k < kImpulseLength; ++k) {
      tail += c.samples[k];
    }
    EXPECT_NEAR(tail / tailLength, c.steady, kSteadyTolerance);
  }
  double sum = 0.0;
  for (int k = 0; k < kImpulseLength; ++k) {
    sum += c.samples[k];
  }
  EXPECT_NEAR(sum, c.sum, c.sumTolerance);
}

TEST_P(ImpulseResponseTest, FrequencyResponseHasItsShape) {
  const ResponseCase& c = GetParam();
  for (const Octave& octave : c.octaves) {
    EXPECT_NEAR(OctaveAverageDb(c.samples, octave.centreHz), octave.gainDb, kGainToleranceDb)
        << "octave around " << octave.centreHz << " Hz";
  }
  const Maximum maximum = FindMaximum(c.samples);
  EXPECT_NEAR(maximum.gainDb, c.maxDb, kGainToleranceDb);
  EXPECT_NEAR(maximum.hz / c.maxHz, 1.0, kMaxFrequencyTolerance) << "maximum at " << maximum.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Tables, ImpulseResponseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResponseCase>& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

} // namespace
