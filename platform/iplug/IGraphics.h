// The editor: its control list. Exists for the whole life of the plug-in, window or not.
// SetControlFromPlug may be called from the audio thread: it takes no lock.
#pragma once

#include <vector>

class IControl;
class IPlugBase;

class IGraphics
{
public:
  IGraphics(IPlugBase* pPlug, int w, int h, int refreshFPS = 0);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Takes ownership; returns the control's index.
  int AttachControl(IControl* pControl);
  IControl* GetControl(int idx) const;
  int NControls() const { return static_cast<int>(mControls.size()); }

  // Gives every control bound to the parameter its value (an editor value when
  // `normalized`, else a plain value converted with the parameter's mapping).
  void SetParameterFromPlug(int paramIdx, double value, bool normalized);

  // Hands a value to the control at idx for its next redraw; an index outside the
  // list is ignored. Never calls back into the plug-in.
  void SetControlFromPlug(int controlIdx, double normalizedValue);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }

protected:
  IPlugBase* mPlug;
  int mWidth, mHeight, mFPS;
  std::vector<IControl*> mControls; // owned
};
