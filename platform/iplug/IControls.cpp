/*
 * Stock controls built on IControl: a picture whose value picks a frame, a knob moved by dragging,
 * a knob drawn from a frame strip, a switch that steps through frames and an overlay that opens
 * and closes. The bitmap constructors copy the IBitmap and size the rectangle to one frame.
 * FrameFor turns a 0..1 value into a 1-based frame for both the picture and the strip knob.
 */
#include "IControls.h"

#include "IGraphics.h"

namespace
{
IRECT FrameRect(int x, int y, const IBitmap* pBitmap)
{
  // A null bitmap gives an empty rectangle at (x, y).
  return pBitmap ? IRECT(x, y, x + pBitmap->W, y + pBitmap->FrameHeight()) : IRECT(x, y, x, y);
}

int FrameFor(double value, int nFrames)
{
  // With 5 frames and value 0.6: 1 + int(0.5 + 2.4) = 3, while value 1 gives 5. The clamp keeps
  // values outside 0..1 within 1..N.
  int frame = 1 + static_cast<int>(0.5 + value * (nFrames - 1));
  return std::min(std::max(frame, 1), nFrames);
}
} // namespace

IBitmapControl::IBitmapControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
  : IControl(pPlug, FrameRect(x, y, pBitmap), paramIdx, IChannelBlend(blendMethod)),
    mBitmap(pBitmap ? *pBitmap : IBitmap())
{
}

int IBitmapControl::FrameForValue() const
{
  return mBitmap.N > 1 ? FrameFor(GetValue(), mBitmap.N) : 1;
}

bool IBitmapControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->DrawBitmap(&mBitmap, &mRECT, FrameForValue(), &mBlend);
}

IKnobControl::IKnobControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, EDirection direction, double gearing)
  : IControl(pPlug, rect, paramIdx), mDirection(direction), mGearing(gearing)
{
}

void IKnobControl::OnMouseDrag(int, int, int dX, int dY, IMouseMod* pMod)
{
  const double gearing = (pMod && (pMod->C || pMod->S)) ? mGearing * 10.0 : mGearing;
  if (mDirection == kVertical)
    SetValue(GetValue() + static_cast<double>(dY) / static_cast<double>(mRECT.T - mRECT.B) / gearing);
  else
    SetValue(GetValue() + static_cast<double>(dX) / static_cast<double>(mRECT.R - mRECT.L) / gearing);
  SetDirty();
}

IKnobMultiControl::IKnobMultiControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                                     EDirection direction, double gearing)
  : IKnobControl(pPlug, FrameRect(x, y, pBitmap), paramIdx, direction, gearing),
    mBitmap(pBitmap ? *pBitmap : IBitmap())
{
}

bool IKnobMultiControl::Draw(IGraphics* pGraphics)
{
  // max(N, 1) keeps the frame range valid for a bitmap with no frames.
  return pGraphics->DrawBitmap(&mBitmap, &mRECT, FrameFor(GetValue(), std::max(mBitmap.N, 1)), &mBlend);
}

ISwitchControl::ISwitchControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
  : IBitmapControl(pPlug, x, y, paramIdx, pBitmap, blendMethod)
{
}

void ISwitchControl::OnMouseDown(int, int, IMouseMod*)
{
  // With 3 frames the step is 0.5, giving 0, 0.5 and 1. The next click reaches 1.5, which is above
  // 1.001 and so wraps to 0. The small margin lets rounding in the repeated additions still reach
  // the last frame.
  const double step = mBitmap.N > 1 ? 1.0 / static_cast<double>(mBitmap.N - 1) : 1.0;
  double value = GetValue() + step;
  if (value > 1.001) value = 0.0;
  SetValue(value);
  SetDirty();
}

void ISwitchControl::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  // A fast second click counts as another step rather than being lost.
  OnMouseDown(x, y, pMod);
}

IBitmapOverlayControl::IBitmapOverlayControl(IPlugBase* pPlug, int x, int y, IBitmap* pBitmap,
                                             const IRECT& targetArea)
  : ISwitchControl(pPlug, x, y, kNoParameter, pBitmap), mTargetArea(targetArea)
{
  // The value starts at 0, so the control starts closed and takes clicks in its target area.
  UpdateHitArea();
}

void IBitmapOverlayControl::UpdateHitArea()
{
  // Below 0.5 the overlay is closed and only its target area is hit; open, its whole picture is.
  mTargetRECT = GetValue() < 0.5 ? mTargetArea : mRECT;
}

void IBitmapOverlayControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  ISwitchControl::OnMouseDown(x, y, pMod);
  UpdateHitArea(); // the next click must find it where it now is, drawn or not
}

bool IBitmapOverlayControl::Draw(IGraphics* pGraphics)
{
  UpdateHitArea();
  // Closed, it draws nothing but still reports success.
  if (GetValue() < 0.5) return true;
  return ISwitchControl::Draw(pGraphics);
}
