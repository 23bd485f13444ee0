/*
 * Writes PNG files byte by byte. Signature, Chunk and IhdrData give the framing, while
 * RawImageData lays out the rows with filter bytes, in Adam7 passes when interlaced. ZlibStored
 * wraps those rows in stored deflate blocks, and Crc32 and Adler32 supply the checksums. EncodePng
 * joins them as signature, IHDR, optional PLTE and tRNS, one IDAT and IEND.
 */
#include "PngBuilder.h"

#include <algorithm>

namespace
{

// Samples per pixel for each PNG colour type; type 6 and any unknown type count as 4.
int Channels(int colorType)
{
  switch (colorType)
  {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    default: return 4;
  }
}

// PNG stores lengths, sizes and checksums big-endian.
void PutBE32(Bytes& out, std::uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

} // namespace

// Bit-by-bit reflected CRC-32, as PNG uses over each chunk's type and data, with no lookup table.
std::uint32_t Crc32(const std::uint8_t* data, size_t size)
{
  std::uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i)
  {
    crc ^= data[i];
    // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const Bytes& data)
{
  // Adler-32 as zlib uses. Both sums are reduced at every byte, so they never overflow 32 bits.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data)
  {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

void Append(Bytes& to, const Bytes& more)
{
  to.insert(to.end(), more.begin(), more.end());
}

Bytes Signature()
{
  return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

Bytes Chunk(const std::string& type, const Bytes& data)
{
  Bytes out;
  // The length counts only the data; the CRC covers the type and data but not the length.
  PutBE32(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type.begin(), type.end());
  Append(body, data);
  Append(out, body);
  PutBE32(out, Crc32(body.data(), body.size()));
  return out;
}

Bytes IhdrData(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, int interlace)
{
  Bytes d;
  PutBE32(d, width);
  PutBE32(d, height);
  d.push_back(static_cast<std::uint8_t>(bitDepth));
  d.push_back(static_cast<std::uint8_t>(colorType));
  d.push_back(0); // deflate
  d.push_back(0); // adaptive filtering
  d.push_back(static_cast<std::uint8_t>(interlace));
  return d;
}

Bytes ZlibStored(const Bytes& raw)
{
  // The two header bytes form a multiple of 31 (0x7801 = 31 · 991), as the zlib check requires.
  Bytes out = {0x78, 0x01};
  size_t pos = 0;
  // do-while, so empty input still yields one final stored block of length 0.
  do
  {
    const size_t n = std::min<size_t>(raw.size() - pos, 65535);
    const bool last = pos + n == raw.size();
    // Stored block header: bit 0 marks the last block and type bits 00 mean stored. LEN and its
    // ones' complement NLEN follow, low byte first.
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n));
    out.push_back(static_cast<std::uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  PutBE32(out, Adler32(raw));
  return out;
}

Bytes RawImageData(const PngImage& s)
{
  const int bitsPerPixel = Channels(s.colorType) * s.bitDepth;
  // Bytes per row, rounded up. For example, 10 one-bit grey pixels need (10 + 7) / 8 = 2 bytes.
  const size_t rowBytes = (static_cast<size_t>(s.width) * bitsPerPixel + 7) / 8;
  Bytes raw;
  if (!s.interlaced)
  {
    for (int y = 0; y < s.height; ++y)
    {
      // Filter type 0 (None) before every row, so the samples go in unchanged.
      raw.push_back(0);
      raw.insert(raw.end(), s.samples.begin() + static_cast<long>(y * rowBytes),
                 s.samples.begin() + static_cast<long>((y + 1) * rowBytes));
    }
    return raw;
  }
  // Adam7: each pass is a small image of every pixel at (x0 + i·dx, y0 + j·dy).
  static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  // Zero for depths below 8, which is why interlacing is limited to bit depths of 8 and 16.
  const size_t bytesPerPixel = static_cast<size_t>(bitsPerPixel / 8);
  for (const auto& pass : kPasses)
  {
    // A pass with no pixels in the image is left out entirely, with no filter bytes.
    if (pass[0] >= s.width || pass[1] >= s.height) continue;
    for (int y = pass[1]; y < s.height; y += pass[3])
    {
      raw.push_back(0);
      for (int x = pass[0]; x < s.width; x += pass[2])
      {
        const auto from = s.samples.begin() + static_cast<long>(y * rowBytes + x * bytesPerPixel);
        raw.insert(raw.end(), from, from + static_cast<long>(bytesPerPixel));
      }
    }
  }
  return raw;
}

Bytes EncodePng(const PngImage& s)
{
  Bytes file = Signature();
  Append(file, Chunk("IHDR", IhdrData(s.width, s.height, s.bitDepth, s.colorType, s.interlaced ? 1 : 0)));
  if (!s.palette.empty()) Append(file, Chunk("PLTE", s.palette));
  if (!s.trns.empty()) Append(file, Chunk("tRNS", s.trns));
  Append(file, Chunk("IDAT", ZlibStored(RawImageData(s))));
  Append(file, Chunk("IEND", {}));
  return file;
}
