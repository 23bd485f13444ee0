/*
 * Default behaviour for editor controls: most mouse, key and draw hooks do nothing, while double
 * click, wheel, prompts and dirty marking act on the atomic value. SetDirty is the central step.
 * It clamps the value into mClampLo..mClampHi, flags the control for redraw and, unless told
 * otherwise, pushes the value to the bound parameter through SetParameterFromGUI. The plug-side
 * setters pass false, so a value that came from the plug-in is not sent back to it.
 */
#include "IControl.h"

#include "IGraphics.h"
#include "IPlugBase.h"

IControl::IControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, IChannelBlend blendMethod)
  : mPlug(pPlug), mRECT(rect), mTargetRECT(rect), mParamIdx(paramIdx), mBlend(blendMethod)
{
}

IControl::~IControl() = default;

void IControl::OnMouseDown(int, int, IMouseMod*) {}
void IControl::OnMouseUp(int, int, IMouseMod*) {}
void IControl::OnMouseDrag(int, int, int, int, IMouseMod*) {}

void IControl::OnMouseDblClick(int, int, IMouseMod*)
{
  // A negative default means the plug-in has not yet set a value, so a double click then does
  // nothing.
  const double def = GetDefaultValue();
  if (def >= 0.0)
  {
    SetValue(def);
    SetDirty();
  }
}

void IControl::OnMouseWheel(int, int, IMouseMod* pMod, int d)
{
  // Three notches add 0.03, or 0.003 with Control or Shift; SetDirty then clamps the result.
  const double step = (pMod && (pMod->C || pMod->S)) ? 0.001 : 0.01;
  SetValue(GetValue() + step * d);
  SetDirty();
}

bool IControl::OnKeyDown(int, int, int)
{
  return false;
}
void IControl::OnMouseOver(int, int, IMouseMod*) {}
void IControl::OnMouseOut() {}
bool IControl::Draw(IGraphics*)
{
  return true;
}

void IControl::SetValueFromPlug(double value)
{
  // Only while the default is still negative does the first plug-in value become the default.
  if (GetDefaultValue() < 0.0) mDefaultValue.store(value, std::memory_order_relaxed);
  // An unchanged value is not marked dirty, sparing a redraw.
  if (GetValue() != value)
  {
    SetValue(value);
    SetDirty(false);
  }
}

void IControl::TextFromTextEntry(const char*) {}
void IControl::Hide(bool hide)
{
  mHide = hide;
  SetDirty(false);
}
void IControl::GrayOut(bool gray)
{
  mGrayed = gray;
  SetDirty(false);
}

bool IControl::IsHit(int x, int y)
{
  return mTargetRECT.Contains(x, y);
}

void IControl::SetDirty(bool pushParamToPlug)
{
  const double v = GetValue();
  // Clamping comes before the flag and the push, so the parameter only receives values inside the
  // range.
  if (v < mClampLo)
    SetValue(mClampLo);
  else if (v > mClampHi)
    SetValue(mClampHi);
  mDirty.store(true, std::memory_order_relaxed);
  if (pushParamToPlug && mPlug && mParamIdx >= 0) mPlug->SetParameterFromGUI(mParamIdx, GetValue());
}

void IControl::SetClean()
{
  mDirty.store(false, std::memory_order_relaxed);
}
bool IControl::IsDirty()
{
  return mDirty.load(std::memory_order_relaxed);
}
void IControl::OnGUIIdle() {}
void IControl::SetAuxParamValueFromPlug(int, double) {}
IRECT IControl::GetRedrawRECT(IGraphics*)
{
  return mRECT;
}

void IControl::SetValueFromUserInput(double value)
{
  SetValue(value);
  SetDirty(); // the parameter hears a choice even when it is unchanged
}

void IControl::PromptUserInput(IRECT* pTextRect)
{
  if (mParamIdx < 0 || mDisablePrompt || !mPlug) return;
  IGraphics* gui = mPlug->GetGUI();
  // Without a given rectangle the prompt opens over the control's drawing area.
  if (gui) gui->PromptUserInput(this, mPlug->GetParam(mParamIdx), pTextRect ? pTextRect : &mRECT);
}
