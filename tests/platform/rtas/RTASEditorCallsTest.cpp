/*
 * Tests the editor entries of the loaded bundle's table on a test process that may carry a
 * TestEditor. It covers the errors for a missing editor, a missing process and an unloaded bundle,
 * size and open/close state, mouse and key input, idle redraw reports and pixel reads. It also
 * checks that each entry holds the group's critical section and turns the editor's exceptions into
 * codes. Helpers call every input entry, or every editor entry, once and return the results in
 * call order, so one expectation can cover them all.
 */
#include "LoadedBundleFixture.h"

#include <new>
#include <thread>
#include <vector>

namespace
{
using RTASEditorCallsTest = LoadedBundleFixture;
using SEvent = TestEditor::SEvent;

// The five modifier flags the entries accept; any other bit is refused.
constexpr uint32_t kAllModifiers = kRTASModLeft | kRTASModRight | kRTASModShift | kRTASModControl | kRTASModAlt;

// The probe runs on a second thread, since the owning thread could take the recursive section
// again.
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

// Every mouse and key entry once, with the same point and modifiers.
std::vector<RTASResult> AllInput(const RTASHostInterface& t, int32_t p, uint32_t modifiers)
{
  // The key entry comes last and takes no modifiers, which the modifier test relies on when it
  // skips the last result.
  return {t.EditorMouseDown(p, 1, 2, modifiers),     t.EditorMouseUp(p, 1, 2, modifiers),
          t.EditorMouseDrag(p, 1, 2, modifiers),     t.EditorMouseDoubleClick(p, 1, 2, modifiers),
          t.EditorMouseWheel(p, 1, 2, modifiers, 3), t.EditorKeyDown(p, 1, 2, RTAS_KEY_ESCAPE)};
}

// Every editor entry once, on a process that may have no editor.
std::vector<RTASResult> AllEntries(const RTASHostInterface& t, int32_t p)
{
  int32_t w = 0, h = 0;
  RTASRect r{};
  // Room for the whole picture, whose 15 pixels are passed as the limit.
  uint32_t pixels[TestEditor::kWidth * TestEditor::kHeight];
  std::vector<RTASResult> results = {t.GetEditorSize(p, &w, &h), t.OpenEditor(p), t.CloseEditor(p),
                                     t.EditorIdle(p, &r), t.GetEditorPixels(p, nullptr, pixels, 15)};
  const std::vector<RTASResult> input = AllInput(t, p, 0);
  results.insert(results.end(), input.begin(), input.end());
  return results;
}
} // namespace

TEST_F(RTASEditorCallsTest, AProcessWithoutEditorSaysSo)
{
  const int32_t process = NewProcess();
  // With the bundle loaded, a process without an editor gives kRTASNoEditor and a missing process
  // kRTASNoSuchProcess. Once the bundle is closed, even the valid index gives kRTASNotLoaded.
  for (RTASResult r : AllEntries(*mTable, process)) EXPECT_EQ(r, kRTASNoEditor);
  for (RTASResult r : AllEntries(*mTable, process + 1)) EXPECT_EQ(r, kRTASNoSuchProcess);
  CloseMachOPlugIn();
  for (RTASResult r : AllEntries(*mTable, process)) EXPECT_EQ(r, kRTASNotLoaded);
  ASSERT_EQ(NewMachOPlugIn(&mTable), kRTASNoError); // for TearDown
}

