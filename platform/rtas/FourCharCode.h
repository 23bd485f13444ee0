// Four-character codes: four characters in a 32-bit unsigned integer, the first in the
// most significant byte and the last in the least significant one.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t MakeFourCharCode(const char (&text)[5])
{
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
    uint32_t(uint8_t(text[3]));
}

// The four characters, first to last; a byte outside printable ASCII reads as \xNN.
std::string FourCharCodeToString(uint32_t code);
