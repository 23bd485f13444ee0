/*
 * Tests NameThatFits on newline-separated alternatives: the first one that fits maxChars is taken,
 * otherwise the last one is cut to maxChars. At 12 the 13-character first name of bypass is passed
 * over for MastrByp. At 2 nothing fits, so Byp becomes By.
 */
#include "NamesText.h"

#include <gtest/gtest.h>

TEST(NamesText, FirstNameThatFitsElseLastNameCut)
{
  const char* const bypass = "Master Bypass\nMastrByp\nMByp\nByp";
  const struct
  {
    const char* text;
    std::size_t maxChars;
    const char* name;
  } cases[] = {
    {"Droskavel\nDroskavel", 31, "Droskavel"},
    {"Droskavel\nDroskavel", 9, "Droskavel"},
    {"Droskavel\nDroskavel", 8, "Droskave"},
    {"Droskavel\nDroskavel", 4, "Dros"},
    {"Droskavel\nDroskavel", 0, ""},
    {"Quorvane", 8, "Quorvane"},
    {"Quorvane", 5, "Quorv"},
    {bypass, 13, "Master Bypass"},
    {bypass, 12, "MastrByp"},
    {bypass, 8, "MastrByp"},
    {bypass, 7, "MByp"},
    {bypass, 3, "Byp"},
    {bypass, 2, "By"},
    {"Long name\nShort\nTiny", 5, "Short"},
    {"", 4, ""},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(NameThatFits(c.text, c.maxChars), c.name) << c.text << " at " << c.maxChars;
  }
}
