/*
 * Captures an editor instance's picture off screen and encodes the ARGB pixels as a PNG in memory
 * before writing the file. TakeSnapshot chains the editor calls, running each one only while all
 * earlier ones succeeded, and can click a pop-up panel open before the capture and shut after it.
 * WritePng hands Encode's bytes to WriteWholeFile.
 */
#include "Snapshot.h"

#include "EditorInstance.h"
#include "OutputFile.h"
#include "Results.h"

#include <png.h>

namespace
{
// Where the closed panel takes the click that opens it (inside its target area), and
// where the open one takes the click that closes it (inside its picture).
constexpr int32_t kPanelX = 210, kPanelY = 10;
constexpr int32_t kOpenPanelX = 260, kOpenPanelY = 200;

RTASResult Click(const RTASHostInterface& api, int32_t p, int32_t x, int32_t y)
{
  // The button-up is sent only after a successful button-down, and the first failure is returned.
  const RTASResult result = api.EditorMouseDown(p, x, y, kRTASModLeft);
  return result < 0 ? result : api.EditorMouseUp(p, x, y, kRTASModLeft);
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try
  {
    out->insert(out->end(), data, data + length);
  }
  catch (...)
  {
    // png_error long-jumps back to the setjmp in Encode, which then returns false.
    png_error(png, "out of memory"); // no exception may cross libpng
  }
}

void NoFlush(png_structp) {}

// Encodes into memory; false when libpng fails (it reports through a long jump).
bool Encode(int width, int height, const uint32_t* argb, std::vector<uint8_t>& out)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info)
  {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  // Any later libpng error lands here; both structures are freed and false is returned.
  if (setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      // Each 0xAARRGGBB word becomes the bytes R, G, B, A, the order that PNG's RGBA rows use.
      const uint32_t p = argb[static_cast<size_t>(y) * width + x];
      row[4 * x + 0] = static_cast<uint8_t>(p >> 16);
      row[4 * x + 1] = static_cast<uint8_t>(p >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(p);
      row[4 * x + 3] = static_cast<uint8_t>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
} // namespace

bool TakeSnapshot(EditorInstance& instance, bool panelOpen, std::vector<uint32_t>& pixels, std::string& error)
{
  const RTASHostInterface& api = instance.Api();
  const int32_t p = instance.Process();
  std::vector<uint32_t> picture(static_cast<size_t>(instance.Width()) * instance.Height());
  RTASRect drawn{};
  RTASResult result = api.OpenEditor(p);
  // Each step runs only if every step before it succeeded, so the first failure is the one
  // reported.
  if (result >= 0 && panelOpen) result = Click(api, p, kPanelX, kPanelY);
  if (result >= 0) result = api.EditorIdle(p, &drawn);
  if (result >= 0) result = api.GetEditorPixels(p, nullptr, picture.data(), static_cast<int32_t>(picture.size()));
  // The panel is no part of the state: the instance is left as it was.
  if (result >= 0 && panelOpen) result = Click(api, p, kOpenPanelX, kOpenPanelY);
  // The editor is closed whatever happened, and a failed close is reported only when nothing
  // failed before it.
  const RTASResult closed = api.CloseEditor(p);
  if (result >= 0) result = closed;
  if (result < 0)
  {
    error = "cannot draw the editor: " + ResultText(result);
    return false;
  }
  // The caller's pixels change only on success.
  pixels.swap(picture);
  return true;
}

bool WritePng(const std::string& path, int width, int height, const uint32_t* argb, std::string& error)
{
  std::vector<uint8_t> encoded;
  // Sizes of zero or below are refused before libpng sees them.
  if (width <= 0 || height <= 0 || !Encode(width, height, argb, encoded))
  {
    error = "cannot encode the picture for '" + path + "'";
    return false;
  }
  return WriteWholeFile(path, encoded.data(), encoded.size(), error);
}
