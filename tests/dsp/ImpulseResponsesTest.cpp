// Each built-in impulse response is measured from the compiled table and held to the
// character it was designed to, and to a physical shape: smooth, without narrow features,
// not fitted to the edges of the bands it is measured in (tools/design_impulses.py measures
// the same way).
#include "ImpulseResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{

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

// Shape rules:
//   grid       f_j = 200 * 2^((j - 16) / 96) Hz for j = 0, 1, ... while f_j <= 22050
//   P_j        = |sum_k h[k] exp(-j 2 pi f_j k / 44100)|^2
//   S_b(j)     = 10 log10 of the mean of P_i over the grid points i with |i - j| <= 96 b / 2:
//                the power average over b octaves around f_j (cut at 22050 Hz); b = 1/3 takes
//                16 points each side, b = 1/12 takes 4
//   smooth     = max |S_1/3(j + 16) - S_1/3(j)| over 200 Hz <= f_j, f_(j+16) <= 20 kHz (two
//                frequencies a sixth of an octave apart): at most 7 dB
//   narrow     = max |S_1/12(j) - S_1/3(j)| over 1 kHz <= f_j <= 16 kHz: at most 6 dB
//   moved band = each octave figure with its band moved a sixth of an octave down and up stays
//                within 3 dB of its target
//   free peak  = every sample whose value is not fixed stays below 0.85, clear of the design
//                tool's 0.9 limit
constexpr int kShapeSteps = 96;
constexpr int kShapeBelow = 16; // the grid starts a sixth of an octave below 200 Hz
constexpr double kShapeLowHz = 200.0;
constexpr double kShapeHighHz = 20000.0;
constexpr double kNarrowLowHz = 1000.0;
constexpr double kNarrowHighHz = 16000.0;
constexpr int kThirdHalf = 16;
constexpr int kTwelfthHalf = 4;
constexpr int kSixth = 16;
constexpr double kSmoothLimitDb = 7.0;
constexpr double kNarrowLimitDb = 6.0;
constexpr double kMovedBandLimitDb = 3.0;
constexpr float kFreeLimit = 0.85f;

constexpr double kEnergyTolerance = 0.01; // relative
constexpr double kShareTolerance = 1.0;   // percentage points
constexpr double kEndLevelToleranceDb = 1.0;
constexpr double kSteadyTolerance = 0.01;
constexpr double kGainToleranceDb = 1.5;
constexpr double kMaxFrequencyTolerance = 0.10; // relative

double LogGridPoint(double lo, double hi, int count, int i)
{
  return lo * std::pow(hi / lo, static_cast<double>(i) / (count - 1));
}

double Power(const float* h, double hz)
{
  double re = 0.0;
  double im = 0.0;
  for (int k = 0; k < kImpulseLength; ++k)
  {
    const double w = 2.0 * kPi * hz * k / kSampleRate;
    re += h[k] * std::cos(w);
    im += h[k] * std::sin(w);
  }
  return re * re + im * im;
}

double GainDb(const float* h, double hz)
{
  return 10.0 * std::log10(Power(h, hz));
}

double OctaveAverageDb(const float* h, double centreHz)
{
  const double lo = centreHz / std::sqrt(2.0);
  const double hi = std::min(centreHz * std::sqrt(2.0), kSampleRate / 2.0);
  double total = 0.0;
  for (int i = 0; i < kOctavePoints; ++i)
  {
    total += GainDb(h, LogGridPoint(lo, hi, kOctavePoints, i));
  }
  return total / kOctavePoints;
}

struct Maximum
{
  double gainDb;
  double hz;
};

Maximum FindMaximum(const float* h)
{
  Maximum best{-HUGE_VAL, 0.0};
  for (int i = 0; i < kMaxPoints; ++i)
  {
    const double hz = LogGridPoint(kMaxLowHz, kMaxHighHz, kMaxPoints, i);
    const double g = GainDb(h, hz);
    if (g > best.gainDb)
    {
      best = {g, hz};
    }
  }
  return best;
}

struct Figure
{
  double db;
  double hz; // where it occurs
};

struct ShapeFigures
{
  Figure smooth;
  Figure narrow;
};

