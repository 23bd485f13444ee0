// Identity of the plug-in as the framework and the host see it.
#pragma once

#include "FourCharCode.h"

#include <cstdint>

constexpr const char* PLUG_NAME = "Droskavel";
constexpr const char* PLUG_NAMES = "Droskavel\nDroskavel";
constexpr const char* PLUG_MFR = "Quorvane";
constexpr const char* PLUG_CHANNEL_IO = "1-1";
constexpr const char* PLUG_CATEGORY = "Effect";
constexpr int PLUG_VER = 0x11000;
constexpr uint32_t PLUG_UNIQUE_ID = MakeFourCharCode("zkvp");
constexpr uint32_t PLUG_MFR_ID = MakeFourCharCode("zkmq");
constexpr int PLUG_LATENCY = 0;
constexpr uint32_t PLUG_GROUP_VERSION = 1;

constexpr int kEditorWidth = 541;
constexpr int kEditorHeight = 580;
