// Editor control base: a 0..1 value, an optional bound parameter, a rectangle.
// The value is set from the audio thread (meters) and the host's threads, and read
// by the editor's redraw, so it and the dirty flag are atomics.
#pragma once

#include "IGraphicsStructs.h"

#include <atomic>

class IPlugBase;

constexpr int kNoParameter = -1;

class IControl
{
public:
  IControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx = kNoParameter)
    : mPlug(pPlug), mRECT(rect), mTargetRECT(rect), mParamIdx(paramIdx)
  {
  }
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // A value from the plug-in side; the first one also becomes the default. Takes no lock.
  virtual void SetValueFromPlug(double value);
  // Clamps the value into 0..1 and marks the control for redraw.
  virtual void SetDirty(bool pushParamToPlug = true);
  virtual void SetClean() { mDirty.store(false, std::memory_order_relaxed); }
  virtual bool IsDirty() const { return mDirty.load(std::memory_order_relaxed); }

  double GetValue() const { return mValue.load(std::memory_order_relaxed); }
  double GetDefaultValue() const { return mDefaultValue.load(std::memory_order_relaxed); }
  int ParamIdx() const { return mParamIdx; }
  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }

protected:
  IPlugBase* mPlug;
  IRECT mRECT;       // drawing area
  IRECT mTargetRECT; // hit area
  int mParamIdx;     // bound parameter, or kNoParameter
  std::atomic<double> mValue{0.0};         // 0..1
  std::atomic<double> mDefaultValue{-1.0}; // -1 until the plug-in first sets the value
  std::atomic<bool> mDirty{true};
};
