#include "DirectHead.h"
#include "SpectralProducts.h"
#include "WDL_ConvolutionEngine_Div.h"
#include "WDL_ImpulseBuffer.h"
#include "ZeroLatencyConvolver.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace
{
std::vector<float> Noise(int count, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(count);
  for (float& s : v) s = dist(rng);
  return v;
}

void Fill(WDL_ImpulseBuffer& buffer, const std::vector<float>& taps)
{
  buffer.SetLength(static_cast<int>(taps.size()));
  std::copy(taps.begin(), taps.end(), buffer.GetSamples(0));
}

void Load(WDL_ConvolutionEngine_Div& engine, const std::vector<float>& taps)
{
  WDL_ImpulseBuffer buffer;
  Fill(buffer, taps);
  EXPECT_EQ(engine.SetImpulse(&buffer), 0);
}

// Feeds `x` in blocks of the given lengths (cycled until the input runs out) the way
// the chain does, and collects the output; every block must come back whole.
std::vector<float> Stream(WDL_ConvolutionEngine_Div& engine, const std::vector<float>& x,
                          const std::vector<int>& blocks)
{
  std::vector<float> y;
  std::vector<float> block;
  size_t pos = 0;
  for (size_t b = 0; pos < x.size() || b == 0; ++b)
  {
    const int n = static_cast<int>(std::min<size_t>(blocks[b % blocks.size()], x.size() - pos));
    block.assign(x.begin() + pos, x.begin() + pos + n);
    block.resize(std::max(n, 1));
    float* list[1] = {block.data()};
    engine.Add(list, n, 1);
    std::fill(block.begin(), block.end(), 1e9f); // the engine must have taken a copy
    const int c = engine.Avail(n);
    EXPECT_EQ(c, n);
    if (c != n) return y;
    if (c > 0)
    {
      const float* out = engine.Get()[0];
      y.insert(y.end(), out, out + c);
      engine.Advance(c);
    }
    pos += n;
  }
  return y;
}

// y must match the direct sum over k of h[k]·x[t − k] in double precision, within
// float rounding relative to the sum of the magnitudes of its terms; with `ofNorm` > 0
// also within that fraction of the response's L1 norm (the input staying within ±1).
void ExpectConvolution(const std::vector<float>& h, const std::vector<float>& x, const std::vector<float>& y,
                       double ofNorm = 0.0)
{
  ASSERT_EQ(y.size(), x.size());
  const size_t n = x.size();
  // Tap by tap over all outputs: the same sums as output by output, but the inner
  // loop vectorises, which keeps long responses quick to check.
  std::vector<double> sum(n, 0.0), magnitude(n, 0.0);
  double hNorm = 0.0;
  for (size_t k = 0; k < h.size() && k < n; ++k)
  {
    const double hk = h[k];
    hNorm += std::fabs(hk);
    const float* xk = x.data() - k;
    for (size_t t = k; t < n; ++t)
    {
      const double term = hk * static_cast<double>(xk[t]);
      sum[t] += term;
      magnitude[t] += std::fabs(term);
    }
  }
  int failures = 0;
  for (size_t t = 0; t < n; ++t)
  {
    const double bound = 1e-5 * magnitude[t] + 1e-7 * hNorm;
    if (!(std::fabs(y[t] - sum[t]) <= bound) && ++failures <= 5)
      ADD_FAILURE() << "t=" << t << " got " << y[t] << " want " << sum[t] << " bound " << bound;
    if (ofNorm > 0.0 && !(std::fabs(y[t] - sum[t]) <= ofNorm * hNorm) && ++failures <= 5)
      ADD_FAILURE() << "t=" << t << " got " << y[t] << " want " << sum[t] << ", more than " << ofNorm
                    << " of the L1 norm " << hNorm;
  }
  EXPECT_EQ(failures, 0);
}

// Response lengths on and next to the edges of the head and of the partitions of
// every size, and a few in between.
std::vector<int> EdgeLengths()
{
  std::vector<int> lengths = {
    1, 2, 17, ZeroLatencyConvolver::kHeadLength - 1, ZeroLatencyConvolver::kHeadLength, 300, 512, 700, 5000};
  for (int p = ZeroLatencyConvolver::kHeadLength; p <= ZeroLatencyConvolver::kMaxPartition; p *= 2)
    for (int n : {p + 1, 2 * p - 1, 2 * p, 2 * p + 1, 3 * p + 1}) lengths.push_back(n);
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  return lengths;
}

class ConvolutionLengths : public ::testing::TestWithParam<int>
{
};

TEST_P(ConvolutionLengths, MixedBlockSizesMatchDirectSum)
{
  const int length = GetParam();
  const std::vector<float> h = Noise(length, 1000 + length);
  const std::vector<float> x = Noise(length + 9000, 7);
  WDL_ConvolutionEngine_Div engine;
  Load(engine, h);
  ExpectConvolution(h, x, Stream(engine, x, {0, 1, 7, 32, 33, 512, 1000, 4096, 33, 1, 0, 7, 1000, 32}));
}

TEST_P(ConvolutionLengths, RandomBlockSizesMatchDirectSum)
{
  const int length = GetParam();
  const std::vector<float> h = Noise(length, 2000 + length);
  const std::vector<float> x = Noise(length + 6000, 8);
  std::mt19937 rng(length);
  std::uniform_int_distribution<int> size(1, 600); // beyond the first two partition sizes
  std::vector<int> blocks(300);
  for (int& b : blocks) b = size(rng);
  WDL_ConvolutionEngine_Div engine;
  Load(engine, h);
  ExpectConvolution(h, x, Stream(engine, x, blocks));
}

// Call sizes at and next to every size where a call changes how it is computed: the
// short path, each partition size, the single transform, the piece of input taken at once.
std::vector<int> SwitchSizes()
{
  std::vector<int> sizes = {1, 2, 31, 32, 33};
  for (int p = ZeroLatencyConvolver::kHeadLength; p <= 2 * ZeroLatencyConvolver::kMaxPartition; p *= 2)
    for (int n : {p - 1, p, p + 1, 3 * p / 2, 3 * p}) sizes.push_back(n);
  for (int n : {ZeroLatencyConvolver::kPiece - 1, ZeroLatencyConvolver::kPiece, ZeroLatencyConvolver::kPiece + 1})
    sizes.push_back(n);
  return sizes;
}

TEST_P(ConvolutionLengths, CallsSwitchingSizesStayWithinRounding)
{
  const int length = GetParam();
  const std::vector<float> h = Noise(length, 3000 + length);
  const std::vector<float> x = Noise(length + 24000, 9);
  const std::vector<int> sizes = SwitchSizes();
  std::mt19937 rng(100 + length);
  std::uniform_int_distribution<size_t> pick(0, sizes.size() - 1);
  std::vector<int> blocks(200);
  for (int& b : blocks) b = sizes[pick(rng)];
  WDL_ConvolutionEngine_Div engine;
  Load(engine, h);
  ExpectConvolution(h, x, Stream(engine, x, blocks), 1e-7);
}

INSTANTIATE_TEST_SUITE_P(EdgeLengths, ConvolutionLengths, ::testing::ValuesIn(EdgeLengths()));

TEST(ConvolutionEngine, UnitImpulseGivesTheResponseThenZeros)
{
  const std::vector<float> h = Noise(512, 3);
  std::vector<float> x(1500, 0.0f);
  x[0] = 1.0f;
  for (int block : {1, 32, 512, 4096})
  {
    WDL_ConvolutionEngine_Div engine;
    Load(engine, h);
    const std::vector<float> y = Stream(engine, x, {block});
    ASSERT_EQ(y.size(), x.size());
    for (size_t t = 0; t < y.size(); ++t)
    {
      const float want = t < h.size() ? h[t] : 0.0f;
      ASSERT_NEAR(y[t], want, 1e-6f) << "t=" << t << " block " << block;
    }
  }
}

TEST(ConvolutionEngine, OffsetAndMaximumLengthSelectPartOfTheBuffer)
{
  const std::vector<float> all = Noise(600, 4);
  const std::vector<float> part(all.begin() + 10, all.begin() + 310);
  WDL_ImpulseBuffer buffer;
  buffer.SetLength(600);
  std::copy(all.begin(), all.end(), buffer.GetSamples(0));
  WDL_ConvolutionEngine_Div engine;
  EXPECT_EQ(engine.SetImpulse(&buffer, 0, 0, 300, 10, 0), 0);
  const std::vector<float> x = Noise(2000, 9);
  ExpectConvolution(part, x, Stream(engine, x, {100, 37}));
}

TEST(ConvolutionEngine, TrailingZerosAndFurtherChannelsChangeNothing)
{
  std::vector<float> h = Noise(512, 5);
  std::fill(h.begin() + 300, h.end(), 0.0f);
  WDL_ImpulseBuffer buffer;
  buffer.SetNumChannels(2);
  buffer.SetLength(512);
  std::copy(h.begin(), h.end(), buffer.GetSamples(0));
  std::fill(buffer.GetSamples(1), buffer.GetSamples(1) + 512, 0.5f);
  WDL_ConvolutionEngine_Div engine;
  engine.SetImpulse(&buffer);

  // A second input channel is ignored.
  const std::vector<float> x = Noise(3000, 10);
  std::vector<float> other(x.size(), 1.0f);
  std::vector<float> y;
  for (size_t pos = 0; pos < x.size(); pos += 300)
  {
    float* list[2] = {const_cast<float*>(x.data() + pos), other.data() + pos};
    engine.Add(list, 300, 2);
    ASSERT_EQ(engine.Avail(300), 300);
    y.insert(y.end(), engine.Get()[0], engine.Get()[0] + 300);
    engine.Advance(300);
  }
  ExpectConvolution(h, x, y);
}

TEST(ConvolutionEngine, ReadyOutputCanBeTakenInParts)
{
  const std::vector<float> h = Noise(300, 6);
  const std::vector<float> x = Noise(1000, 11);
  WDL_ConvolutionEngine_Div engine;
  Load(engine, h);
  std::vector<float> y;
  float* list[1] = {const_cast<float*>(x.data())};
  engine.Add(list, 600, 1);
  EXPECT_EQ(engine.Avail(250), 250);
  y.insert(y.end(), engine.Get()[0], engine.Get()[0] + 250);
  engine.Advance(250);
  list[0] += 600;
  engine.Add(list, 400, 1); // queued behind the 350 still ready
  EXPECT_EQ(engine.Avail(5000), 750);
  y.insert(y.end(), engine.Get()[0], engine.Get()[0] + 750);
  engine.Advance(750);
  EXPECT_EQ(engine.Avail(10), 0);
  ExpectConvolution(h, x, y);
}

TEST(ConvolutionEngine, RebuildDropsAllHistory)
{
  const std::vector<float> first = Noise(512, 12);
  const std::vector<float> second = Noise(777, 13);
  WDL_ConvolutionEngine_Div engine;
  Load(engine, first);
  Stream(engine, Noise(1234, 14), {100, 7});

  // Output made but not yet taken is dropped too.
  std::vector<float> pending = Noise(300, 15);
  float* list[1] = {pending.data()};
  engine.Add(list, 300, 1);
  Load(engine, second);
  EXPECT_EQ(engine.Avail(300), 0);

  const std::vector<float> x = Noise(3000, 16);
  ExpectConvolution(second, x, Stream(engine, x, {33, 512, 1}));

  // A unit impulse right before a rebuild leaves no ring-out at all.
  for (int block : {1, 64, 1000})
  {
    std::vector<float> impulse(block, 0.0f);
    impulse[0] = 1.0f;
    Stream(engine, impulse, {block});
    Load(engine, first);
    const std::vector<float> y = Stream(engine, std::vector<float>(2000, 0.0f), {block});
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return v == 0.0f; })) << "block " << block;
  }

  // The response in use, or the one in use before it, loaded again in the middle of
  // partitions of every size, is taken up without allocating and gives exactly what a
  // new engine gives.
  const std::vector<float> longer = Noise(5000, 25);
  Load(engine, first);
  Load(engine, longer);
  for (const std::vector<float>* h : {&longer, &first, &first, &longer, &first})
  {
    Stream(engine, Noise(4321, 26), {129, 3});
    WDL_ImpulseBuffer buffer;
    Fill(buffer, *h);
    {
      AllocationProbe probe;
      EXPECT_EQ(engine.SetImpulse(&buffer), 0);
      EXPECT_EQ(probe.Count(), 0) << h->size() << " taps";
    }
    WDL_ConvolutionEngine_Div fresh;
    Load(fresh, *h);
    EXPECT_EQ(Stream(engine, x, {33, 512, 1}), Stream(fresh, x, {33, 512, 1})) << h->size() << " taps";
  }
  // Only one is kept aside: after a third response, the one before the last is built
  // anew (in use: the first, aside: the longer one).
  for (const std::vector<float>* h : {&second, &longer})
  {
    WDL_ImpulseBuffer buffer;
    Fill(buffer, *h);
    AllocationProbe probe;
    EXPECT_EQ(engine.SetImpulse(&buffer), 0);
    EXPECT_GT(probe.Count(), 0) << h->size() << " taps";
  }
  ExpectConvolution(longer, x, Stream(engine, x, {33, 512, 1}));
}

