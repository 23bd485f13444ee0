/*
 * Reads saved-state files as single fixed-length records and picks their header fields and values
 * out by byte offset. The size-based ReadStateFile accepts only a regular file of exactly the
 * given length whose first int32 repeats that length. The reference-based overload builds on it
 * and also matches the chunk ID against a record the bundle wrote. ReadRecordHeader and
 * RecordValue index the same layout and expect a record already checked for length.
 */
#include "StateFile.h"

#include "Results.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
  // memcpy copies unaligned fields in native byte order without aliasing issues; there is no
  // bounds check, so callers keep offset + sizeof(T) inside the vector.
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}
} // namespace

bool ReadStateFile(const std::string& path, size_t size, std::vector<uint8_t>& record, std::string& error)
{
  // Below the header size, the total-size field at offset 0 and the chunk ID at offset 20 could
  // not be read.
  if (size < kRecordHeaderSize)
  {
    error = "a saved state is at least " + std::to_string(kRecordHeaderSize) + " bytes long";
    return false;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
  {
    error = "cannot read the state file '" + path + "': " + std::strerror(errno);
    return false;
  }
  // Refusing directories and devices here gives a plain reason instead of a later read error.
  if (!S_ISREG(st.st_mode))
  {
    error = "cannot read the state file '" + path + "': not a regular file";
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
  {
    error = "cannot read the state file '" + path + "': " + std::strerror(errno);
    return false;
  }
  // One byte more than a record tells a longer file from a record.
  std::vector<uint8_t> bytes(size + 1);
  // Asking for size + 1 bytes makes any longer file visible: with size 120, a 121-byte file
  // returns 121 and a 119-byte one returns 119, and only exactly 120 passes.
  const size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
  // The error flag must be read before fclose, after which the stream is gone.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
  {
    error = "cannot read the state file '" + path + "'";
    return false;
  }
  if (n != size || At<int32_t>(bytes, 0) != static_cast<int32_t>(size))
  {
    error =
      "'" + path + "' is not a saved state: a state file is one record of exactly " + std::to_string(size) + " bytes";
    return false;
  }
  // The extra byte is dropped before the record is handed over, and the caller's vector is only
  // replaced on success.
  bytes.resize(size);
  record.swap(bytes);
  return true;
}

bool ReadStateFile(const std::string& path, const std::vector<uint8_t>& reference, std::vector<uint8_t>& record,
                   std::string& error)
{
  std::vector<uint8_t> bytes;
  if (!ReadStateFile(path, reference.size(), bytes, error)) return false;
  // Offset 20 is the chunk ID, as ReadRecordHeader reads it; a mismatch is reported with the same
  // text as the bundle's bad-chunk refusal.
  if (reference.size() < kRecordHeaderSize || At<uint32_t>(bytes, 20) != At<uint32_t>(reference, 20))
  {
    error = RefusalText(path, kRTASBadChunk);
    return false;
  }
  record.swap(bytes);
  return true;
}

std::string RefusalText(const std::string& path, RTASResult result)
{
  if (result == kRTASBadChunk)
  {
    return "'" + path + "' is not a saved state of this plug-in: wrong maker, plug-in or chunk ID (-7157)";
  }
  return "cannot use the state in '" + path + "': " + ResultText(result);
}

RecordHeader ReadRecordHeader(const std::vector<uint8_t>& record)
{
  RecordHeader h;
  h.totalSize = At<int32_t>(record, 0);
  h.version = At<uint32_t>(record, 4);
  h.makerID = At<uint32_t>(record, 8);
  h.plugInID = At<uint32_t>(record, 12);
  h.typeID = At<uint32_t>(record, 16);
  h.chunkID = At<uint32_t>(record, 20);
  // Capping the length at 31 keeps the name within bytes 25 to 55, inside the 56-byte header.
  const size_t length = record[24] > 31 ? 31 : record[24];
  h.name.assign(reinterpret_cast<const char*>(record.data()) + 25, length);
  return h;
}

double RecordValue(const std::vector<uint8_t>& record, size_t i)
{
  // Values are 8-byte doubles right after the header, so value 2 starts at 56 + 16 = 72.
  return At<double>(record, kRecordHeaderSize + 8 * i);
}