ShapeFigures MeasureShape(const float* h)
{
  std::vector<double> hz;
  for (int j = 0;; ++j)
  {
    const double f = kShapeLowHz * std::pow(2.0, static_cast<double>(j - kShapeBelow) / kShapeSteps);
    if (f > kSampleRate / 2.0)
    {
      break;
    }
    hz.push_back(f);
  }
  const int count = static_cast<int>(hz.size());
  std::vector<double> sums(count + 1, 0.0);
  for (int j = 0; j < count; ++j)
  {
    sums[j + 1] = sums[j] + Power(h, hz[j]);
  }
  auto smoothedDb = [&](int j, int half) {
    const int lo = std::max(j - half, 0);
    const int hi = std::min(j + half, count - 1);
    return 10.0 * std::log10((sums[hi + 1] - sums[lo]) / (hi - lo + 1));
  };
  ShapeFigures figures{{0.0, 0.0}, {0.0, 0.0}};
  for (int j = 0; j + kSixth < count; ++j)
  {
    if (hz[j] >= kShapeLowHz && hz[j + kSixth] <= kShapeHighHz)
    {
      const double step = std::fabs(smoothedDb(j + kSixth, kThirdHalf) - smoothedDb(j, kThirdHalf));
      if (step > figures.smooth.db)
      {
        figures.smooth = {step, hz[j]};
      }
    }
  }
  for (int j = 0; j < count; ++j)
  {
    if (hz[j] >= kNarrowLowHz && hz[j] <= kNarrowHighHz)
    {
      const double gap = std::fabs(smoothedDb(j, kTwelfthHalf) - smoothedDb(j, kThirdHalf));
      if (gap > figures.narrow.db)
      {
        figures.narrow = {gap, hz[j]};
      }
    }
  }
  return figures;
}

double SumOfSquares(const float* h, int begin, int end)
{
  double total = 0.0;
  for (int k = begin; k < end; ++k)
  {
    total += static_cast<double>(h[k]) * h[k];
  }
  return total;
}

struct Octave
{
  double centreHz;
  double gainDb;
};

struct ResponseCase
{
  const char* name;
  const float* samples;
  float head[4];   // elements 0..3
  int peakIndex;   // where +0.966 sits
  float last;      // element 511
  double energy;   // sum of squares
  double share64;  // percent of the energy in elements 0..63
  double share256; // percent of the energy in elements 0..255
  double endLevelDb;
  bool hasSteady; // the cabinets whose response has not decayed
  double steady;
  double sum;
  double sumTolerance; // absolute
  std::vector<Octave> octaves;
  double maxHz;
  double maxDb;
};

// Failures name the table instead of dumping its bytes.
void PrintTo(const ResponseCase& c, std::ostream* os)
{
  *os << c.name;
}

const ResponseCase kCases[] = {
  {"pre_1",
   kPre1Response,
   {0.757827f, 0.966f, 0.089447f, -0.215275f},
   1,
   0.006947f,
   5.158,
   94.9,
   99.3,
   -40.0,
   false,
   0.0,
   0.0118,
   0.005,
   {{31.5, -19.9}, {125.0, -11.3}},
   4300.0,
   20.7},
  {"pre_2",
   kPre2Response,
   {0.966f, 0.13793f, 0.220303f, -0.00464f},
   0,
   0.004934f,
   2.599,
   99.1,
   99.8,
   -47.0,
   false,
   0.0,
   -0.0051,
   0.005,
   {{31.5, -20.4}, {125.0, -10.7}},
   4600.0,
   15.4},
  {"cab1",
   kCab1Response,
   {0.966f, -0.660363f, 0.506173f, -0.215057f},
   0,
   -0.174896f,
   11.126,
   20.6,
   61.4,
   -15.0,
   true,
   -0.176,
   11.28,
   0.02 * 11.28,
   {{4000.0, -6.0}},
   64.0,
   34.3},
  {"cab2",
   kCab2Response,
   {0.690275f, -0.23037f, -0.484498f, 0.966f},
   3,
   -0.055447f,
   9.796,
   77.8,
   94.5,
   -24.5,
   true,
   -0.058,
   13.11,
   0.02 * 13.11,
   {{4000.0, -10.3}, {16000.0, 11.6}},
   60.0,
   28.5},
  {"cab3",
   kCab3Response,
   {0.930495f, 0.109522f, -0.917789f, 0.966f},
   3,
   0.002081f,
   7.719,
   90.5,
   96.3,
   -52.0,
   false,
   0.0,
   2.66,
   0.02 * 2.66,
   {{4000.0, -5.8}, {16000.0, 11.4}},
   72.0,
   23.7},
};

class ImpulseResponseTest : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P(ImpulseResponseTest, HoldsItsFixedSamplesExactly)
{
  const ResponseCase& c = GetParam();
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_EQ(c.samples[k], c.head[k]) << "element " << k;
  }
  EXPECT_EQ(c.samples[c.peakIndex], kPeak);
  EXPECT_EQ(c.samples[kImpulseLength - 1], c.last);
}

