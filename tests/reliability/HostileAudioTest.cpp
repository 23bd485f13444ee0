// Audio a host may hand over: non-finite and extreme samples, and blocks of any length
// up to the largest it may declare. The output stays finite, nothing is read or written
// outside the host's buffers (exact-size buffers, checked by the sanitizer build), and
// the instance stays usable.
#include "ReliabilityHost.h"

#include <cfloat>
#include <limits>

using namespace reliability;

namespace
{
using Generator = float (*)(size_t i);

// Cycles NaN, +infinity, -infinity and one finite 0.5 every four samples, so each 512-sample block
// carries 128 of each kind.
float NonFinite(size_t i)
{
  const float kinds[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 0.5f};
  return kinds[i % 4];
}
float Denormal(size_t i)
{
  // Alternates sign each sample; the largest magnitude, 1000 × FLT_TRUE_MIN, is still far below
  // FLT_MIN, so every sample is subnormal.
  return (i % 2 ? 1.0f : -1.0f) * FLT_TRUE_MIN * static_cast<float>(1 + i % 1000);
}
float HugePositive(size_t)
{
  return 1e30f;
}
float HugeAlternating(size_t i)
{
  // The sign flips every 7 samples: indices 0 to 6 give -1e30, 7 to 13 give +1e30, and so on.
  return (i / 7) % 2 ? 1e30f : -1e30f;
}
float Largest(size_t i)
{
  return i % 2 ? FLT_MAX : -FLT_MAX;
}
float SquareLow(size_t i)
{
  // Half a period is 441 samples, so one full period spans 882.
  return (i / 441) % 2 ? 1.0f : -1.0f;
} // 50 Hz
float SquareNyquist(size_t i)
{
  // Alternates every sample, the highest frequency a sampled signal can hold.
  return i % 2 ? 1.0f : -1.0f;
}
float Silence(size_t)
{
  // The plain case: the same usability checks must pass after ordinary silence.
  return 0.0f;
}

class HostileAudio : public ReliabilityHost
{
protected:
  // Every parameter at the end of its range that drives the chain hardest, the gate on.
  void Loudest(int32_t p)
  {
    // Control 11 is kDepthControl, so the depth path is at its most; bypass, Preamp and Cabinet
    // keep their defaults.
    for (int32_t c : {2, 3, 4, 7, 8, 9, 10, 11}) Set(p, c, kMaxControlValue);
    Set(p, 14, kMaxControlValue); // "Threshold" -10: the gate works
  }
};
} // namespace

TEST_F(HostileAudio, ExtremeSamplesKeepTheOutputFinite)
{
  struct Case
  {
    const char* name;
    Generator generate;
  };
  const Case cases[] = {
    {"NaN and infinities", NonFinite},
    {"denormal level", Denormal},
    {"+1e30", HugePositive},
    {"alternating 1e30", HugeAlternating},
    {"largest floats", Largest},
    {"full-scale square 50 Hz", SquareLow},
    {"full-scale square at Nyquist", SquareNyquist},
    {"silence", Silence},
  };
  for (const Case& c : cases)
  {
    for (bool loudest : {false, true})
    {
      SCOPED_TRACE(std::string(c.name) + (loudest ? ", loudest settings" : ", defaults"));
      // Variable blocks up to 512, matching the 512-sample blocks rendered below.
      const int32_t p = NewInstanceWith({1, 512, nullptr, nullptr});
      if (loudest) Loudest(p);
      for (int block = 0; block < 16; ++block)
      {
        std::vector<float> in(512);
        // The index runs on across blocks (block × 512 + i), so each pattern continues unbroken
        // over block boundaries instead of restarting.
        for (size_t i = 0; i < in.size(); ++i) in[i] = c.generate(block * in.size() + i);
        ASSERT_TRUE(AllFinite(Render(p, in))) << "block " << block;
      }
      // Still usable: ordinary input sounds, the state saves, restores and compares.
      std::vector<float> after;
      // Only the last of eight blocks is kept, so a brief silence just after the hostile input
      // passes, but a lasting one fails.
      for (int block = 0; block < 8; ++block) after = Render(p, Sine(512));
      EXPECT_TRUE(AllFinite(after));
      EXPECT_FALSE(AllZero(after));
      ExpectConsistent(p);
      api->FreeProcess(p);
    }
  }
}

