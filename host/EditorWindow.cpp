/*
 * Shows the editor in a fixed-size X11 window and drives it. WindowInput turns X events into
 * editor actions. At the editor's idle rate, the region the editor redrew is copied into a frame
 * buffer that an XImage shares, and that region is put on screen. RunEditorWindow opens the X
 * window before the editor and polls the X connection between ticks. The loop ends when the window
 * is closed or destroyed, on SIGINT or SIGTERM, at the time limit, or at the first failing editor
 * call. Once OpenEditor has succeeded, CloseEditor is called however the loop ended.
 */
#include "EditorWindow.h"

#include "EditorInstance.h"
#include "Results.h"
#include "WindowInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A sig_atomic_t, so the handler can set it and the loop can read it without a lock.
volatile std::sig_atomic_t gStopRequested = 0;

void OnStopSignal(int)
{
  gStopRequested = 1;
}

// Once the window stands, a request that fails is one to a window someone else has
// destroyed meanwhile: not fatal.
int IgnoreXError(Display*, XErrorEvent*)
{
  return 0;
}

// SIGINT and SIGTERM end the loop like closing the window, so the state is still saved.
void CatchStopSignals()
{
  // sa_flags stays 0, so a poll that is waiting when the signal arrives is interrupted and the
  // loop checks the flag right away.
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Only Shift, Control and Mod1 are passed on; other modifier bits, such as Caps Lock, are dropped.
uint32_t KeysOf(unsigned int state)
{
  uint32_t keys = 0;
  if (state & ShiftMask) keys |= kRTASModShift;
  if (state & ControlMask) keys |= kRTASModControl;
  if (state & Mod1Mask) keys |= kRTASModAlt; // Alt
  return keys;
}

// The X side of the window: display, window, picture. Destroyed in reverse.
class XWindow
{
public:
  // The frame starts black and exists before Open, so the XImage can point at its memory. Resizing
  // the frame afterwards would leave the image pointing at freed memory.
  XWindow(int32_t width, int32_t height) : mWidth(width), mHeight(height), mFrame(size_t(width) * height, 0u) {}
  ~XWindow()
  {
    if (mImage)
    {
      mImage->data = nullptr; // mFrame's memory, not Xlib's
      XDestroyImage(mImage);
    }
    if (mGC) XFreeGC(mDisplay, mGC);
    if (mWindow) XDestroyWindow(mDisplay, mWindow);
    if (mColormap) XFreeColormap(mDisplay, mColormap);
    if (mDisplay) XCloseDisplay(mDisplay);
  }
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  bool Open(std::string& error)
  {
    const char* name = std::getenv("DISPLAY");
    // XOpenDisplay(nullptr) reads DISPLAY itself; the variable is read here only to word the
    // error.
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay)
    {
      error = name && name[0] ? std::string("cannot open the X display '") + name + "'"
                              : std::string("cannot open an X display: DISPLAY is not set");
      return false;
    }
    const int screen = DefaultScreen(mDisplay);
    // The editor's pixels are 0xAARRGGBB words: a true-colour visual with that layout
    // takes them as they are.
    XVisualInfo visual;
    if (!XMatchVisualInfo(mDisplay, screen, 24, TrueColor, &visual) || visual.red_mask != 0xFF0000 ||
        visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF)
    {
      error = "the X display has no 24-bit true-colour visual with 8 bits per colour";
      return false;
    }
    const Window root = RootWindow(mDisplay, screen);
    mColormap = XCreateColormap(mDisplay, root, visual.visual, AllocNone);
    XSetWindowAttributes attributes = {};
    attributes.colormap = mColormap;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    // ButtonMotionMask reports motion only while a button is held, so hovering sends the editor
    // nothing. StructureNotifyMask brings the DestroyNotify event that Handle watches for.
    attributes.event_mask =
      ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | KeyPressMask | StructureNotifyMask;
    mWindow = XCreateWindow(mDisplay, root, 0, 0, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 0,
                            visual.depth, InputOutput, visual.visual,
                            CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
    // The image borrows mFrame's memory at 32 bits per pixel and mWidth * 4 bytes per row.
    // Anything written through Frame() is therefore what the next XPutImage sends.
    mImage = XCreateImage(mDisplay, visual.visual, static_cast<unsigned>(visual.depth), ZPixmap, 0,
                          reinterpret_cast<char*>(mFrame.data()), static_cast<unsigned>(mWidth),
                          static_cast<unsigned>(mHeight), 32, mWidth * 4);
    // bits_per_pixel must be 32 so that each 0xAARRGGBB word maps onto exactly one pixel.
    if (!mWindow || !mGC || !mImage || mImage->bits_per_pixel != 32)
    {
      error = "cannot create the editor's window";
      return false;
    }

    XStoreName(mDisplay, mWindow, "Droskavel");
    const char title[] = "Droskavel";
    // The length leaves out the string's terminating zero.
    XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_NAME", False),
                    XInternAtom(mDisplay, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(sizeof title - 1));
    XClassHint classHint = {const_cast<char*>("droskavel-host"), const_cast<char*>("Droskavel")};
    XSetClassHint(mDisplay, mWindow, &classHint);
    XSizeHints* hints = XAllocSizeHints();
    if (hints)
    {
      // A fixed size: the editor's picture neither grows nor shrinks.
      hints->flags = PMinSize | PMaxSize;
      hints->min_width = hints->max_width = mWidth;
      hints->min_height = hints->max_height = mHeight;
      XSetWMNormalHints(mDisplay, mWindow, hints);
      XFree(hints);
    }
    // With WM_DELETE_WINDOW registered, the close button arrives as a ClientMessage instead of the
    // connection being cut, so the loop can still close the editor and the state can be saved.
    mDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(mDisplay, mWindow, &mDeleteWindow, 1);
    XMapWindow(mDisplay, mWindow);
    XSync(mDisplay, False); // errors in setting up stop here, reported by Xlib
    // Installed only after the sync, so errors while setting up still go to Xlib's default handler
    // and only later errors are ignored.
    XSetErrorHandler(IgnoreXError);
    return true;
  }

  Display* GetDisplay() const { return mDisplay; }
  // The window was destroyed by someone else: nothing more to show or destroy.
  void Forget() { mWindow = 0; }
  bool IsDeleteMessage(const XEvent& e) const
  {
    // data.l[0] carries the protocol atom; any other client message keeps the window open.
    return e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == mDeleteWindow;
  }
  uint32_t* Frame() { return mFrame.data(); }

  // Shows the part of the frame inside the rectangle.
  void Show(int32_t left, int32_t top, int32_t right, int32_t bottom)
  {
    // Clamped to the window, so an expose or redraw rectangle that lies partly outside never reads
    // past the frame.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth);
    bottom = std::min(bottom, mHeight);
    if (left >= right || top >= bottom || !mWindow) return;
    XPutImage(mDisplay, mWindow, mGC, mImage, left, top, left, top, static_cast<unsigned>(right - left),
              static_cast<unsigned>(bottom - top));
  }

private:
  int32_t mWidth, mHeight;
  std::vector<uint32_t> mFrame; // what the window shows, 0xAARRGGBB row by row
  Display* mDisplay = nullptr;
  Colormap mColormap = 0;
  Window mWindow = 0;
  GC mGC = nullptr;
  XImage* mImage = nullptr;
  Atom mDeleteWindow = 0;
};

// Hands one window action to the editor.
RTASResult Send(const RTASHostInterface& api, int32_t p, const EditorAction& a)
{
  // kNone, and any kind not listed, sends nothing and counts as success.
  switch (a.kind)
  {
    case EditorAction::kMouseDown: return api.EditorMouseDown(p, a.x, a.y, a.modifiers);
    case EditorAction::kMouseUp: return api.EditorMouseUp(p, a.x, a.y, a.modifiers);
    case EditorAction::kMouseDrag: return api.EditorMouseDrag(p, a.x, a.y, a.modifiers);
    case EditorAction::kDoubleClick: return api.EditorMouseDoubleClick(p, a.x, a.y, a.modifiers);
    case EditorAction::kWheel: return api.EditorMouseWheel(p, a.x, a.y, a.modifiers, a.value);
    // A key press carries the position and the key value but no modifiers.
    case EditorAction::kKeyDown: return api.EditorKeyDown(p, a.x, a.y, a.value);
    case EditorAction::kNone: break;
  }
  return kRTASNoError;
}

// One X event; false when the window was closed.
bool Handle(const XEvent& e, XWindow& window, WindowInput& input, const RTASHostInterface& api, int32_t p,
            RTASResult& result)
{
  // Every event that keeps the window open reaches Send below, with the action left as constructed
  // when the event yields none.
  EditorAction action;
  switch (e.type)
  {
    case Expose:
      window.Show(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height);
      break;
    case ButtonPress:
      // Only the press passes the event's server time on to WindowInput.
      action = input.Press(static_cast<int>(e.xbutton.button), e.xbutton.x, e.xbutton.y, KeysOf(e.xbutton.state),
                           static_cast<uint32_t>(e.xbutton.time));
      break;
    case ButtonRelease:
      action = input.Release(static_cast<int>(e.xbutton.button), e.xbutton.x, e.xbutton.y, KeysOf(e.xbutton.state));
      break;
    case MotionNotify: action = input.Motion(e.xmotion.x, e.xmotion.y, KeysOf(e.xmotion.state)); break;
    case KeyPress:
      // Index 0 looks up the key without modifiers; only Escape is handed on, and all other keys
      // are ignored.
      if (XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0) == XK_Escape) action = input.Escape(e.xkey.x, e.xkey.y);
      break;
    case ClientMessage:
      // A close request returns before Send, so result keeps its earlier value.
      if (window.IsDeleteMessage(e)) return false;
      break;
    // The window is already gone, so forgetting it keeps Show and the destructor from touching it.
    case DestroyNotify: window.Forget(); return false;
    default: break;
  }
  // Each event's outcome overwrites result, and the caller's loop stops at the first negative one.
  result = Send(api, p, action);
  return true;
}

