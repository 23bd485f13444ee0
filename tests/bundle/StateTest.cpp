/*
 * Exercises the one saved-state chunk: its layout for a new instance, restores of records that are
 * short, long, out of range or malformed, a save and restore between two instances, and
 * CompareActiveChunk. Make builds a record as a 56-byte header followed by one double per
 * parameter, and the record goes to SetChunk as 32-bit words. Values are read back through Record
 * and Plain at offset 56 + 8 * i. BundleState installs a token service that only records, so
 * restored values stay as written; the last test uses the plain fixture without one.
 */
#include "BundleHost.h"

#include <cmath>

namespace
{
constexpr uint32_t kChunkID = RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p');

// A host with a control-token service that records the tokens and answers none, so
// the plain values stay as restored.
class BundleState : public BundleHost
{
protected:
  void SetUp() override
  {
    BundleHost::SetUp();
    RTASHostSettings settings{1, 1024, &BundleState::Token, this};
    ASSERT_EQ(api->SetHostSettings(&settings), kRTASNoError);
  }
  static void Token(void* user, int32_t, int32_t token, int32_t control, int32_t value)
  {
    static_cast<BundleState*>(user)->tokens.push_back({token, control, value});
  }
  struct TokenRecord
  {
    int32_t token, control, value;
  };
  std::vector<TokenRecord> tokens;

  // A record with `values` as its data, in a 4-byte aligned buffer.
  std::vector<uint32_t> Make(const std::vector<double>& values,
                             uint32_t maker = RTAS_FOUR_CHAR_CODE('z', 'k', 'm', 'q'))
  {
    // The 56-byte header plus 8 bytes per double: 14 values give 168 bytes in 42 words.
    const int32_t size = 56 + 8 * static_cast<int32_t>(values.size());
    std::vector<uint32_t> words((size + 3) / 4, 0);
    // Header words in order are the total size, the value 1, maker code, plug-in ID, effect-type
    // ID and chunk ID; the rest of the header up to byte 56 stays zero.
    words[0] = static_cast<uint32_t>(size);
    words[1] = 1;
    words[2] = maker;
    words[3] = RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p');
    words[4] = RTAS_FOUR_CHAR_CODE('E', 'F', 'N', '1');
    words[5] = kChunkID;
    std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + 56, values.data(), 8 * values.size());
    return words;
  }
  RTASResult Restore(int32_t p, const std::vector<uint32_t>& record)
  {
    return api->SetChunk(p, kChunkID, record.data(), static_cast<int32_t>(record.size() * 4));
  }
  int32_t Compare(int32_t p, const std::vector<uint32_t>& record, int32_t length = -1)
  {
    // Starts at -1, so a call that never writes the flag reads as neither equal (1) nor unequal
    // (0).
    int32_t equal = -1;
    EXPECT_EQ(api->CompareActiveChunk(p, record.data(), length < 0 ? int32_t(record.size() * 4) : length, &equal),
              kRTASNoError);
    return equal;
  }
  std::vector<double> Defaults() { return {28.22, 25, 25, 21500, 20, 36, 52, 66.6, 52, 31, 0, 0, -90, 0}; }
};
} // namespace

