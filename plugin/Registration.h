// How the bundle registers with the host's plug-in library: one effect type per
// "in-out" pair of the channel-I/O text. Runs on the loading thread.
#pragma once

#include <cstdint>

class CEffectGroup;

// The category code of a category text; any text not in the library's list is 8192.
uint32_t CategoryCode(const char* category);
// The stem format for a channel count; -1 (none) for 0 and for counts outside 1 to 8.
int32_t StemFormatForChannels(int channels);
// Registers one effect type per pair of `channelIO` that reads as two integers, taking
// the type IDs in order of registration. Returns the number registered.
int RegisterEffectTypes(CEffectGroup& group, const char* channelIO, const char* category);
