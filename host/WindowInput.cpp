#include "WindowInput.h"

#include <cstdlib>

namespace
{
constexpr int kLeft = 1, kRight = 3, kWheelUp = 4, kWheelDown = 5;
constexpr uint32_t kKeys = kRTASModShift | kRTASModControl | kRTASModAlt;

uint32_t ButtonFlag(int button)
{
  if (button == kLeft) return kRTASModLeft;
  return button == kRight ? kRTASModRight : 0;
}

EditorAction Make(EditorAction::Kind kind, int32_t x, int32_t y, uint32_t modifiers, int32_t value = 0)
{
  EditorAction a;
  a.kind = kind;
  a.x = x;
  a.y = y;
  a.modifiers = modifiers;
  a.value = value;
  return a;
}
} // namespace

EditorAction WindowInput::Press(int button, int32_t x, int32_t y, uint32_t keys, uint32_t timeMs)
{
  keys &= kKeys;
  if (button == kWheelUp || button == kWheelDown)
    return Make(EditorAction::kWheel, x, y, keys | ButtonFlag(mButton), button == kWheelUp ? 1 : -1);
  // The editor follows one button at a time; the middle one means nothing to it.
  if ((button != kLeft && button != kRight) || mButton != 0) return EditorAction();

  mButton = button;
  // Unsigned difference: right across a wrap of the clock.
  const bool isDouble = button == mLastButton && timeMs - mLastTime <= kDoubleClickMs &&
    std::abs(x - mLastX) <= kDoubleClickDistance && std::abs(y - mLastY) <= kDoubleClickDistance;
  // The press after a double click starts afresh.
  mLastButton = isDouble ? 0 : button;
  mLastX = x;
  mLastY = y;
  mLastTime = timeMs;
  return Make(isDouble ? EditorAction::kDoubleClick : EditorAction::kMouseDown, x, y, keys | ButtonFlag(button));
}

EditorAction WindowInput::Release(int button, int32_t x, int32_t y, uint32_t keys)
{
  if (button == 0 || button != mButton) return EditorAction();
  mButton = 0;
  keys &= kKeys;
  return Make(EditorAction::kMouseUp, x, y, keys | ButtonFlag(button));
}

EditorAction WindowInput::Motion(int32_t x, int32_t y, uint32_t keys)
{
  if (mButton == 0) return EditorAction(); // the editor only hears drags
  keys &= kKeys;
  return Make(EditorAction::kMouseDrag, x, y, keys | ButtonFlag(mButton));
}

EditorAction WindowInput::Escape(int32_t x, int32_t y)
{
  return Make(EditorAction::kKeyDown, x, y, 0, RTAS_KEY_ESCAPE);
}
