#include "FourCharCode.h"
#include "RTASHostInterface.h"

#include <gtest/gtest.h>

TEST(FourCharCode, FirstCharacterInMostSignificantByte)
{
  const struct
  {
    char text[5];
    uint32_t code;
  } cases[] = {
    {"zkvp", 0x7A6B7670u},             // plug-in ID
    {"zkmq", 0x7A6B6D71u},             // maker ID
    {"EFN1", 0x45464E31u},             // type ID
    {" ld ", 0x206C6420u},             // control ID base
    {"\x41\x80\x42\xFF", 0x418042FFu}, // bytes above 127 are not sign-extended into the others
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(MakeFourCharCode(c.text), c.code) << std::hex << c.code;
    EXPECT_EQ(RTAS_FOUR_CHAR_CODE(c.text[0], c.text[1], c.text[2], c.text[3]), c.code) << std::hex << c.code;
  }
  // Usable where a constant is needed, as the plug-in's identity is.
  static_assert(MakeFourCharCode("zkvp") == 0x7A6B7670u, "plug-in ID");
}

TEST(FourCharCode, PrintsCharactersFirstToLast)
{
  const struct
  {
    uint32_t code;
    const char* text;
  } cases[] = {
    {MakeFourCharCode("zkvp"), "zkvp"}, {MakeFourCharCode("EFN2"), "EFN2"},
    {MakeFourCharCode(" ld "), " ld "}, {0x206C642Cu, " ld,"},
    {0x00FF4142u, "\\x00\\xFFAB"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(FourCharCodeToString(c.code), c.text) << std::hex << c.code;
  }
}
