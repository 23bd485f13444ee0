/*
 * Decodes files built with PngBuilder through LICE_LoadPNGFromMemory and LICE_LoadPNG. It checks
 * the exact ARGB output for each colour type and bit depth, Adam7, and the widest accepted row.
 * Damaged or absurd files, every truncated prefix, every failed allocation, and unreadable files
 * must all give null.
 */
#include "LICE_PNG.h"

#include "PngBuilder.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace
{

// The caller owns the decoded bitmap through the returned pointer.
std::unique_ptr<LICE_MemBitmap> Decode(const Bytes& file)
{
  return std::unique_ptr<LICE_MemBitmap>(LICE_LoadPNGFromMemory(file.data(), file.size()));
}

// Reads through the row span, so any padding after each row is skipped.
std::vector<LICE_pixel> Pixels(const LICE_MemBitmap& bmp)
{
  std::vector<LICE_pixel> out;
  for (int y = 0; y < bmp.GetHeight(); ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x) out.push_back(bmp.GetBits()[y * bmp.GetRowSpan() + x]);
  return out;
}

// ---- every colour type and bit depth ----

struct FormatCase
{
  const char* name;
  PngImage image;
  std::vector<LICE_pixel> expected; // row by row
};

constexpr LICE_pixel kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// Worked examples: Palette4WithTrns unpacks 0x20, 0x10 high nibble first into indexes 2, 0, 1, and
// index 2 is opaque because tRNS holds only two entries. Grey2 unpacks 0x1B into 0, 1, 2, 3,
// scaled by 85 to 0x00, 0x55, 0xAA, 0xFF. The 16-bit formats keep only the high byte of each
// sample.
const FormatCase kFormats[] = {
  {"Rgba8",
   {2, 2, 8, 6, false, {10, 20, 30, 40, 50, 60, 70, 80, 255, 0, 0, 255, 0, 0, 0, 0}, {}, {}},
   {LICE_ARGB(40, 10, 20, 30), LICE_ARGB(80, 50, 60, 70), LICE_ARGB(255, 255, 0, 0), 0}},
  {"Rgb8", {3, 1, 8, 2, false, {1, 2, 3, 200, 100, 50, 255, 255, 255}, {}, {}}, {0xFF010203u, 0xFFC86432u, kWhite}},
  {"Rgb8ColourKey",
   {2, 1, 8, 2, false, {2, 4, 6, 2, 4, 7}, {}, {0, 2, 0, 4, 0, 6}},
   {LICE_ARGB(0, 2, 4, 6), LICE_ARGB(255, 2, 4, 7)}},
  // The key is compared at 16 bits, before the samples lose their low byte.
  {"Rgb16ColourKey",
   {2,
    1,
    16,
    2,
    false,
    {0x12, 0x34, 0, 0, 0xFF, 0xFF, 0x12, 0x35, 0, 0, 0xFF, 0xFF},
    {},
    {0x12, 0x34, 0, 0, 0xFF, 0xFF}},
   {LICE_ARGB(0, 0x12, 0, 0xFF), LICE_ARGB(255, 0x12, 0, 0xFF)}},
  // Palette entries past the end of tRNS are opaque.
  {"Palette8WithTrns",
   {4, 1, 8, 3, false, {0, 1, 2, 1}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128}},
   {LICE_ARGB(0, 255, 0, 0), LICE_ARGB(128, 0, 255, 0), LICE_ARGB(255, 0, 0, 255), LICE_ARGB(128, 0, 255, 0)}},
  {"Palette4WithTrns",
   {3, 1, 4, 3, false, {0x20, 0x10}, {255, 0, 0, 0, 255, 0, 9, 8, 7}, {0, 128}},
   {LICE_ARGB(255, 9, 8, 7), LICE_ARGB(0, 255, 0, 0), LICE_ARGB(128, 0, 255, 0)}},
  {"Palette1", {3, 1, 1, 3, false, {0xA0}, {1, 2, 3, 4, 5, 6}, {}}, {0xFF040506u, 0xFF010203u, 0xFF040506u}},
  // Rows of 10 one-bit pixels are padded to two bytes each.
  {"Grey1",
   {10, 2, 1, 0, false, {0xB3, 0x80, 0x00, 0x40}, {}, {}},
   {kWhite, kBlack, kWhite, kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack,
    kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}},
  {"Grey2", {4, 1, 2, 0, false, {0x1B}, {}, {}}, {kBlack, 0xFF555555u, 0xFFAAAAAAu, kWhite}},
  {"Grey4", {2, 1, 4, 0, false, {0x3F}, {}, {}}, {0xFF333333u, kWhite}},
  {"Grey8GreyKey", {2, 1, 8, 0, false, {7, 8}, {}, {0, 7}}, {LICE_ARGB(0, 7, 7, 7), 0xFF080808u}},
  {"GreyAlpha8", {2, 1, 8, 4, false, {100, 50, 0, 255}, {}, {}}, {LICE_ARGB(50, 100, 100, 100), kBlack}},
  {"Grey16", {1, 1, 16, 0, false, {0x9A, 0xBC}, {}, {}}, {0xFF9A9A9Au}},
  {"GreyAlpha16", {1, 1, 16, 4, false, {0x10, 0xFF, 0xC0, 0x00}, {}, {}}, {LICE_ARGB(0xC0, 0x10, 0x10, 0x10)}},
  {"Rgb16", {1, 1, 16, 2, false, {0x12, 0xFF, 0x34, 0x80, 0x56, 0x00}, {}, {}}, {0xFF123456u}},
  {"Rgba16",
   {1, 1, 16, 6, false, {0xAB, 0xCD, 0x01, 0x02, 0xFE, 0xFF, 0x80, 0x7F}, {}, {}},
   {LICE_ARGB(0x80, 0xAB, 0x01, 0xFE)}},
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
  *os << c.name;
}

class PngFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(PngFormat, DecodesToArgb)
{
  const FormatCase& c = GetParam();
  auto bmp = Decode(EncodePng(c.image));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->GetWidth(), c.image.width);
  EXPECT_EQ(bmp->GetHeight(), c.image.height);
  EXPECT_EQ(Pixels(*bmp), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Png, PngFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// An image whose every pixel differs, in 8-bit RGBA, as samples and as expected pixels.
PngImage Gradient(int w, int h, std::vector<LICE_pixel>* expected)
{
  PngImage s{w, h, 8, 6, false, {}, {}, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const int a = (x * 30 + y * 7) & 0xFF, r = x * 20, g = y * 30, b = x + y;
      s.samples.insert(s.samples.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)});
      expected->push_back(LICE_ARGB(a, r, g, b));
    }
  return s;
}

TEST(Png, InterlacedImageMatchesItsPixels)
{
  // 9 × 7 leaves some Adam7 passes with one column or row only.
  std::vector<LICE_pixel> expected;
  PngImage image = Gradient(9, 7, &expected);
  image.interlaced = true;
  auto bmp = Decode(EncodePng(image));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(Pixels(*bmp), expected);
}

TEST(Png, WidestAcceptedRowDecodes)
{
  // One row of kLiceMaxSide RGB pixels. Only the last pixel is checked, to show the whole row
  // arrived.
  PngImage image{kLiceMaxSide, 1, 8, 2, false, Bytes(static_cast<size_t>(kLiceMaxSide) * 3, 0x40), {}, {}};
  auto bmp = Decode(EncodePng(image));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->GetWidth(), kLiceMaxSide);
  EXPECT_EQ(bmp->GetBits()[kLiceMaxSide - 1], 0xFF404040u);
}

// ---- damaged and absurd input ----

struct BadCase
{
  const char* name;
  // Builds the bytes when the case runs.
  std::function<Bytes()> make;
};

Bytes SmallValid()
{
  std::vector<LICE_pixel> unused;
  return EncodePng(Gradient(8, 8, &unused));
}

// A file with the given header and image data as one IDAT chunk.
Bytes FileWith(const Bytes& ihdr, const Bytes& idat)
{
  Bytes f = Signature();
  Append(f, Chunk("IHDR", ihdr));
  Append(f, Chunk("IDAT", idat));
  Append(f, Chunk("IEND", {}));
  return f;
}

