// The editor on the host's main thread while the real-time thread renders: drawing reads
// parameter and meter values without the plug-in mutex, and must race with nothing
// (this test also runs under ThreadSanitizer). Bounded by counts, not by time.
#include "BundleHost.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr int kBlocks = 400; // rendered after the editor's window is open
constexpr int kFrames = 256;
constexpr int kMinRounds = 300; // editor rounds at least, each with a redraw
constexpr int kGain = 0;

// Named for the ThreadSanitizer run of the concurrency tests.
using Concurrency = BundleHost;

// A host that takes the editor's changes as they are, answering no token.
void IgnoreToken(void*, int32_t, int32_t, int32_t, int32_t) {}

bool Meets(const RTASRect& a, const RTASRect& b)
{
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
} // namespace

TEST_F(Concurrency, EditorWorksWhileAudioRenders)
{
  RTASHostSettings settings{1, kFrames, &IgnoreToken, nullptr};
  ASSERT_EQ(api->SetHostSettings(&settings), kRTASNoError);
  const int32_t p = NewInstance();
  std::atomic<bool> editorOpen{false}, renderDone{false};
  std::atomic<int> renderFailures{0};

  std::thread renderer([&] {
    while (!editorOpen.load()) std::this_thread::yield();
    std::vector<float> in(kFrames), out(kFrames);
    double phase = 0.0;
    for (int block = 0; block < kBlocks; ++block)
    {
      // A louder block every so often keeps the meters moving.
      const double level = block % 8 == 0 ? 0.9 : 0.3;
      for (float& s : in) s = static_cast<float>(level * std::sin(phase += 0.07));
      const float* ins[1] = {in.data()};
      float* outs[1] = {out.data()};
      if (api->RenderAudio(p, ins, outs, kFrames) != kRTASNoError) renderFailures.fetch_add(1);
    }
    renderDone.store(true);
  });

  // The host's main thread: the window open, gestures on "Gain" and the preamp, the timer.
  int rounds = 0, editorFailures = 0, meterRedraws = 0;
  const RTASRect inputMeter{66, 13, 106, 53};
  std::vector<uint32_t> pixels(541 * 580);
  if (api->OpenEditor(p) != kRTASNoError) ++editorFailures;
  editorOpen.store(true);
  while (rounds < kMinRounds || !renderDone.load())
  {
    // Half a knob height up and back: "Gain" ends where it started.
    const int32_t y = rounds % 2 ? 136 : 110;
    editorFailures += api->EditorMouseDown(p, 132, y, kRTASModLeft) != kRTASNoError;
    editorFailures += api->EditorMouseDrag(p, 132, y - 26, kRTASModLeft) != kRTASNoError;
    editorFailures += api->EditorMouseDrag(p, 132, y, kRTASModLeft) != kRTASNoError;
    editorFailures += api->EditorMouseUp(p, 132, y, kRTASModLeft) != kRTASNoError;
    editorFailures += api->EditorMouseWheel(p, 300, 400, 0, rounds % 2 ? -1 : 1) != kRTASNoError;
    RTASRect redrawn{};
    const RTASResult drawn = api->EditorIdle(p, &redrawn);
    editorFailures += drawn < 0;
    meterRedraws += drawn == 1 && Meets(redrawn, inputMeter);
    if (rounds % 32 == 0) editorFailures += api->GetEditorPixels(p, nullptr, pixels.data(), 541 * 580) != 541 * 580;
    ++rounds;
  }
  renderer.join();
  EXPECT_EQ(api->CloseEditor(p), kRTASNoError);

  EXPECT_EQ(renderFailures.load(), 0);
  EXPECT_EQ(editorFailures, 0);
  EXPECT_GT(meterRedraws, 0); // the audio thread's meter values reached the editor's timer
  const double v0 = std::pow((28.22 - 1.8) / (100.0 - 1.8), 1.0 / 2.0);
  EXPECT_EQ(Plain(p, kGain), 1.8 + std::pow(v0, 2.0) * (100.0 - 1.8));
}
