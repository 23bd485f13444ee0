// Real-time safety of the audio path, proven with the counting operator new (armed on
// the calling thread only) and with renders that must not wait for locks that other
// threads hold.
//
// Lock audit of the audio path, top to bottom (the tests below pin down the last two
// points for the locks a load or an editor takes):
// - the host library's RenderAudio entry finds the process under the process table's
//   short lock (CProcessTable), never the group-wide critical section;
// - IPlugRTAS::ProcessAudio holds the plug-in mutex for the block: the one lock the
//   plug-in's side takes;
// - Droskavel::ProcessDoubleReplacing and the convolution engines' Add, Avail, Get and
//   Advance take none (the FFT planner's mutex is taken only by a load);
// - the meter update, IGraphics::SetControlFromPlug, stores into the control's atomics
//   (the bitmap cache's mutex is taken only while the editor loads artwork).
#include "ChainKernels.h"
#include "DroskavelProbe.h"
#include "IGraphics.h"
#include "RealFft.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
class Realtime : public ::testing::Test
{
protected:
  Droskavel plug{IPlugInstanceInfo{}};
  DroskavelProbe probe{plug};

  void SetUp() override
  {
    probe.ApplyDefaults();
    plug.Reset();
    input.resize(plug.GetBlockSize());
    output.resize(plug.GetBlockSize());
  }

  // One block of n ≤ the block size through the framework's audio entry, as the
  // host's render calls it.
  void Render(int n, int frame)
  {
    for (int i = 0; i < n; ++i) input[i] = 0.6f * static_cast<float>(std::sin((frame + i) * 0.0078));
    const float* in = input.data();
    float* out = output.data();
    plug.ProcessAudio(&in, &out, n, false);
  }

  std::vector<float> input, output;
};

// Stops a thread at its `at`-th allocation (while a probe is armed) until released.
struct Pause
{
  explicit Pause(long allocation) : at(allocation) {}
  long at;
  std::mutex m;
  std::condition_variable cv;
  bool paused = false, release = false;

  static void Hook(long count, void* context)
  {
    auto* p = static_cast<Pause*>(context);
    if (count != p->at) return;
    std::unique_lock<std::mutex> lock(p->m);
    p->paused = true;
    p->cv.notify_all();
    p->cv.wait(lock, [p] { return p->release; });
  }
  void WaitUntilPaused()
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [this] { return paused; });
  }
  void Release()
  {
    {
      std::lock_guard<std::mutex> lock(m);
      release = true;
    }
    cv.notify_all();
  }
};
} // namespace

TEST_F(Realtime, NoAllocationInABlock)
{
  // Every block size up to the framework's, for each voicing, with the gate off and on.
  const int blockSize = plug.GetBlockSize();
  ASSERT_GT(blockSize, 0);
  struct Case
  {
    int preamp, cabinet;
    double threshold;
  };
  const Case cases[] = {{0, 0, -90.0}, {1, 1, -40.0}, {0, 2, -60.0}};
  const int sizes[] = {0, 1, 2, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 255, 256, 257, 511, 512, 700, 1000};
  for (const Case& c : cases)
  {
    probe.SetParam(kPreamp, c.preamp);
    probe.SetParam(kCabinet, c.cabinet);
    probe.SetParam(kThreshold, c.threshold);
    int frame = 0;
    AllocationProbe allocations;
    for (int round = 0; round < 2; ++round)
    {
      for (int n : sizes)
      {
        Render(std::min(n, blockSize), frame);
        frame += n;
      }
      Render(blockSize, frame);
      frame += blockSize;
    }
    EXPECT_EQ(allocations.Count(), 0) << "preamp " << c.preamp << " cabinet " << c.cabinet;
  }
}

TEST_F(Realtime, NoAllocationInAParameterChangeOtherThanPreampOrCabinet)
{
  for (int i = 0; i < plug.NParams(); ++i)
  {
    if (i == kPreamp || i == kCabinet) continue;
    IParam* param = plug.GetParam(i);
    const double values[] = {param->GetMin(), param->GetMax(), param->GetDefault(),
                             0.5 * (param->GetMin() + param->GetMax())};
    AllocationProbe allocations;
    for (double v : values) probe.SetParam(i, v);                     // from the host
    for (double n : {0.0, 0.25, 1.0}) plug.SetParameterFromGUI(i, n); // from the editor
    EXPECT_EQ(allocations.Count(), 0) << "parameter " << i;
  }
  // The two that reload the responses do allocate: that is why they are left out.
  AllocationProbe allocations;
  probe.SetParam(kPreamp, 1.0);
  EXPECT_GT(allocations.Count(), 0);
}

TEST_F(Realtime, NoAllocationInABlockOnAnyPath)
{
  for (ChainPath path : {ChainPath::kPlain, ChainPath::kSse2, ChainPath::kAvx2})
  {
    if (!SelectChainPath(path)) continue; // not on this CPU
    int frame = 0;
    AllocationProbe allocations;
    for (int n : {1, 2, 9, 32, 100, 257, plug.GetBlockSize()})
    {
      Render(std::min(n, plug.GetBlockSize()), frame);
      frame += n;
    }
    EXPECT_EQ(allocations.Count(), 0) << "path " << static_cast<int>(path);
  }
  SelectChainPath(BestChainPath());
}

TEST_F(Realtime, NoAllocationInTheMeterUpdate)
{
  IGraphics* gui = plug.GetGUI();
  ASSERT_NE(gui, nullptr);
  Render(64, 0);
  AllocationProbe allocations;
  Render(0, 0); // a block of no frames runs only the meter update
  gui->SetControlFromPlug(static_cast<int>(probe.InputMeterIdx()), 0.25);
  gui->SetControlFromPlug(static_cast<int>(probe.OutputMeterIdx()), 3.0);
  EXPECT_EQ(allocations.Count(), 0);
}

TEST_F(Realtime, RendersWhileAnotherThreadHoldsTheFftPlannersLock)
{
  // A load plans a size nobody has planned yet and stops inside the planner's mutex:
  // RealFft::Init allocates its scratch (1st allocation), takes the mutex, then
  // allocates the twiddle tables (2nd).
  Pause pause{2};
  std::thread loader([&] {
    AllocationProbe allocations;
    allocations.SetHook(Pause::Hook, &pause);
    RealFft fft;
    fft.Init(1 << 17);
  });
  pause.WaitUntilPaused();
  auto render = std::async(std::launch::async, [&] {
    for (int b = 0; b < 20; ++b) Render(256, 256 * b);
  });
  // A guard against a hang, not a measurement: the render needs a few milliseconds.
  const bool finished = render.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(finished) << "the render waited for the FFT planner's mutex";
  pause.Release();
  loader.join();
  render.wait();
}

TEST_F(Realtime, RendersWhileTheEditorLoadsArtwork)
{
  // The editor loads a bitmap it has not cached and stops inside the bitmap cache's
  // mutex (and the bundle lookup's), at its first allocation.
  Pause pause{1};
  IGraphics* gui = plug.GetGUI();
  ASSERT_NE(gui, nullptr);
  std::thread editor([&] {
    AllocationProbe allocations;
    allocations.SetHook(Pause::Hook, &pause);
    gui->LoadIBitmap(999, "resources/img/bg.png");
  });
  pause.WaitUntilPaused();
  auto render = std::async(std::launch::async, [&] {
    for (int b = 0; b < 20; ++b) Render(256, 256 * b);
  });
  const bool finished = render.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(finished) << "the render waited for the editor's artwork loading";
  pause.Release();
  editor.join();
  render.wait();
}
