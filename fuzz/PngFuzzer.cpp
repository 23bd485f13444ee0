// Artwork decoding: any bytes give null or a whole bitmap within the layer's limits,
// never a crash or a read outside the bytes given.
#include "FuzzCheck.h"
#include "LICE_PNG.h"

#include <memory>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::unique_ptr<LICE_MemBitmap> bitmap(LICE_LoadPNGFromMemory(data, size));
  if (!bitmap) return 0;
  const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  FUZZ_CHECK(w >= 1 && h >= 1 && w <= kLiceMaxSide && h <= kLiceMaxSide);
  FUZZ_CHECK(static_cast<long long>(w) * h <= kLiceMaxPixels);
  FUZZ_CHECK(bitmap->GetRowSpan() == w && bitmap->GetBits() != nullptr);
  // Every pixel is there to be read (a sanitizer sees a short buffer).
  const LICE_pixel* p = bitmap->GetBits();
  LICE_pixel mix = 0;
  for (long long i = 0, n = static_cast<long long>(w) * h; i < n; ++i) mix ^= p[i];
  volatile LICE_pixel sink = mix;
  (void)sink;
  return 0;
}

#ifdef DROSKAVEL_LIBFUZZER
// libpng refuses a critical chunk whose CRC is wrong, so most blind mutations would stop
// at the first check: after mutating, give every whole chunk its correct CRC.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 8 == 0) return size; // sometimes leave a CRC broken
  for (size_t pos = 8; pos + 12 <= size;)
  {
    const size_t length = (size_t(data[pos]) << 24) | (size_t(data[pos + 1]) << 16) | (size_t(data[pos + 2]) << 8) |
      size_t(data[pos + 3]);
    if (length > size - pos - 12) break;
    const uLong crc = crc32(0, data + pos + 4, static_cast<uInt>(length + 4));
    uint8_t* out = data + pos + 8 + length;
    out[0] = uint8_t(crc >> 24);
    out[1] = uint8_t(crc >> 16);
    out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    pos += length + 12;
  }
  return size;
}
#endif
