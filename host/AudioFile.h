// Audio files through libsndfile: a reader that refuses what it cannot read in full
// (missing, unreadable, empty, truncated or unrecognised files) and a writer that
// produces its file complete or not at all (an OutputFile underneath). Samples are
// interleaved 32-bit floats, full scale 1.0. Not thread-safe: one thread per object.
#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

class AudioReader
{
public:
  // Null with a one-line reason when the file is not audio that can be read in full.
  static std::unique_ptr<AudioReader> Open(const std::string& path, std::string& error);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  int64_t Frames() const { return mFrames; }

  // Reads the next `frames` frames (channels × frames floats). False with a reason
  // when the file ends early or cannot be read: the file is damaged or truncated.
  bool Read(float* interleaved, int64_t frames, std::string& error);

private:
  AudioReader() = default;

  SNDFILE* mFile = nullptr;
  std::string mPath;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = 0; // the frames the file holds
  int64_t mRead = 0;   // the frames read so far
};

enum class SampleFormat
{
  kFloat, // 32-bit float: nothing above full scale is clipped
  kPcm16,
  kPcm24
};

// How an output is to be written, decided from its name and size before anything is
// rendered.
struct OutputPlan
{
  int format = 0;          // libsndfile's container and sample format
  bool rf64Switch = false; // RF64, which libsndfile writes as plain WAV when it fits
};
// The container follows the path's extension: .wav, .aif/.aiff or .flac (FLAC holds no
// floats). A WAV file near or past 4 GiB becomes RF64; an AIFF file cannot pass 4 GiB.
// False with a one-line reason when the output cannot be written so.
bool PlanOutput(const std::string& path, int sampleRate, int channels, SampleFormat format, int64_t frames,
                OutputPlan& plan, std::string& error);

class AudioWriter
{
public:
  // A file planned by PlanOutput for `frames` frames. Null with a one-line reason when
  // the file cannot be made. Integer samples are rounded to the nearest step and
  // saturate at full scale.
  static std::unique_ptr<AudioWriter> Create(const std::string& path, int sampleRate, int channels,
                                             SampleFormat format, int64_t frames, std::string& error);
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  bool Write(const float* interleaved, int64_t frames, std::string& error);
  // Completes the file and puts it in place. Without this call nothing is left behind.
  bool Finish(std::string& error);

  // Integer output: the samples written so far that lay beyond full scale.
  int64_t Clipped() const { return mClipped; }

private:
  AudioWriter() = default;

  OutputFile mOutput;
  SNDFILE* mFile = nullptr;
  std::string mPath;
  int mChannels = 0;
  float mFullScale = 0.0f;   // integer output: the steps in full scale; 0 for float output
  std::vector<float> mSteps; // integer output: the samples in steps, rounded
  int64_t mClipped = 0;
};

// A sample in integer steps of `fullScale` (32768 for 16 bits), rounded to the nearest
// (ties to even), as a float that libsndfile writes unchanged or saturates; `clipped`
// tells whether it lies beyond the steps the format holds. Not a number is silence.
float RoundToStep(float sample, float fullScale, bool& clipped);
