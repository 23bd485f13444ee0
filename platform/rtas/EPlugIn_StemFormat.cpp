/*
 * Looks up a format's channel count in a table after first handling the none value and numbers out
 * of range.
 */
#include "EPlugIn_StemFormat.h"

int StemFormatChannelCount(int32_t format)
{
  // Indexed by format 0 to 12.
  static const int kChannels[] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8, 7, 8};
  if (format == ePlugIn_StemFormat_None)
  {
    return 0;
  }
  if (format < 0 || format > ePlugIn_StemFormat_Last)
  {
    return -1;
  }
  return kChannels[format];
}
