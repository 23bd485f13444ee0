// The framework's editor as its process offers it to the host: the plug-in's IGraphics
// behind the library's editor interface. It turns the host's modifier flags into the
// editor's mouse keys and its window into the editor's open state.
//
// Threads: as CProcessEditor, inside the group-wide critical section on the host's main
// thread. Drawing reads parameter and meter values without the plug-in mutex, so the
// audio thread keeps rendering meanwhile.
#pragma once

#include "CProcessEditor.h"

class IGraphics;

class IPlugCustomUI : public CProcessEditor
{
public:
  // The editor stays the plug-in's; it must outlive this object.
  explicit IPlugCustomUI(IGraphics* pGraphics);

  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void Open() override;
  void Close() override;
  bool IsOpen() const override;
  void MouseDown(int32_t x, int32_t y, uint32_t modifiers) override;
  void MouseUp(int32_t x, int32_t y, uint32_t modifiers) override;
  void MouseDrag(int32_t x, int32_t y, uint32_t modifiers) override;
  void MouseDoubleClick(int32_t x, int32_t y, uint32_t modifiers) override;
  void MouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t notches) override;
  bool KeyDown(int32_t x, int32_t y, int32_t key) override;
  bool Idle(RTASRect* redrawn) override;
  const uint32_t* GetPixels() const override;

private:
  IGraphics* mGraphics;
};
