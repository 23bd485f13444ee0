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

// The editor and its artwork: resource IDs and file names, found in the bundle by base name.
constexpr const char* BUNDLE_ID = "com.quorvane.droskavel";
constexpr int kEditorWidth = 541;
constexpr int kEditorHeight = 580;

constexpr int KNOB_ID = 101, BG_ID = 102, BKNOB_ID = 103, AMPS_ID = 104, MINIKNOB_ID = 107, VUKNOB_ID = 108,
              PEDAL_ID = 109;
constexpr const char* KNOB_FN = "resources/img/knob.png";
constexpr const char* BG_FN = "resources/img/bg.png";
constexpr const char* BKNOB_FN = "resources/img/bknob.png";
constexpr const char* AMPS_FN = "resources/img/amps.png";
constexpr const char* MINIKNOB_FN = "resources/img/miniknob.png";
constexpr const char* VUKNOB_FN = "resources/img/vuknob.png";
constexpr const char* PEDAL_FN = "resources/img/pedal.png";
constexpr int kKnobFrames = 30, kSmallKnobFrames = 31, kAmpFrames = 12, kMeterFrames = 31;