TEST(ConvolutionEngine, WithoutResponseEveryBlockComesBackSilent)
{
  const std::vector<float> x = Noise(5000, 17);
  const std::vector<int> blocks = {0, 1, 7, 4096, 33};
  {
    WDL_ConvolutionEngine_Div never;
    const std::vector<float> y = Stream(never, x, blocks);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return v == 0.0f; })) << "never loaded";
  }
  struct Case
  {
    const char* name;
    int channels, length, offset;
  };
  for (const Case& c : {Case{"empty buffer", 1, 0, 0}, Case{"no channels", 0, 0, 0}, Case{"all zeros", 1, 512, 0},
                        Case{"offset past the end", 1, 512, 512}})
  {
    WDL_ImpulseBuffer buffer;
    buffer.SetNumChannels(c.channels);
    buffer.SetLength(c.length);
    WDL_ConvolutionEngine_Div engine;
    Load(engine, Noise(512, 18)); // a response held before is dropped
    EXPECT_EQ(engine.SetImpulse(&buffer, 0, 0, 0, c.offset, 0), 0);
    const std::vector<float> y = Stream(engine, x, blocks);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return v == 0.0f; })) << c.name;
  }
  WDL_ConvolutionEngine_Div null;
  EXPECT_EQ(null.SetImpulse(nullptr), 0);
  EXPECT_EQ(Stream(null, x, blocks), std::vector<float>(x.size(), 0.0f));
}