// Offset of the first byte of the named chunk's data.
size_t ChunkData(const Bytes& file, const char* type)
{
  // The walk starts after the 8-byte signature, and each chunk spans 12 bytes plus its data:
  // length, type, data and CRC. The result is 0 when the type is absent, which can never be a data
  // offset.
  for (size_t pos = 8; pos + 8 <= file.size();)
  {
    const size_t len =
      (size_t(file[pos]) << 24) | (size_t(file[pos + 1]) << 16) | (size_t(file[pos + 2]) << 8) | file[pos + 3];
    if (std::string(file.begin() + long(pos + 4), file.begin() + long(pos + 8)) == type) return pos + 8;
    pos += 12 + len;
  }
  return 0;
}

const BadCase kBad[] = {
  {"Garbage", [] { return Bytes(64, 0xAB); }},
  {"SignatureOnly", [] { return Signature(); }},
  {"HeaderWithoutImageData",
   [] {
     Bytes f = Signature();
     Append(f, Chunk("IHDR", IhdrData(8, 8, 8, 6, 0)));
     return f;
   }},
  {"TruncatedInImageData",
   [] {
     Bytes f = SmallValid();
     // Cuts the file 40 bytes into the image data.
     f.resize(ChunkData(f, "IDAT") + 40);
     return f;
   }},
  {"BadHeaderCrc",
   [] {
     Bytes f = SmallValid();
     // IHDR data is 13 bytes, so this flips a bit in its CRC.
     f[ChunkData(f, "IHDR") + 13] ^= 0x01;
     return f;
   }},
  {"BadImageDataCrc",
   [] {
     Bytes f = SmallValid();
     const size_t data = ChunkData(f, "IDAT");
     // Only the low two bytes of the IDAT length are read; the 8 × 8 image's data fits in them.
     // data + len is then the first CRC byte.
     const size_t len = (size_t(f[data - 6]) << 8) | f[data - 5];
     f[data + len] ^= 0x80;
     return f;
   }},
  {"AbsurdSize", [] { return FileWith(IhdrData(100000, 100000, 8, 6, 0), ZlibStored(Bytes(401, 0))); }},
  {"OneColumnTooWide",
   [] { return FileWith(IhdrData(kLiceMaxSide + 1, 1, 8, 0, 0), ZlibStored(Bytes(kLiceMaxSide + 2, 0))); }},
  {"HugeDeclaredSize", [] { return FileWith(IhdrData(0x7FFFFFFF, 0x7FFFFFFF, 8, 6, 0), ZlibStored({0})); }},
  {"ZeroWidth", [] { return FileWith(IhdrData(0, 4, 8, 6, 0), ZlibStored({0})); }},
  {"BitDepthNotAllowedForRgb",
   [] {
     // PNG allows only bit depths of 8 and 16 for RGB.
     return FileWith(IhdrData(2, 1, 4, 2, 0), ZlibStored({0, 0, 0, 0}));
   }},
  {"UnknownInterlaceMethod",
   [] {
     // Only interlace methods 0 and 1 exist.
     return FileWith(IhdrData(1, 1, 8, 0, 2), ZlibStored({0, 0}));
   }},
  {"PaletteMissing",
   [] {
     // Colour type 3 needs a PLTE chunk.
     return FileWith(IhdrData(2, 1, 8, 3, 0), ZlibStored({0, 0, 0}));
   }},
  {"TooLittleImageData", [] { return FileWith(IhdrData(8, 8, 8, 6, 0), ZlibStored(Bytes(33, 0))); }},
  {"InvalidDeflateBlock",
   [] {
     // 0x07 sets the last-block bit with block type 3, which deflate reserves.
     return FileWith(IhdrData(2, 2, 8, 0, 0), {0x78, 0x01, 0x07, 0xFF, 0xFF, 0, 0, 0, 0});
   }},
};

void PrintTo(const BadCase& c, std::ostream* os)
{
  *os << c.name;
}

