#include "AudioLoop.h"

#include "EditorInstance.h"

#include <chrono>

AudioLoop::AudioLoop(EditorInstance& instance, std::vector<float> source, int sampleRate)
  : mInstance(instance), mSource(std::move(source)), mSampleRate(sampleRate)
{
}

AudioLoop::~AudioLoop()
{
  Stop();
}

bool AudioLoop::Start()
{
  if (mThread.joinable() || mSource.empty() || mSampleRate <= 0) return false;
  try
  {
    mThread = std::thread(&AudioLoop::Run, this);
  }
  catch (...)
  {
    return false;
  }
  return true;
}

RTASResult AudioLoop::Stop()
{
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mWake.notify_all();
  if (mThread.joinable()) mThread.join();
  return mResult.load();
}

void AudioLoop::Run()
{
  using Clock = std::chrono::steady_clock;
  const auto blockTime = std::chrono::duration_cast<Clock::duration>(
    std::chrono::duration<double>(static_cast<double>(kBlockFrames) / mSampleRate));
  std::vector<float> in(kBlockFrames), out(kBlockFrames);
  Clock::time_point due = Clock::now();
  size_t at = 0;
  for (;;)
  {
    {
      std::unique_lock<std::mutex> lock(mMutex);
      if (mWake.wait_until(lock, due, [this] { return mStop; })) return;
    }
    for (int32_t i = 0; i < kBlockFrames; ++i)
    {
      in[i] = mSource[at];
      at = at + 1 < mSource.size() ? at + 1 : 0; // the source loops
    }
    const RTASResult result = mInstance.Render(in.data(), out.data(), kBlockFrames);
    if (result < 0)
    {
      mResult.store(result);
      return;
    }
    mBlocks.fetch_add(1);
    // The next block is due once this one would have played; after a stall (a stopped
    // process, a busy machine) the loop goes on from now instead of rushing to catch up.
    due += blockTime;
    const Clock::time_point now = Clock::now();
    if (now - due > std::chrono::milliseconds(500)) due = now;
  }
}
