/*
 * Tests RenderAudio through the table of a plug-in that LoadedBundleFixture has already loaded. It
 * covers how a host block is cut into slices for the process, how bypass reaches the render hook,
 * which arguments are refused, and how rendering relates to the group's critical section and to a
 * FreeProcess from another thread. The test process records every slice it is handed. Its output
 * must be twice its input when not bypassed, so a ramp 0, 1, 2 must come back as 0, 2, 4.
 * NewProcess, ProcessAt and mTable come from the fixture.
 */
#include "LoadedBundleFixture.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using RTASRenderCallTest = LoadedBundleFixture;

// Renders numFrames of a ramp through the table; output of each frame checked.
RTASResult RenderRamp(const RTASHostInterface& table, int32_t process, int32_t numFrames, std::vector<float>& out)
{
  // Input frame i holds the value i, so the expected output at each frame is known in advance.
  std::vector<float> in(static_cast<std::size_t>(numFrames));
  for (int32_t i = 0; i < numFrames; ++i)
  {
    in[static_cast<std::size_t>(i)] = static_cast<float>(i);
  }
  // Output starts at -1 so that any frame the render leaves unwritten fails the check.
  out.assign(in.size(), -1.0f);
  // One input and one output channel, matching the type's single audio input and output.
  const float* inputs[] = {in.data()};
  float* outputs[] = {out.data()};
  return table.RenderAudio(process, inputs, outputs, numFrames);
}

// Gathers the frame count of each recorded slice in call order, for comparison with a case's
// expected list.
std::vector<long> SliceLengths(const TestProcess& process)
{
  std::vector<long> lengths;
  for (const auto& slice : process.mSlices)
  {
    lengths.push_back(slice.frames);
  }
  return lengths;
}

// A second thread is needed because the section is a recursive mutex: try_lock on the thread that
// already holds it would succeed anyway.
bool OtherThreadCanEnter(CProcessGroup& group)
{
  bool entered = false;
  std::thread other([&] {
    entered = group.GetCriticalSection().try_lock();
    if (entered)
    {
      group.GetCriticalSection().unlock();
    }
  });
  other.join();
  return entered;
}
} // namespace

TEST_F(RTASRenderCallTest, SlicesToTheBlockLength)
{
  // With fixed blocks the host block is cut into 32-frame slices whatever maximum is given, so 100
  // frames become 32, 32, 32, 4. With variable blocks, a block up to the maximum goes out as one
  // slice, and a longer one is cut at the maximum (600 at 256 gives 256, 256, 88). A maximum of 0
  // falls back to 32, so 40 gives 32, 8. Zero frames produce no slice.
  const struct
  {
    const char* what;
    RTASHostSettings settings;
    int32_t frames;
    std::vector<long> slices;
  } cases[] = {
    {"fixed, exact", {0, 0, nullptr, nullptr}, 64, {32, 32}},
    {"fixed, short last slice", {0, 512, nullptr, nullptr}, 100, {32, 32, 32, 4}},
    {"fixed, one short block", {0, 0, nullptr, nullptr}, 5, {5}},
    {"variable, within the maximum", {1, 512, nullptr, nullptr}, 300, {300}},
    {"variable, beyond the maximum", {1, 256, nullptr, nullptr}, 600, {256, 256, 88}},
    {"variable, no maximum reported", {1, 0, nullptr, nullptr}, 40, {32, 8}},
    {"nothing to render", {0, 0, nullptr, nullptr}, 0, {}},
  };
  for (const auto& c : cases)
  {
    // Each case gets a fresh process, because settings reach only processes created after them.
    const int32_t process = NewProcess(c.settings);
    std::vector<float> out;
    EXPECT_EQ(RenderRamp(*mTable, process, c.frames, out), kRTASNoError) << c.what;
    EXPECT_EQ(SliceLengths(ProcessAt(process)), c.slices) << c.what;
    for (int32_t i = 0; i < c.frames; ++i)
    {
      // ASSERT stops at the first wrong frame instead of reporting every later one.
      ASSERT_EQ(out[static_cast<std::size_t>(i)], 2.0f * static_cast<float>(i)) << c.what << " frame " << i;
    }
  }
}

TEST_F(RTASRenderCallTest, TheHookIsToldOfTheBypass)
{
  const int32_t process = NewProcess();
  // 40 frames at the default 32-frame slices make two slices, and the hook sees the bypass flag on
  // both.
  ASSERT_EQ(mTable->SetControlValue(process, kBypassControl, 1), kRTASNoError);
  std::vector<float> out;
  EXPECT_EQ(RenderRamp(*mTable, process, 40, out), kRTASNoError);
  ASSERT_EQ(ProcessAt(process).mSlices.size(), 2u);
  EXPECT_TRUE(ProcessAt(process).mSlices[0].bypassed);
  EXPECT_TRUE(ProcessAt(process).mSlices[1].bypassed);
  EXPECT_EQ(out[39], 39.0f); // the test process passes input through while bypassed
}

