// Finding a font file for a family name and style through fontconfig (internal to the layer).
// Threading: call with the font cache's lock held.
#pragma once

#include <string>

struct FontFile
{
  std::string path; // font file
  int index = 0;    // face within the file
};

// The installed font that best matches the family, size and style; an unknown family gives
// the machine's default (a sans font). Returns false when fontconfig finds no font file at all;
// throws std::bad_alloc when memory runs out.
bool FindFontFile(const char* family, int pixelSize, bool bold, bool italic, FontFile* out);
