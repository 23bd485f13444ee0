// The editor a process offers the host: a fixed-size picture that the plug-in draws
// into its own pixels, fed with the host window's mouse, keys and timer. The library's
// editor entries check the host's arguments and reach the plug-in through this.
//
// Threads: called by the library inside the group-wide critical section only, on the
// host's main thread; the implementation must draw without waiting for rendering.
#pragma once

#include "RTASHostInterface.h"

#include <cstdint>

class CProcessEditor
{
public:
  virtual ~CProcessEditor() = default;

  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;

  // Open marks everything for redraw; Close dismisses what the window showed and ends
  // a gesture still held.
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // modifiers: kRTASMod flags, already checked.
  virtual void MouseDown(int32_t x, int32_t y, uint32_t modifiers) = 0;
  virtual void MouseUp(int32_t x, int32_t y, uint32_t modifiers) = 0;
  virtual void MouseDrag(int32_t x, int32_t y, uint32_t modifiers) = 0;
  virtual void MouseDoubleClick(int32_t x, int32_t y, uint32_t modifiers) = 0;
  virtual void MouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t notches) = 0;
  // True when the editor used the key.
  virtual bool KeyDown(int32_t x, int32_t y, int32_t key) = 0;

  // Redraws what changed; true with the redrawn area (inside the editor) when anything
  // was drawn.
  virtual bool Idle(RTASRect* redrawn) = 0;
  // GetWidth × GetHeight pixels, 0xAARRGGBB, row by row; null when there are none.
  virtual const uint32_t* GetPixels() const = 0;
};
