// Identity of the plug-in as the framework and the host see it.
#pragma once

#include <cstdint>

constexpr uint32_t FourCharCode(const char (&s)[5])
{
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

constexpr const char* PLUG_NAME = "Droskavel";
constexpr const char* PLUG_NAMES = "Droskavel\nDroskavel";
constexpr const char* PLUG_MFR = "Quorvane";
constexpr const char* PLUG_CHANNEL_IO = "1-1";
constexpr const char* PLUG_CATEGORY = "Effect";
constexpr int PLUG_VER = 0x11000;
constexpr uint32_t PLUG_UNIQUE_ID = FourCharCode("zkvp");
constexpr uint32_t PLUG_MFR_ID = FourCharCode("zkmq");
constexpr int PLUG_LATENCY = 0;

constexpr int kEditorWidth = 541;
constexpr int kEditorHeight = 580;
