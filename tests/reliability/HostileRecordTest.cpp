// Saved-state records a host may get wrong: buffers of every size for a save, and
// total sizes and buffer lengths that disagree for a restore or compare. Buffers are
// exactly as long as stated, so the sanitizer build sees any access outside them.
#include "ReliabilityHost.h"

#include <climits>

using namespace reliability;

namespace
{
using HostileRecords = ReliabilityHost;
constexpr uint8_t kUntouched = 0xA5;
} // namespace

TEST_F(HostileRecords, SaveIntoBuffersOfEverySize)
{
  const int32_t p = NewInstance();
  const std::vector<uint8_t> record = Record(p);
  for (int32_t length = -1; length <= 400; ++length)
  {
    SCOPED_TRACE("buffer of " + std::to_string(length) + " bytes");
    // At least one byte, so that even a buffer of no length is somewhere.
    std::vector<uint8_t> buffer(std::max(length, 1), kUntouched);
    std::vector<uint8_t> expected = buffer;
    const RTASResult result = api->GetChunk(p, kChunkID, buffer.data(), length);
    if (length >= kRecordSize)
    {
      // The record; the name's unused bytes 25 to 55 are not written.
      ASSERT_EQ(result, kRTASNoError);
      std::copy(record.begin(), record.begin() + 25, expected.begin());
      std::copy(record.begin() + 56, record.end(), expected.begin() + 56);
    }
    else
    {
      ASSERT_EQ(result, kRTASBadChunk);
      // A refused save writes neither the size nor the data; from 56 bytes on the
      // library has stamped the header's version, IDs and empty name (bytes 4 to 24).
      if (length >= 56) std::copy(record.begin() + 4, record.begin() + 25, expected.begin() + 4);
    }
    EXPECT_EQ(buffer, expected);
  }
  std::vector<uint32_t> words(kRecordSize / 4 + 1);
  EXPECT_EQ(api->GetChunk(p, kChunkID, reinterpret_cast<uint8_t*>(words.data()) + 1, kRecordSize), kRTASBadArgument);
  EXPECT_EQ(api->GetChunk(p, kChunkID, nullptr, kRecordSize), kRTASBadArgument);
}

TEST_F(HostileRecords, TotalSizeAndBufferLengthThatDisagree)
{
  const int32_t source = NewInstance();
  Set(source, 2, 0);
  Set(source, kCabinetControl, kMaxControlValue);
  const std::vector<uint8_t> saved = Record(source);
  const std::vector<int32_t> sizes = {INT_MIN, -1, 0, 55, 56, 57, 63, 64, 100, 167, 168, 169, 176, 200, INT_MAX};
  const std::vector<int32_t> lengths = {-1, 0, 55, 56, 57, 100, 167, 168, 169, 176, 200};
  for (int32_t size : sizes)
  {
    for (int32_t length : lengths)
    {
      SCOPED_TRACE("total size " + std::to_string(size) + ", buffer of " + std::to_string(length));
      // `length` bytes (at least one word): the record, cut or padded with zeros.
      std::vector<uint32_t> words(std::max<size_t>(1, (std::max(length, 0) + 3) / 4), 0);
      std::memcpy(words.data(), saved.data(), std::min<size_t>(saved.size(), words.size() * 4));
      words[0] = static_cast<uint32_t>(size);
      const bool valid = length >= 56 && size >= 56 && size <= length;

      const int32_t p = NewInstance();
      const std::vector<uint8_t> before = Record(p);
      int32_t equal = -1;
      const RTASResult compared = api->CompareActiveChunk(p, words.data(), length, &equal);
      EXPECT_EQ(compared, valid ? kRTASNoError : kRTASBadChunk);
      if (valid)
      {
        EXPECT_EQ(equal, 0); // never the new instance's state
      }

      const RTASResult restored = api->SetChunk(p, kChunkID, words.data(), length);
      EXPECT_EQ(restored, valid ? kRTASNoError : kRTASBadChunk);
      if (!valid)
      {
        EXPECT_EQ(Record(p), before);
      }
      if (valid && size >= kRecordSize)
      {
        // Whole data: the same state as the source, by the host controls' values.
        for (int32_t c = 1; c <= kNumControls; ++c)
        {
          int32_t a = 0, b = 0;
          api->GetControlValue(source, c, &a);
          api->GetControlValue(p, c, &b);
          EXPECT_EQ(a, b) << "control " << c;
        }
      }
      ExpectConsistent(p);
      api->FreeProcess(p);
    }
  }
}