TEST(ConvolutionEngine, FailedRebuildLeavesSilentUsableEngine)
{
  const std::vector<float> h = Noise(5000, 19); // every kind of stage
  WDL_ImpulseBuffer buffer;
  buffer.SetLength(5000);
  std::copy(h.begin(), h.end(), buffer.GetSamples(0));
  const std::vector<float> x = Noise(1200, 20);

  // Fail each allocation of a rebuild in turn until one runs through.
  long failAt = 1;
  for (;; ++failAt)
  {
    WDL_ConvolutionEngine_Div engine;
    Load(engine, Noise(512, 21));
    Stream(engine, x, {100});
    bool threw = false;
    {
      AllocationProbe probe(failAt);
      try
      {
        engine.SetImpulse(&buffer);
      }
      catch (const std::bad_alloc&)
      {
        threw = true;
      }
    }
    if (!threw) break;
    const std::vector<float> silent = Stream(engine, x, {64, 1, 1000});
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0f; })) << "failAt " << failAt;
    EXPECT_EQ(engine.SetImpulse(&buffer), 0);
    ExpectConvolution(h, x, Stream(engine, x, {64, 1, 1000}));
  }
  EXPECT_GT(failAt, 5); // the rebuild did allocate, so failures were exercised
}

TEST(ConvolutionEngine, ProcessingDoesNotAllocate)
{
  const std::vector<float> x = Noise(4096, 22);
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> size(0, 4096);
  for (int length : {0, 40, 512, 5000})
  {
    WDL_ConvolutionEngine_Div engine;
    if (length > 0) Load(engine, Noise(length, 24));
    std::vector<float> block(x);
    float* list[1] = {block.data()};
    AllocationProbe probe;
    for (int i = 0; i < 200; ++i)
    {
      const int n = i == 0 ? 4096 : size(rng);
      engine.Add(list, n, 1);
      const int c = engine.Avail(n);
      float** out = engine.Get();
      block[0] = out[0][0];
      engine.Advance(c);
    }
    EXPECT_EQ(probe.Count(), 0) << "length " << length;
  }
}

