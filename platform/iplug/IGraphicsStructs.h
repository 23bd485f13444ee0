// Small value types of the editor: rectangles, colours, blending, text style, mouse
// keys and bitmap handles. Plain values; any thread.
#pragma once

#include <algorithm>
#include <cstring>

struct IRECT
{
  int L = 0, T = 0, R = 0, B = 0; // left, top, right, bottom in pixels; right and bottom exclusive

  IRECT() = default;
  IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}

  int W() const { return R - L; }
  int H() const { return B - T; }
  bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  bool Contains(int x, int y) const { return x >= L && x < R && y >= T && y < B; }
  bool Intersects(const IRECT& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
  IRECT Union(const IRECT& o) const
  {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
};

struct IColor
{
  int A = 255, R = 0, G = 0, B = 0; // 0..255

  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
};

const IColor COLOR_WHITE(255, 255, 255, 255);
const IColor COLOR_BLACK(255, 0, 0, 0);
const IColor DEFAULT_TEXT_ENTRY_BGCOLOR = COLOR_WHITE;
const IColor DEFAULT_TEXT_ENTRY_FGCOLOR = COLOR_BLACK;

// How a picture meets what lies beneath: blended by its alpha (kBlendNone) or copied
// as it is (kBlendClobber), with a weight.
struct IChannelBlend
{
  enum EBlendMethod
  {
    kBlendNone,
    kBlendClobber,
  };
  EBlendMethod mMethod = kBlendNone;
  float mWeight = 1.0f;

  IChannelBlend() = default;
  explicit IChannelBlend(EBlendMethod method, float weight = 1.0f) : mMethod(method), mWeight(weight) {}
};

struct IMouseMod
{
  bool L = false, R = false, S = false, C = false, A = false; // left, right, shift, control, alt

  IMouseMod() = default;
  IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false) : L(l), R(r), S(s), C(c), A(a) {}
};

struct IText
{
  enum EStyle
  {
    kStyleNormal,
    kStyleBold,
    kStyleItalic,
  };
  enum EAlign
  {
    kAlignNear,
    kAlignCenter,
    kAlignFar,
  };
  enum EQuality
  {
    kQualityDefault,
    kQualityNonAntiAliased,
    kQualityAntiAliased,
    kQualityClearType,
  };

  char mFont[32] = "Arial";
  int mSize = 14; // pixels
  IColor mColor = COLOR_BLACK;
  IColor mTextEntryBGColor = DEFAULT_TEXT_ENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXT_ENTRY_FGCOLOR;
  EStyle mStyle = kStyleNormal;
  EAlign mAlign = kAlignCenter;
  int mOrientation = 0;
  EQuality mQuality = kQualityDefault;
  void* mCached = nullptr; // font made for this style, filled by the editor

  IText() = default;
  IText(int size, const IColor& color, const char* font, EStyle style, EAlign align, int orientation,
        EQuality quality)
    : mSize(size), mColor(color), mStyle(style), mAlign(align), mOrientation(orientation), mQuality(quality)
  {
    std::strncpy(mFont, font ? font : "", sizeof(mFont) - 1);
    mFont[sizeof(mFont) - 1] = '\0';
  }
};

// A picture strip of N frames; the bitmap itself belongs to the editor's process-wide cache.
struct IBitmap
{
  void* mData = nullptr; // the decoded bitmap, or null when the file could not be loaded
  int W = 0, H = 0;      // of the whole strip
  int N = 1;             // frames
  bool mFramesAreHorizontal = false;

  IBitmap() = default;
  IBitmap(void* data, int w, int h, int n = 1, bool horizontal = false)
    : mData(data), W(w), H(h), N(n), mFramesAreHorizontal(horizontal)
  {
  }
  int FrameHeight() const { return N > 0 ? H / N : H; }
};