TEST_F(RTASEditorCallsTest, SizeAndWindow)
{
  const int32_t process = NewProcess();
  // The process owns the editor, so the reference stays valid while mEditor holds it.
  ProcessAt(process).mEditor = std::make_unique<TestEditor>();
  TestEditor& editor = *ProcessAt(process).mEditor;
  int32_t w = 0, h = 0;
  EXPECT_EQ(mTable->GetEditorSize(process, &w, &h), kRTASNoError);
  EXPECT_EQ(w, TestEditor::kWidth);
  EXPECT_EQ(h, TestEditor::kHeight);
  // Either null size pointer is refused.
  EXPECT_EQ(mTable->GetEditorSize(process, nullptr, &h), kRTASBadArgument);
  EXPECT_EQ(mTable->GetEditorSize(process, &w, nullptr), kRTASBadArgument);

  // Closed: no input reaches the editor.
  for (RTASResult r : AllInput(*mTable, process, 0)) EXPECT_EQ(r, kRTASWrongState);
  EXPECT_EQ(mTable->CloseEditor(process), kRTASNoError); // closing a closed window does nothing
  EXPECT_TRUE(editor.mEvents.empty());

  EXPECT_EQ(mTable->OpenEditor(process), kRTASNoError);
  EXPECT_EQ(mTable->OpenEditor(process), kRTASNoError); // opened again: redrawn again
  // Key input returns 0 or 1 rather than kRTASNoError, hence the check for at least 0.
  for (RTASResult r : AllInput(*mTable, process, 0)) EXPECT_GE(r, 0);
  EXPECT_EQ(mTable->CloseEditor(process), kRTASNoError);
  for (RTASResult r : AllInput(*mTable, process, 0)) EXPECT_EQ(r, kRTASWrongState);
  // Each open is recorded, while closing the already closed window earlier left no event.
  const std::vector<SEvent> expected = {
    {"open", 0, 0, 0, 0},  {"open", 0, 0, 0, 0},   {"down", 1, 2, 0, 0},  {"up", 1, 2, 0, 0},
    {"drag", 1, 2, 0, 0},  {"double", 1, 2, 0, 0}, {"wheel", 1, 2, 0, 3}, {"key", 1, 2, 0, RTAS_KEY_ESCAPE},
    {"close", 0, 0, 0, 0},
  };
  EXPECT_EQ(editor.mEvents, expected);
}

TEST_F(RTASEditorCallsTest, InputReachesTheEditorAsGiven)
{
  const int32_t process = NewProcess();
  ProcessAt(process).mEditor = std::make_unique<TestEditor>();
  TestEditor& editor = *ProcessAt(process).mEditor;
  ASSERT_EQ(mTable->OpenEditor(process), kRTASNoError);
  editor.mEvents.clear();

  // Points outside the editor pass unchanged: a held drag may leave the window.
  EXPECT_EQ(mTable->EditorMouseDown(process, 3, 1, kRTASModLeft), kRTASNoError);
  EXPECT_EQ(mTable->EditorMouseDrag(process, -40, 900, kRTASModLeft | kRTASModShift), kRTASNoError);
  EXPECT_EQ(mTable->EditorMouseUp(process, -41, 901, kRTASModLeft), kRTASNoError);
  EXPECT_EQ(mTable->EditorMouseDoubleClick(process, 0, 0, kRTASModRight | kRTASModAlt), kRTASNoError);
  EXPECT_EQ(mTable->EditorMouseWheel(process, 4, 2, kRTASModControl, -2), kRTASNoError);
  EXPECT_EQ(mTable->EditorMouseWheel(process, 4, 2, kAllModifiers, 0), kRTASNoError);
  const std::vector<SEvent> expected = {
    {"down", 3, 1, kRTASModLeft, 0},      {"drag", -40, 900, kRTASModLeft | kRTASModShift, 0},
    {"up", -41, 901, kRTASModLeft, 0},    {"double", 0, 0, kRTASModRight | kRTASModAlt, 0},
    {"wheel", 4, 2, kRTASModControl, -2}, {"wheel", 4, 2, kAllModifiers, 0},
  };
  EXPECT_EQ(editor.mEvents, expected);

  // Unknown modifier flags are refused before the editor hears anything.
  editor.mEvents.clear();
  // 32 and 64 lie just above the five flags and 0x80000000 is the top bit. Each must be refused
  // whether it comes alone or beside valid flags.
  for (uint32_t bad : {32u, 0x80000000u, kAllModifiers | 64u})
  {
    const std::vector<RTASResult> results = AllInput(*mTable, process, bad);
    // Stopping at i + 1 skips the key entry, whose result does not depend on the modifiers.
    for (std::size_t i = 0; i + 1 < results.size(); ++i) EXPECT_EQ(results[i], kRTASBadArgument) << bad << " " << i;
  }
  // The key entry takes no modifiers: only its three presses arrived.
  ASSERT_EQ(editor.mEvents.size(), 3u);
  for (const SEvent& e : editor.mEvents) EXPECT_EQ(e.what, "key");

  // A key the editor uses gives 1, another 0.
  EXPECT_EQ(mTable->EditorKeyDown(process, 0, 0, 'a'), 0);
  editor.mKeyUsed = true;
  EXPECT_EQ(mTable->EditorKeyDown(process, 0, 0, RTAS_KEY_ESCAPE), 1);
}