TEST(ConvolutionEngine, EnginesLoadOnTwoThreadsAtOnce)
{
  // Distinct lengths need distinct FFT sizes, so both threads plan at the same time,
  // and each processes with call sizes that take every path while the other plans.
  auto work = [](int seed, std::vector<int> lengths) {
    const std::vector<float> x = Noise(3000, seed);
    for (int round = 0; round < 3; ++round)
      for (int length : lengths)
      {
        const std::vector<float> h = Noise(length, seed + length);
        WDL_ConvolutionEngine_Div engine;
        Load(engine, h);
        ExpectConvolution(h, x, Stream(engine, x, {97, 1, 64, 1024, 33, 256, 5}));
      }
  };
  std::thread a(work, 30, std::vector<int>{100, 1000, 5000, 300});
  std::thread b(work, 31, std::vector<int>{5000, 300, 100, 2000});
  a.join();
  b.join();
}

TEST(ConvolutionEngine, SplittingChangesOnlyRoundingAndTheSameCallsGiveTheSameBits)
{
  const std::vector<float> h = Noise(512, 40);
  const std::vector<float> x = Noise(20000, 41);
  double norm = 0.0;
  for (float v : h) norm += std::fabs(v);
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> size(1, 1024);
  std::vector<int> random(100);
  for (int& b : random) b = size(rng);
  struct Split
  {
    const char* name;
    std::vector<int> blocks;
  };
  const Split splits[] = {{"32", {32}},
                          {"64", {64}},
                          {"256", {256}},
                          {"1024", {1024}},
                          {"1000", {1000}},
                          {"alternating", {1, 1024, 33, 512, 64, 700, 4096, 63}},
                          {"random 1..1024", random}};
  WDL_ConvolutionEngine_Div one;
  Load(one, h);
  const std::vector<float> bySample = Stream(one, x, {1});
  for (const Split& split : splits)
  {
    WDL_ConvolutionEngine_Div a, b;
    Load(a, h);
    Load(b, h);
    const std::vector<float> ya = Stream(a, x, split.blocks), yb = Stream(b, x, split.blocks);
    ASSERT_EQ(ya.size(), bySample.size());
    EXPECT_EQ(ya, yb) << split.name; // what the chain's reference model relies on
    double worst = 0.0;
    for (size_t t = 0; t < ya.size(); ++t) worst = std::max(worst, std::fabs(double(ya[t]) - bySample[t]));
    EXPECT_LE(worst, 2e-7 * norm) << split.name;
  }
}

