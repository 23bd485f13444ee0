#include "TextControls.h"

#include "IGraphics.h"
#include "IPlugBase.h"

namespace
{
constexpr int kDisplayBuffer = 20; // characters of the display text, with its terminator

// The click rule both controls share.
void TextControlMouseDown(IControl& control, IRECT& textArea, int x, int y, IMouseMod* pMod)
{
  if (textArea.Contains(x, y))
  {
    control.PromptUserInput(&textArea);
  }
  else if (pMod && pMod->A && control.GetDefaultValue() >= 0.0)
  {
    control.SetValue(control.GetDefaultValue());
    control.SetDirty(); // passed on every time, also when already at the default
  }
}

// Draws the parameter's display text for its plain value; true when there is nothing to draw.
bool DrawDisplayText(IPlugBase* pPlug, int paramIdx, IGraphics* pGraphics, IText* pText, IRECT* pArea)
{
  if (paramIdx < 0 || paramIdx >= pPlug->NParams()) return true;
  const IParam* param = pPlug->GetParam(paramIdx);
  char text[kDisplayBuffer] = "";
  param->GetDisplayForHost(param->Value(), false, text, true, kDisplayBuffer);
  return text[0] ? pGraphics->DrawIText(pText, text, pArea, false) : true;
}
} // namespace

ICabControl::ICabControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, const IText* pText)
  : IKnobControl(pPlug, rect, paramIdx)
{
  mText = *pText;
  mTextArea = mRECT;
  mDisablePrompt = false;
}

ICabControl::~ICabControl() = default;

void ICabControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  TextControlMouseDown(*this, mTextArea, x, y, pMod);
}

void ICabControl::OnMouseDrag(int, int, int, int, IMouseMod*) {}

void ICabControl::OnMouseDblClick(int, int, IMouseMod*)
{
  PromptUserInput(&mTextArea);
}

bool ICabControl::Draw(IGraphics* pGraphics)
{
  return DrawDisplayText(mPlug, mParamIdx, pGraphics, &mText, &mTextArea);
}

IKnobMultiControlText::IKnobMultiControlText(IPlugBase* pPlug, const IRECT& rect, int paramIdx,
                                             const IBitmap* pBitmap, const IText* pText, const IRECT& textArea,
                                             int imageX, int imageY)
  : IKnobControl(pPlug, rect, paramIdx)
{
  mText = *pText;
  mTextArea = textArea;
  mImage = *pBitmap;
  mImageArea = IRECT(imageX, imageY, imageX + mImage.W, imageY + mImage.FrameHeight());
  mDisablePrompt = false;
}

IKnobMultiControlText::~IKnobMultiControlText() = default;

void IKnobMultiControlText::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  TextControlMouseDown(*this, mTextArea, x, y, pMod);
}

void IKnobMultiControlText::OnMouseDrag(int, int, int, int, IMouseMod*) {}

void IKnobMultiControlText::OnMouseDblClick(int, int, IMouseMod*)
{
  PromptUserInput(&mTextArea);
}

bool IKnobMultiControlText::Draw(IGraphics* pGraphics)
{
  if (mParamIdx < 0 || mParamIdx >= mPlug->NParams()) return true;
  // The frame follows the plain value: 0 shows frame 1, 1 frame 2.
  const int frame = static_cast<int>(mPlug->GetParam(mParamIdx)->Value() + 1.0);
  pGraphics->DrawBitmap(&mImage, &mImageArea, frame, &mBlend);
  return DrawDisplayText(mPlug, mParamIdx, pGraphics, &mText, &mTextArea);
}
