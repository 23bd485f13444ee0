#include "IControl.h"

void IControl::SetValueFromPlug(double value)
{
  if (mDefaultValue.load(std::memory_order_relaxed) < 0.0) mDefaultValue.store(value, std::memory_order_relaxed);
  if (mValue.load(std::memory_order_relaxed) != value)
  {
    mValue.store(value, std::memory_order_relaxed);
    SetDirty(false);
  }
}

void IControl::SetDirty(bool /*pushParamToPlug*/)
{
  const double v = mValue.load(std::memory_order_relaxed);
  if (v < 0.0) mValue.store(0.0, std::memory_order_relaxed);
  else if (v > 1.0) mValue.store(1.0, std::memory_order_relaxed);
  mDirty.store(true, std::memory_order_relaxed);
}
