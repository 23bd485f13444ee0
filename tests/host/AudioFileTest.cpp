// The output's plan, made before anything is rendered, and the integer samples' rounding.
#include "AudioFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <memory>
#include <unistd.h>
#include <vector>

TEST(HostOutputPlan, WavPast4GiBIsRf64AndAiffIsRefused)
{
  constexpr int64_t kMinute = 60;
  struct Case
  {
    const char* path;
    int rate, channels;
    SampleFormat format;
    int64_t frames;
    int planned; // the libsndfile format, 0 when refused
    bool rf64Switch;
    const char* why; // part of the refusal
  };
  // In float stereo at 96000 a minute is 96000 * 8 * 60 = 46080000 bytes, so 90 minutes makes
  // 4147200000 bytes (3.9 GiB) and 100 minutes makes 4608000000 (4.3 GiB); 8 channels at 384000
  // for 6 minutes makes 4423680000 (4.1 GiB).
  const Case cases[] = {
    {"out.wav", 44100, 2, SampleFormat::kPcm16, 44100 * kMinute, SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, ""},
    // 8 channels at 384 kHz for 6 minutes; stereo at 96 kHz in floats: 3.9 GiB in 1.5
    // hours, past 4 GiB in 1 hour 40.
    {"out.wav", 384000, 8, SampleFormat::kFloat, 384000 * 6 * kMinute, SF_FORMAT_RF64 | SF_FORMAT_FLOAT, true, ""},
    {"take.WAV", 96000, 2, SampleFormat::kFloat, 96000 * 90 * kMinute, SF_FORMAT_WAV | SF_FORMAT_FLOAT, false, ""},
    {"take.WAV", 96000, 2, SampleFormat::kFloat, 96000 * 100 * kMinute, SF_FORMAT_RF64 | SF_FORMAT_FLOAT, true, ""},
    {"out.wav", 96000, 2, SampleFormat::kPcm24, 96000 * 200 * kMinute, SF_FORMAT_RF64 | SF_FORMAT_PCM_24, true, ""},
    // The last frame that leaves 1 KiB of the 32-bit size for the header, and one more.
    {"edge.wav", 44100, 1, SampleFormat::kPcm16, 2147483135, SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, ""},
    {"edge.wav", 44100, 1, SampleFormat::kPcm16, 2147483136, SF_FORMAT_RF64 | SF_FORMAT_PCM_16, true, ""},
    {"edge.aiff", 44100, 1, SampleFormat::kPcm16, 2147483135, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false, ""},
    {"edge.aiff", 44100, 1, SampleFormat::kPcm16, 2147483136, 0, false, "AIFF holds under 4 GiB of audio"},
    {"big.aif", 96000, 2, SampleFormat::kFloat, 96000 * 90 * kMinute, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false, ""},
    {"big.aif", 96000, 2, SampleFormat::kFloat, 96000 * 100 * kMinute, 0, false, "this render makes 4.3 GiB"},
    {"big.aif", 384000, 8, SampleFormat::kFloat, 384000 * 6 * kMinute, 0, false, "this render makes 4.1 GiB"},
    {"out.aiff", 48000, 2, SampleFormat::kFloat, 48000 * kMinute, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false, ""},
    // FLAC streams have no such limit.
    {"big.flac", 384000, 8, SampleFormat::kPcm24, 384000 * 6 * kMinute, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false, ""},
    {"out.flac", 44100, 1, SampleFormat::kFloat, 1, 0, false, "FLAC holds no 32-bit floats"},
    {"out.mp3", 44100, 1, SampleFormat::kFloat, 1, 0, false, "must end in .wav, .aif, .aiff or .flac"},
    {"wav", 44100, 1, SampleFormat::kFloat, 1, 0, false, "must end in"},
    {"dir.wav/out", 44100, 1, SampleFormat::kFloat, 1, 0, false, "must end in"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.path) + ", " + std::to_string(c.frames) + " frames");
    OutputPlan plan;
    // format starts at -1, so a successful plan has to overwrite it.
    plan.format = -1;
    std::string error;
    const bool ok = PlanOutput(c.path, c.rate, c.channels, c.format, c.frames, plan, error);
    EXPECT_EQ(ok, c.planned != 0) << error;
    if (ok)
    {
      EXPECT_EQ(plan.format, c.planned);
      EXPECT_EQ(plan.rf64Switch, c.rf64Switch);
    }
    else
    {
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
      // Every refusal starts with cannot write '<path>': and stays on one line.
      EXPECT_EQ(error.find(std::string("cannot write '") + c.path + "': "), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
}

TEST(HostOutputPlan, IntegerSamplesRoundToTheNearestStep)
{
  struct Case
  {
    float sample, fullScale, steps;
    bool clipped;
  };
  // q is one step at full scale 32768.
  const float q = 1.0f / 32768.0f;
  // Ties go to the even step: 0.5 q gives 0, 1.5 q gives 2, 32767.5 q gives 32768 and -32768.5 q
  // gives -32768; a result above fullScale - 1 or below -fullScale counts as clipped.
  const Case cases[] = {
    {0.7f * q, 32768, 1, false},
    {-0.3f * q, 32768, 0, false},
    {-0.7f * q, 32768, -1, false},
    {0.5f * q, 32768, 0, false},
    {1.5f * q, 32768, 2, false},
    {-1.5f * q, 32768, -2, false},
    {32767 * q, 32768, 32767, false},
    {32767.5f * q, 32768, 32768, true},
    {1.0f, 32768, 32768, true},
    {-1.0f, 32768, -32768, false},
    {-32768.5f * q, 32768, -32768, false},
    {-32769 * q, 32768, -32769, true},
    {1.0f, 8388608, 8388608, true},
    {-1.0f, 8388608, -8388608, false},
    {0.3f / 8388608, 8388608, 0, false},
    {std::numeric_limits<float>::infinity(), 32768, std::numeric_limits<float>::infinity(), true},
    {-std::numeric_limits<float>::infinity(), 32768, -std::numeric_limits<float>::infinity(), true},
    {std::numeric_limits<float>::quiet_NaN(), 32768, 0, false}, // silence, not a clip
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.sample);
    // clipped starts as the opposite of the expected value, so the check fails unless RoundToStep
    // writes the expected value.
    bool clipped = !c.clipped;
    EXPECT_EQ(RoundToStep(c.sample, c.fullScale, clipped), c.steps);
    EXPECT_EQ(clipped, c.clipped);
  }
}

TEST(HostOutputPlan, TheWriterFollowsThePlan)
{
  // Planned for a render past 4 GiB, the writer asks libsndfile for RF64 that it makes
  // plain WAV if the file fits after all: a short file so written reads as WAV
  // (extensible), where an ordinary one is plain WAV.
  const std::string dir = ::testing::TempDir();
  struct Case
  {
    const char* name;
    int64_t frames;
    int format;
  };
  // 384000LL * 360 frames of 8 floats is 4423680000 bytes, past 4 GiB, so that plan switches to
  // RF64; only 10 frames are written in either case.
  const Case cases[] = {{"droskavel-small.wav", 10, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                        {"droskavel-huge.wav", 384000LL * 360, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = dir + c.name;
    std::string error;
    std::unique_ptr<AudioWriter> writer = AudioWriter::Create(path, 384000, 8, SampleFormat::kFloat, c.frames, error);
    ASSERT_TRUE(writer) << error;
    // 80 samples are 10 frames of 8 channels, matching the frame count given to Write.
    const std::vector<float> samples(80, 0.25f);
    ASSERT_TRUE(writer->Write(samples.data(), 10, error)) << error;
    ASSERT_TRUE(writer->Finish(error)) << error;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.frames, 10);
    sf_close(f);
    unlink(path.c_str());
  }
}
