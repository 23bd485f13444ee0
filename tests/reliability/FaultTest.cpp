// Memory that runs out inside the bundle, at every allocation of a host call in turn
// (the bundle allocates through this program's operator new): the host gets a code,
// no lock stays held, and the instance keeps working.
//
// An engine whose rebuild fails holds no response, so its stage is silent until the
// next change of "Preamp" or "Cabinet". The rebuild runs preamp first, then cabinet:
// when the preamp engine fails, the cabinet engine keeps its previous response (and its
// history); when the cabinet engine fails, the preamp engine already has its new one.
// The two stages are in series, so either way the convolved signal is silent and only
// the depth path sounds; with "Depth" at 0 the output is exactly silent.
#include "ReliabilityHost.h"
#include "support/AllocationProbe.h"

#include <new>

using namespace reliability;

namespace
{
class Faults : public ReliabilityHost
{
protected:
  // A new instance whose depth path is off, so that silence of the convolved signal is
  // silence of the output.
  int32_t QuietInstance()
  {
    const int32_t p = NewInstance();
    Set(p, kDepthControl, kMinControlValue);
    return p;
  }

  // Locks left held by this thread would stop another thread: save there (the
  // critical section and the plug-in mutex) and, unless `rendered` is null, render
  // there (the plug-in mutex, without the section).
  void ExpectNoLockHeld(int32_t p, std::vector<float>* rendered)
  {
    RTASResult saved = 0, render = 0;
    OnOtherThread("a call after a failure", [&] {
      std::vector<uint32_t> words(kRecordSize / 4);
      saved = api->GetChunk(p, kChunkID, words.data(), kRecordSize);
      if (!rendered) return;
      const std::vector<float> in = Sine(256);
      rendered->assign(in.size(), -7.0f);
      const float* ins[1] = {in.data()};
      float* outs[1] = {rendered->data()};
      render = api->RenderAudio(p, ins, outs, 256);
    });
    EXPECT_EQ(saved, kRTASNoError);
    EXPECT_EQ(render, kRTASNoError);
    if (rendered)
    {
      EXPECT_TRUE(AllFinite(*rendered));
    }
  }

  template <typename Call>
  long CountAllocations(Call&& call)
  {
    AllocationProbe probe;
    call();
    return probe.Count();
  }
};
} // namespace

TEST_F(Faults, EngineRebuildFromAHostControlChange)
{
  struct Case
  {
    const char* name;
    int32_t control, value;
  };
  const Case cases[] = {
    {"Preamp to Tessik", kPreampControl, kMaxControlValue},
    {"Cabinet to Tessik Cab", kCabinetControl, 0},
  };
  const std::vector<float> probeInput = Sine(512, 0.7f, 0.031f);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // What a fresh instance gives after the same change.
    const int32_t fresh = QuietInstance();
    Set(fresh, c.control, c.value);
    const std::vector<float> full = Render(fresh, probeInput);
    ASSERT_FALSE(AllZero(full));

    const int32_t counted = QuietInstance();
    const long allocations = CountAllocations([&] { api->SetControlValue(counted, c.control, c.value); });
    ASSERT_GT(allocations, 0);
    RecordProperty(c.name, static_cast<int>(allocations));
    for (long failAt = 1; failAt <= allocations; ++failAt)
    {
      SCOPED_TRACE("allocation " + std::to_string(failAt));
      // Fails, renders silence without a lock held, and sounds again after the next change.
      const int32_t a = QuietInstance();
      {
        AllocationProbe probe(failAt);
        EXPECT_EQ(api->SetControlValue(a, c.control, c.value), kRTASOutOfMemory);
      }
      std::vector<float> silent;
      ExpectNoLockHeld(a, &silent);
      EXPECT_TRUE(AllZero(silent));
      Set(a, c.control, c.value);
      EXPECT_FALSE(AllZero(Render(a, probeInput)));

      // After the next change it sounds exactly as the fresh instance.
      const int32_t b = QuietInstance();
      {
        AllocationProbe probe(failAt);
        EXPECT_EQ(api->SetControlValue(b, c.control, c.value), kRTASOutOfMemory);
      }
      Set(b, c.control, c.value);
      EXPECT_EQ(Render(b, probeInput), full);
      api->FreeProcess(a);
      api->FreeProcess(b);
    }
  }
}