TEST_P(ImpulseResponseTest, PeakIsTheOnlyLargestMagnitude)
{
  const ResponseCase& c = GetParam();
  for (int k = 0; k < kImpulseLength; ++k)
  {
    if (k != c.peakIndex)
    {
      EXPECT_LT(std::fabs(c.samples[k]), kPeak) << "element " << k;
    }
  }
}

TEST_P(ImpulseResponseTest, EveryValueIsASixPlaceDecimal)
{
  const ResponseCase& c = GetParam();
  for (int k = 0; k < kImpulseLength; ++k)
  {
    const double decimal = std::round(static_cast<double>(c.samples[k]) * 1e6) / 1e6;
    EXPECT_EQ(static_cast<float>(decimal), c.samples[k]) << "element " << k;
  }
}

TEST_P(ImpulseResponseTest, EnergyAndItsSpreadOverTime)
{
  const ResponseCase& c = GetParam();
  const double energy = SumOfSquares(c.samples, 0, kImpulseLength);
  EXPECT_NEAR(energy / c.energy, 1.0, kEnergyTolerance);
  EXPECT_NEAR(100.0 * SumOfSquares(c.samples, 0, 64) / energy, c.share64, kShareTolerance);
  EXPECT_NEAR(100.0 * SumOfSquares(c.samples, 0, 256) / energy, c.share256, kShareTolerance);
}

TEST_P(ImpulseResponseTest, EndsAtItsLevelAndSumsToItsGain)
{
  const ResponseCase& c = GetParam();
  const int tailLength = kImpulseLength - kTailStart;
  const double rms = std::sqrt(SumOfSquares(c.samples, kTailStart, kImpulseLength) / tailLength);
  EXPECT_NEAR(20.0 * std::log10(rms / kPeak), c.endLevelDb, kEndLevelToleranceDb);
  if (c.hasSteady)
  {
    double tail = 0.0;
    for (int k = kTailStart; k < kImpulseLength; ++k)
    {
      tail += c.samples[k];
    }
    EXPECT_NEAR(tail / tailLength, c.steady, kSteadyTolerance);
  }
  double sum = 0.0;
  for (int k = 0; k < kImpulseLength; ++k)
  {
    sum += c.samples[k];
  }
  EXPECT_NEAR(sum, c.sum, c.sumTolerance);
}

TEST_P(ImpulseResponseTest, FrequencyResponseHasItsShape)
{
  const ResponseCase& c = GetParam();
  for (const Octave& octave : c.octaves)
  {
    EXPECT_NEAR(OctaveAverageDb(c.samples, octave.centreHz), octave.gainDb, kGainToleranceDb)
      << "octave around " << octave.centreHz << " Hz";
  }
  const Maximum maximum = FindMaximum(c.samples);
  EXPECT_NEAR(maximum.gainDb, c.maxDb, kGainToleranceDb);
  EXPECT_NEAR(maximum.hz / c.maxHz, 1.0, kMaxFrequencyTolerance) << "maximum at " << maximum.hz << " Hz";
}

TEST_P(ImpulseResponseTest, MagnitudeIsSmoothWithoutNarrowFeatures)
{
  const ResponseCase& c = GetParam();
  const ShapeFigures shape = MeasureShape(c.samples);
  EXPECT_LE(shape.smooth.db, kSmoothLimitDb) << "third-octave level steps from " << shape.smooth.hz << " Hz";
  EXPECT_LE(shape.narrow.db, kNarrowLimitDb) << "twelfth-octave level departs at " << shape.narrow.hz << " Hz";
}

TEST_P(ImpulseResponseTest, OctaveFiguresHoldWithTheirBandsMoved)
{
  const ResponseCase& c = GetParam();
  for (const Octave& octave : c.octaves)
  {
    for (const double sixths : {-1.0, 1.0})
    {
      const double centreHz = octave.centreHz * std::pow(2.0, sixths / 6.0);
      EXPECT_NEAR(OctaveAverageDb(c.samples, centreHz), octave.gainDb, kMovedBandLimitDb)
        << "octave around " << octave.centreHz << " Hz moved to " << centreHz << " Hz";
    }
  }
}

// Samples the table does not fix stay clear of the limit the design tool keeps them under.
TEST_P(ImpulseResponseTest, NoFreeSampleNearsThePeak)
{
  const ResponseCase& c = GetParam();
  for (int k = 4; k < kImpulseLength - 1; ++k)
  {
    if (k != c.peakIndex)
    {
      EXPECT_LT(std::fabs(c.samples[k]), kFreeLimit) << "element " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, ImpulseResponseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResponseCase>& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

} // namespace
