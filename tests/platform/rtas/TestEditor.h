// A test stand-in for a plug-in's editor: records every call the library hands over,
// keeps a small picture whose pixels are known, and answers idle and key calls as set.
// Single-threaded test use, except that mOnEvent may look at other threads.
#pragma once

#include "CProcessEditor.h"

#include <functional>
#include <string>
#include <vector>

class TestEditor : public CProcessEditor
{
public:
  static constexpr int32_t kWidth = 5;
  static constexpr int32_t kHeight = 3;

  TestEditor();

  struct SEvent
  {
    std::string what; // "down", "up", "drag", "double", "wheel", "key", "open", "close"
    int32_t x, y;
    uint32_t modifiers;
    int32_t extra; // notches or key
    bool operator==(const SEvent& o) const
    {
      return what == o.what && x == o.x && y == o.y && modifiers == o.modifiers && extra == o.extra;
    }
  };
  std::vector<SEvent> mEvents;
  std::function<void()> mOnEvent; // runs inside each mouse, key and idle call, when set

  bool mOpen = false;
  bool mKeyUsed = false;         // KeyDown's answer
  bool mDrawSomething = false;   // Idle's answer
  RTASRect mDrawn{1, 0, 4, 2};   // what Idle reports when it draws
  bool mHasPixels = true;        // GetPixels gives null when false
  std::vector<uint32_t> mPixels; // pixel (x, y) is 0xFF000000 + 16 * y + x

  int32_t GetWidth() const override { return kWidth; }
  int32_t GetHeight() const override { return kHeight; }
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return mOpen; }
  void MouseDown(int32_t x, int32_t y, uint32_t modifiers) override;
  void MouseUp(int32_t x, int32_t y, uint32_t modifiers) override;
  void MouseDrag(int32_t x, int32_t y, uint32_t modifiers) override;
  void MouseDoubleClick(int32_t x, int32_t y, uint32_t modifiers) override;
  void MouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t notches) override;
  bool KeyDown(int32_t x, int32_t y, int32_t key) override;
  bool Idle(RTASRect* redrawn) override;
  const uint32_t* GetPixels() const override { return mHasPixels ? mPixels.data() : nullptr; }

private:
  void Record(const char* what, int32_t x, int32_t y, uint32_t modifiers, int32_t extra);
};
