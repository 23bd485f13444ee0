/*
 * Replays scripted window events through a fresh WindowInput and compares each returned
 * EditorAction field by field with an expected list, one entry per event, with kNothing for events
 * the editor does not see. The one-letter constants alias the RTAS modifier bits so that cases
 * read as combinations such as L | S. The cases expect a press of button 1 or 3 to start a gesture
 * whose button bit stays in the modifiers until its release. Buttons 4 and 5 give wheel steps of
 * +1 and -1. Whether a press is a double click depends on the button, the distance and the time
 * elapsed.
 */
#include "WindowInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using K = EditorAction::Kind;
constexpr uint32_t L = kRTASModLeft, R = kRTASModRight, S = kRTASModShift, C = kRTASModControl, A = kRTASModAlt;

// One window event: press ('p'), release ('r'), motion ('m') or Escape ('e').
struct Event
{
  char what;
  int button;
  int32_t x, y;
  uint32_t keys;
  uint32_t time;
};

struct Expected
{
  K kind;
  int32_t x, y;
  uint32_t modifiers;
  int32_t value;
};

std::vector<Expected> Replay(const std::vector<Event>& events)
{
  WindowInput input;
  std::vector<Expected> out;
  for (const Event& e : events)
  {
    EditorAction a;
    switch (e.what)
    {
      // Only Press takes a timestamp; Release, Motion and Escape take none.
      case 'p': a = input.Press(e.button, e.x, e.y, e.keys, e.time); break;
      case 'r': a = input.Release(e.button, e.x, e.y, e.keys); break;
      case 'm': a = input.Motion(e.x, e.y, e.keys); break;
      case 'e': a = input.Escape(e.x, e.y); break;
    }
    // Every event adds exactly one entry, so expected lists line up one to one with the events.
    out.push_back({a.kind, a.x, a.y, a.modifiers, a.value});
  }
  return out;
}

// Field-by-field equality lets EXPECT_EQ compare whole vectors, and operator<< prints an entry
// that does not match.
bool operator==(const Expected& a, const Expected& b)
{
  return a.kind == b.kind && a.x == b.x && a.y == b.y && a.modifiers == b.modifiers && a.value == b.value;
}

std::ostream& operator<<(std::ostream& os, const Expected& e)
{
  return os << "{" << e.kind << " " << e.x << "," << e.y << " mods " << e.modifiers << " value " << e.value << "}";
}

// Expected for events the editor ignores: kind kNone with every other field zero.
const Expected kNothing{K::kNone, 0, 0, 0, 0};
} // namespace

