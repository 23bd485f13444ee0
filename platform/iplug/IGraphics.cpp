/*
 * Implements the editor: a list of owned controls whose order is both the drawing order (lowest
 * index first) and, reversed, the hit order, plus a backing bitmap that is drawn into through LICE
 * only inside Draw. The host's timer calls OnTimer, which asks IsDirty for the union of the
 * changed rectangles and redraws only that region. While it draws, mClip holds the region, so
 * DrawBitmap and DrawIText clip to it. Mouse events go to the control under the pointer, which
 * keeps the capture from press to release, with its parameter touched and released around the
 * gesture. Artwork is decoded once per process into a mutex-guarded cache keyed by resource ID.
 */
#include "IGraphics.h"

#include "BundleResources.h"
#include "IControls.h"
#include "IPlugBase.h"
#include "LICE_Bitmap.h"
#include "LICE_Blit.h"
#include "LICE_PNG.h"
#include "LICE_Text.h"

#include <cmath>
#include <map>
#include <mutex>
#include <new>

namespace
{
// Loaded artwork, by resource ID, for the whole process: later instances read no file.
struct BitmapCache
{
  std::mutex mutex;
  std::map<int, std::unique_ptr<LICE_MemBitmap>> bitmaps;
  int filesRead = 0;
};

BitmapCache& Cache()
{
  // A function-local static is built on first use, and C++ makes that first construction
  // thread-safe across plug-in instances.
  static BitmapCache cache;
  return cache;
}

LICE_Rect ToLice(const IRECT& r)
{
  return LICE_Rect(r.L, r.T, r.R, r.B);
}

LICE_pixel ToPixel(const IColor& c)
{
  return LICE_ARGB(c.A, c.R, c.G, c.B);
}

LICE_CachedFont* FontFor(const IText& text)
{
  // Only kQualityNonAntiAliased turns antialiasing off; default and ClearType quality are both
  // drawn antialiased.
  int flags = text.mQuality == IText::kQualityNonAntiAliased ? 0 : LICE_FONT_ANTIALIAS;
  if (text.mStyle == IText::kStyleBold) flags |= LICE_FONT_BOLD;
  if (text.mStyle == IText::kStyleItalic) flags |= LICE_FONT_ITALIC;
  return LICE_GetCachedFont(text.mFont, text.mSize, flags);
}

// The menu's look: light text on a dark box, the current entry marked.
const IText kMenuText(14, COLOR_WHITE, "Verdana", IText::kStyleNormal, IText::kAlignNear, 0,
                      IText::kQualityAntiAliased);
// Arguments are alpha, red, green, blue, so the menu background is slightly translucent.
const IColor kMenuBack(240, 32, 32, 36);
const IColor kMenuBorder(255, 150, 150, 160);
const IColor kMenuChecked(255, 90, 70, 40);
} // namespace

// A refresh rate of zero or less, the default argument, becomes 25 frames a second.
IGraphics::IGraphics(IPlugBase* pPlug, int w, int h, int refreshFPS)
  : mPlug(pPlug), mWidth(w), mHeight(h), mFPS(refreshFPS > 0 ? refreshFPS : 25)
{
}

IGraphics::~IGraphics()
{
  // The editor owns every attached control, including the background made by AttachBackground.
  for (IControl* c : mControls) delete c;
}

void IGraphics::SetBundleID(const char* bundleID)
{
  mBundleID = bundleID ? bundleID : "";
}

IBitmap IGraphics::LoadIBitmap(int ID, const char* name, int nStates, bool framesAreHoriz)
{
  BitmapCache& cache = Cache();
  // The lock covers both the lookup and the load, so two instances asking for the same ID at once
  // read the file only once.
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.bitmaps.find(ID);
  if (it == cache.bitmaps.end())
  {
    const std::string path = FindBundleResource(mBundleID.c_str(), name, "png");
    std::unique_ptr<LICE_MemBitmap> bitmap;
    if (!path.empty())
    {
      // Counted before decoding, so a file that fails to decode still counts as read.
      ++cache.filesRead;
      bitmap.reset(LICE_LoadPNG(path.c_str()));
    }
    // A failure is not kept: the next instance tries again.
    if (bitmap) it = cache.bitmaps.emplace(ID, std::move(bitmap)).first;
  }
  LICE_MemBitmap* bitmap = it == cache.bitmaps.end() ? nullptr : it->second.get();
  // A strip is always given at least one frame, even when nStates is zero or negative.
  if (!bitmap) return IBitmap(nullptr, 0, 0, std::max(nStates, 1), framesAreHoriz);
  // The cache map is only added to in this file, so the pointer handed out stays valid for the
  // life of the process.
  return IBitmap(bitmap, bitmap->GetWidth(), bitmap->GetHeight(), std::max(nStates, 1), framesAreHoriz);
}