TEST_F(BundleState, RecordOfANewInstance)
{
  const int32_t p = NewInstance();
  int32_t n = 0;
  uint32_t id = 0;
  EXPECT_EQ(api->GetNumChunks(p, &n), kRTASNoError);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(api->GetIndexedChunkID(p, 1, &id), kRTASNoError);
  EXPECT_EQ(id, kChunkID);
  // Chunk indices start at 1, and with one chunk, index 2 is refused.
  EXPECT_EQ(api->GetIndexedChunkID(p, 2, &id), kRTASBadChunk);

  const std::vector<uint8_t> r = Record(p);
  ASSERT_EQ(r.size(), 168u);
  const uint8_t header[] = {168, 0,   0,   0,   1,   0,   0,   0,   'q', 'm', 'k', 'z', 'p',
                            'v', 'k', 'z', '1', 'N', 'F', 'E', 'p', 'v', 'k', 'z', 0};
  EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 25),
            std::vector<uint8_t>(std::begin(header), std::end(header)));
  const std::vector<uint8_t> gain = {0xb8, 0x1e, 0x85, 0xeb, 0x51, 0x38, 0x3c, 0x40};
  const std::vector<uint8_t> threshold = {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x56, 0xc0};
  EXPECT_EQ(std::vector<uint8_t>(r.begin() + 56, r.begin() + 64), gain);
  EXPECT_EQ(std::vector<uint8_t>(r.begin() + 56 + 8 * 12, r.begin() + 56 + 8 * 13), threshold);
  // The last 8 bytes hold parameter 13 and are all zero.
  EXPECT_EQ(std::vector<uint8_t>(r.begin() + 56 + 8 * 13, r.end()), std::vector<uint8_t>(8, 0));
}

TEST_F(BundleState, RestoreShortLongClampedAndRefused)
{
  const int32_t p = NewInstance();
  int32_t changes = 0;
  // Counted before the restore: one successful SetChunk adds exactly one change, however many
  // values it writes.
  api->GetNumChanges(p, &changes);

  std::vector<double> twelve = {60, 10, 90, 5000, 100, 50, 50, 50, 10, 0, 1, 2};
  ASSERT_EQ(Restore(p, Make(twelve)), kRTASNoError);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Plain(p, i), twelve[i]) << i;
  EXPECT_EQ(Plain(p, 12), -10.0); // where the data end: 0.0 clamped into -90..-10
  EXPECT_EQ(Plain(p, 13), 0.0);
  int32_t after = 0;
  api->GetNumChanges(p, &after);
  EXPECT_EQ(after, changes + 1);

  std::vector<double> fifteen = Defaults();
  fifteen[13] = 0.25;
  // A fifteenth value has no parameter; the restore still succeeds and the fourteen known values
  // apply.
  fifteen.push_back(123.0);
  ASSERT_EQ(Restore(p, Make(fifteen)), kRTASNoError);
  EXPECT_EQ(Plain(p, 13), 0.25);
  EXPECT_EQ(Plain(p, 12), -90.0);

  std::vector<double> wild = Defaults();
  wild[0] = 0.0;  // "Gain" below its minimum
  wild[11] = 7.0; // "Cabinet" above its maximum
  wild[10] = 0.5; // "Preamp" between entries: kept as it is
  wild[1] = std::nan("");
  wild[13] = 3.0;
  ASSERT_EQ(Restore(p, Make(wild)), kRTASNoError);
  EXPECT_EQ(Plain(p, 0), 1.8);
  EXPECT_EQ(Plain(p, 11), 2.0);
  EXPECT_EQ(Plain(p, 1), 0.0); // not a number: taken as 0.0, then clamped
  EXPECT_EQ(Plain(p, 13), 1.0);
  EXPECT_EQ(Plain(p, 10), 0.5);
  // The host's controls heard every restored value: touch, value, release for controls 2..14.
  ASSERT_GE(tokens.size(), 39u);
  // The last nine tokens belong to controls 12, 13 and 14, three each, so tokens.size() - 9 is the
  // touch for control 12 and the token after it is its value.
  const TokenRecord& preamp = tokens[tokens.size() - 3 * 3 + 1];
  EXPECT_EQ(preamp.control, 12);
  EXPECT_EQ(preamp.token, kRTASTokenValue);
  EXPECT_EQ(preamp.value, -2147483647 - 1); // 0.5 written back as entry 0

  const std::vector<double> before = {Plain(p, 0), Plain(p, 5)};
  // A record with another maker is refused whole, and no parameter moves.
  EXPECT_EQ(Restore(p, Make(Defaults(), RTAS_FOUR_CHAR_CODE('x', 'x', 'x', 'x'))), kRTASBadChunk);
  EXPECT_EQ(Plain(p, 0), before[0]);
  EXPECT_EQ(Plain(p, 5), before[1]);

  std::vector<uint32_t> tooSmall = Make(Defaults());
  tooSmall[0] = 40; // a total size below the header
  EXPECT_EQ(Restore(p, tooSmall), kRTASBadChunk);
  std::vector<uint32_t> tooLarge = Make(Defaults());
  tooLarge[0] = 4000; // larger than the buffer the host passed
  // A size larger than the 168 bytes actually passed is refused too, and neither bad size changes
  // Gain.
  EXPECT_EQ(Restore(p, tooLarge), kRTASBadChunk);
  EXPECT_EQ(Plain(p, 0), before[0]);
}