TEST_F(Faults, EngineRebuildWhileInitialising)
{
  // Initialising defines the host controls, then applies every parameter and resets,
  // which rebuilds the engines. A failure while the controls are defined leaves a
  // process that can only be freed; a failure in a rebuild leaves one that renders with
  // a silent stage until the next change of "Preamp" or "Cabinet".
  const std::vector<float> probeInput = Sine(512, 0.7f, 0.031f);
  const int32_t fresh = NewInstance();
  Set(fresh, kPreampControl, kMinControlValue);
  const std::vector<float> full = Render(fresh, probeInput);

  const int32_t counted = api->CreateProcess(0);
  const long allocations = CountAllocations([&] { api->InitializeProcess(counted); });
  ASSERT_GT(allocations, 0);
  RecordProperty("allocations", static_cast<int>(allocations));
  long inRebuilds = 0;
  for (long failAt = 1; failAt <= allocations; ++failAt)
  {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    const int32_t p = api->CreateProcess(0);
    ASSERT_GE(p, 0);
    RTASResult result;
    {
      AllocationProbe probe(failAt);
      result = api->InitializeProcess(p);
    }
    int32_t controls = 0;
    ASSERT_EQ(api->GetNumControls(p, &controls), kRTASNoError);
    if (result == kRTASNoError)
    {
      // An impulse buffer that could not grow is grown again by the next rebuild.
      EXPECT_EQ(controls, kNumControls);
      Set(p, kPreampControl, kMinControlValue);
      EXPECT_EQ(Render(p, probeInput), full);
    }
    else if (controls < kNumControls)
    {
      EXPECT_EQ(result, kRTASOutOfMemory);
      std::vector<float> out;
      OnOtherThread("a render after a failed initialisation", [&] { out = Render(p, probeInput, kRTASWrongState); });
      EXPECT_EQ(api->InitializeProcess(p), kRTASWrongState);
    }
    else
    {
      // Renders at once; after the next change exactly as a fresh instance.
      ++inRebuilds;
      EXPECT_EQ(result, kRTASOutOfMemory);
      ExpectNoLockHeld(p, nullptr);
      Set(p, kPreampControl, kMinControlValue);
      EXPECT_EQ(Render(p, probeInput), full);
      const int32_t q = api->CreateProcess(0);
      {
        AllocationProbe probe(failAt);
        EXPECT_EQ(api->InitializeProcess(q), kRTASOutOfMemory);
      }
      std::vector<float> rendered;
      ExpectNoLockHeld(q, &rendered);
      EXPECT_EQ(api->FreeProcess(q), kRTASNoError);
    }
    EXPECT_EQ(api->FreeProcess(p), kRTASNoError);
  }
  EXPECT_GT(inRebuilds, 0);
  RecordProperty("in rebuilds", static_cast<int>(inRebuilds));
}

TEST_F(Faults, SavingStateWritesNoSizeAndNoData)
{
  const int32_t p = NewInstance();
  Set(p, kCabinetControl, kMaxControlValue);
  const std::vector<uint8_t> before = Record(p);
  std::vector<uint32_t> words(kRecordSize / 4);
  int32_t size = -1;
  const long sizing = CountAllocations([&] { api->GetChunkSize(p, kChunkID, &size); });
  const long allocations = CountAllocations([&] { api->GetChunk(p, kChunkID, words.data(), kRecordSize); });
  ASSERT_GT(sizing, 0);
  ASSERT_GT(allocations, 0);
  RecordProperty("allocations", static_cast<int>(allocations));
  for (long failAt = 1; failAt <= sizing; ++failAt)
  {
    AllocationProbe probe(failAt);
    EXPECT_EQ(api->GetChunkSize(p, kChunkID, &size), kRTASBadChunk) << "allocation " << failAt;
  }
  for (long failAt = 1; failAt <= allocations; ++failAt)
  {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    words.assign(kRecordSize / 4, 0xA5A5A5A5u);
    {
      AllocationProbe probe(failAt);
      EXPECT_EQ(api->GetChunk(p, kChunkID, words.data(), kRecordSize), kRTASBadChunk);
    }
    // The library has stamped the header's IDs; the size and the data stay unwritten.
    EXPECT_EQ(words[0], 0xA5A5A5A5u);
    for (size_t w = 56 / 4; w < words.size(); ++w) ASSERT_EQ(words[w], 0xA5A5A5A5u) << "word " << w;
    EXPECT_EQ(Record(p), before);
  }
}

TEST_F(Faults, RestoringStateLeavesAUsableInstance)
{
  const int32_t source = NewInstance();
  Set(source, kPreampControl, kMaxControlValue);
  Set(source, kCabinetControl, kMaxControlValue);
  Set(source, 2, 123456789);
  const std::vector<uint8_t> record = Record(source);
  const std::vector<uint32_t> words = Words(record);
  auto restore = [&](int32_t p) { return api->SetChunk(p, kChunkID, words.data(), kRecordSize); };

  const int32_t counted = NewInstance();
  const long allocations = CountAllocations([&] { restore(counted); });
  ASSERT_GT(allocations, 0);
  RecordProperty("allocations", static_cast<int>(allocations));
  const std::vector<uint8_t> restored = Record(counted); // as restoring gives it

  for (long failAt = 1; failAt <= allocations; ++failAt)
  {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    const int32_t p = NewInstance();
    {
      AllocationProbe probe(failAt);
      EXPECT_EQ(restore(p), kRTASOutOfMemory);
    }
    std::vector<float> rendered;
    ExpectNoLockHeld(p, &rendered);
    ASSERT_EQ(restore(p), kRTASNoError);
    EXPECT_EQ(Record(p), restored);
    api->FreeProcess(p);
  }
}

TEST_F(Faults, ConstructionThroughTheBundle)
{
  const int32_t first = api->CreateProcess(0); // artwork loads once per process
  ASSERT_GE(first, 0);
  int32_t counted = -1;
  const long allocations = CountAllocations([&] { counted = api->CreateProcess(0); });
  ASSERT_EQ(api->FreeProcess(counted), kRTASNoError);
  ASSERT_GT(allocations, 10);
  RecordProperty("allocations", static_cast<int>(allocations));
  for (long failAt = 1; failAt <= allocations; ++failAt)
  {
    {
      AllocationProbe probe(failAt);
      ASSERT_EQ(api->CreateProcess(0), kRTASOutOfMemory) << "allocation " << failAt;
    }
    RTASResult p = -1;
    OnOtherThread("a creation after a failed one", [&] { p = api->CreateProcess(0); });
    ASSERT_GE(p, 0);
    ASSERT_EQ(api->FreeProcess(p), kRTASNoError);
  }
}