int IGraphics::NumBitmapFilesRead()
{
  BitmapCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.filesRead;
}

void IGraphics::AttachBackground(int ID, const char* name)
{
  IBitmap bitmap = LoadIBitmap(ID, name, 1);
  // kBlendClobber makes DrawBitmap copy the pixels rather than blend them, so the background
  // replaces whatever was beneath.
  auto* background = new IBitmapControl(mPlug, 0, 0, kNoParameter, &bitmap, IChannelBlend::kBlendClobber);
  try
  {
    // Inserted at the front so it is drawn first, beneath every other control; every index already
    // handed out shifts up by one.
    mControls.insert(mControls.begin(), background);
  }
  catch (...)
  {
    // Without this the control would leak when the vector cannot grow.
    delete background;
    throw;
  }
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
  // The new control is last, so its index is the size minus one.
  return NControls() - 1;
}

IControl* IGraphics::GetControl(int idx) const
{
  return idx >= 0 && idx < NControls() ? mControls[idx] : nullptr;
}

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  // Plain values go through the parameter's own range and shape to become editor values in 0..1.
  if (!normalized) value = mPlug->GetParam(paramIdx)->GetNormalized(value);
  for (IControl* c : mControls)
    if (c->ParamIdx() == paramIdx) c->SetValueFromPlug(value);
}

void IGraphics::SetControlFromPlug(int controlIdx, double normalizedValue)
{
  if (IControl* c = GetControl(controlIdx)) c->SetValueFromPlug(normalizedValue);
}

bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int frame, const IChannelBlend* pBlend)
{
  // Returns false without drawing before the first OpenWindow (no backing bitmap) or when the
  // artwork failed to load.
  if (!mDrawBitmap || !pBitmap || !pBitmap->mData) return false;
  int srcY = 0;
  // Frames are counted from 1, and frame 0 or 1 draws the top. For example, with H 300, N 3 and
  // frame 2: 1 × 300 / 3 + 0.5 = 100.5, truncated to srcY 100.
  if (frame > 1 && pBitmap->N > 1)
    srcY = static_cast<int>(static_cast<double>(frame - 1) * pBitmap->H / pBitmap->N + 0.5);
  // The source takes its size from the destination rectangle, starting at the chosen frame's top.
  const LICE_Rect src(0, srcY, pDest->W(), srcY + pDest->H());
  // With no blend given, the picture is blended at full weight; only kBlendClobber copies.
  const bool copy = pBlend && pBlend->mMethod == IChannelBlend::kBlendClobber;
  LICE_Blit(mDrawBitmap.get(), static_cast<LICE_MemBitmap*>(pBitmap->mData), pDest->L, pDest->T, src,
            pBlend ? pBlend->mWeight : 1.0f, copy ? LICE_BLIT_COPY : LICE_BLIT_BLEND, mClip.get());
  return true;
}

bool IGraphics::DrawIText(IText* pText, char* str, IRECT* pRect, bool measure)
{
  LICE_CachedFont* font = FontFor(*pText);
  if (!font) return false;
  // An empty or null string succeeds without drawing, and in measure mode it leaves the rectangle
  // unchanged.
  if (!str || !str[0]) return true;
  LICE_Rect r = ToLice(*pRect);
  const LICE_TextAlign align = pText->mAlign == IText::kAlignNear ? LICE_TEXT_LEFT
    : pText->mAlign == IText::kAlignFar                           ? LICE_TEXT_RIGHT
                                                                  : LICE_TEXT_CENTER;
  // In measure mode no target bitmap is passed and r comes back holding the text's extent.
  const bool ok = LICE_DrawText(measure ? nullptr : mDrawBitmap.get(), font, str, &r, align, ToPixel(pText->mColor),
                                mClip.get(), measure || !mDrawBitmap);
  if (measure)
  {
    const int w = r.right - r.left;
    // The measured width is placed back into the caller's rectangle according to the alignment, so
    // the result lines up with where Draw would put it.
    const int left = static_cast<int>(LICE_TextLeft(ToLice(*pRect), w, align));
    *pRect = IRECT(left, r.top, left + w, r.bottom);
  }
  return ok;
}

void IGraphics::PrepDraw()
{
  // The backing bitmap (1.2 MB) is made when a window first opens: most instances'
  // editors are never shown.
}

const uint32_t* IGraphics::GetPixels() const
{
  // Null until the first OpenWindow makes the backing bitmap.
  return mDrawBitmap ? mDrawBitmap->GetBits() : nullptr;
}

