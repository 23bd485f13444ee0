// PLACEHOLDER until tools/design_impulses.py writes the designed tables (overwrite freely).
#include "ImpulseResponses.h"
// Only the first four of the 512 elements are listed; the language sets the rest to zero, so every
// response ends three samples after the impulse.
const float kPre1Response[kImpulseLength] = {0.757827f, 0.966f, 0.089447f, -0.215275f};
const float kPre2Response[kImpulseLength] = {0.966f, 0.13793f, 0.220303f, -0.00464f};
const float kCab1Response[kImpulseLength] = {0.966f, -0.660363f, 0.506173f, -0.215057f};
const float kCab2Response[kImpulseLength] = {0.690275f, -0.23037f, -0.484498f, 0.966f};
const float kCab3Response[kImpulseLength] = {0.930495f, 0.109522f, -0.917789f, 0.966f};
