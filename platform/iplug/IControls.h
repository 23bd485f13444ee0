// The framework's stock controls: a picture, a knob (behaviour only), a knob drawn
// from a frame strip, a switch and a pop-up overlay. Same threading as IControl.
#pragma once

#include "IControl.h"

// A picture strip; with two or more frames the value picks the frame.
class IBitmapControl : public IControl
{
public:
  IBitmapControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);
  IBitmapControl(IPlugBase* pPlug, int x, int y, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone)
    : IBitmapControl(pPlug, x, y, kNoParameter, pBitmap, blendMethod)
  {
  }
  bool Draw(IGraphics* pGraphics) override;

protected:
  // 1-based frame for the current value: 1 + round((N − 1) × value), within 1..N.
  int FrameForValue() const;

  IBitmap mBitmap;
};

// A knob: a vertical drag changes the value; drawing is left to subclasses.
class IKnobControl : public IControl
{
public:
  enum EDirection
  {
    kVertical,
    kHorizontal,
  };
  IKnobControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, EDirection direction = kVertical,
               double gearing = 4.0);
  // dY ÷ (top − bottom) ÷ gearing; ten times finer with Control or Shift.
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;

protected:
  EDirection mDirection;
  double mGearing;
};

// A knob drawn as one frame of a strip.
class IKnobMultiControl : public IKnobControl
{
public:
  IKnobMultiControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap, EDirection direction = kVertical,
                    double gearing = 4.0);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IBitmap mBitmap;
};

// Each click steps to the next frame, wrapping to the first after the last.
class ISwitchControl : public IBitmapControl
{
public:
  ISwitchControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override;
};

// A picture that shows when switched on. Closed, it takes clicks only in its target
// area; open, it takes every click on its picture.
class IBitmapOverlayControl : public ISwitchControl
{
public:
  IBitmapOverlayControl(IPlugBase* pPlug, int x, int y, IBitmap* pBitmap, const IRECT& targetArea);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* pGraphics) override;

private:
  void UpdateHitArea();

  IRECT mTargetArea; // where a click opens it
};