bool IGraphics::IsDirty(IRECT* pRegion)
{
  IRECT region;
  bool dirty = false;
  // OnGUIIdle runs on every control on every tick, hidden ones included, before its dirty flag is
  // read, so idle work can still mark the control for redraw this tick.
  for (IControl* c : mControls)
  {
    c->OnGUIIdle();
    if (c->IsDirty())
    {
      // Union treats an all-zero rectangle as empty, so the default-built region adds nothing to
      // the first control's rectangle.
      region = region.Union(c->GetRedrawRECT(this));
      dirty = true;
    }
  }
  // The menu area is set when the menu opens or closes, so both the menu and the controls it
  // uncovered get redrawn.
  if (mMenuDirty)
  {
    region = region.Union(mMenuArea);
    dirty = true;
  }
  if (dirty) *pRegion = region;
  return dirty;
}

void IGraphics::Draw(const IRECT& region)
{
  if (!mDrawBitmap) return;
  // DrawBitmap and DrawIText read mClip to clip their output; it is reset at the end so drawing
  // outside Draw is unclipped.
  mClip = std::make_unique<LICE_Rect>(ToLice(region));
  for (IControl* c : mControls)
  {
    // Controls outside the region are skipped and stay dirty for a later pass.
    if (!c->GetRedrawRECT(this).Intersects(region)) continue;
    c->SetClean(); // before drawing, so a value that arrives meanwhile is drawn next time
    if (!c->IsHidden()) c->Draw(this);
  }
  // The menu is drawn after all the controls, so it covers them.
  if (mMenu.IsOpen() && mMenu.GetRECT().Intersects(region))
  {
    LICE_FillRect(mDrawBitmap.get(), ToLice(mMenu.GetRECT()), ToPixel(kMenuBack), 1.0f, LICE_BLIT_BLEND, mClip.get());
    IText text = kMenuText;
    for (int i = 0; i < mMenu.NItems(); ++i)
    {
      const IRECT item = mMenu.ItemRECT(i);
      if (i == mMenu.CheckedItem())
        LICE_FillRect(mDrawBitmap.get(), ToLice(item), ToPixel(kMenuChecked), 1.0f, LICE_BLIT_COPY, mClip.get());
      // Unchecked items get three spaces in place of the mark, so all labels start at roughly the
      // same place.
      std::string label = (i == mMenu.CheckedItem() ? "\u2713 " : "   ") + mMenu.ItemText(i);
      IRECT textRect(item.L + IPopupMenu::kPadding / 2, item.T + 2, item.R, item.B);
      DrawIText(&text, label.data(), &textRect);
    }
    LICE_DrawRect(mDrawBitmap.get(), ToLice(mMenu.GetRECT()), ToPixel(kMenuBorder), 1.0f, LICE_BLIT_COPY,
                  mClip.get());
  }
  // Cleared only after a redraw, so a menu opened or closed while the window is shut is drawn on
  // the first tick after it opens.
  mMenuDirty = false;
  mClip.reset();
}