TEST_F(RTASEditorCallsTest, IdleReportsWhatWasRedrawn)
{
  const int32_t process = NewProcess();
  ProcessAt(process).mEditor = std::make_unique<TestEditor>();
  TestEditor& editor = *ProcessAt(process).mEditor;
  RTASRect r{9, 9, 9, 9};
  EXPECT_EQ(mTable->EditorIdle(process, &r), 0);
  // Idle returns whether anything was redrawn and writes the redrawn area into the rectangle.
  EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0); // nothing drawn: an empty rectangle
  editor.mDrawSomething = true;
  EXPECT_EQ(mTable->EditorIdle(process, &r), 1);
  // The area is {1, 0, 4, 2}, with right and bottom lying past the last pixel, as the pixel areas
  // below also use.
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 4);
  EXPECT_EQ(r.bottom, 2);
  EXPECT_EQ(mTable->EditorIdle(process, nullptr), kRTASBadArgument);
}

TEST_F(RTASEditorCallsTest, PixelsOfAnAreaOrOfTheWholeEditor)
{
  const int32_t process = NewProcess();
  ProcessAt(process).mEditor = std::make_unique<TestEditor>();
  TestEditor& editor = *ProcessAt(process).mEditor;
  std::vector<uint32_t> buffer(20, 7u);

  // With no area the whole 15-pixel picture is read, and the result is the number of pixels
  // written.
  EXPECT_EQ(mTable->GetEditorPixels(process, nullptr, buffer.data(), 15), 15);
  EXPECT_EQ(std::vector<uint32_t>(buffer.begin(), buffer.begin() + 15), editor.mPixels);
  EXPECT_EQ(buffer[15], 7u); // nothing written past the picture

  // Right and bottom are exclusive, so {1, 1, 4, 3} is 3 wide and 2 high: 6 pixels, exactly the
  // maxPixels given.
  const RTASRect area{1, 1, 4, 3};
  buffer.assign(20, 7u);
  EXPECT_EQ(mTable->GetEditorPixels(process, &area, buffer.data(), 6), 6);
  const std::vector<uint32_t> expected = {0xFF000011u, 0xFF000012u, 0xFF000013u,
                                          0xFF000021u, 0xFF000022u, 0xFF000023u};
  EXPECT_EQ(std::vector<uint32_t>(buffer.begin(), buffer.begin() + 6), expected);
  EXPECT_EQ(buffer[6], 7u);

  // The 1 × 1 area at the bottom-right corner, the last pixel of the picture.
  const RTASRect corner{4, 2, 5, 3};
  EXPECT_EQ(mTable->GetEditorPixels(process, &corner, buffer.data(), 1), 1);
  EXPECT_EQ(buffer[0], 0xFF000024u);

  struct Case
  {
    const char* what;
    RTASRect area;
    int32_t maxPixels;
  };
  // The editor is 5 wide and 3 high, so a right edge of 6 or a bottom of 4 is refused. The whole
  // picture needs 15 pixels, so 14 is one short.
  const Case refused[] = {
    {"left of the editor", {-1, 0, 2, 2}, 20},
    {"above it", {0, -1, 2, 2}, 20},
    {"past its right edge", {3, 0, 6, 1}, 20},
    {"below it", {0, 2, 1, 4}, 20},
    {"empty", {2, 1, 2, 3}, 20},
    {"upside down", {0, 2, 3, 1}, 20},
    {"buffer one short", {0, 0, 5, 3}, 14},
    {"negative buffer", {0, 0, 1, 1}, -1},
  };
  buffer.assign(20, 7u);
  for (const Case& c : refused)
    EXPECT_EQ(mTable->GetEditorPixels(process, &c.area, buffer.data(), c.maxPixels), kRTASBadArgument) << c.what;
  EXPECT_EQ(mTable->GetEditorPixels(process, nullptr, nullptr, 15), kRTASBadArgument);
  EXPECT_EQ(buffer, std::vector<uint32_t>(20, 7u)); // refused calls write nothing

  // An editor that has not drawn yet has no picture: the pixels read as 0.
  editor.mHasPixels = false;
  EXPECT_EQ(mTable->GetEditorPixels(process, &area, buffer.data(), 6), 6);
  EXPECT_EQ(std::vector<uint32_t>(buffer.begin(), buffer.begin() + 6), std::vector<uint32_t>(6, 0u));
}