TEST_F(HostileAudio, EveryBlockLengthUpToTheLargestTheHostMayDeclare)
{
  struct Case
  {
    const char* name;
    RTASHostSettings settings;
    int32_t quantum;
  };
  // `quantum` is the slice length the instance is expected to use: RTAS_FIXED_BLOCK_LENGTH when
  // blocks are fixed or no maximum is reported.
  const Case cases[] = {
    {"fixed blocks", {0, 0, nullptr, nullptr}, RTAS_FIXED_BLOCK_LENGTH},
    {"variable, no maximum reported", {1, 0, nullptr, nullptr}, RTAS_FIXED_BLOCK_LENGTH},
    {"variable up to 1", {1, 1, nullptr, nullptr}, 1},
    {"variable up to 1024", {1, 1024, nullptr, nullptr}, 1024},
    {"variable up to the largest", {1, RTAS_MAX_BLOCK_LENGTH, nullptr, nullptr}, RTAS_MAX_BLOCK_LENGTH},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const int32_t p = NewInstanceWith(c.settings);
    std::vector<int32_t> lengths;
    // Every length from 0 to 1100, zero included, then the lengths around the quantum and the
    // limits.
    for (int32_t n = 0; n <= 1100; ++n) lengths.push_back(n);
    for (int32_t n : {c.quantum - 1, c.quantum, c.quantum + 1, 2 * c.quantum + 1, RTAS_MAX_BLOCK_LENGTH,
                      RTAS_MAX_BLOCK_LENGTH + 1, RTAS_MAX_RENDER_FRAMES})
      lengths.push_back(n);
    for (int32_t n : lengths)
    {
      const std::vector<float> out = Render(p, Sine(static_cast<size_t>(n), 1.0f, 0.013f));
      ASSERT_TRUE(AllFinite(out)) << "length " << n;
    }
    // Refused lengths write nothing.
    for (int32_t n : {-1, RTAS_MAX_RENDER_FRAMES + 1})
    {
      // For -1 the buffers still get one sample, so the pointers are real; the output starts at -7
      // so any write shows.
      std::vector<float> in(n < 0 ? 1 : static_cast<size_t>(n), 0.25f), out(in.size(), -7.0f);
      const float* ins[1] = {in.data()};
      float* outs[1] = {out.data()};
      EXPECT_EQ(api->RenderAudio(p, ins, outs, n), kRTASBadArgument) << "length " << n;
      EXPECT_EQ(out, std::vector<float>(in.size(), -7.0f));
    }
    api->FreeProcess(p);
  }
}

// A long call must give, sample for sample, what the same input gives when rendered in slices of
// the quantum.
TEST_F(HostileAudio, LongBlocksAreServedInSlicesOfTheQuantum)
{
  struct Case
  {
    RTASHostSettings settings;
    int32_t quantum, frames;
  };
  const Case cases[] = {
    {{1, 64, nullptr, nullptr}, 64, 1000},
    {{0, 0, nullptr, nullptr}, RTAS_FIXED_BLOCK_LENGTH, 100000},
    {{1, 1000, nullptr, nullptr}, 1000, RTAS_MAX_RENDER_FRAMES},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("quantum " + std::to_string(c.quantum));
    const std::vector<float> in = Sine(static_cast<size_t>(c.frames), 0.8f, 0.021f);
    const int32_t whole = NewInstanceWith(c.settings);
    const std::vector<float> once = Render(whole, in);

    const int32_t sliced = NewInstanceWith(c.settings);
    std::vector<float> pieces;
    // The last slice is shorter when the quantum does not divide `frames`: 1000 frames at 64 give
    // 15 full slices (960 frames), then one of 40.
    for (int32_t done = 0; done < c.frames; done += c.quantum)
    {
      const auto from = in.begin() + done;
      const std::vector<float> slice =
        Render(sliced, std::vector<float>(from, from + std::min(c.quantum, c.frames - done)));
      pieces.insert(pieces.end(), slice.begin(), slice.end());
    }
    // Exact equality of floats: the two instances must process identically.
    EXPECT_EQ(once, pieces);
    api->FreeProcess(whole);
    api->FreeProcess(sliced);
  }
}

TEST_F(HostileAudio, UnusableRenderCallsAreRefused)
{
  RTASHostSettings tooLong{1, RTAS_MAX_BLOCK_LENGTH + 1, nullptr, nullptr};
  RTASHostSettings negative{1, -1, nullptr, nullptr};
  // A declared maximum above RTAS_MAX_BLOCK_LENGTH, a negative one or no settings at all are each
  // refused.
  EXPECT_EQ(api->SetHostSettings(&tooLong), kRTASBadArgument);
  EXPECT_EQ(api->SetHostSettings(&negative), kRTASBadArgument);
  EXPECT_EQ(api->SetHostSettings(nullptr), kRTASBadArgument);

  const int32_t p = NewInstance();
  // Created but never initialised, so rendering it is in the wrong state.
  const int32_t uninitialised = api->CreateProcess(0);
  std::vector<float> in(32, 0.5f), out(32, -7.0f);
  const float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};
  const float* noInput[1] = {nullptr};
  struct Case
  {
    const char* name;
    RTASResult result, expected;
  };
  // Each call runs while the array is built, in order, before any result is checked.
  const Case cases[] = {
    {"no input list", api->RenderAudio(p, nullptr, outs, 32), kRTASBadArgument},
    {"no output list", api->RenderAudio(p, ins, nullptr, 32), kRTASBadArgument},
    {"missing input channel", api->RenderAudio(p, noInput, outs, 32), kRTASBadArgument},
    {"not initialised", api->RenderAudio(uninitialised, ins, outs, 32), kRTASWrongState},
    {"no such process", api->RenderAudio(12345, ins, outs, 32), kRTASNoSuchProcess},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
  // None of the refused calls wrote to the output buffer.
  EXPECT_EQ(out, std::vector<float>(32, -7.0f));
  // The refusals left the instance working.
  EXPECT_TRUE(AllFinite(Render(p, in)));
}