int IGraphics::HitControl(int x, int y) const
{
  // Searched from the top of the drawing order down, so the control drawn last, on top, receives
  // the click.
  for (int i = NControls() - 1; i >= 0; --i)
  {
    IControl* c = mControls[i];
    if (!c->IsHidden() && !c->IsGrayed() && c->IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  if (mMenu.IsOpen())
  {
    // An item's value is a plain parameter value; it is converted to an editor value before the
    // control takes it.
    const int item = mMenu.ItemAt(x, y);
    IControl* c = mMenu.GetControl();
    const int value = item >= 0 ? mMenu.ItemValue(item) : 0;
    // The control is read before the menu closes. A press off the items only closes the menu.
    CloseMenu();
    if (item >= 0) c->SetValueFromUserInput(mPlug->GetParam(c->ParamIdx())->GetNormalized(value));
    return;
  }
  if (IControl* c = TakeMouse(x, y)) c->OnMouseDown(x, y, pMod);
}

IControl* IGraphics::TakeMouse(int x, int y)
{
  const int idx = HitControl(x, y);
  if (idx < 0) return nullptr;
  // The capture holds until OnMouseUp, which CloseWindow also calls for a held gesture.
  mMouseCapture = idx;
  mMouseX = x;
  mMouseY = y;
  IControl* c = mControls[idx];
  // Paired with EndInformHostOfParamChange in OnMouseUp, so the host sees a touch around each
  // drag.
  if (c->ParamIdx() >= 0) mPlug->BeginInformHostOfParamChange(c->ParamIdx());
  return c;
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod* pMod)
{
  if (mMouseCapture < 0) return;
  IControl* c = mControls[mMouseCapture];
  // The capture is cleared before the control's handler runs, so a new press during that call
  // starts its own gesture.
  mMouseCapture = -1;
  c->OnMouseUp(x, y, pMod);
  if (c->ParamIdx() >= 0) mPlug->EndInformHostOfParamChange(c->ParamIdx());
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* pMod)
{
  if (mMouseCapture < 0) return;
  // Deltas are measured from the previous event, not from the press; an event with no movement is
  // not forwarded.
  const int dX = x - mMouseX, dY = y - mMouseY;
  mMouseX = x;
  mMouseY = y;
  if (dX != 0 || dY != 0) mControls[mMouseCapture]->OnMouseDrag(x, y, dX, dY, pMod);
}

void IGraphics::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  if (mMenu.IsOpen())
  {
    if (mMenu.ItemAt(x, y) >= 0)
    {
      // A double click on an item is handled exactly like a single press that chooses it.
      OnMouseDown(x, y, pMod); // a choice, as any press on the menu
      return;
    }
    // The pair's first press opened the menu; the second is still the control's double click.
    CloseMenu();
  }
  // Taking the mouse here means the release that follows ends this gesture through OnMouseUp.
  IControl* c = TakeMouse(x, y);
  if (!c) return;
  if (c->MouseDblAsSingleClick())
    c->OnMouseDown(x, y, pMod);
  else
    c->OnMouseDblClick(x, y, pMod);
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod* pMod, int d)
{
  if (mMenu.IsOpen()) return;
  // While a control holds the capture it gets the wheel even when the pointer has left it.
  const int idx = mMouseCapture >= 0 ? mMouseCapture : HitControl(x, y);
  if (idx >= 0) mControls[idx]->OnMouseWheel(x, y, pMod, d);
}

bool IGraphics::OnKeyDown(int, int, int key)
{
  if (mMenu.IsOpen() && key == kKeyEscape)
  {
    CloseMenu();
    return true;
  }
  return false;
}

void IGraphics::PromptUserInput(IControl* pControl, IParam* pParam, IRECT* pTextRect)
{
  // Only enumerated parameters get a prompt; any other call returns without effect.
  if (!pControl || !pParam || !pTextRect || pParam->Type() != IParam::kTypeEnum) return;
  int textWidth = 0;
  IText text = kMenuText;
  for (int i = 0; i < pParam->GetNDisplayTexts(); ++i)
  {
    // Measured with the check mark prefix, so the widest label still fits once it is marked.
    std::string label = std::string("\u2713 ") + pParam->GetDisplayTextAtIdx(i);
    IRECT measured(0, 0, 0, 0);
    DrawIText(&text, label.data(), &measured, true);
    textWidth = std::max(textWidth, measured.W());
  }
  // A menu that is already open is closed first, so the area under it is redrawn.
  if (mMenu.IsOpen()) CloseMenu();
  mMenu.Open(pControl, pParam, *pTextRect, mWidth, mHeight, textWidth);
  // The area is recorded only if the menu really opened.
  if (mMenu.IsOpen())
  {
    mMenuArea = mMenu.GetRECT();
    mMenuDirty = true;
  }
}

void IGraphics::CloseMenu()
{
  // The area is saved before Close, so the next redraw covers what the menu hid.
  mMenuArea = mMenu.GetRECT();
  mMenuDirty = true;
  mMenu.Close();
}

void IGraphics::OpenWindow()
{
  if (!mDrawBitmap)
  {
    auto bitmap = std::make_unique<LICE_MemBitmap>(mWidth, mHeight);
    // A bitmap with the wrong size counts as a failed allocation: mDrawBitmap stays null and the
    // window does not count as open.
    if (bitmap->GetWidth() != mWidth || bitmap->GetHeight() != mHeight) throw std::bad_alloc();
    mDrawBitmap = std::move(bitmap);
  }
  mWindowOpen = true;
  // Every control is marked, so the first tick after opening redraws the whole editor.
  for (IControl* c : mControls) c->SetDirty(false);
}

void IGraphics::CloseWindow()
{
  if (mMouseCapture >= 0)
  {
    IMouseMod none;
    // A release at the last known position ends the gesture and sends the host its end of change.
    OnMouseUp(mMouseX, mMouseY, &none); // the window sees no release now: the gesture ends here
  }
  if (mMenu.IsOpen()) CloseMenu();
  mWindowOpen = false;
}

bool IGraphics::OnTimer(IRECT* pDrawn)
{
  // Nothing is polled or drawn while the window is closed.
  if (!mWindowOpen) return false;
  IRECT region;
  if (!IsDirty(&region)) return false;
  Draw(region);
  if (pDrawn) *pDrawn = region;
  return true;
}
