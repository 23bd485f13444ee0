// 32-bit bitmaps: pixels are uint32 0xAARRGGBB with straight (not premultiplied) alpha,
// stored row by row from the top. Threading: a bitmap has no lock; whoever draws into or
// resizes it serialises access. Distinct bitmaps may be used on distinct threads.
#pragma once

#include <cstdint>
#include <vector>

using LICE_pixel = std::uint32_t;

constexpr LICE_pixel LICE_ARGB(int a, int r, int g, int b)
{
  return (LICE_pixel(a & 0xFF) << 24) | (LICE_pixel(r & 0xFF) << 16) | (LICE_pixel(g & 0xFF) << 8) |
    LICE_pixel(b & 0xFF);
}
constexpr int LICE_GETA(LICE_pixel p)
{
  return int(p >> 24);
}
constexpr int LICE_GETR(LICE_pixel p)
{
  return int((p >> 16) & 0xFF);
}
constexpr int LICE_GETG(LICE_pixel p)
{
  return int((p >> 8) & 0xFF);
}
constexpr int LICE_GETB(LICE_pixel p)
{
  return int(p & 0xFF);
}

// Largest bitmap accepted anywhere in the layer (resizing, PNG decoding).
constexpr int kLiceMaxSide = 16384;             // pixels per side
constexpr long long kLiceMaxPixels = 1LL << 26; // width × height, 256 MB of pixels

// A rectangle in pixels; right and bottom are exclusive. Empty when right <= left or bottom <= top.
struct LICE_Rect
{
  int left = 0, top = 0, right = 0, bottom = 0;

  LICE_Rect() = default;
  LICE_Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
};

class LICE_IBitmap
{
public:
  virtual ~LICE_IBitmap() = default;

  // First pixel of the top row; null for a 0 × 0 bitmap. Row y starts at GetBits() + y * GetRowSpan().
  virtual LICE_pixel* GetBits() = 0;
  virtual const LICE_pixel* GetBits() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetRowSpan() const = 0; // pixels from one row to the next, >= width
  // Changes the size; see the implementation for what happens to the pixels. Returns false
  // (bitmap unchanged) for a negative or too large size or when memory runs out.
  virtual bool Resize(int w, int h) = 0;
};

// A bitmap in its own memory; its row span equals its width.
class LICE_MemBitmap : public LICE_IBitmap
{
public:
  // A size that Resize would refuse gives a 0 × 0 bitmap.
  explicit LICE_MemBitmap(int w = 0, int h = 0);
  LICE_MemBitmap(const LICE_MemBitmap&) = delete;
  LICE_MemBitmap& operator=(const LICE_MemBitmap&) = delete;

  LICE_pixel* GetBits() override { return mPixels.empty() ? nullptr : mPixels.data(); }
  const LICE_pixel* GetBits() const override { return mPixels.empty() ? nullptr : mPixels.data(); }
  int GetWidth() const override { return mWidth; }
  int GetHeight() const override { return mHeight; }
  int GetRowSpan() const override { return mWidth; }
  // The same size keeps the pixels; any other accepted size leaves every pixel 0. A width or
  // height of 0 gives a 0 × 0 bitmap.
  bool Resize(int w, int h) override;

private:
  int mWidth = 0;                  // pixels
  int mHeight = 0;                 // pixels
  std::vector<LICE_pixel> mPixels; // mWidth * mHeight, row by row
};

// True when w × h is an accepted bitmap size (both >= 0, within the limits above).
bool LICE_SizeAllowed(int w, int h);
