// Every kind of host call at once on one instance: a real-time thread renders without
// pause while other threads change host controls (the engine rebuilds of "Preamp" and
// "Cabinet" and the bypass among them), save, restore and compare the state, and work
// the editor. Bounded by counts of calls, under a watchdog; run under ThreadSanitizer
// too. Afterwards the saved record and the host controls tell the same state.
#include "ReliabilityHost.h"

#include <atomic>
#include <random>

using namespace reliability;

namespace
{
constexpr int kBlocks = 8000;         // blocks the renderer makes at least
constexpr int kCallsPerWorker = 2000; // calls each other thread makes at least
constexpr int32_t kMaxBlock = 512;    // frames

class Concurrency : public ReliabilityHost
{
protected:
  std::atomic<int> mWorkersBusy{0}; // the renderer goes on while any is busy

  template <typename Step>
  void Work(Step step)
  {
    for (int i = 0; i < kCallsPerWorker; ++i) step(i);
    mWorkersBusy.fetch_sub(1);
  }
};
} // namespace

TEST_F(Concurrency, RenderControlsStateAndEditorTogether)
{
  const int32_t p = NewInstanceWith({1, kMaxBlock, nullptr, nullptr});
  const bool hasEditor = RTAS_HOST_INTERFACE_HAS(api, GetEditorPixels);
  if (!hasEditor) std::printf("the bundle's table has no editor entries: the editor is not driven\n");
  const std::vector<uint8_t> initial = Record(p);
  Watchdog watchdog("the concurrency stress test", std::chrono::seconds(600));

  std::atomic<long> nonFinite{0}, renderFailures{0}, callFailures{0};
  std::vector<std::thread> threads;
  mWorkersBusy = hasEditor ? 3 : 2;

  threads.emplace_back([&] { // the host's real-time thread
    std::mt19937 random(1);
    std::vector<float> in(kMaxBlock), out(kMaxBlock);
    double phase = 0.0;
    for (int block = 0; block < kBlocks || mWorkersBusy.load() > 0; ++block)
    {
      const int32_t n = std::uniform_int_distribution<int32_t>(1, kMaxBlock)(random);
      for (int32_t i = 0; i < n; ++i) in[i] = static_cast<float>(0.8 * std::sin(phase += 0.03));
      const float* ins[1] = {in.data()};
      float* outs[1] = {out.data()};
      if (api->RenderAudio(p, ins, outs, n) != kRTASNoError) renderFailures.fetch_add(1);
      for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(out[i])) nonFinite.fetch_add(1);
    }
  });

  threads.emplace_back([&] { // host automation
    std::mt19937 random(2);
    Work([&](int) {
      const int32_t control = std::uniform_int_distribution<int32_t>(1, kNumControls)(random);
      int32_t value = static_cast<int32_t>(random());
      if (control == kBypassControl && random() % 4 != 0) value = kMinControlValue; // mostly not bypassed
      if (api->SetControlValue(p, control, value) != kRTASNoError) callFailures.fetch_add(1);
    });
  });

  threads.emplace_back([&] { // the host saving, restoring and comparing
    std::mt19937 random(3);
    std::vector<uint8_t> saved = initial;
    Work([&](int i) {
      std::vector<uint32_t> words(kRecordSize / 4);
      int32_t size = 0, equal = 0;
      switch (i % 4)
      {
        case 0:
          if (api->GetChunkSize(p, kChunkID, &size) != kRTASNoError || size != kRecordSize) callFailures.fetch_add(1);
          if (api->GetChunk(p, kChunkID, words.data(), kRecordSize) != kRTASNoError) callFailures.fetch_add(1);
          std::memcpy(saved.data(), words.data(), kRecordSize);
          break;
        case 1:
          if (api->CompareActiveChunk(p, Words(saved).data(), kRecordSize, &equal) != kRTASNoError)
            callFailures.fetch_add(1);
          break;
        case 2:
          if (Restore(p, saved) != kRTASNoError) callFailures.fetch_add(1);
          break;
        default:
        {
          std::vector<uint8_t> other = initial; // a state of random values, clamped on restore
          for (int v = 0; v < 14; ++v)
          {
            const double value = std::uniform_real_distribution<double>(-100.0, 22000.0)(random);
            std::memcpy(other.data() + 56 + 8 * v, &value, 8);
          }
          if (Restore(p, other) != kRTASNoError) callFailures.fetch_add(1);
          break;
        }
      }
    });
  });

#if RTAS_HOST_INTERFACE_VERSION >= 3
  if (hasEditor)
  {
    threads.emplace_back([&] { // the host's main thread with the editor's window open
      std::mt19937 random(4);
      std::vector<uint32_t> pixels(541 * 580);
      int32_t width = 0, height = 0;
      if (api->GetEditorSize(p, &width, &height) != kRTASNoError || api->OpenEditor(p) != kRTASNoError)
        callFailures.fetch_add(1);
      auto coordinate = [&](int32_t limit) { return std::uniform_int_distribution<int32_t>(-5, limit + 5)(random); };
      Work([&](int i) {
        const int32_t x = coordinate(width), y = coordinate(height);
        const uint32_t mods = random() % (kRTASModAll + 1);
        switch (random() % 6)
        {
          case 0: // a drag gesture
            api->EditorMouseDown(p, x, y, mods | kRTASModLeft);
            for (int step = 0; step < 5; ++step) api->EditorMouseDrag(p, x, y - 7 * step, mods | kRTASModLeft);
            api->EditorMouseUp(p, x, y - 35, mods | kRTASModLeft);
            break;
          case 1:
            api->EditorMouseDoubleClick(p, x, y, mods);
            api->EditorMouseUp(p, x, y, mods);
            break;
          case 2: api->EditorMouseWheel(p, x, y, mods, static_cast<int32_t>(random() % 7) - 3); break;
          case 3: api->EditorKeyDown(p, x, y, RTAS_KEY_ESCAPE); break;
          case 4:
            api->EditorMouseDown(p, x, y, mods);
            api->EditorMouseUp(p, x, y, mods);
            break;
          default: break;
        }
        RTASRect redrawn{};
        if (api->EditorIdle(p, &redrawn) < 0) callFailures.fetch_add(1);
        if (i % 16 == 0 && api->GetEditorPixels(p, nullptr, pixels.data(), static_cast<int32_t>(pixels.size())) < 0)
          callFailures.fetch_add(1);
      });
      if (api->CloseEditor(p) != kRTASNoError) callFailures.fetch_add(1);
    });
  }
#endif

  for (std::thread& t : threads) t.join();
  watchdog.Done();

  EXPECT_EQ(nonFinite.load(), 0);
  EXPECT_EQ(renderFailures.load(), 0);
  EXPECT_EQ(callFailures.load(), 0);
  // Quiet now: the record holds exactly what the host controls say.
  ExpectConsistent(p);
}