TEST_F(BundleState, SaveRestoreRoundTrip)
{
  const int32_t a = NewInstance(), b = NewInstance();
  api->SetControlValue(a, 2, 123456789);
  api->SetControlValue(a, 13, 2147483647);
  const std::vector<uint8_t> saved = Record(a);
  std::vector<uint32_t> words(saved.size() / 4);
  std::memcpy(words.data(), saved.data(), saved.size());
  ASSERT_EQ(Restore(b, words), kRTASNoError);
  // Byte-equal records show that b now holds exactly a's values, Cabinet at its maximum included.
  EXPECT_EQ(Record(b), saved);
  EXPECT_EQ(Compare(b, words), 1);
}

TEST_F(BundleState, Compare)
{
  const int32_t p = NewInstance();
  struct Case
  {
    int param;
    double stored;
    int32_t equal;
  };
  // Gain stored 0.000001 away from its default compares equal, but 0.0001 away does not. Lowpass
  // 0.001 away is already unequal, and parameter 13 at 0.00001 counts as its default 0.
  const Case cases[] = {
    {0, 28.220001, 1}, {0, 28.2201, 0}, {3, 21500.001, 0}, {13, 0.00001, 1}, {12, -90.0, 1},
  };
  for (const Case& c : cases)
  {
    std::vector<double> values = Defaults();
    values[c.param] = c.stored;
    EXPECT_EQ(Compare(p, Make(values)), c.equal) << c.param << " " << c.stored;
  }
  std::vector<double> twelve = Defaults();
  twelve.resize(12);
  EXPECT_EQ(Compare(p, Make(twelve)), 0); // fewer values than parameters: not equal

  std::vector<uint32_t> otherChunk = Make(Defaults());
  otherChunk[5] = RTAS_FOUR_CHAR_CODE('a', 'b', 'c', 'd');
  int32_t equal = -1;
  // A chunk ID other than the plug-in's is an error, not merely an unequal result.
  EXPECT_EQ(api->CompareActiveChunk(p, otherChunk.data(), int32_t(otherChunk.size() * 4), &equal), kRTASBadChunk);
}

TEST_F(BundleHost, RestoredValuesComeBackThroughTheHostControls)
{
  // Without a token service the library applies each written value at once, as a host
  // change: "Preamp" 0.5 then becomes 0, and "Gain" the value its control gives back.
  const int32_t p = NewInstance();
  std::vector<double> values = {60, 25, 25, 21500, 20, 36, 52, 66.6, 52, 31, 0.5, 0, -90, 0};
  // 14 header words, then 28 words for 14 doubles, make 168 bytes. words[4], the effect-type
  // field, stays 0 and the record is still accepted.
  std::vector<uint32_t> words(56 / 4 + 28, 0);
  words[0] = 56 + 112;
  words[1] = 1;
  words[2] = RTAS_FOUR_CHAR_CODE('z', 'k', 'm', 'q');
  words[3] = RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p');
  words[5] = RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p');
  std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + 56, values.data(), 112);
  ASSERT_EQ(api->SetChunk(p, words[5], words.data(), int32_t(words.size() * 4)), kRTASNoError);
  EXPECT_EQ(Plain(p, 10), 0.0);
  // Gain went to the host control and back, so it misses 60 exactly but stays within 1e-7.
  EXPECT_NE(Plain(p, 0), 60.0);
  EXPECT_NEAR(Plain(p, 0), 60.0, 1e-7);
}
