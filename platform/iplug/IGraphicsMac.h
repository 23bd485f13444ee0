// The platform editor: an IGraphics whose window is hosted by the host program, which
// forwards the window's events and runs the redraw timer (see IGraphics).
#pragma once

#include "IGraphics.h"

class IGraphicsMac : public IGraphics
{
public:
  IGraphicsMac(IPlugBase* pPlug, int w, int h, int refreshFPS = 0) : IGraphics(pPlug, w, h, refreshFPS) {}
};
