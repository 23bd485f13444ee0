#pragma once
// Built-in impulse responses at 44100 Hz: two preamps and three cabinets.
// Element k is the response k samples after the impulse. Constant data, safe to
// read from any thread. Values come from tools/design_impulses.py.
constexpr int kImpulseLength = 512;
extern const float kPre1Response[kImpulseLength]; // "Vorgal" preamp
extern const float kPre2Response[kImpulseLength]; // "Tessik" preamp
extern const float kCab1Response[kImpulseLength]; // "Vorgal Cab"
extern const float kCab2Response[kImpulseLength]; // "Tessik Cab"
extern const float kCab3Response[kImpulseLength]; // "Omblin Cab"
