/*
 * Turns the library's result codes and four-character codes into short texts for messages; a code
 * with no text of its own falls back to its number.
 */
#include "Results.h"

std::string ResultText(RTASResult result)
{
  switch (result)
  {
    case kRTASNoError: return "no error";
    case kRTASNoSuchProcess: return "no such process (-7126)";
    case kRTASUnknownException: return "the plug-in failed (-7401)";
    case kRTASOutOfMemory: return "out of memory (-9006)";
    case kRTASBadArgument: return "bad argument (-7450)";
    case kRTASNoSuchType: return "no such effect type (-7451)";
    case kRTASWrongState: return "not allowed now (-7452)";
    case kRTASCreateFailed: return "the plug-in created nothing (-7453)";
    case kRTASNotLoaded: return "the bundle is not loaded (-7454)";
    case kRTASNoSuchControl: return "no such control (-7455)";
    case kRTASBadChunk: return "the saved-state record was refused (-7157)";
    default: return "error " + std::to_string(result);
  }
}

std::string FourCharText(uint32_t code)
{
  std::string s;
  // Shifts of 24, 16, 8 and 0 put the most significant byte first, and any byte outside printable
  // ASCII shows as '?', so the text always has four characters.
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}
