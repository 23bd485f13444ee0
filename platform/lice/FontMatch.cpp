#include "FontMatch.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <memory>

namespace
{

// fontconfig keeps process-wide state from its first use on, which nothing may tear down
// while others in the process could use it. Were it unloaded with the bundle, all of that
// would be stranded, and a host that loads the bundle again would build it anew: once
// used, it stays loaded.
void KeepFontconfigLoaded()
{
  static const bool kept = [] {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&FcPatternCreate), &info) && info.dli_fname)
      dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
  }();
  (void)kept;
}

struct PatternDeleter
{
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

} // namespace

bool FindFontFile(const char* family, int pixelSize, bool bold, bool italic, FontFile* out)
{
  KeepFontconfigLoaded();
  Pattern pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return false;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  out->path = reinterpret_cast<const char*>(file);
  out->index = index;
  return true;
}
