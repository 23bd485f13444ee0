#include "LICE_PNG.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// libpng reports errors by longjmp into the function that called setjmp. The two functions that
// call setjmp below hold no objects with destructors and, after a longjmp, use no local they
// changed since setjmp; everything that must be freed lives in their callers, which a longjmp
// never skips.

namespace
{

// Owns the libpng read and info structures.
struct Decoder
{
  png_structp png = nullptr;
  png_infop info = nullptr;

  Decoder();
  ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  bool Ok() const { return png && info; }
};

[[noreturn]] void OnError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

Decoder::Decoder()
{
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (png) info = png_create_info_struct(png);
}

struct MemorySource
{
  const png_byte* data; // the whole file
  size_t size;          // bytes
  size_t pos;           // next byte to read
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count)
{
  MemorySource* src = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (count > src->size - src->pos) png_error(png, "unexpected end of data");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

// Reads the header and sets up the transforms that turn any format into A,R,G,B bytes, one
// byte each. On success stores the size in `width` and `height`.
bool ReadHeader(Decoder& d, int& width, int& height)
{
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_read_info(d.png, d.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(d.png, d.info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
  if (w > static_cast<png_uint_32>(kLiceMaxSide) || h > static_cast<png_uint_32>(kLiceMaxSide) ||
      !LICE_SizeAllowed(static_cast<int>(w), static_cast<int>(h)))
    return false;

  const bool hasTrns = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
  if (hasTrns) png_set_tRNS_to_alpha(d.png);
  if (depth == 16) png_set_strip_16(d.png);
  if (depth < 8) png_set_packing(d.png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(d.png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns)
    png_set_swap_alpha(d.png);
  else
    png_set_filler(d.png, 0xFF, PNG_FILLER_BEFORE);
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);

  // The row buffers are sized for 4 bytes a pixel; refuse anything the transforms did not reach.
  if (png_get_bit_depth(d.png, d.info) != 8 || png_get_channels(d.png, d.info) != 4 ||
      png_get_rowbytes(d.png, d.info) != static_cast<size_t>(w) * 4)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool ReadRows(Decoder& d, png_bytepp rows)
{
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_read_image(d.png, rows);
  return true;
}

// Decodes after the input has been attached to `d`.
LICE_MemBitmap* Decode(Decoder& d)
{
  int width = 0, height = 0;
  if (!ReadHeader(d, width, height)) return nullptr;

  std::unique_ptr<LICE_MemBitmap> bitmap;
  std::vector<png_bytep> rows;
  try
  {
    bitmap.reset(new LICE_MemBitmap());
    rows.resize(static_cast<size_t>(height));
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
  if (!bitmap->Resize(width, height) || bitmap->GetWidth() != width) return nullptr;
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(bitmap->GetBits() + static_cast<size_t>(y) * width);
  if (!ReadRows(d, rows.data())) return nullptr;

  // A,R,G,B bytes become native 0xAARRGGBB words, in place.
  LICE_pixel* p = bitmap->GetBits();
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i)
  {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p + i);
    p[i] = LICE_ARGB(b[0], b[1], b[2], b[3]);
  }
  return bitmap.release();
}

struct FileCloser
{
  void operator()(FILE* f) const { std::fclose(f); }
};

} // namespace

LICE_MemBitmap* LICE_LoadPNG(const char* path)
{
  if (!path) return nullptr;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return nullptr;
  Decoder d;
  if (!d.Ok()) return nullptr;
  png_init_io(d.png, file.get());
  return Decode(d);
}

LICE_MemBitmap* LICE_LoadPNGFromMemory(const void* data, size_t size)
{
  if (!data || size == 0) return nullptr;
  Decoder d;
  if (!d.Ok()) return nullptr;
  MemorySource src{static_cast<const png_byte*>(data), size, 0};
  png_set_read_fn(d.png, &src, ReadFromMemory);
  return Decode(d);
}
