#include "IGraphics.h"

#include "IControl.h"
#include "IPlugBase.h"

IGraphics::IGraphics(IPlugBase* pPlug, int w, int h, int refreshFPS)
  : mPlug(pPlug), mWidth(w), mHeight(h), mFPS(refreshFPS > 0 ? refreshFPS : 25)
{
}

IGraphics::~IGraphics()
{
  for (IControl* c : mControls) delete c;
}

int IGraphics::AttachControl(IControl* pControl)
{
  try
  {
    mControls.push_back(pControl);
  }
  catch (...)
  {
    delete pControl; // owned from the call on, even when the list cannot grow
    throw;
  }
  return NControls() - 1;
}

IControl* IGraphics::GetControl(int idx) const
{
  return idx >= 0 && idx < NControls() ? mControls[idx] : nullptr;
}

void IGraphics::SetControlFromPlug(int controlIdx, double normalizedValue)
{
  if (IControl* c = GetControl(controlIdx)) c->SetValueFromPlug(normalizedValue);
}

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  if (!normalized) value = mPlug->GetParam(paramIdx)->GetNormalized(value);
  for (IControl* c : mControls)
    if (c->ParamIdx() == paramIdx) c->SetValueFromPlug(value);
}
