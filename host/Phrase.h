// The built-in bass phrase the host renders when it is given no input file: a short
// plucked-bass line in E, mono, at 44100 Hz, the same samples on every run. Pure
// function; any thread.
#pragma once

#include <vector>

constexpr int kPhraseSampleRate = 44100;

// About five seconds of audio, peaking at half of full scale.
std::vector<float> BassPhrase();
