/*
 * Checks cStandardPrefixDictionary.FormatValue. Values get one decimal, and a k to E prefix only
 * for magnitudes above 1000. For a short field the decimal is dropped with rounding before the
 * text is finally cut.
 */
#include "CPrefixDictionary.h"

#include <gtest/gtest.h>

TEST(CPrefixDictionary, ScalesMagnitudesOver1000ByTheLargestPrefixBelowThem)
{
  const struct
  {
    double value;
    std::size_t maxChars;
    const char* text;
  } cases[] = {
    {0.0, 31, "0.0"},      {999.94, 31, "999.9"},    {1000.0, 31, "1000.0"}, // not over 1000
    {1500.0, 31, "1.5k"},  {-21500.0, 31, "-21.5k"}, {1e6, 31, "1000.0k"}, // the factor must lie below the magnitude
    {2.5e6, 31, "2.5M"},   {7e9, 31, "7.0G"},        {7e12, 31, "7.0T"},     {7e15, 31, "7.0P"}, {7e18, 31, "7.0E"},
    {7e21, 31, "7000.0E"}, // no prefix beyond "E"
    {21500.0, 5, "21.5k"}, {21500.0, 4, "22k"},      {21500.0, 2, "22"},     {21500.0, 0, ""},   {-90.0, 4, "-90"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(cStandardPrefixDictionary.FormatValue(c.value, c.maxChars), c.text) << c.value << " at " << c.maxChars;
  }
}
