// The editor: its controls, their drawing into a backing bitmap, mouse dispatch and the
// value prompt. It exists for the whole life of the plug-in, window or not.
//
// Threads: events, drawing and prompts run on the editor's (the host's main) thread.
// SetControlFromPlug may come from the audio thread and SetParameterFromPlug from host
// calls: both only hand values to controls (atomics) and take no lock.
#pragma once

#include "IControl.h"
#include "IGraphicsStructs.h"
#include "IPopupMenu.h"

#include <memory>
#include <string>
#include <vector>

class IParam;
class IPlugBase;
class LICE_MemBitmap;
struct LICE_Rect;

class IGraphics
{
public:
  IGraphics(IPlugBase* pPlug, int w, int h, int refreshFPS = 0);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Artwork is looked up in the bundle with this identifier.
  void SetBundleID(const char* bundleID);
  // A strip of nStates frames from the bundle's resources, by base name. The first load
  // of an ID in the process reads the file; later ones come from the process-wide cache.
  // A missing or undecodable file gives an empty bitmap that draws nothing.
  IBitmap LoadIBitmap(int ID, const char* name, int nStates = 1, bool framesAreHoriz = false);
  // Index 0: the picture at (0, 0), copied opaque, bound to no parameter.
  void AttachBackground(int ID, const char* name);
  // Takes ownership; returns the control's index.
  int AttachControl(IControl* pControl);
  IControl* GetControl(int idx) const;
  int NControls() const { return static_cast<int>(mControls.size()); }

  // Every control bound to the parameter gets the value (editor value when
  // `normalized`, else a plain value converted with the parameter's mapping).
  void SetParameterFromPlug(int paramIdx, double value, bool normalized);
  // The control at idx takes the value; an index outside the list is ignored.
  void SetControlFromPlug(int controlIdx, double normalizedValue);

  // Drawing, for controls inside Draw: clipped to the region being redrawn.
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int frame, const IChannelBlend* pBlend);
  // One line centred in the rectangle's width, top at its top, not clipped to it.
  // With `measure`, draws nothing and sets the rectangle to the box the text would
  // cover. Returns false only when no font can be made for the style.
  bool DrawIText(IText* pText, char* str, IRECT* pRect, bool measure = false);

  // Readies drawing; the backing bitmap itself is made when a window first opens.
  void PrepDraw();
  // The union of the redraw rectangles of the controls marked for redraw (and of the menu).
  bool IsDirty(IRECT* pRegion);
  // Draws the controls whose redraw rectangles meet the region, in index order, then the open menu.
  void Draw(const IRECT& region);
  // The backing bitmap: width × height pixels, 0xAARRGGBB, row by row.
  const uint32_t* GetPixels() const;

  // Mouse and keys, in editor pixels. A bound control's parameter is touched before a
  // mouse-down reaches it and released after the mouse-up. While the menu is open a
  // press chooses from it or closes it; a double click off the menu closes it and goes
  // on to the control beneath.
  void OnMouseDown(int x, int y, IMouseMod* pMod);
  void OnMouseUp(int x, int y, IMouseMod* pMod);
  void OnMouseDrag(int x, int y, IMouseMod* pMod);
  void OnMouseDblClick(int x, int y, IMouseMod* pMod);
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d);
  static constexpr int kKeyEscape = 27;
  bool OnKeyDown(int x, int y, int key);

  // The value prompt: a menu of the display texts for an enumerated parameter.
  void PromptUserInput(IControl* pControl, IParam* pParam, IRECT* pTextRect);
  const IPopupMenu& GetPopupMenu() const { return mMenu; }

  // The window: while open, a timer calls OnTimer FPS() times a second. Opening makes
  // the backing bitmap the first time (throws std::bad_alloc when it cannot). Opening marks
  // every control for redraw; closing dismisses the menu and ends a held gesture.
  void OpenWindow();
  void CloseWindow();
  bool WindowIsOpen() const { return mWindowOpen; }
  // Redraws what changed; true, with the region, when anything was drawn.
  bool OnTimer(IRECT* pDrawn);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  IPlugBase* GetPlug() const { return mPlug; }

  // Artwork files read since the process started, for diagnostics.
  static int NumBitmapFilesRead();

protected:
  int HitControl(int x, int y) const; // the highest index whose hit area holds the point
  // The control under the point takes the mouse (its parameter is touched); null if none.
  IControl* TakeMouse(int x, int y);
  void CloseMenu();

  IPlugBase* mPlug;
  int mWidth, mHeight, mFPS;
  std::string mBundleID;
  std::vector<IControl*> mControls; // owned
  std::unique_ptr<LICE_MemBitmap> mDrawBitmap;
  std::unique_ptr<LICE_Rect> mClip; // the region being redrawn, while drawing
  IPopupMenu mMenu;
  bool mMenuDirty = false;
  IRECT mMenuArea;        // where the menu was, to redraw beneath it when it closes
  int mMouseCapture = -1; // control that took the mouse-down
  int mMouseX = 0, mMouseY = 0;
  bool mWindowOpen = false;
};
