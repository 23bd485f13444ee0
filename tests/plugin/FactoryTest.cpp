/*
 * Tests how instances are made by MakePlug and by the RTAS process wrapper. It covers a new
 * instance's fields, undesigned filters, impulse buffers and plug-in metadata, and the depth
 * filter's coefficients and response. It also checks the wrapper's preset and block-size handling,
 * and that an initialised instance's first block equals one with explicitly applied defaults.
 * Further tests check that the host rate is stored while the output stays the same, that
 * constructions on two threads are serialised, and that a construction failing at any allocation
 * leaves MakePlug usable. Make wraps MakePlug's result in a unique_ptr typed as Droskavel.
 */
#include "DroskavelConfig.h"
#include "DroskavelProbe.h"
#include "IPlugProcess.h"
#include "ProcessHostSettings.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace
{
std::unique_ptr<Droskavel> Make()
{
  return std::unique_ptr<Droskavel>(static_cast<Droskavel*>(MakePlug()));
}

bool IsZero(const Biquad& f)
{
  return f.b0 == 0 && f.b1 == 0 && f.b2 == 0 && f.a1 == 0 && f.a2 == 0 && f.x1 == 0 && f.x2 == 0 && f.y1 == 0 &&
    f.y2 == 0;
}
} // namespace

TEST(Factory, NewInstanceState)
{
  auto plug = Make();
  DroskavelProbe p(*plug);
  EXPECT_EQ(p.Gain(), 1.0);
  EXPECT_EQ(p.InputMeterLevel(), 0.0);
  EXPECT_EQ(p.OutputMeterLevel(), 0.0);
  EXPECT_EQ(p.PreampModel(), 0);
  EXPECT_EQ(p.Cabinet(), 0);
  EXPECT_EQ(p.InputMeterIdx(), 12.0);
  EXPECT_EQ(p.OutputMeterIdx(), 10.0);
  ASSERT_NE(plug->GetGUI(), nullptr);
  for (Biquad* f : {&p.Lowpass(), &p.Highpass(), &p.GateSmoother(), &p.LowCut(), &p.Voicing()})
  {
    EXPECT_TRUE(IsZero(*f));
    // With every coefficient zero, the output is zero whatever the input.
    EXPECT_EQ(BiquadStep(*f, 0.7), 0.0); // undesigned filters give silence
  }
  for (WDL_ImpulseBuffer* b : {&p.PreampImpulse(), &p.CabinetImpulse()})
  {
    EXPECT_EQ(b->GetNumChannels(), 1);
    EXPECT_EQ(b->GetLength(), 0);
    EXPECT_EQ(b->samplerate, 44100.0);
  }
  EXPECT_EQ(plug->NParams(), kNumParams);
  EXPECT_EQ(plug->NPresets(), 1);
  EXPECT_STREQ(plug->GetPreset(0).mName, "empty");
  EXPECT_EQ(plug->NInChannels(), 1);
  EXPECT_EQ(plug->NOutChannels(), 1);
  EXPECT_EQ(plug->GetBlockSize(), 1024);
  EXPECT_EQ(static_cast<uint32_t>(plug->GetUniqueID()), MakeFourCharCode("zkvp"));
  EXPECT_EQ(static_cast<uint32_t>(plug->GetMfrID()), MakeFourCharCode("zkmq"));
  EXPECT_EQ(plug->GetLatency(), 0);
}

TEST(Factory, DepthLowpass)
{
  auto plug = Make();
  // A copy is taken, so stepping it leaves the instance's filter untouched.
  Biquad f = DroskavelProbe(*plug).DepthFilter();
  EXPECT_EQ(f.b0, 0.00011357285392147969);
  EXPECT_EQ(f.b1, 0.00022714570784295937);
  EXPECT_EQ(f.b2, 0.00011357285392147969);
  EXPECT_EQ(f.a1, -1.988917612633772);
  EXPECT_EQ(f.a2, 0.9893719040494579);

  Biquad step = f;
  // From rest only b0 × 1 contributes, so the first output equals b0.
  EXPECT_EQ(BiquadStep(step, 1.0), 0.00011357285392147969);
  double peak = 0, last = 0;
  // The step response overshoots to about 1.444 and settles at 1. This matches a DC gain of (b0 +
  // b1 + b2) / (1 + a1 + a2), since both sums are about 4.543e-4.
  for (int i = 1; i < 20000; ++i) peak = std::max(peak, last = BiquadStep(step, 1.0));
  EXPECT_NEAR(peak, 1.444, 0.001);
  EXPECT_NEAR(last, 1.0, 1e-9);

  Biquad sine = f;
  double amplitude = 0;
  // One second of a 150 Hz sine, with the peak measured only in the second half after the
  // transient; a peak near 2 means a gain of about 2 at 150 Hz.
  for (int i = 0; i < 44100; ++i)
  {
    const double y = BiquadStep(sine, std::sin(2 * M_PI * 150.0 * i / 44100.0));
    if (i > 22050) amplitude = std::max(amplitude, std::fabs(y));
  }
  EXPECT_NEAR(amplitude, 2.0, 0.01);
}