TEST_F(RTASRenderCallTest, RefusesWhatItCannotRender)
{
  const int32_t process = NewProcess();
  // Created but never initialised, so rendering it is a wrong-state error; the next index names no
  // process at all.
  const int32_t uninitialised = mTable->CreateProcess(0);
  float sample[32] = {};
  float* channel[] = {sample};
  const float* input[] = {sample};
  float* missing[] = {nullptr};
  const struct
  {
    const char* what;
    RTASResult result;
    RTASResult expected;
  } cases[] = {
    {"negative frames", mTable->RenderAudio(process, input, channel, -1), kRTASBadArgument},
    {"absurd frames", mTable->RenderAudio(process, input, channel, RTAS_MAX_RENDER_FRAMES + 1), kRTASBadArgument},
    {"no inputs", mTable->RenderAudio(process, nullptr, channel, 32), kRTASBadArgument},
    {"no outputs", mTable->RenderAudio(process, input, nullptr, 32), kRTASBadArgument},
    {"missing output channel", mTable->RenderAudio(process, input, missing, 32), kRTASBadArgument},
    {"not initialised", mTable->RenderAudio(uninitialised, input, channel, 32), kRTASWrongState},
    {"no process", mTable->RenderAudio(uninitialised + 1, input, channel, 32), kRTASNoSuchProcess},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.result, c.expected) << c.what;
  }
  // None of the refused calls handed a slice to the initialised process.
  EXPECT_TRUE(ProcessAt(process).mSlices.empty());
}

TEST_F(RTASRenderCallTest, RendersOutsideTheCriticalSection)
{
  const int32_t process = NewProcess();
  bool sectionFreeDuringRender = false;
  // The hook runs inside the render, and the section must be free at that moment.
  ProcessAt(process).mOnRender = [&] { sectionFreeDuringRender = OtherThreadCanEnter(*gLastGroup); };
  std::vector<float> out;
  EXPECT_EQ(RenderRamp(*mTable, process, 32, out), kRTASNoError);
  EXPECT_TRUE(sectionFreeDuringRender);
  ProcessAt(process).mOnRender = nullptr;

  // Another thread holds the section for the whole render.
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool rendered = false;
  // holder takes the section and keeps it until rendered is set. The main thread waits for held
  // before rendering, so the whole render runs while another thread holds the section, and it must
  // still finish with out[63] = 2 * 63.
  std::thread holder([&] {
    std::lock_guard<std::recursive_mutex> section(gLastGroup->GetCriticalSection());
    std::unique_lock<std::mutex> lock(mutex);
    held = true;
    changed.notify_all();
    changed.wait(lock, [&] { return rendered; });
  });
  RTASResult result = kRTASUnknownException;
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return held; });
  }
  // If rendering waited for the section, this call would never return, because holder releases the
  // section only after rendered is set below.
  result = RenderRamp(*mTable, process, 64, out);
  {
    std::lock_guard<std::mutex> lock(mutex);
    rendered = true;
  }
  changed.notify_all();
  holder.join();
  EXPECT_EQ(result, kRTASNoError);
  EXPECT_EQ(out[63], 126.0f);
}

TEST_F(RTASRenderCallTest, AProcessFreedDuringItsRenderLivesUntilTheRenderEnds)
{
  const int32_t process = NewProcess();
  int liveDuringRender = -1;
  // The hook frees its own process from another thread in the middle of the render. FreeProcess
  // succeeds, yet the object stays alive (one live process) until RenderAudio returns. After that
  // the count is 0 and the index is unknown to the next render.
  ProcessAt(process).mOnRender = [&] {
    // The host frees the instance from another thread while this render runs.
    std::thread other([&] { EXPECT_EQ(mTable->FreeProcess(process), kRTASNoError); });
    other.join();
    liveDuringRender = TestProcess::sLive;
  };
  std::vector<float> out;
  EXPECT_EQ(RenderRamp(*mTable, process, 32, out), kRTASNoError);
  EXPECT_EQ(liveDuringRender, 1);
  EXPECT_EQ(TestProcess::sLive, 0);
  EXPECT_EQ(RenderRamp(*mTable, process, 32, out), kRTASNoSuchProcess);
}
