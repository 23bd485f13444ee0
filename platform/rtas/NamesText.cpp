/*
 * Returns the first line-feed-separated name of at most maxChars characters, scanning in order;
 * when none fits, the last name cut to maxChars.
 */
#include "NamesText.h"

std::string NameThatFits(const std::string& namesText, std::size_t maxChars)
{
  std::size_t start = 0;
  for (;;)
  {
    const std::size_t end = namesText.find('\n', start);
    // For "Volume\nVol" and maxChars 4, the lengths are 6 and then 3, so "Vol" is returned.
    const std::size_t length = (end == std::string::npos ? namesText.size() : end) - start;
    if (length <= maxChars)
    {
      return namesText.substr(start, length);
    }
    if (end == std::string::npos)
    {
      return namesText.substr(start, maxChars);
    }
    start = end + 1;
  }
}