TEST(Factory, CreatedProcessDropsThePresetAndSizesBuffers)
{
  IPlugProcessRTAS process(MakeFourCharCode("zkvp"));
  EXPECT_EQ(process.GetPlugInID(), MakeFourCharCode("zkvp"));
  EXPECT_EQ(process.GetPlug()->NParams(), 14);
  // The wrapper's instance has no presets, although one made through MakePlug has one.
  EXPECT_EQ(process.GetPlug()->NPresets(), 0);
  EXPECT_EQ(process.GetPlug()->GetBlockSize(), process.GetBlockSize());
}

TEST(Factory, FirstBlockOfAnInitialisedInstanceEqualsExplicitDefaults)
{
  IPlugProcessRTAS process(MakeFourCharCode("zkvp"));
  process.Initialize();
  auto* initialised = static_cast<Droskavel*>(process.GetPlug());

  auto explicitDefaults = Make();
  DroskavelProbe e(*explicitDefaults);
  e.ApplyDefaults();
  explicitDefaults->Reset();

  std::vector<double> a(32), b(32), outA(32), outB(32);
  // Separate identical copies are needed because each Process call overwrites its input.
  for (int i = 0; i < 32; ++i) a[i] = b[i] = 0.6 * std::sin(i * 0.2);
  DroskavelProbe(*initialised).Process(a.data(), outA.data(), 32);
  e.Process(b.data(), outB.data(), 32);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(outA[i], outB[i]) << i;
}

TEST(Factory, InitialisationStoresTheHostsRateAndTheChainStaysVoicedFor44100)
{
  std::vector<double> firstBlock;
  for (double rate : {RTAS_DEFAULT_SAMPLE_RATE, 48000.0, 96000.0, 22050.0})
  {
    std::unique_ptr<IPlugProcessRTAS> process;
    {
      // The host rate applies only while the wrapper is constructed; the scope ends before
      // Initialize, yet the rate is still what the instance reports.
      CNewProcessSettingsScope host(DefaultHostSettings(), rate);
      process = std::make_unique<IPlugProcessRTAS>(MakeFourCharCode("zkvp"));
    }
    process->Initialize();
    EXPECT_EQ(process->GetPlug()->GetSampleRate(), rate);
    EXPECT_EQ(process->GetLatency(), 0) << rate;

    std::vector<double> in(32), out(32);
    for (int i = 0; i < 32; ++i) in[i] = 0.6 * std::sin(i * 0.2);
    DroskavelProbe(*static_cast<Droskavel*>(process->GetPlug())).Process(in.data(), out.data(), 32);
    // The first rate's block is the reference, and every other rate must give identical samples.
    if (firstBlock.empty()) firstBlock = out;
    EXPECT_EQ(out, firstBlock) << rate;
  }
}

TEST(Factory, ConstructionsOnTwoThreadsRunOneAfterTheOther)
{
  struct Gate
  {
    std::mutex m;
    std::condition_variable cv;
    bool paused = false, release = false;
  } gate;
  // Atomic, because the second thread increments it while the main thread reads it.
  std::atomic<long> secondAllocations{0};

  // The first construction stops at its tenth allocation, inside MakePlug.
  std::thread first([&] {
    AllocationProbe probe;
    probe.SetHook(
      [](long count, void* ctx) {
        if (count != 10) return;
        auto* g = static_cast<Gate*>(ctx);
        std::unique_lock<std::mutex> lock(g->m);
        g->paused = true;
        g->cv.notify_all();
        // The first thread blocks inside its tenth allocation until the main thread sets release.
        g->cv.wait(lock, [g] { return g->release; });
      },
      &gate);
    delete MakePlug();
  });
  {
    std::unique_lock<std::mutex> lock(gate.m);
    gate.cv.wait(lock, [&] { return gate.paused; });
  }
  std::thread second([&] {
    AllocationProbe probe;
    probe.SetHook([](long, void* ctx) { static_cast<std::atomic<long>*>(ctx)->fetch_add(1); }, &secondAllocations);
    delete MakePlug();
  });
  // Gives the second thread time to start allocating if the two constructions were not serialised.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(secondAllocations.load(), 0) << "the second construction began while the first was running";
  {
    std::lock_guard<std::mutex> lock(gate.m);
    gate.release = true;
  }
  gate.cv.notify_all();
  first.join();
  second.join();
  // Once the first thread is released, the second construction has to go ahead.
  EXPECT_GT(secondAllocations.load(), 0);
}

TEST(Factory, ConstructionThatRunsOutOfMemoryLeavesTheFactoryUsable)
{
  delete MakePlug(); // artwork loads once per process; count a construction after that
  long allocations = 0;
  {
    AllocationProbe count;
    delete MakePlug();
    allocations = count.Count();
  }
  ASSERT_GT(allocations, 10);
  // Each allocation of one construction is made to fail in turn, from the first to the last one
  // counted.
  for (long failAt = 1; failAt <= allocations; ++failAt)
  {
    {
      // The probe makes allocation number failAt fail, and the construction is expected to pass
      // the resulting bad_alloc on.
      AllocationProbe probe(failAt);
      EXPECT_THROW(MakePlug(), std::bad_alloc) << "allocation " << failAt;
    }
    auto plug = Make(); // the factory's mutex was left on the way out
    ASSERT_NE(plug, nullptr);
  }
}
