// What a window's pointer and keys mean to the editor: presses, releases, motion with a
// button held and wheel clicks become the editor's mouse calls, a second press of the
// same button soon and near enough becomes a double click, Escape its key. No window
// system here: the window hands over plain button numbers (1 left, 2 middle, 3 right,
// 4 and 5 the wheel up and down), its modifier keys as kRTASMod flags and the event
// time in milliseconds. Not thread-safe: the window's thread owns it.
#pragma once

#include "RTASHostInterface.h"

#include <cstdint>

struct EditorAction
{
  enum Kind
  {
    kNone,
    kMouseDown,
    kMouseUp,
    kMouseDrag,
    kDoubleClick,
    kWheel,
    kKeyDown,
  };
  Kind kind = kNone;
  int32_t x = 0, y = 0;
  uint32_t modifiers = 0; // kRTASMod flags: the keys and the buttons that take part
  int32_t value = 0;      // kWheel: notches, up positive; kKeyDown: the key
};

class WindowInput
{
public:
  static constexpr uint32_t kDoubleClickMs = 300; // between the two presses, at most
  static constexpr int kDoubleClickDistance = 4;  // pixels either way, at most

  // `keys` holds kRTASModShift, kRTASModControl and kRTASModAlt as held at the event;
  // `timeMs` is a millisecond clock that may wrap around (as a window system's does).
  EditorAction Press(int button, int32_t x, int32_t y, uint32_t keys, uint32_t timeMs);
  EditorAction Release(int button, int32_t x, int32_t y, uint32_t keys);
  EditorAction Motion(int32_t x, int32_t y, uint32_t keys);
  EditorAction Escape(int32_t x, int32_t y);

  // Whether a gesture (a press not yet released) is going on.
  bool Held() const { return mButton != 0; }

private:
  int mButton = 0;     // the button of the gesture under way, 0 for none
  int mLastButton = 0; // the last press that could start a double click, 0 for none
  int32_t mLastX = 0, mLastY = 0;
  uint32_t mLastTime = 0;
};
