/*
 * Formats a continuous value with an optional decimal prefix taken from the dictionary's entries,
 * then drops the decimal and finally cuts the text until it fits maxChars.
 */
#include "CPrefixDictionary.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr double kPrefixThreshold = 1000.0; // magnitudes above this take a prefix

std::string Format(double value, int decimals, const char* letter)
{
  char text[400]; // wide enough for any finite double printed in full
  std::snprintf(text, sizeof text, "%.*f%s", decimals, value, letter);
  return text;
}
} // namespace

std::string CPrefixDictionary::FormatValue(double value, std::size_t maxChars) const
{
  const double magnitude = std::fabs(value);
  const SDecimalPrefix* prefix = nullptr;
  if (magnitude > kPrefixThreshold)
  {
    for (std::size_t i = 0; i < mCount; ++i)
    {
      // Factors under 1000 never qualify, and the ascending order leaves the last match as the
      // largest factor below the magnitude. 21500 keeps "k" because 1e6 is not below it, while
      // exactly 1000 takes no prefix.
      if (mEntries[i].mFactor >= kPrefixThreshold && mEntries[i].mFactor < magnitude)
      {
        prefix = &mEntries[i];
      }
    }
  }
  const double scaled = prefix ? value / prefix->mFactor : value;
  const char* letter = prefix ? prefix->mLetter : "";
  std::string text = Format(scaled, 1, letter);
  if (text.size() > maxChars)
  {
    text = Format(scaled, 0, letter);
  }
  return text.substr(0, maxChars);
}
