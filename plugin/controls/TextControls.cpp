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

// Draws the parameter's display text and notes where it lies; true when there is
// nothing to draw.
bool DrawDisplayText(IPlugBase* pPlug, int paramIdx, IGraphics* pGraphics, IText* pText, IRECT* pArea,
                     IRECT* pDrawn)
{
  char text[kDisplayBuffer];
  FormatDisplayText(pPlug, paramIdx, text);
  *pDrawn = TextBox(pGraphics, pText, text, *pArea);
  return text[0] ? pGraphics->DrawIText(pText, text, pArea, false) : true;
}

// The name in its font may reach beyond the control's rectangle: a redraw covers the
// text drawn before, which a new text need not cover, and the text to be drawn.
IRECT TextRedrawRECT(const IRECT& rect, const IRECT& drawn, IPlugBase* pPlug, int paramIdx, IGraphics* pGraphics,
                     IText* pText, const IRECT& area)
{
  char text[kDisplayBuffer];
  FormatDisplayText(pPlug, paramIdx, text);
  return rect.Union(drawn).Union(TextBox(pGraphics, pText, text, area));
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
  return DrawDisplayText(mPlug, mParamIdx, pGraphics, &mText, &mTextArea, &mTextDrawn);
}

IRECT ICabControl::GetRedrawRECT(IGraphics* pGraphics)
{
  return TextRedrawRECT(mRECT, mTextDrawn, mPlug, mParamIdx, pGraphics, &mText, mTextArea);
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
  return DrawDisplayText(mPlug, mParamIdx, pGraphics, &mText, &mTextArea, &mTextDrawn);
}

IRECT IKnobMultiControlText::GetRedrawRECT(IGraphics* pGraphics)
{
  return TextRedrawRECT(mRECT, mTextDrawn, mPlug, mParamIdx, pGraphics, &mText, mTextArea);
}
