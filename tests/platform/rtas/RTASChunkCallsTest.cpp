/*
 * Tests the chunk entries of the loaded bundle's table on a test process: listing, saving,
 * restoring and comparing a record of a 56-byte header followed by the process's 8 bytes of state.
 * Records live in vectors of uint32_t so buffers stay 4-byte aligned, as the entries require.
 * Buffers are filled with 0xAB so that untouched bytes can be told from written ones. Before a
 * restore or compare reaches the process, the header's maker and plug-in IDs, its total size and
 * the buffer length are all checked.
 */
#include "LoadedBundleFixture.h"
#include "SFicPlugInChunk.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kRecordSize = 56 + 8; // the test process's state holds 8 bytes
// A byte that still holds this fill value was not written.
constexpr unsigned char kUntouched = 0xAB;

class RTASChunkCallsTest : public LoadedBundleFixture
{
protected:
  // A record as a save would give it, in a 4-byte aligned buffer.
  std::vector<uint32_t> SavedRecord(int32_t process)
  {
    // The buffer holds exactly the 64-byte record, the shortest length a save accepts.
    std::vector<uint32_t> words(kRecordSize / 4);
    EXPECT_EQ(mTable->GetChunk(process, kTestPlugInID, words.data(), kRecordSize), kRTASNoError);
    return words;
  }
  static SFicPlugInChunk& Header(std::vector<uint32_t>& words)
  {
    return *reinterpret_cast<SFicPlugInChunk*>(words.data());
  }
};
} // namespace

TEST_F(RTASChunkCallsTest, ListsTheProcesssChunks)
{
  const int32_t process = NewProcess();
  int32_t count = 0;
  uint32_t id = 0;
  int32_t size = 0;
  EXPECT_EQ(mTable->GetNumChunks(process, &count), kRTASNoError);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(mTable->GetIndexedChunkID(process, 1, &id), kRTASNoError);
  EXPECT_EQ(id, kTestPlugInID);
  // Chunk indices start at 1, so with only one chunk, index 2 is refused.
  EXPECT_EQ(mTable->GetIndexedChunkID(process, 2, &id), kRTASBadChunk);
  EXPECT_EQ(mTable->GetChunkSize(process, kTestPlugInID, &size), kRTASNoError);
  EXPECT_EQ(size, kRecordSize);
  EXPECT_EQ(mTable->GetChunkSize(process, kTestMakerID, &size), kRTASBadChunk);
}

