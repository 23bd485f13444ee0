/*
 * Prints a code's four bytes, highest first: printable ASCII as is and any other byte as \xNN, so
 * 0x41420A43 gives AB\x0AC.
 */
#include "FourCharCode.h"

#include <cstdio>

std::string FourCharCodeToString(uint32_t code)
{
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const unsigned byte = (code >> shift) & 0xFFu;
    if (byte >= 0x20 && byte < 0x7F)
    {
      text += static_cast<char>(byte);
    }
    else
    {
      // Four characters plus the terminator.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}
