#include "WDL_ConvolutionEngine_Div.h"

#include "SampleQueue.h"
#include "WDL_ImpulseBuffer.h"
#include "ZeroLatencyConvolver.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Output room reserved up front, so that blocks up to this size never allocate.
constexpr int kReservedFrames = 4096;
// Stands in for a missing input channel.
constexpr int kSilenceFrames = 256;
const float kSilence[kSilenceFrames] = {};
} // namespace

struct WDL_ConvolutionEngine_Div::Impl
{
  // A response and the convolver built from it.
  struct Held
  {
    std::vector<float> taps;
    std::unique_ptr<ZeroLatencyConvolver> convolver; // null: no response
    bool Holds(const float* t, int count) const
    {
      return convolver && taps.size() == static_cast<size_t>(count) &&
        std::memcmp(taps.data(), t, sizeof(float) * static_cast<size_t>(count)) == 0;
    }
  };
  Held current;                     // the response in use; none: the output is silence
  Held previous;                    // the one in use before it, kept for a change back
  SampleQueue output;               // ready samples of channel 0
  float* outputList[1] = {nullptr}; // what Get hands out
};

WDL_ConvolutionEngine_Div::WDL_ConvolutionEngine_Div() : mImpl(new Impl)
{
  try
  {
    mImpl->output.Reserve(kReservedFrames);
  }
  catch (...)
  {
    delete mImpl;
    throw;
  }
}

WDL_ConvolutionEngine_Div::~WDL_ConvolutionEngine_Div()
{
  delete mImpl;
}

int WDL_ConvolutionEngine_Div::SetImpulse(WDL_ImpulseBuffer* impulse, int /*maxfft_size*/, int /*known_blocksize*/,
                                          int max_imp_size, int impulse_offset, int /*latency_allowed*/)
{
  const float* taps = nullptr;
  int count = 0;
  if (impulse && impulse->GetNumChannels() > 0)
  {
    const int length = impulse->GetLength();
    const int offset = std::max(0, impulse_offset);
    if (offset < length)
    {
      taps = impulse->GetSamples(0) + offset;
      count = length - offset;
      if (max_imp_size > 0) count = std::min(count, max_imp_size);
    }
  }
  // Trailing zeros add nothing but work; an all-zero response is no response.
  while (count > 0 && taps[count - 1] == 0.0f) --count;

  mImpl->output.Clear();
  // A change back to the response in use before, or to the one in use (a preamp or
  // cabinet switched back, a restored state), takes up the partitions already
  // transformed: only the history goes, exactly as in a new build.
  if (count > 0 && !mImpl->current.Holds(taps, count) && mImpl->previous.Holds(taps, count))
  {
    std::swap(mImpl->current, mImpl->previous);
  }
  if (count > 0 && mImpl->current.Holds(taps, count))
  {
    mImpl->current.convolver->Clear();
    return 0;
  }

  // Drop the response in use first (it becomes the previous one): if the rebuild runs
  // out of memory, the engine is left silent rather than half built.
  if (mImpl->current.convolver) mImpl->previous = std::move(mImpl->current);
  mImpl->current = Impl::Held();
  mImpl->output.Reserve(kReservedFrames);
  if (count > 0)
  {
    Impl::Held built;
    built.taps.assign(taps, taps + count);
    built.convolver = std::make_unique<ZeroLatencyConvolver>(taps, count);
    mImpl->current = std::move(built);
  }
  return 0;
}

void WDL_ConvolutionEngine_Div::Add(float** bufs, int len, int nch)
{
  if (len <= 0) return;
  float* out = mImpl->output.PrepareWrite(len);
  const float* in = (bufs && nch > 0) ? bufs[0] : nullptr;
  ZeroLatencyConvolver* convolver = mImpl->current.convolver.get();
  if (!convolver)
  {
    std::memset(out, 0, sizeof(float) * len);
  }
  else if (in)
  {
    convolver->Process(in, out, len);
  }
  else
  {
    for (int done = 0; done < len; done += kSilenceFrames)
      convolver->Process(kSilence, out + done, std::min(kSilenceFrames, len - done));
  }
  mImpl->output.Commit(len);
}

int WDL_ConvolutionEngine_Div::Avail(int wantSamples)
{
  return std::max(0, std::min(wantSamples, mImpl->output.Size()));
}

float** WDL_ConvolutionEngine_Div::Get()
{
  mImpl->outputList[0] = mImpl->output.Data();
  return mImpl->outputList;
}

void WDL_ConvolutionEngine_Div::Advance(int len)
{
  mImpl->output.Consume(std::max(0, std::min(len, mImpl->output.Size())));
}