TEST_F(RTASChunkCallsTest, SaveWritesTheHeaderAndTheData)
{
  const int32_t process = NewProcess();
  // Two spare words, and a buffer length 8 bytes longer than the record, show that the save writes
  // only the record's 64 bytes.
  std::vector<uint32_t> words(kRecordSize / 4 + 2, 0xABABABABu);
  ASSERT_EQ(mTable->GetChunk(process, kTestPlugInID, words.data(), kRecordSize + 8), kRTASNoError);
  const auto* bytes = reinterpret_cast<const unsigned char*>(words.data());
  const std::vector<unsigned char> buffer(bytes, bytes + words.size() * 4);

  // Fields are laid out least significant byte first, so the size 64 reads as 64, 0, 0, 0 and
  // every four-character code appears reversed.
  const unsigned char header[25] = {
    64,  0,   0,   0,   // total size
    1,   0,   0,   0,   // version
    'q', 'm', 'k', 'z', // maker ID, its characters in reverse order
    'p', 'v', 'k', 'z', // plug-in ID
    '1', 'N', 'F', 'E', // type ID
    'p', 'v', 'k', 'z', // the requested chunk ID
    0,                  // an empty name
  };
  EXPECT_EQ(std::vector<unsigned char>(buffer.begin(), buffer.begin() + 25),
            std::vector<unsigned char>(header, header + 25));
  // The data follows the header at offset 56 and holds the test process's state 1 to 8.
  EXPECT_EQ(std::vector<unsigned char>(buffer.begin() + 56, buffer.begin() + 64),
            (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(buffer[25], kUntouched); // bytes 25 to 55 are not written
  EXPECT_EQ(buffer[64], kUntouched);
}

TEST_F(RTASChunkCallsTest, RestoreAndCompareHandTheDataLengthToTheProcess)
{
  const int32_t process = NewProcess();
  std::vector<uint32_t> record = SavedRecord(process);
  // With its first data byte changed, the record no longer matches the active state, so the
  // compare gives 0.
  ChunkData(&Header(record))[0] = 42;
  int32_t equal = -1;
  EXPECT_EQ(mTable->CompareActiveChunk(process, record.data(), kRecordSize, &equal), kRTASNoError);
  EXPECT_EQ(equal, 0);

  // The record lies in a longer buffer: the process reads only total size − 56 bytes.
  record.resize(record.size() + 4, 0xFFFFFFFFu);
  EXPECT_EQ(mTable->SetChunk(process, kTestPlugInID, record.data(), kRecordSize + 16), kRTASNoError);
  // fSize is still 64, so the data length is 64 − 56 = 8 and the 16 bytes of 0xFF padding never
  // reach the process.
  EXPECT_EQ(ProcessAt(process).mLastDataLength, 8);
  EXPECT_EQ(ProcessAt(process).mState, (std::vector<unsigned char>{42, 2, 3, 4, 5, 6, 7, 8}));
  int32_t changes = -1;
  EXPECT_EQ(mTable->GetNumChanges(process, &changes), kRTASNoError);
  // This restore is the process's only change so far.
  EXPECT_EQ(changes, 1);

  EXPECT_EQ(mTable->CompareActiveChunk(process, record.data(), kRecordSize + 16, &equal), kRTASNoError);
  // After the restore the record matches the active state, so the compare gives 1.
  EXPECT_EQ(equal, 1);

  // A header-only record restores an empty state.
  Header(record).fSize = 56;
  // fSize 56 leaves 56 − 56 = 0 data bytes, and a buffer of exactly 56 bytes is long enough.
  EXPECT_EQ(mTable->SetChunk(process, kTestPlugInID, record.data(), 56), kRTASNoError);
  EXPECT_EQ(ProcessAt(process).mLastDataLength, 0);
  EXPECT_TRUE(ProcessAt(process).mState.empty());
}

TEST_F(RTASChunkCallsTest, RefusesRecordsItMustNotRead)
{
  const int32_t process = NewProcess();
  const std::vector<uint32_t> good = SavedRecord(process);
  // Each case spoils one copy of a good record, changing the header, the buffer length or the
  // call's chunk ID. A length of 63 is one byte short of the header's total of 64.
  const struct
  {
    const char* what;
    void (*spoil)(SFicPlugInChunk&, int32_t& bufferLength, uint32_t& chunkID);
    RTASResult set;
    RTASResult compare;
  } cases[] = {
    {"another maker ID", [](SFicPlugInChunk& c, int32_t&, uint32_t&) { c.fManufacturerID = kTestPlugInID; },
     kRTASBadChunk, kRTASBadChunk},
    {"another plug-in ID", [](SFicPlugInChunk& c, int32_t&, uint32_t&) { c.fProductID = kTestMakerID; },
     kRTASBadChunk, kRTASBadChunk},
    {"total size below 56", [](SFicPlugInChunk& c, int32_t&, uint32_t&) { c.fSize = 55; }, kRTASBadChunk,
     kRTASBadChunk},
    {"negative total size", [](SFicPlugInChunk& c, int32_t&, uint32_t&) { c.fSize = -1000; }, kRTASBadChunk,
     kRTASBadChunk},
    {"total size beyond the buffer", [](SFicPlugInChunk&, int32_t& length, uint32_t&) { length = kRecordSize - 1; },
     kRTASBadChunk, kRTASBadChunk},
    {"buffer shorter than the header", [](SFicPlugInChunk&, int32_t& length, uint32_t&) { length = 40; },
     kRTASBadChunk, kRTASBadChunk},
    {"negative buffer length", [](SFicPlugInChunk&, int32_t& length, uint32_t&) { length = -8; }, kRTASBadChunk,
     kRTASBadChunk},
    // Restore tests the chunk ID of the call, compare the record's own.
    {"another chunk ID in the call", [](SFicPlugInChunk&, int32_t&, uint32_t& id) { id = kTestMakerID; },
     kRTASBadChunk, kRTASNoError},
    {"another chunk ID in the record", [](SFicPlugInChunk& c, int32_t&, uint32_t&) { c.fChunkID = kTestMakerID; },
     kRTASNoError, kRTASBadChunk},
  };
  for (const auto& c : cases)
  {
    std::vector<uint32_t> record = good;
    SFicPlugInChunk& header = *reinterpret_cast<SFicPlugInChunk*>(record.data());
    int32_t length = kRecordSize;
    uint32_t chunkID = kTestPlugInID;
    c.spoil(header, length, chunkID);
    // Set to -1 so that any call reaching the process shows up as a new data length.
    ProcessAt(process).mLastDataLength = -1;
    int32_t equal = -1;
    EXPECT_EQ(mTable->CompareActiveChunk(process, record.data(), length, &equal), c.compare) << c.what;
    // A refused compare leaves the flag at -1, while a passing one compares the good data with the
    // unchanged state and gives 1.
    EXPECT_EQ(equal, c.compare == kRTASNoError ? 1 : -1) << c.what;
    EXPECT_EQ(mTable->SetChunk(process, chunkID, record.data(), length), c.set) << c.what;
    // The process can be asserted untouched only when both calls were refused, since a passing
    // compare may reach it too.
    if (c.set != kRTASNoError && c.compare != kRTASNoError)
    {
      EXPECT_EQ(ProcessAt(process).mLastDataLength, -1) << c.what << ": the process was reached";
    }
  }
  int32_t changes = -1;
  mTable->GetNumChanges(process, &changes);
  EXPECT_EQ(changes, 1); // only the restore with another chunk ID in the record went through
}

TEST_F(RTASChunkCallsTest, SaveRefusesABufferTooSmallAndWritesNothingPastIt)
{
  const int32_t process = NewProcess();
  // 63 is one byte short of the record, and 56 holds only the header.
  for (int32_t length : {kRecordSize - 1, 56, 55, 0, -4})
  {
    std::vector<uint32_t> words(kRecordSize / 4 + 2, 0xABABABABu);
    EXPECT_EQ(mTable->GetChunk(process, kTestPlugInID, words.data(), length), kRTASBadChunk) << length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(words.data());
    // Below 56 not even the header fits, so no byte may change. From 56 up the header may be
    // written, but nothing at or past the given length.
    const std::size_t first = length < 56 ? 0 : static_cast<std::size_t>(length);
    for (std::size_t i = first; i < words.size() * 4; ++i)
    {
      ASSERT_EQ(bytes[i], kUntouched) << "byte " << i << " of a buffer of " << length;
    }
  }
  std::vector<uint32_t> words(kRecordSize / 4);
  // The maker ID is not one of the process's chunks, so the save is refused.
  EXPECT_EQ(mTable->GetChunk(process, kTestMakerID, words.data(), kRecordSize), kRTASBadChunk);
}

TEST_F(RTASChunkCallsTest, MissingProcessesAndBadBuffers)
{
  const int32_t process = NewProcess();
  std::vector<uint32_t> record = SavedRecord(process);
  int32_t equal = 0;
  int32_t count = 0;
  // The header is written and tested before the process is looked up.
  std::vector<uint32_t> otherMaker = record, otherPlugIn = record;
  Header(otherMaker).fManufacturerID = kTestPlugInID;
  Header(otherPlugIn).fProductID = kTestMakerID;
  std::vector<uint32_t> fresh(kRecordSize / 4, 0xABABABABu);
  // Every call runs in order while the array is built, before any result is checked. A bad ID
  // gives kRTASBadChunk before a missing process could give kRTASNoSuchProcess. The unaligned case
  // starts one byte into the record and passes 4 bytes less so it stays inside the vector.
  const struct
  {
    const char* what;
    RTASResult result;
    RTASResult expected;
  } cases[] = {
    {"get, no process", mTable->GetChunk(process + 1, kTestPlugInID, record.data(), kRecordSize), kRTASNoSuchProcess},
    {"set, no process", mTable->SetChunk(process + 1, kTestPlugInID, record.data(), kRecordSize), kRTASNoSuchProcess},
    {"compare, no process", mTable->CompareActiveChunk(-1, record.data(), kRecordSize, &equal), kRTASNoSuchProcess},
    {"count, no process", mTable->GetNumChunks(-1, &count), kRTASNoSuchProcess},
    {"get into a fresh buffer, no process", mTable->GetChunk(process + 1, kTestPlugInID, fresh.data(), kRecordSize),
     kRTASNoSuchProcess},
    {"set, no process, another maker ID",
     mTable->SetChunk(process + 1, kTestPlugInID, otherMaker.data(), kRecordSize), kRTASBadChunk},
    {"set, no process, another plug-in ID",
     mTable->SetChunk(process + 1, kTestPlugInID, otherPlugIn.data(), kRecordSize), kRTASBadChunk},
    {"compare, no process, another maker ID", mTable->CompareActiveChunk(-1, otherMaker.data(), kRecordSize, &equal),
     kRTASBadChunk},
    {"compare, no process, another plug-in ID",
     mTable->CompareActiveChunk(-1, otherPlugIn.data(), kRecordSize, &equal), kRTASBadChunk},
    {"null get buffer", mTable->GetChunk(process, kTestPlugInID, nullptr, kRecordSize), kRTASBadArgument},
    {"null set buffer", mTable->SetChunk(process, kTestPlugInID, nullptr, kRecordSize), kRTASBadArgument},
    {"null equal flag", mTable->CompareActiveChunk(process, record.data(), kRecordSize, nullptr), kRTASBadArgument},
    {"unaligned buffer",
     mTable->SetChunk(process, kTestPlugInID, reinterpret_cast<unsigned char*>(record.data()) + 1, kRecordSize - 4),
     kRTASBadArgument},
    {"null count", mTable->GetNumChunks(process, nullptr), kRTASBadArgument},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.result, c.expected) << c.what;
  }
  // Every header field but the total size, which only the process writes.
  SFicPlugInChunk& header = Header(fresh);
  // fresh received a save to a missing process: the header went in before the lookup failed, while
  // fSize kept the fill pattern.
  EXPECT_EQ(static_cast<uint32_t>(header.fSize), 0xABABABABu);
  EXPECT_EQ(header.fVersion, 1);
  EXPECT_EQ(header.fManufacturerID, kTestMakerID);
  EXPECT_EQ(header.fProductID, kTestPlugInID);
  EXPECT_EQ(header.fTypeID, kTestTypeID1);
  EXPECT_EQ(header.fChunkID, kTestPlugInID);
  EXPECT_EQ(header.fName[0], 0);
}