// The editor's timer: copies what it redrew into the window.
RTASResult Tick(XWindow& window, const RTASHostInterface& api, int32_t p, int32_t width, std::vector<uint32_t>& area)
{
  RTASRect r{};
  // Zero means nothing was redrawn and a negative value is a failure; only a positive result comes
  // with a rectangle to copy.
  RTASResult result = api.EditorIdle(p, &r);
  if (result <= 0) return result;
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  // The area holds the rectangle's pixels row by row: for r = {10, 20, 110, 70} that is 100 × 50 =
  // 5000 words. The vector is reused between ticks, so its memory only grows to the largest
  // rectangle seen.
  area.resize(static_cast<size_t>(w) * h);
  result = api.GetEditorPixels(p, &r, area.data(), static_cast<int32_t>(area.size()));
  if (result < 0) return result;
  // Row y of the area lands at frame index (r.top + y) * width + r.left, so for the rectangle
  // above, row 0 starts at 20 * width + 10.
  for (int32_t y = 0; y < h; ++y)
    std::copy(area.begin() + static_cast<long>(y) * w, area.begin() + static_cast<long>(y + 1) * w,
              window.Frame() + static_cast<size_t>(r.top + y) * width + r.left);
  window.Show(r.left, r.top, r.right, r.bottom);
  return kRTASNoError;
}
} // namespace

