/*
 * Checks how effect types are registered from a channel-I/O text, how category names become codes
 * and how channel counts become stem formats. Register builds a TextGroup whose CreateEffectTypes
 * override registers the types for its text. It then initializes the group and reduces each type
 * to its four-character ID and its input and output stem formats.
 */
#include "CEffectGroup.h"
#include "Registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A group that registers the effect types of any channel-I/O text.
class TextGroup : public CEffectGroup
{
public:
  explicit TextGroup(const char* channelIO) : mChannelIO(channelIO) {}
  int registered = 0;

protected:
  void CreateEffectTypes() override { registered = RegisterEffectTypes(*this, mChannelIO, "Effect"); }

private:
  const char* mChannelIO;
};

struct TypeSummary
{
  std::string id;
  int in, out;
  bool operator==(const TypeSummary& o) const { return id == o.id && in == o.in && out == o.out; }
};

std::vector<TypeSummary> Register(const char* channelIO)
{
  TextGroup group(channelIO);
  group.Initialize();
  std::vector<TypeSummary> types;
  for (int i = 0; i < group.GetNumEffectTypes(); ++i)
  {
    const CEffectType* t = group.GetEffectType(i);
    const uint32_t id = t->GetTypeID();
    // The 32-bit ID is unpacked with its most significant byte as the first character.
    types.push_back({std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)}, t->GetInputStemFormat(),
                     t->GetOutputStemFormat()});
  }
  return types;
}
} // namespace

TEST(Registration, ChannelIOTexts)
{
  using V = std::vector<TypeSummary>;
  // Space-separated pairs each take the next ID; pairs that don't parse and a trailing space add
  // nothing.
  EXPECT_EQ(Register("1-1"), (V{{"EFN1", 0, 0}}));
  EXPECT_EQ(Register("1-1 2-2"), (V{{"EFN1", 0, 0}, {"EFN2", 1, 1}}));
  EXPECT_EQ(Register("x-y 1-1"), (V{{"EFN1", 0, 0}})); // a bad pair takes no type ID
  EXPECT_EQ(Register("1-1 "), (V{{"EFN1", 0, 0}}));
  // Only two IDs exist, so a third valid pair registers no type.
  EXPECT_EQ(Register("1-1 2-2 1-2"), (V{{"EFN1", 0, 0}, {"EFN2", 1, 1}})); // no third type ID to give
}

TEST(Registration, CategoryCodes)
{
  struct Case
  {
    const char* text;
    uint32_t code;
  };
  // "EQ" maps to 1 while "eq" gives the same 8192 as "Effect" and "effect", so a name in another
  // case lands on that code.
  for (const Case& c : {Case{"Effect", 8192}, Case{"None", 0}, Case{"EQ", 1}, Case{"SoundField", 512},
                        Case{"effect", 8192}, Case{"Dither", 256}, Case{"eq", 8192}})
    EXPECT_EQ(CategoryCode(c.text), c.code) << c.text;
}

TEST(Registration, StemFormats)
{
  struct Case
  {
    int channels;
    int32_t format;
  };
  // Counts without a format, such as 0, 9 and −1, give −1.
  for (const Case& c :
       {Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{5, 5}, Case{7, 8}, Case{8, 12}, Case{9, -1}, Case{-1, -1}})
    EXPECT_EQ(StemFormatForChannels(c.channels), c.format) << c.channels;
}
