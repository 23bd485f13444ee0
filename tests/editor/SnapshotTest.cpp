/*
 * Tests the editor's snapshot path: WritePng checked with a libpng reader in a scratch directory,
 * and TakeSnapshot on an EditorInstance created from the built bundle's Api, as a host would.
 * ReadPng decodes a file back to 0xAARRGGBB words, so a round trip compares whole vectors.
 * HostSnapshot loads the bundle before creating the instance and resets them in reverse order.
 * Pixel areas from snapshots taken under different control values show which region each state
 * change reaches and that an open panel leaves no trace once closed.
 */
#include "Bundle.h"
#include "EditorInstance.h"
#include "Snapshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
// Decodes an 8-bit RGBA PNG back into 0xAARRGGBB pixels; false when it is not one.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  // libpng reports errors by longjmp back here; setjmp then returns nonzero, so ok stays false and
  // cleanup still runs.
  if (!setjmp(png_jmpbuf(png)))
  {
    png_init_io(png, file);
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    // Only 8-bit RGBA is accepted; any other layout returns false after cleanup.
    if (png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA)
    {
      std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
      pixels.clear();
      for (int y = 0; y < height; ++y)
      {
        png_read_row(png, row.data(), nullptr);
        // Bytes R, G, B, A are packed as A<<24 | R<<16 | G<<8 | B, the layout the tests write.
        for (int x = 0; x < width; ++x)
          pixels.push_back(uint32_t(row[4 * x + 3]) << 24 | uint32_t(row[4 * x]) << 16 |
                           uint32_t(row[4 * x + 1]) << 8 | row[4 * x + 2]);
      }
      ok = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

class TempDir : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp fills in the trailing XXXXXX in place, so pattern holds the created path afterwards.
    char pattern[] = "/tmp/droskavel-editor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  // Removes the directory and everything in it; the path is single-quoted for the shell.
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string dir;
};

using PngFile = TempDir;

// The bundle loaded as the host loads it, with one editor instance.
class HostSnapshot : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    bundle = Bundle::Load(DROSKAVEL_BUNDLE_DIR, error);
    ASSERT_TRUE(bundle) << error;
    instance = EditorInstance::Create(bundle->Api(), 512, error);
    ASSERT_TRUE(instance) << error;
  }
  void TearDown() override
  {
    // The instance is reset before the bundle it was created from.
    instance.reset();
    bundle.reset();
  }
  std::vector<uint32_t> Snapshot(bool panelOpen = false)
  {
    std::vector<uint32_t> pixels;
    std::string error;
    EXPECT_TRUE(TakeSnapshot(*instance, panelOpen, pixels, error)) << error;
    // Snapshots are 541 by 580 pixels; Area steps through rows with that width of 541.
    EXPECT_EQ(pixels.size(), 541u * 580u);
    return pixels;
  }
  void Set(const char* name, int32_t controlValue)
  {
    // Looks the control up by name; an unknown name sets nothing and fails nothing.
    for (const ControlSpec& c : instance->Controls())
    {
      if (c.name == name)
      {
        ASSERT_EQ(instance->SetControl(c.index, controlValue), kRTASNoError);
      }
    }
  }
  static std::vector<uint32_t> Area(const std::vector<uint32_t>& pixels, int l, int t, int r, int b)
  {
    std::vector<uint32_t> out;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) out.push_back(pixels[static_cast<size_t>(y) * 541 + x]);
    return out;
  }
  std::unique_ptr<Bundle> bundle;
  std::unique_ptr<EditorInstance> instance;
};
} // namespace

TEST_F(PngFile, WritesThePixelsAsRgba)
{
  // A 3 by 2 image that includes half, zero and near-half alpha, so the round trip must keep every
  // colour byte exactly whatever the alpha.
  const std::vector<uint32_t> pixels = {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFF000001u, 0x7F123456u, 0xFFFFFFFFu};
  const std::string path = dir + "/picture.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, 3, 2, pixels.data(), error)) << error;
  int w = 0, h = 0;
  std::vector<uint32_t> back;
  ASSERT_TRUE(ReadPng(path, w, h, back));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, pixels);
}

TEST_F(PngFile, RefusesWhatItCannotWriteAndLeavesNothing)
{
  const uint32_t pixel = 0xFF000000u;
  std::string error;
  // A missing parent folder and a zero width both fail with a message, and the zero-width message
  // names the file.
  EXPECT_FALSE(WritePng(dir + "/no/such/folder/p.png", 1, 1, &pixel, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(WritePng(dir + "/empty.png", 0, 1, &pixel, error));
  EXPECT_NE(error.find("empty.png"), std::string::npos) << error;
  EXPECT_NE(access((dir + "/empty.png").c_str(), F_OK), 0);
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir + "')\"").c_str()), 0); // no temporary file either
}

TEST_F(HostSnapshot, ShowsTheStateItIsGiven)
{
  // The int32 minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int
  // literal.
  Set("Gain", -2147483647 - 1);
  const std::vector<uint32_t> gainMin = Snapshot();
  Set("Gain", 2147483647);
  const std::vector<uint32_t> gainMax = Snapshot();
  EXPECT_NE(Area(gainMin, 106, 110, 158, 162), Area(gainMax, 106, 110, 158, 162)); // the Gain knob
  EXPECT_EQ(Area(gainMin, 164, 110, 541, 580), Area(gainMax, 164, 110, 541, 580)); // and nothing right of it

  // The panel covers the middle when it is open; it is closed again afterwards.
  const std::vector<uint32_t> panel = Snapshot(true);
  // The open panel changes the middle rectangle, and the next plain snapshot matches the earlier
  // one pixel for pixel.
  EXPECT_NE(Area(panel, 164, 81, 374, 311), Area(gainMax, 164, 81, 374, 311));
  EXPECT_EQ(Snapshot(), gainMax);

  // The editor is closed again afterwards.
  EXPECT_EQ(instance->Api().EditorMouseDown(instance->Process(), 1, 1, kRTASModLeft), kRTASWrongState);
}

TEST(EditorInstance, RefusesABundleWithoutEditorEntries)
{
  std::string error;
  std::unique_ptr<Bundle> bundle = Bundle::Load(DROSKAVEL_BUNDLE_DIR, error);
  ASSERT_TRUE(bundle) << error;
  RTASHostInterface older = bundle->Api();
  // Cutting structSize at the offset of GetEditorSize makes the interface look as if it ends
  // before its editor entries.
  older.structSize = offsetof(RTASHostInterface, GetEditorSize);
  EXPECT_EQ(EditorInstance::Create(older, 512, error), nullptr);
  EXPECT_EQ(error, "the bundle is too old for the editor (its interface has no editor entries)");
}
