#include "FourCharCode.h"
#include "RTASHostInterface.h"

#include <gtest/gtest.h>

TEST(FourCharCode, FirstCharacterInMostSignificantByte)
{
  static_assert(MakeFourCharCode("zkvp") == 0x7A6B7670u, "plug-in ID");
  static_assert(MakeFourCharCode("zkmq") == 0x7A6B6D71u, "maker ID");
  static_assert(MakeFourCharCode("EFN1") == 0x45464E31u, "type ID");
  static_assert(MakeFourCharCode(" ld ") == 0x206C6420u, "control ID base");
  static_assert(RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p') == MakeFourCharCode("zkvp"), "C macro agrees");
  SUCCEED();
}

TEST(FourCharCode, PrintsCharactersFirstToLast)
{
  const struct
  {
    uint32_t code;
    const char* text;
  } cases[] = {
    {MakeFourCharCode("zkvp"), "zkvp"},
    {MakeFourCharCode("EFN2"), "EFN2"},
    {MakeFourCharCode(" ld "), " ld "},
    {0x206C642Cu, " ld,"},
    {0x00FF4142u, "\\x00\\xFFAB"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(FourCharCodeToString(c.code), c.text) << std::hex << c.code;
  }
}