TEST(WindowInput, EventsBecomeEditorCalls)
{
  struct Case
  {
    const char* what;
    std::vector<Event> events;
    std::vector<Expected> actions;
  };
  // Expected modifiers join the held button's bit (L for 1, R for 3) with the keys of that event;
  // a release reports only the button's bit, and releasing wheel button 4 yields nothing.
  const Case cases[] = {
    {"a drag with the left button",
     {{'p', 1, 132, 136, 0, 1000}, {'m', 0, 132, 120, 0, 0}, {'m', 0, 132, 84, S, 0}, {'r', 1, 132, 84, 0, 0}},
     {{K::kMouseDown, 132, 136, L, 0},
      {K::kMouseDrag, 132, 120, L, 0},
      {K::kMouseDrag, 132, 84, L | S, 0},
      {K::kMouseUp, 132, 84, L, 0}}},
    {"motion without a button is nothing to the editor",
     {{'m', 0, 5, 5, 0, 0}, {'p', 3, 5, 5, A, 10}, {'m', 0, 6, 7, C, 0}, {'r', 3, 6, 7, 0, 0}, {'m', 0, 9, 9, 0, 0}},
     {kNothing,
      {K::kMouseDown, 5, 5, R | A, 0},
      {K::kMouseDrag, 6, 7, R | C, 0},
      {K::kMouseUp, 6, 7, R, 0},
      kNothing}},
    {"the wheel: up is away from the user, a held button takes part",
     {{'p', 4, 300, 400, C, 0},
      {'r', 4, 300, 400, C, 0},
      {'p', 5, 300, 400, 0, 0},
      {'p', 1, 1, 1, 0, 0},
      {'p', 4, 1, 1, S, 0}},
     {{K::kWheel, 300, 400, C, 1},
      kNothing,
      {K::kWheel, 300, 400, 0, -1},
      {K::kMouseDown, 1, 1, L, 0},
      {K::kWheel, 1, 1, L | S, 1}}},
    {"the middle button, a second button during a gesture and stray releases are ignored",
     {{'p', 2, 1, 1, 0, 0},
      {'r', 2, 1, 1, 0, 0},
      {'r', 1, 1, 1, 0, 0},
      {'p', 1, 1, 1, 0, 0},
      {'p', 3, 2, 2, 0, 0},
      {'r', 3, 2, 2, 0, 0},
      {'r', 1, 3, 3, 0, 0}},
     {kNothing, kNothing, kNothing, {K::kMouseDown, 1, 1, L, 0}, kNothing, kNothing, {K::kMouseUp, 3, 3, L, 0}}},
    {"only Shift, Control and Alt pass as keys",
     {{'p', 1, 0, 0, L | R | S | C | A | 64u, 0}},
     {{K::kMouseDown, 0, 0, L | S | C | A, 0}}},
    {"Escape", {{'e', 0, 7, 8, 0, 0}}, {{K::kKeyDown, 7, 8, 0, RTAS_KEY_ESCAPE}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Replay(c.events), c.actions) << c.what;
}

TEST(WindowInput, DoubleClicks)
{
  // Two presses of one button, at most 300 ms and 4 pixels apart either way.
  struct Case
  {
    const char* what;
    int button2;
    int32_t x2, y2;
    uint32_t t1, t2;
    K second;
  };
  // The wrap case spans 0xFFFFFF00 to 0x2B, which is 0x100 + 0x2B = 299 ms in 32-bit unsigned
  // subtraction; a clock going back 1 ms instead wraps to a huge gap, so that press is no double
  // click.
  const Case cases[] = {
    {"same place at once", 1, 100, 100, 1000, 1000, K::kDoubleClick},
    {"300 ms later", 1, 100, 100, 1000, 1300, K::kDoubleClick},
    {"301 ms later", 1, 100, 100, 1000, 1301, K::kMouseDown},
    {"4 pixels right and up", 1, 104, 96, 1000, 1100, K::kDoubleClick},
    {"5 pixels right", 1, 105, 100, 1000, 1100, K::kMouseDown},
    {"5 pixels down", 1, 100, 105, 1000, 1100, K::kMouseDown},
    {"the other button", 3, 100, 100, 1000, 1100, K::kMouseDown},
    {"across the clock's wrap", 1, 100, 100, 0xFFFFFF00u, 0x0000002Bu, K::kDoubleClick}, // 299 ms
    {"a clock that went back", 1, 100, 100, 1000, 999, K::kMouseDown},
  };
  for (const Case& c : cases)
  {
    WindowInput input;
    EXPECT_EQ(input.Press(1, 100, 100, 0, c.t1).kind, K::kMouseDown) << c.what;
    input.Release(1, 100, 100, 0);
    const EditorAction second = input.Press(c.button2, c.x2, c.y2, 0, c.t2);
    EXPECT_EQ(second.kind, c.second) << c.what;
    EXPECT_EQ(second.x, c.x2) << c.what;
    // The held button's bit is in the modifiers whether the second press is a double click or a
    // mouse-down.
    EXPECT_EQ(second.modifiers, c.button2 == 1 ? L : R) << c.what;
    EXPECT_TRUE(input.Held()) << c.what; // its release is a mouse-up either way
    EXPECT_EQ(input.Release(c.button2, c.x2, c.y2, 0).kind, K::kMouseUp) << c.what;
  }

  // A third quick press starts afresh; a fourth makes the next double click.
  WindowInput input;
  std::vector<K> kinds;
  for (uint32_t t = 0; t < 4; ++t)
  {
    // Presses 100 ms apart at the same spot: the press after a double click counts as a new first
    // press.
    kinds.push_back(input.Press(1, 10, 10, 0, 100 * t).kind);
    input.Release(1, 10, 10, 0);
  }
  EXPECT_EQ(kinds, (std::vector<K>{K::kMouseDown, K::kDoubleClick, K::kMouseDown, K::kDoubleClick}));
}
