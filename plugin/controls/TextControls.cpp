#include "TextControls.h"

#include "IGraphics.h"
#include "IPlugBase.h"

namespace
{
constexpr int kDisplayBuffer = 20; // characters of the display text, with its terminator

// The parameter's display text for its plain value; empty without a parameter.
void FormatDisplayText(IPlugBase* pPlug, int paramIdx, char (&text)[kDisplayBuffer])
{
  text[0] = '\0';
  if (paramIdx < 0 || paramIdx >= pPlug->NParams()) return;
  const IParam* param = pPlug->GetParam(paramIdx);
  param->GetDisplayForHost(param->Value(), false, text, true, kDisplayBuffer);
}

// Where the text lies when drawn in the area; nothing for no text.
IRECT TextBox(IGraphics* pGraphics, IText* pText, char* text, const IRECT& area)
{
  IRECT box = area;
  return text[0] && pGraphics->DrawIText(pText, text, &box, true) ? box : IRECT();
}
} // namespace

IParamTextControl::IParamTextControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, const IText* pText,
                                     const IRECT& textArea)
  : IKnobControl(pPlug, rect, paramIdx)
{
  mText = *pText;
  mTextArea = textArea;
  mDisablePrompt = false;
}

void IParamTextControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  if (mTextArea.Contains(x, y))
  {
    PromptUserInput(&mTextArea);
  }
  else if (pMod && pMod->A && GetDefaultValue() >= 0.0)
  {
    SetValue(GetDefaultValue());
    SetDirty(); // passed on every time, also when already at the default
  }
}

void IParamTextControl::OnMouseDrag(int, int, int, int, IMouseMod*) {}

void IParamTextControl::OnMouseDblClick(int, int, IMouseMod*)
{
  PromptUserInput(&mTextArea);
}

// The name in its font may reach beyond the control's rectangle: a redraw covers the
// text drawn before, which a new text need not cover, and the text to be drawn.
IRECT IParamTextControl::GetRedrawRECT(IGraphics* pGraphics)
{
  char text[kDisplayBuffer];
  FormatDisplayText(mPlug, mParamIdx, text);
  return mRECT.Union(mTextDrawn).Union(TextBox(pGraphics, &mText, text, mTextArea));
}

bool IParamTextControl::DrawDisplayText(IGraphics* pGraphics)
{
  char text[kDisplayBuffer];
  FormatDisplayText(mPlug, mParamIdx, text);
  mTextDrawn = TextBox(pGraphics, &mText, text, mTextArea);
  return text[0] ? pGraphics->DrawIText(&mText, text, &mTextArea, false) : true;
}

ICabControl::ICabControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, const IText* pText)
  : IParamTextControl(pPlug, rect, paramIdx, pText, rect)
{
}

ICabControl::~ICabControl() = default;

bool ICabControl::Draw(IGraphics* pGraphics)
{
  return DrawDisplayText(pGraphics);
}

IKnobMultiControlText::IKnobMultiControlText(IPlugBase* pPlug, const IRECT& rect, int paramIdx,
                                             const IBitmap* pBitmap, const IText* pText, const IRECT& textArea,
                                             int imageX, int imageY)
  : IParamTextControl(pPlug, rect, paramIdx, pText, textArea)
{
  mImage = *pBitmap;
  mImageArea = IRECT(imageX, imageY, imageX + mImage.W, imageY + mImage.FrameHeight());
}

IKnobMultiControlText::~IKnobMultiControlText() = default;

bool IKnobMultiControlText::Draw(IGraphics* pGraphics)
{
  if (mParamIdx < 0 || mParamIdx >= mPlug->NParams()) return true;
  // The frame follows the plain value: 0 shows frame 1, 1 frame 2.
  const int frame = static_cast<int>(mPlug->GetParam(mParamIdx)->Value() + 1.0);
  pGraphics->DrawBitmap(&mImage, &mImageArea, frame, &mBlend);
  return DrawDisplayText(pGraphics);
}
