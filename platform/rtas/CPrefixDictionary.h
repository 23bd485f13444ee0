// Decimal prefixes for the text of a continuous value, and that text itself.
// Constant data and pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>

struct SDecimalPrefix
{
  const char* mLetter; // "" for no prefix
  double mFactor;      // 1, 1e3, 1e6, ...
};

class CPrefixDictionary
{
public:
  // The entries in ascending order of factor; the array must outlive the dictionary.
  template <std::size_t N>
  constexpr CPrefixDictionary(const SDecimalPrefix (&entries)[N]) : mEntries(entries), mCount(N)
  {
  }

  // The text of a plain value in at most maxChars characters: one decimal, no decimal
  // when that does not fit, and that text cut to maxChars when even it does not fit.
  // A magnitude over 1000 is divided by the largest factor of 1000 or more that lies
  // below it, and that prefix's letter follows the number (21500 → "21.5k").
  std::string FormatValue(double value, std::size_t maxChars) const;

private:
  const SDecimalPrefix* mEntries;
  std::size_t mCount;
};

inline constexpr SDecimalPrefix kStandardDecimalPrefixes[] = {
  {"", 1.0}, {"k", 1e3}, {"M", 1e6}, {"G", 1e9}, {"T", 1e12}, {"P", 1e15}, {"E", 1e18},
};

// The decimal prefixes from no prefix up to "E".
inline constexpr CPrefixDictionary cStandardPrefixDictionary{kStandardDecimalPrefixes};
