/*
 * Answers the editor calls by appending one SEvent per call to mEvents and by returning the key
 * and idle answers the test has set. mOnEvent runs inside every mouse, key and idle call, but not
 * inside Open or Close.
 */
#include "TestEditor.h"

// Pixels are filled row by row, so pixel (x, y) sits at index y * kWidth + x. For example, (2, 1)
// is at index 7 and holds 0xFF000000 + 16 + 2.
TestEditor::TestEditor()
{
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) mPixels.push_back(0xFF000000u + 16u * y + x);
}

void TestEditor::Record(const char* what, int32_t x, int32_t y, uint32_t modifiers, int32_t extra)
{
  mEvents.push_back({what, x, y, modifiers, extra});
  if (mOnEvent)
  {
    mOnEvent();
  }
}

void TestEditor::Open()
{
  mOpen = true;
  mEvents.push_back({"open", 0, 0, 0, 0});
}

void TestEditor::Close()
{
  mOpen = false;
  mEvents.push_back({"close", 0, 0, 0, 0});
}

void TestEditor::MouseDown(int32_t x, int32_t y, uint32_t modifiers)
{
  Record("down", x, y, modifiers, 0);
}

void TestEditor::MouseUp(int32_t x, int32_t y, uint32_t modifiers)
{
  Record("up", x, y, modifiers, 0);
}

void TestEditor::MouseDrag(int32_t x, int32_t y, uint32_t modifiers)
{
  Record("drag", x, y, modifiers, 0);
}

void TestEditor::MouseDoubleClick(int32_t x, int32_t y, uint32_t modifiers)
{
  Record("double", x, y, modifiers, 0);
}

void TestEditor::MouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t notches)
{
  Record("wheel", x, y, modifiers, notches);
}

bool TestEditor::KeyDown(int32_t x, int32_t y, int32_t key)
{
  Record("key", x, y, 0, key);
  return mKeyUsed;
}

bool TestEditor::Idle(RTASRect* redrawn)
{
  if (mOnEvent)
  {
    mOnEvent();
  }
  // redrawn is written only when something is drawn; otherwise the caller's rectangle is left
  // untouched.
  if (mDrawSomething)
  {
    *redrawn = mDrawn;
  }
  return mDrawSomething;
}
