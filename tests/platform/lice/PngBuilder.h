// Builds PNG files byte by byte for the decoder tests: chunks with their CRC, and image data as
// a zlib stream of stored (uncompressed) blocks, so every byte of a test file is under control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct PngImage
{
  int width = 0, height = 0;
  int bitDepth = 8;
  int colorType = 6;       // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  bool interlaced = false; // Adam7; only for bit depths of 8 and 16
  Bytes samples;           // packed rows without filter bytes, each row padded to a whole byte
  Bytes palette;           // PLTE contents, RGB triples; written when not empty
  Bytes trns;              // tRNS contents; written when not empty
};

std::uint32_t Crc32(const std::uint8_t* data, size_t size);
std::uint32_t Adler32(const Bytes& data);

Bytes Signature();
// Length, type, data and the CRC of type and data.
Bytes Chunk(const std::string& type, const Bytes& data);
Bytes IhdrData(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, int interlace);
// A zlib stream holding `raw` in stored blocks of at most 65535 bytes.
Bytes ZlibStored(const Bytes& raw);
// The filtered image data (filter type 0 before every row, Adam7 passes when interlaced).
Bytes RawImageData(const PngImage& image);
// A complete, valid file.
Bytes EncodePng(const PngImage& image);

void Append(Bytes& to, const Bytes& more);
