/*
 * Reads and writes audio files through libsndfile for the host program. AudioReader::Open accepts
 * only a regular file with channels, a sample rate and an audio chunk as long as its header says.
 * Read then hands out interleaved floats and keeps a frame count for its error message. PlanOutput
 * picks the container from the file name and the sample format, and AudioWriter::Create follows
 * that plan on the descriptor mOutput opens. Write rounds PCM samples to whole steps and counts
 * those beyond full scale, and Finish closes the file before mOutput commits it.
 */
#include "AudioFile.h"

#include <sndfile.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace
{
// libsndfile quietly shortens a WAV or AIFF file whose audio chunk claims more bytes
// than the file holds; its log is the one place that tells.
bool HeaderClaimsMore(SNDFILE* file)
{
  // The buffer starts zero-filled and is measured with strnlen, so a log that fills all 16384
  // bytes without a terminator still gives a bounded string.
  std::vector<char> log(16384, '\0');
  sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  const std::string text(log.data(), strnlen(log.data(), log.size()));
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // A line counts only if it starts with the audio chunk's name (WAV's data, or AIFF's SSND with
    // or without a leading space) and also mentions the size libsndfile expected.
    const bool audioChunk =
      line.compare(0, 6, "data :") == 0 || line.compare(0, 7, " SSND :") == 0 || line.compare(0, 6, "SSND :") == 0;
    if (audioChunk && line.find("(should be") != std::string::npos) return true;
    // Text without a final newline ends with end at the string's size, so start passes the size
    // and the loop stops.
    start = end + 1;
  }
  return false;
}

std::string Lower(std::string s)
{
  // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
  // accept.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
} // namespace

std::unique_ptr<AudioReader> AudioReader::Open(const std::string& path, std::string& error)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
  {
    error = "cannot read '" + path + "': " + std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode))
  {
    error = "cannot read '" + path + "': not a regular file";
    return nullptr;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
  {
    error = "cannot read '" + path + "' as audio: " + sf_strerror(nullptr);
    return nullptr;
  }
  // The reader owns the handle from here on, so each refusal below closes the file through the
  // destructor when the unique_ptr is dropped.
  std::unique_ptr<AudioReader> reader(new AudioReader());
  reader->mFile = file;
  reader->mPath = path;
  reader->mSampleRate = info.samplerate;
  reader->mChannels = info.channels;
  reader->mFrames = info.frames;
  if (info.channels < 1 || info.samplerate < 1)
  {
    error = "'" + path + "' has no channels or no sample rate";
    return nullptr;
  }
  if (info.frames <= 0 || info.frames == SF_COUNT_MAX)
  {
    error = "'" + path + "' holds no audio";
    return nullptr;
  }
  if (HeaderClaimsMore(file))
  {
    error = "'" + path + "' is truncated: its header promises more audio than the file holds";
    return nullptr;
  }
  return reader;
}

AudioReader::~AudioReader()
{
  if (mFile) sf_close(mFile);
}

bool AudioReader::Read(float* interleaved, int64_t frames, std::string& error)
{
  // A count of zero or less reads nothing; mRead adds only frames actually delivered, so a short
  // file reports, for example, "ends after 1000 of 4800 frames".
  const sf_count_t n = frames > 0 ? sf_readf_float(mFile, interleaved, frames) : 0;
  if (n > 0) mRead += n;
  if (n != frames || sf_error(mFile) != SF_ERR_NO_ERROR)
  {
    error = "'" + mPath + "' is damaged or truncated: it ends after " + std::to_string(mRead) + " of " +
      std::to_string(mFrames) + " frames (" + sf_strerror(mFile) + ")";
    return false;
  }
  return true;
}

