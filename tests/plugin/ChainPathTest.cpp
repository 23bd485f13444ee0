// Every way the chain can run (the plain per-frame chain, SSE2 lanes, AVX2 lanes) gives
// the frame-by-frame model's bits and leaves the processing state as the plain chain does.
#include "ChainKernels.h"
#include "DroskavelProbe.h"
#include "ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
const char* Name(ChainPath path)
{
  switch (path)
  {
    case ChainPath::kPlain: return "plain";
    case ChainPath::kSse2: return "SSE2";
    case ChainPath::kAvx2: return "AVX2";
  }
  return "?";
}

} // namespace

void PrintTo(ChainPath path, std::ostream* os)
{
  *os << Name(path);
}

namespace
{
class ChainPathTest : public ::testing::TestWithParam<ChainPath>
{
protected:
  void SetUp() override
  {
    // SelectChainPath reports whether the requested path could be chosen; when it cannot, the test
    // is skipped instead of failed.
    if (!SelectChainPath(GetParam())) GTEST_SKIP() << Name(GetParam()) << " is not available on this CPU";
  }
  // Restores the path picked by BestChainPath, so the tests that follow are not left on the path
  // this test forced.
  void TearDown() override { SelectChainPath(BestChainPath()); }

  // Runs a block on the path under test.
  void Process(DroskavelProbe& p, std::vector<double> in, std::vector<double>& out)
  {
    // The spare slot keeps out.data() pointing at storage even for a zero-frame block; resize
    // drops it again. The input is taken by value because the chain overwrites its input buffer,
    // so the caller's samples stay intact for the model and the twin.
    out.assign(in.size() + 1, 0.0);
    // The path is selected again before every block because ProcessPlain switches the selection to
    // kPlain in between.
    SelectChainPath(GetParam());
    p.Process(in.data(), out.data(), static_cast<int>(in.size()));
    out.resize(in.size());
  }
  // Runs the twin on the plain path. Its output is thrown away; only its state is compared
  // afterwards.
  static void ProcessPlain(DroskavelProbe& p, std::vector<double> in)
  {
    std::vector<double> out(in.size() + 1);
    SelectChainPath(ChainPath::kPlain);
    p.Process(in.data(), out.data(), static_cast<int>(in.size()));
  }
};

// Compares object representations, so two NaNs with the same bits count as equal and -0.0 differs
// from 0.0, neither of which == would give.
template <class T>
bool SameBits(const T& a, const T& b)
{
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Everything the chain advances, the stages' latest-call members included.
void ExpectSameState(DroskavelProbe& a, DroskavelProbe& b, size_t frame)
{
  EXPECT_TRUE(SameBits(a.Stage1(), b.Stage1())) << "stage 1 after frame " << frame;
  EXPECT_TRUE(SameBits(a.Stage2(), b.Stage2())) << "stage 2 after frame " << frame;
  EXPECT_TRUE(SameBits(a.Stage3(), b.Stage3())) << "stage 3 after frame " << frame;
  EXPECT_TRUE(SameBits(a.EQ(), b.EQ())) << "equaliser after frame " << frame;
  // Member-function pointers let one loop check all six Biquad accessors the same way.
  for (auto filter : {&DroskavelProbe::GateSmoother, &DroskavelProbe::Voicing, &DroskavelProbe::LowCut,
                      &DroskavelProbe::DepthFilter, &DroskavelProbe::Highpass, &DroskavelProbe::Lowpass})
    EXPECT_TRUE(SameBits((a.*filter)(), (b.*filter)())) << "a filter after frame " << frame;
  EXPECT_EQ(a.InputMeterLevel(), b.InputMeterLevel());
  EXPECT_EQ(a.OutputMeterLevel(), b.OutputMeterLevel());
}
} // namespace

TEST_P(ChainPathTest, MatchesTheModelAndThePlainChainsState)
{
  struct Case
  {
    int preamp, cabinet;
    double threshold, depth, crush, gain;
  };
  const Case cases[] = {{0, 0, -90.0, 31.0, 52.0, 28.22}, {1, 2, -40.0, 100.0, 100.0, 100.0}};
  for (const Case& c : cases)
  {
    // Two identically configured instances: p runs on the path under test, and t always runs on
    // the plain path so its state can serve as the reference.
    Droskavel plug(IPlugInstanceInfo{}), twin(IPlugInstanceInfo{});
    DroskavelProbe p(plug), t(twin);
    for (DroskavelProbe* q : {&p, &t})
    {
      q->ApplyDefaults();
      q->SetParam(kPreamp, c.preamp);
      q->SetParam(kCabinet, c.cabinet);
      q->SetParam(kThreshold, c.threshold);
      q->SetParam(kDepth, c.depth);
      q->SetParam(kCrush, c.crush);
      q->SetParam(kGain, c.gain);
      // Reset comes after every parameter is set, so both instances start their first block from
      // the same state.
      q->p.Reset();
    }
    // The model is built from p only after configuration, so it sees the same settings.
    ReferenceChain model(p);

    // Every size from 0 to 40 (where the pipelines' ends meet), random sizes, and one
    // block longer than the offset table and the second pass's chunks.
    std::vector<int> sizes;
    for (int n = 0; n <= 40; ++n) sizes.push_back(n);
    // A fixed seed makes the random block sizes and the noise the same on every run and every
    // path.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> size(0, 600);
    for (int k = 0; k < 25; ++k) sizes.push_back(size(rng));
    sizes.push_back(9000);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    size_t pos = 0;
    for (int n : sizes)
    {
      std::vector<double> in(n), out;
      // The phase follows pos across blocks, so the concatenated blocks form one continuous 55 Hz
      // sine at 44100 samples per second. Its amplitude of 0.9 plus noise in ±0.05 keeps every
      // sample within ±0.95.
      for (int i = 0; i < n; ++i) in[i] = 0.9 * std::sin((pos + i) * 2.0 * M_PI * 55.0 / 44100.0) + noise(rng);
      const std::vector<double> expected = model.Process(in);
      Process(p, in, out);
      ProcessPlain(t, in);
      // ASSERT stops at the first frame that differs, so one divergence does not flood the log
      // with every later frame.
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(out[i], expected[i]) << Name(GetParam()) << " frame " << pos + i << " in a block of " << n;
      // The label is the count of frames processed so far, matching the "after frame" wording in
      // ExpectSameState.
      ExpectSameState(p, t, pos + n);
      pos += n;
    }
  }
}

TEST_P(ChainPathTest, PeakScanFindsWhatThePlainScanFinds)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The values mix NaNs, a negative zero, the smallest subnormal, both infinities and huge
  // magnitudes of both signs.
  const double values[] = {0.25, -0.75, nan, -0.0, 4.9e-324, 0.5, -inf, 1e300, -1e300, 0.125, nan};
  const ChainKernels& kernels = KernelsFor(GetParam());
  for (int start = 0; start < 11; ++start)
    for (int n = 0; start + n <= 11; ++n)
    {
      // The reference peak starts at +0.0 and grows only on a strict >, so NaNs are passed over,
      // -0.0 never replaces +0.0 and an empty range gives +0.0. For example, start 5 with n 3
      // covers 0.5, -inf and 1e300 and gives inf.
      double expected = 0.0;
      for (int i = start; i < start + n; ++i)
        if (std::fabs(values[i]) > expected) expected = std::fabs(values[i]);
      // The bitwise check makes the kernel match the sign of zero and the NaN skipping of the loop
      // above, not merely compare equal.
      EXPECT_TRUE(SameBits(kernels.peak(values + start, n), expected)) << "from " << start << ", " << n << " values";
    }
}