bool RunEditorWindow(EditorInstance& instance, double seconds, std::string& error)
{
  const RTASHostInterface& api = instance.Api();
  const int32_t p = instance.Process();
  // The X window opens before the editor, so an X failure returns before the editor is ever
  // opened. A failed OpenEditor also returns without calling CloseEditor.
  XWindow window(instance.Width(), instance.Height());
  if (!window.Open(error)) return false;
  RTASResult result = api.OpenEditor(p);
  if (result < 0)
  {
    error = "cannot open the editor: " + ResultText(result);
    return false;
  }
  // Signals are caught only once the editor is open, so any stop from then on leads through
  // CloseEditor.
  CatchStopSignals();

  Display* display = window.GetDisplay();
  WindowInput input;
  std::vector<uint32_t> area;
  // The period is in whole microseconds; for a rate of 30 per second it would be 33333 µs.
  const auto tickTime = std::chrono::microseconds(1000000 / RTAS_EDITOR_IDLE_RATE);
  const Clock::time_point start = Clock::now();
  // Beyond a century the clock cannot count: that is no limit either.
  const Clock::time_point end = seconds > 0.0 && seconds < 3.0e9
    ? start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
    : Clock::time_point::max();
  // The first tick is due at once, so the editor's first redraw reaches the window without waiting
  // a period.
  Clock::time_point nextTick = start;
  bool open = true;
  while (open && result >= 0 && !gStopRequested)
  {
    // Every pending event is handled before a tick, so a burst of input never waits behind the
    // timer.
    while (open && result >= 0 && XPending(display) > 0)
    {
      XEvent e;
      XNextEvent(display, &e);
      open = Handle(e, window, input, api, p, result);
    }
    if (!open || result < 0) break;
    Clock::time_point now = Clock::now();
    if (now >= end) break;
    if (now >= nextTick)
    {
      result = Tick(window, api, p, instance.Width(), area);
      XFlush(display);
      nextTick += tickTime;
      if (nextTick < now) nextTick = now + tickTime; // fell behind: no burst of ticks
      // The loop goes back to the events rather than waiting, since the tick itself took time.
      continue;
    }
    // duration_cast truncates, so a wait under 1 ms becomes 0. That wait is raised to 1 below, so
    // the loop does not spin. The wait never runs past the time limit.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(nextTick, end) - now).count();
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    // poll also returns as soon as X data arrives on the connection, so input is handled before
    // the next tick is due.
    poll(&fd, 1, static_cast<int>(std::max<long long>(wait, 1)));
  }
  // CloseEditor runs whatever ended the loop. Its failure is reported only when there was no
  // earlier failure.
  const RTASResult closed = api.CloseEditor(p);
  if (result >= 0) result = closed;
  if (result < 0)
  {
    error = "the editor failed: " + ResultText(result);
    return false;
  }
  return true;
}