class PngBad : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(PngBad, GivesNull)
{
  const Bytes file = GetParam().make();
  EXPECT_EQ(Decode(file), nullptr);
  // The same bytes from a copy of exactly their size, so any read past the end is caught.
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[file.size()]);
  std::copy(file.begin(), file.end(), exact.get());
  EXPECT_EQ(std::unique_ptr<LICE_MemBitmap>(LICE_LoadPNGFromMemory(exact.get(), file.size())), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Png, PngBad, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(Png, EmptyOrNullInputGivesNull)
{
  const std::uint8_t byte = 0x89;
  // Zero length with a valid pointer, a null pointer with a length, and a null path.
  EXPECT_EQ(LICE_LoadPNGFromMemory(&byte, 0), nullptr);
  EXPECT_EQ(LICE_LoadPNGFromMemory(nullptr, 100), nullptr);
  EXPECT_EQ(LICE_LoadPNG(nullptr), nullptr);
}

TEST(Png, EveryTruncationGivesNull)
{
  const Bytes file = SmallValid();
  // Up to the end of the image data every prefix lacks something the image needs.
  const size_t imageEnd = ChunkData(file, "IEND") - 8;
  for (size_t n = 1; n < imageEnd; ++n)
  {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[n]);
    std::copy(file.begin(), file.begin() + long(n), exact.get());
    EXPECT_EQ(std::unique_ptr<LICE_MemBitmap>(LICE_LoadPNGFromMemory(exact.get(), n)), nullptr) << n << " bytes";
  }
}

TEST(Png, RunningOutOfMemoryAtAnyStepGivesNull)
{
  const Bytes file = SmallValid();
  // Same stepping as in the font tests: before failAt passes the allocation count, each failure
  // must give null. After that, decoding must succeed.
  for (long failAt = 1; failAt < 100; ++failAt)
  {
    std::unique_ptr<LICE_MemBitmap> bmp;
    long count = 0;
    {
      AllocationProbe probe(failAt);
      bmp.reset(LICE_LoadPNGFromMemory(file.data(), file.size()));
      count = probe.Count();
    }
    if (failAt > count)
    {
      EXPECT_NE(bmp, nullptr); // nothing failed any more
      return;
    }
    EXPECT_EQ(bmp, nullptr) << "allocation " << failAt;
  }
  FAIL() << "decoding kept allocating";
}

// ---- files ----

class PngFile : public ::testing::Test
{
protected:
  std::string Write(const char* name, const Bytes& content)
  {
    // Files go in gtest's temporary directory with a fixed prefix, so TearDown can find and remove
    // them.
    const std::string path = ::testing::TempDir() + "lice_png_test_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f)
    {
      // Nothing is written for empty content, which leaves a zero-length file.
      if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
      std::fclose(f);
    }
    // Recorded even when opening failed; removing a path that does not exist is harmless.
    mWritten.push_back(path);
    return path;
  }
  void TearDown() override
  {
    for (const std::string& p : mWritten) std::remove(p.c_str());
  }
  std::vector<std::string> mWritten;
};

TEST_F(PngFile, LoadsLikeMemory)
{
  std::vector<LICE_pixel> expected;
  const std::string path = Write("good.png", EncodePng(Gradient(5, 3, &expected)));
  std::unique_ptr<LICE_MemBitmap> bmp(LICE_LoadPNG(path.c_str()));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(Pixels(*bmp), expected);
}

TEST_F(PngFile, UnreadableOrDamagedGivesNull)
{
  Bytes truncated = SmallValid();
  truncated.resize(truncated.size() / 2);
  const std::string bad = Write("truncated.png", truncated);
  const std::string empty = Write("empty.png", {});
  // A half-length file, an empty file, a missing file and the temporary directory itself, which is
  // not a file.
  for (const std::string& path :
       {bad, empty, ::testing::TempDir() + "lice_png_test_missing.png", ::testing::TempDir()})
    EXPECT_EQ(std::unique_ptr<LICE_MemBitmap>(LICE_LoadPNG(path.c_str())), nullptr) << path;
}

} // namespace