bool PlanOutput(const std::string& path, int sampleRate, int channels, SampleFormat format, int64_t frames,
                OutputPlan& plan, std::string& error)
{
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // Only a dot after the last slash starts an extension: "out.d/render" has none and is refused,
  // while "Mix.WAV" gives "wav".
  const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
    ? std::string()
    : Lower(path.substr(dot + 1));
  int container = 0;
  if (ext == "wav") container = SF_FORMAT_WAV;
  if (ext == "aif" || ext == "aiff") container = SF_FORMAT_AIFF;
  if (ext == "flac") container = SF_FORMAT_FLAC;
  if (!container)
  {
    error = "cannot write '" + path + "': the name must end in .wav, .aif, .aiff or .flac";
    return false;
  }
  if (container == SF_FORMAT_FLAC && format == SampleFormat::kFloat)
  {
    error = "cannot write '" + path + "': FLAC holds no 32-bit floats; choose --bits 16 or --bits 24";
    return false;
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = container |
    (format == SampleFormat::kFloat     ? SF_FORMAT_FLOAT
       : format == SampleFormat::kPcm16 ? SF_FORMAT_PCM_16
                                        : SF_FORMAT_PCM_24);
  if (!sf_format_check(&info))
  {
    error = "cannot write '" + path + "': the format cannot hold " + std::to_string(channels) + " channels at " +
      std::to_string(sampleRate) + " Hz";
    return false;
  }
  // WAV and AIFF give sizes in 32 bits; the audio must leave room for the header too.
  constexpr double kSizeLimit = 4294967295.0, kHeaderRoom = 1024.0;
  const int sampleBytes = format == SampleFormat::kFloat ? 4 : format == SampleFormat::kPcm16 ? 2 : 3;
  // Computed in double so the product cannot overflow. At 48000 Hz, stereo and 24 bits, a second
  // takes 288000 bytes, so past about 14913 seconds the 1024 bytes of header room no longer fit
  // under 4294967295.
  const double bytes = static_cast<double>(frames) * channels * sampleBytes;
  plan.format = info.format;
  plan.rf64Switch = false;
  if (bytes + kHeaderRoom > kSizeLimit)
  {
    if (container == SF_FORMAT_AIFF)
    {
      char size[32];
      std::snprintf(size, sizeof size, "%.1f", bytes / 1073741824.0);
      error = "cannot write '" + path + "': AIFF holds under 4 GiB of audio and this render makes " + size +
        " GiB; write .wav (RF64 past 4 GiB) or .flac instead";
      return false;
    }
    if (container == SF_FORMAT_WAV)
    {
      // Only the container changes; the subformat bits are kept. FLAC takes neither branch and
      // keeps its format.
      plan.format = SF_FORMAT_RF64 | (info.format & SF_FORMAT_SUBMASK);
      plan.rf64Switch = true;
    }
  }
  return true;
}

std::unique_ptr<AudioWriter> AudioWriter::Create(const std::string& path, int sampleRate, int channels,
                                                 SampleFormat format, int64_t frames, std::string& error)
{
  OutputPlan plan;
  if (!PlanOutput(path, sampleRate, channels, format, frames, plan, error)) return nullptr;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = plan.format;
  std::unique_ptr<AudioWriter> writer(new AudioWriter());
  writer->mPath = path;
  writer->mChannels = channels;
  if (!writer->mOutput.Open(path, error)) return nullptr;
  // SF_FALSE leaves the descriptor open after sf_close, so mOutput can still commit the file
  // afterwards.
  writer->mFile = sf_open_fd(writer->mOutput.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!writer->mFile)
  {
    error = "cannot write '" + path + "': " + sf_strerror(nullptr);
    return nullptr;
  }
  // Decided by libsndfile when the file is complete: plain WAV if it fits after all.
  if (plan.rf64Switch) sf_command(writer->mFile, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  // No time stamp in the file: the same render gives the same bytes.
  sf_command(writer->mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  if (format != SampleFormat::kFloat)
  {
    // The samples arrive already rounded to whole steps; libsndfile takes them as they
    // are and saturates those beyond full scale instead of wrapping round.
    writer->mFullScale = format == SampleFormat::kPcm16 ? 32768.0f : 8388608.0f;
    sf_command(writer->mFile, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    sf_command(writer->mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  }
  return writer;
}

float RoundToStep(float sample, float fullScale, bool& clipped)
{
  // NaN becomes silence instead of going through an undefined conversion. nearbyint rounds halfway
  // cases to even in the default mode, so 0.5 at 16 bits gives 16384.
  const float steps = std::isnan(sample) ? 0.0f : std::nearbyint(sample * fullScale);
  // The limits are asymmetric as in two's complement: at 16 bits, 1.0 gives 32768 and counts as
  // clipped, while -1.0 gives -32768 and does not. The step is returned unclamped for libsndfile
  // to saturate.
  clipped = steps > fullScale - 1.0f || steps < -fullScale;
  return steps;
}

AudioWriter::~AudioWriter()
{
  if (mFile) sf_close(mFile);
}

bool AudioWriter::Write(const float* interleaved, int64_t frames, std::string& error)
{
  if (mFullScale > 0.0f)
  {
    // The buffer is reused from call to call, so after the largest block no further allocation is
    // needed.
    mSteps.resize(static_cast<size_t>(frames) * static_cast<size_t>(mChannels));
    for (size_t i = 0; i < mSteps.size(); ++i)
    {
      bool clipped = false;
      mSteps[i] = RoundToStep(interleaved[i], mFullScale, clipped);
      mClipped += clipped ? 1 : 0;
    }
    interleaved = mSteps.data();
  }
  if (sf_writef_float(mFile, interleaved, frames) != frames)
  {
    error = "cannot write '" + mPath + "': " + sf_strerror(mFile);
    return false;
  }
  return true;
}

bool AudioWriter::Finish(std::string& error)
{
  const int closed = sf_close(mFile);
  // Cleared before the result is checked, so the destructor never closes this handle again, even
  // after a failed close.
  mFile = nullptr;
  if (closed != 0)
  {
    error = "cannot write '" + mPath + "': " + sf_strerror(nullptr);
    return false;
  }
  // Committed only after sf_close has finished writing the file, including its header.
  return mOutput.Commit(error);
}
