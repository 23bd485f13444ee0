// Channel layouts by number, in which an effect type declares its audio inputs and
// outputs. Pure data and function; any thread.
#pragma once

#include <cstdint>

enum EPlugIn_StemFormat : int32_t
{
  ePlugIn_StemFormat_None = -1,
  ePlugIn_StemFormat_Mono = 0,
  ePlugIn_StemFormat_Stereo = 1,
  ePlugIn_StemFormat_LCR = 2,
  ePlugIn_StemFormat_LCRS = 3,
  ePlugIn_StemFormat_Quad = 4,
  ePlugIn_StemFormat_5dot0 = 5,
  ePlugIn_StemFormat_5dot1 = 6,
  ePlugIn_StemFormat_6dot0 = 7,
  ePlugIn_StemFormat_6dot1 = 8,
  ePlugIn_StemFormat_7dot0A = 9,
  ePlugIn_StemFormat_7dot1A = 10,
  ePlugIn_StemFormat_7dot0B = 11,
  ePlugIn_StemFormat_7dot1B = 12,
  ePlugIn_StemFormat_Last = ePlugIn_StemFormat_7dot1B,
};

// The most channels any format carries.
constexpr int kMaxStemFormatChannels = 8;

// Channels the format carries: 0 for none (-1), -1 for a number that is no format.
int StemFormatChannelCount(int32_t format);
