// An impulse response: a sample rate and one list of float samples per channel,
// all channels of one length. Not thread-safe; the owner serialises access.
#pragma once

#include <vector>

class WDL_ImpulseBuffer
{
public:
  explicit WDL_ImpulseBuffer(double rate = 44100.0) : samplerate(rate), mChannels(1) {}

  double samplerate; // Hz; carried with the samples, not used by the convolution engine

  int GetNumChannels() const { return static_cast<int>(mChannels.size()); }
  // New channels get the current length, filled with zeros.
  void SetNumChannels(int n);

  int GetLength() const { return mChannels.empty() ? 0 : static_cast<int>(mChannels[0].size()); }
  // Every channel gets `samples` samples; samples added by growth are 0.0 and the
  // kept ones are untouched; a buffer already of that length is not reallocated.
  // Returns the new length, or 0 when memory ran out, in which case every channel
  // is left empty.
  int SetLength(int samples);

  float* GetSamples(int ch) { return mChannels[ch].data(); }
  const float* GetSamples(int ch) const { return mChannels[ch].data(); }

private:
  std::vector<std::vector<float>> mChannels;
};
