/*
 * Forwards each host editor call to the plug-in's IGraphics: size, opening and closing the window,
 * mouse and key events, the idle redraw and the pixel buffer. Every mouse call first turns the
 * host's modifier bits into an IMouseMod through one helper, so all mouse events read the flags
 * the same way.
 */
#include "IPlugCustomUI.h"

#include "IGraphics.h"

#include <algorithm>

namespace
{
// Each of the five flags is tested on its own, so any mix of buttons and keys passes through, and
// bits outside these five are ignored.
IMouseMod ToMouseMod(uint32_t modifiers)
{
  return IMouseMod((modifiers & kRTASModLeft) != 0, (modifiers & kRTASModRight) != 0,
                   (modifiers & kRTASModShift) != 0, (modifiers & kRTASModControl) != 0,
                   (modifiers & kRTASModAlt) != 0);
}
} // namespace

IPlugCustomUI::IPlugCustomUI(IGraphics* pGraphics) : mGraphics(pGraphics) {}

int32_t IPlugCustomUI::GetWidth() const
{
  return mGraphics->Width();
}

int32_t IPlugCustomUI::GetHeight() const
{
  return mGraphics->Height();
}

void IPlugCustomUI::Open()
{
  mGraphics->OpenWindow();
}

void IPlugCustomUI::Close()
{
  mGraphics->CloseWindow();
}

bool IPlugCustomUI::IsOpen() const
{
  return mGraphics->WindowIsOpen();
}

void IPlugCustomUI::MouseDown(int32_t x, int32_t y, uint32_t modifiers)
{
  IMouseMod mod = ToMouseMod(modifiers);
  mGraphics->OnMouseDown(x, y, &mod);
}

void IPlugCustomUI::MouseUp(int32_t x, int32_t y, uint32_t modifiers)
{
  IMouseMod mod = ToMouseMod(modifiers);
  mGraphics->OnMouseUp(x, y, &mod);
}

void IPlugCustomUI::MouseDrag(int32_t x, int32_t y, uint32_t modifiers)
{
  IMouseMod mod = ToMouseMod(modifiers);
  mGraphics->OnMouseDrag(x, y, &mod);
}

void IPlugCustomUI::MouseDoubleClick(int32_t x, int32_t y, uint32_t modifiers)
{
  IMouseMod mod = ToMouseMod(modifiers);
  mGraphics->OnMouseDblClick(x, y, &mod);
}

void IPlugCustomUI::MouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t notches)
{
  IMouseMod mod = ToMouseMod(modifiers);
  mGraphics->OnMouseWheel(x, y, &mod, notches);
}

bool IPlugCustomUI::KeyDown(int32_t x, int32_t y, int32_t key)
{
  return mGraphics->OnKeyDown(x, y, key);
}

bool IPlugCustomUI::Idle(RTASRect* redrawn)
{
  IRECT drawn;
  // When OnTimer reports nothing drawn, `redrawn` is left unwritten.
  if (!mGraphics->OnTimer(&drawn)) return false;
  // Controls may reach past the editor's edges; the host's window ends there.
  redrawn->left = std::max(drawn.L, 0);
  redrawn->top = std::max(drawn.T, 0);
  redrawn->right = std::min(drawn.R, mGraphics->Width());
  redrawn->bottom = std::min(drawn.B, mGraphics->Height());
  // Clipping can leave nothing: drawn L = -30, R = -5 gives left 0 and right -5, so false tells
  // the host there is nothing to repaint.
  return redrawn->left < redrawn->right && redrawn->top < redrawn->bottom;
}

const uint32_t* IPlugCustomUI::GetPixels() const
{
  return mGraphics->GetPixels();
}