TEST_F(RTASEditorCallsTest, EntriesRunInsideTheCriticalSectionAndMayReenter)
{
  const int32_t process = NewProcess();
  ProcessAt(process).mEditor = std::make_unique<TestEditor>();
  TestEditor& editor = *ProcessAt(process).mEditor;
  ASSERT_EQ(mTable->OpenEditor(process), kRTASNoError);

  int calls = 0;
  bool othersKeptOut = true;
  RTASResult reentered = kRTASNoError;
  // Runs on every editor event, idle included, while the entry is still inside the section.
  editor.mOnEvent = [&] {
    ++calls;
    othersKeptOut = othersKeptOut && !OtherThreadCanEnter(*gLastGroup);
    int32_t value = 0;
    // A control change made from the editor goes back into the library on this thread.
    reentered = mTable->GetControlValue(process, kGainControl, &value);
  };
  RTASRect r{};
  // Six input entries plus the idle call make up the 7 events counted below.
  for (RTASResult result : AllInput(*mTable, process, kRTASModLeft)) EXPECT_GE(result, 0);
  EXPECT_EQ(mTable->EditorIdle(process, &r), 0);
  EXPECT_EQ(calls, 7);
  EXPECT_TRUE(othersKeptOut);
  EXPECT_EQ(reentered, kRTASNoError);
  EXPECT_TRUE(OtherThreadCanEnter(*gLastGroup)); // released afterwards
}

TEST_F(RTASEditorCallsTest, FailuresOfTheEditorBecomeCodes)
{
  const int32_t process = NewProcess();
  ProcessAt(process).mEditor = std::make_unique<TestEditor>();
  TestEditor& editor = *ProcessAt(process).mEditor;
  ASSERT_EQ(mTable->OpenEditor(process), kRTASNoError);
  // Idle runs the same callback, so it reports the same code.
  editor.mOnEvent = [] { throw std::bad_alloc(); };
  EXPECT_EQ(mTable->EditorMouseDown(process, 0, 0, 0), kRTASOutOfMemory);
  RTASRect r{};
  EXPECT_EQ(mTable->EditorIdle(process, &r), kRTASOutOfMemory);
  editor.mOnEvent = [] { throw 42; };
  EXPECT_EQ(mTable->EditorMouseWheel(process, 0, 0, 0, 1), kRTASUnknownException);
  // The library stays usable.
  editor.mOnEvent = nullptr;
  // Input after the failures still reaches the editor, and each failing call released the section.
  EXPECT_EQ(mTable->EditorMouseUp(process, 0, 0, 0), kRTASNoError);
  EXPECT_TRUE(OtherThreadCanEnter(*gLastGroup));
}