TEST(ConvolutionEngine, EveryLaneWidthGivesTheSameBits)
{
  // The spectral products: eight terms over 80 bins, spectra one slot apart backwards.
  const int bins = 80, stride = 80, terms = 8;
  const std::ptrdiff_t span = 2 * stride;
  const std::vector<float> spectra = Noise(static_cast<int>(span) * terms, 50), filter = Noise(span * terms, 51);
  const float* newest = spectra.data() + span * (terms - 1);
  std::vector<float> narrow(span, 0.0f);
  ASSERT_TRUE(SpectralProductsOfWidth(4, bins, stride, terms, newest, -span, filter.data(), span, narrow.data()));
  // The direct head: the usual tap counts and odd ones, output runs that leave every
  // remainder.
  const std::vector<float> taps = Noise(64, 52), input = Noise(64 + 200, 53);
  for (int width : {8, 16})
  {
    std::vector<float> wide(span, 0.0f);
    if (!SpectralProductsOfWidth(width, bins, stride, terms, newest, -span, filter.data(), span, wide.data()))
    {
      std::printf("lanes of %d floats: not offered by this processor, not compared\n", width);
      continue;
    }
    EXPECT_EQ(wide, narrow) << "products, width " << width;
    for (int count : {64, 63, 17, 16, 1})
    {
      DirectHead head;
      head.Init(taps.data(), count);
      for (int n : {1, 7, 8, 16, 33, 64, 200})
      {
        std::vector<float> y4(n), yw(n);
        ASSERT_TRUE(head.ProcessOfWidth(4, input.data() + 63, y4.data(), n));
        ASSERT_TRUE(head.ProcessOfWidth(width, input.data() + 63, yw.data(), n));
        EXPECT_EQ(yw, y4) << "head of " << count << " taps, " << n << " outputs, width " << width;
      }
    }
  }
}
} // namespace
