// The plug-in's own text controls for its two list parameters. They show the bound
// parameter's display text (and, for the preamp, one frame of a picture) chosen by the
// parameter's plain value; a click on the text, or a double click anywhere, opens the
// value menu; an Alt-click elsewhere returns to the default; dragging does nothing. The
// text may reach beyond the control's rectangle, and a redraw covers it.
// Editor thread; Draw reads the plain value without the plug-in mutex (it is atomic).
#pragma once

#include "IControls.h"

// What the two controls share: the text area, the mouse handling and the redraw area.
class IParamTextControl : public IKnobControl
{
public:
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override;
  // The rectangle with the text as last drawn and as it will be drawn.
  IRECT GetRedrawRECT(IGraphics* pGraphics) override;

  const IRECT& GetTextArea() const { return mTextArea; }

protected:
  IParamTextControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, const IText* pText, const IRECT& textArea);
  // Draws the parameter's display text in the text area; true when there is none.
  bool DrawDisplayText(IGraphics* pGraphics);

  IRECT mTextArea;  // where the text is drawn and where a click opens the menu
  IRECT mTextDrawn; // where the text lay when last drawn; none before
};

class ICabControl : public IParamTextControl
{
public:
  ICabControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, const IText* pText);
  ~ICabControl() override;
  bool Draw(IGraphics* pGraphics) override;
};

class IKnobMultiControlText : public IParamTextControl
{
public:
  IKnobMultiControlText(IPlugBase* pPlug, const IRECT& rect, int paramIdx, const IBitmap* pBitmap, const IText* pText,
                        const IRECT& textArea, int imageX, int imageY);
  ~IKnobMultiControlText() override;
  bool Draw(IGraphics* pGraphics) override;

  const IRECT& GetImageArea() const { return mImageArea; }

protected:
  IRECT mImageArea; // where the picture frame goes
  IBitmap mImage;   // the picture strip; the bitmap stays in the editor's cache
};
