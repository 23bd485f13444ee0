// Editor control base: a 0..1 value, an optional bound parameter, a drawing rectangle
// and a hit area. Mouse handling and drawing run on the editor's thread; the value is
// also set from the audio thread (meters) and from host calls, so the value, its
// default and the dirty flag are atomics.
#pragma once

#include "IGraphicsStructs.h"

#include <atomic>

class IGraphics;
class IPlugBase;

constexpr int kNoParameter = -1;

class IControl
{
public:
  IControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx = kNoParameter,
           IChannelBlend blendMethod = IChannelBlend());
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual void OnMouseDown(int x, int y, IMouseMod* pMod);
  virtual void OnMouseUp(int x, int y, IMouseMod* pMod);
  virtual void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod);
  // Back to the default value, once the plug-in has given one.
  virtual void OnMouseDblClick(int x, int y, IMouseMod* pMod);
  // 0.01 per notch, 0.001 with Control or Shift.
  virtual void OnMouseWheel(int x, int y, IMouseMod* pMod, int d);
  virtual bool OnKeyDown(int x, int y, int key);
  virtual void OnMouseOver(int x, int y, IMouseMod* pMod);
  virtual void OnMouseOut();
  virtual bool Draw(IGraphics* pGraphics);
  // A value from the plug-in side; the first one also becomes the default. Takes no lock.
  virtual void SetValueFromPlug(double value);
  virtual void TextFromTextEntry(const char* txt);
  virtual void Hide(bool hide);
  virtual void GrayOut(bool gray);
  virtual bool IsHit(int x, int y);
  // Clamps the value into its range, marks the control for redraw and, with
  // pushParamToPlug, passes the value to the bound parameter.
  virtual void SetDirty(bool pushParamToPlug = true);
  virtual void SetClean();
  virtual bool IsDirty();
  virtual void OnGUIIdle();
  virtual void SetAuxParamValueFromPlug(int auxParamIdx, double value);
  // What a redraw of the control must cover: its rectangle, and more for a control that
  // draws beyond it, so that a redraw leaves what a full redraw would.
  virtual IRECT GetRedrawRECT(IGraphics* pGraphics);

  // A value the user chose (menu, text entry): stored and passed to the parameter.
  void SetValueFromUserInput(double value);
  // Opens the editor's value prompt at `pTextRect` (the control's rectangle when null):
  // nothing for a control without a parameter or with prompts disabled.
  void PromptUserInput(IRECT* pTextRect = nullptr);

  double GetValue() const { return mValue.load(std::memory_order_relaxed); }
  void SetValue(double value) { mValue.store(value, std::memory_order_relaxed); }
  double GetDefaultValue() const { return mDefaultValue.load(std::memory_order_relaxed); }
  int ParamIdx() const { return mParamIdx; }
  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  bool IsHidden() const { return mHide; }
  bool IsGrayed() const { return mGrayed; }
  bool MouseDblAsSingleClick() const { return mDblAsSingleClick; }
  bool IsPromptDisabled() const { return mDisablePrompt; }
  const IText& GetText() const { return mText; }
  IPlugBase* GetPlug() const { return mPlug; }

protected:
  IPlugBase* mPlug;
  IRECT mRECT;       // drawing area
  IRECT mTargetRECT; // hit area
  int mParamIdx;     // bound parameter, or kNoParameter
  IText mText;       // style of any text the control draws
  IChannelBlend mBlend;
  std::atomic<double> mValue{0.0};         // within mClampLo..mClampHi
  std::atomic<double> mDefaultValue{-1.0}; // -1 until the plug-in first sets the value
  double mClampLo = 0.0, mClampHi = 1.0;
  std::atomic<bool> mDirty{true};
  bool mHide = false;
  bool mGrayed = false;
  bool mDblAsSingleClick = false;
  bool mDisablePrompt = true;
};
