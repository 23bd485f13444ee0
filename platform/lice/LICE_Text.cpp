#include "LICE_Text.h"

#include "CachedFont.h"
#include "FontMatch.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>

namespace
{

// Every font made in the process, kept until the process ends. The lock also serialises
// face creation on the shared rasteriser library and the font matching calls.
class FontCache
{
public:
  ~FontCache()
  {
    mFonts.clear(); // faces go before their library
    if (mLibrary) FT_Done_FreeType(mLibrary);
  }

  LICE_CachedFont* Get(const char* name, int pixelSize, int flags)
  {
    std::lock_guard<std::mutex> lock(mLock);
    try
    {
      Key key(name, pixelSize, flags);
      auto found = mFonts.find(key);
      if (found != mFonts.end()) return found->second.get();
      std::unique_ptr<LICE_CachedFont> font = Make(name, pixelSize, flags);
      LICE_CachedFont* result = font.get();
      mFonts.emplace(std::move(key), std::move(font));
      return result;
    }
    catch (const std::bad_alloc&)
    {
      return nullptr;
    }
  }

private:
  using Key = std::tuple<std::string, int, int>; // name, pixel size, flags

  // Null when no font can be made; throws std::bad_alloc when memory runs out, so that a
  // shortage is not remembered as a font that cannot be made.
  std::unique_ptr<LICE_CachedFont> Make(const char* name, int pixelSize, int flags)
  {
    if (!mLibrary && FT_Init_FreeType(&mLibrary) != 0)
    {
      mLibrary = nullptr;
      return nullptr;
    }
    FontFile file;
    if (!FindFontFile(name, pixelSize, (flags & LICE_FONT_BOLD) != 0, (flags & LICE_FONT_ITALIC) != 0, &file))
      return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(mLibrary, file.path.c_str(), file.index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    {
      FT_Done_Face(face);
      return nullptr;
    }
    try
    {
      return std::unique_ptr<LICE_CachedFont>(new LICE_CachedFont(face, (flags & LICE_FONT_ANTIALIAS) != 0));
    }
    catch (const std::bad_alloc&)
    {
      FT_Done_Face(face);
      throw;
    }
  }

  std::mutex mLock;
  FT_Library mLibrary = nullptr;                          // made with the first font
  std::map<Key, std::unique_ptr<LICE_CachedFont>> mFonts; // null entries: fonts that cannot be made
};

FontCache& Cache()
{
  static FontCache cache;
  return cache;
}

// Floor of v / 2, so that centring rounds the same way on both sides of zero.
long long FloorHalf(long long v)
{
  return v >= 0 ? v / 2 : -((1 - v) / 2);
}

} // namespace

LICE_CachedFont* LICE_GetCachedFont(const char* name, int pixelSize, int flags)
{
  if (!name || pixelSize < 1 || pixelSize > kLiceMaxFontPixels) return nullptr;
  flags &= LICE_FONT_BOLD | LICE_FONT_ITALIC | LICE_FONT_ANTIALIAS;
  return Cache().Get(name, pixelSize, flags);
}

bool LICE_DrawText(LICE_IBitmap* dest, LICE_CachedFont* font, const char* text, LICE_Rect* rect, LICE_TextAlign align,
                   LICE_pixel color, const LICE_Rect* clip, bool measure)
{
  if (!font || !rect) return false;
  if (!text) text = "";
  int w = 0, h = 0;
  font->Measure(text, &w, &h);
  if (measure)
  {
    rect->right = static_cast<int>(std::min<long long>(static_cast<long long>(rect->left) + w, INT_MAX));
    rect->bottom = static_cast<int>(std::min<long long>(static_cast<long long>(rect->top) + h, INT_MAX));
    return true;
  }
  if (!dest || w == 0) return true;
  font->Draw(*dest, text, LICE_TextLeft(*rect, w, align), rect->top, color, clip);
  return true;
}

long long LICE_TextLeft(const LICE_Rect& rect, long long w, LICE_TextAlign align)
{
  if (align == LICE_TEXT_CENTER) return rect.left + FloorHalf(static_cast<long long>(rect.right) - rect.left - w);
  return align == LICE_TEXT_RIGHT ? static_cast<long long>(rect.right) - w : rect.left;
}
