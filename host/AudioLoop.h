// Audio for the open editor, so that its meters move: loops a mono source through the
// instance on a thread of its own, in blocks of kBlockFrames paced at the source's
// sample rate in real time. The output goes nowhere.
//
// Threads: Start and Stop come from the window's thread; the loop renders on its own,
// through the interface's render entry, which runs beside the editor's calls.
#pragma once

#include "RTASHostInterface.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class EditorInstance;

class AudioLoop
{
public:
  static constexpr int32_t kBlockFrames = 512;

  // The source must not be empty; the sample rate must be above 0.
  AudioLoop(EditorInstance& instance, std::vector<float> source, int sampleRate);
  ~AudioLoop(); // stops
  AudioLoop(const AudioLoop&) = delete;
  AudioLoop& operator=(const AudioLoop&) = delete;

  // Starts the thread; false when it cannot be started.
  bool Start();
  // Ends the loop after the block under way and waits for it. The first failure of the
  // render entry, or kRTASNoError.
  RTASResult Stop();
  // The blocks rendered so far.
  long Blocks() const { return mBlocks.load(); }

private:
  void Run();

  EditorInstance& mInstance;
  std::vector<float> mSource;
  int mSampleRate;
  std::thread mThread;
  std::mutex mMutex;             // guards mStop for the condition variable
  std::condition_variable mWake; // ends the wait for the next block at once on Stop
  bool mStop = false;
  std::atomic<long> mBlocks{0};
  std::atomic<RTASResult> mResult{kRTASNoError};
};
