// Texts for what the bundle answers: result codes and four-character codes. Pure
// functions; any thread.
#pragma once

#include "RTASHostInterface.h"

#include <cstdint>
#include <string>

// A short text for a library result code.
std::string ResultText(RTASResult result);
// The four characters of a four-character code.
std::string FourCharText(uint32_t code);