TEST_P(ChainPathTest, PackingFloatsInPlaceRoundsEachSampleOnce)
{
  const double values[] = {0.1,        -1e-40, 3.5e38, -3.5e38, std::numeric_limits<double>::quiet_NaN(),
                           1.0 + 1e-9, -0.0,   1e-320};
  const ChainKernels& kernels = KernelsFor(GetParam());
  for (int n = 0; n <= 37; ++n)
  {
    std::vector<double> buffer(n + 1);
    // The (1 + k·1e-3) factor keeps samples distinct even though values repeats every eight
    // entries; sample 9, for example, is -1e-40 × 1.009.
    for (int k = 0; k < n; ++k) buffer[k] = values[k % 8] * (1.0 + k * 1e-3);
    std::vector<float> expected(n);
    // Each expected float comes from a single conversion of the double, so a kernel that rounds
    // through any intermediate step would differ in some bits.
    for (int k = 0; k < n; ++k) expected[k] = static_cast<float>(buffer[k]);
    const float* packed = kernels.packFloats(buffer.data(), n);
    // The floats must be written over the start of the same buffer rather than into separate
    // storage.
    ASSERT_EQ(static_cast<const void*>(packed), static_cast<const void*>(buffer.data()));
    for (int k = 0; k < n; ++k) EXPECT_TRUE(SameBits(packed[k], expected[k])) << n << " samples, sample " << k;
  }
}

// Each test name gets the path's label; paths the CPU lacks are skipped by SetUp rather than left
// out.
INSTANTIATE_TEST_SUITE_P(Paths, ChainPathTest,
                         ::testing::Values(ChainPath::kPlain, ChainPath::kSse2, ChainPath::kAvx2),
                         [](const ::testing::TestParamInfo<ChainPath>& info) {
                           return std::string(Name(info.param));
                         });
