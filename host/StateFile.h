// Saved-state files: one record exactly as the bundle hands it to a host (a 56-byte
// header, then the parameter values), stored as it is. Pure functions of their
// arguments and the file system; any thread.
#pragma once

#include "RTASHostInterface.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kRecordHeaderSize = 56;

// Reads `path` as one record of exactly `size` bytes whose header gives that total
// size. False with a one-line reason for anything else.
bool ReadStateFile(const std::string& path, size_t size, std::vector<uint8_t>& record, std::string& error);
// Reads `path` as a record like `reference`, one the bundle wrote: exactly as long,
// with that total size in its header and the same chunk ID (a restore tests only the
// chunk ID it is called with, so the host tests the record's). False with a one-line
// reason for anything else; the maker and plug-in IDs are the bundle's to test.
bool ReadStateFile(const std::string& path, const std::vector<uint8_t>& reference, std::vector<uint8_t>& record,
                   std::string& error);

// Why the bundle refused a record, for a message about the file `path`.
std::string RefusalText(const std::string& path, RTASResult result);

// Header fields of a record (native byte order, as the bundle writes it).
struct RecordHeader
{
  int32_t totalSize = 0;
  uint32_t version = 0, makerID = 0, plugInID = 0, typeID = 0, chunkID = 0;
  std::string name;
};
// The header of a record of at least kRecordHeaderSize bytes.
RecordHeader ReadRecordHeader(const std::vector<uint8_t>& record);
// The i-th value of the record's data; the record must hold it.
double RecordValue(const std::vector<uint8_t>& record, size_t i);
