// What the reliability tests share: the built bundle driven as a host drives it, plus
// rendering, saved records, the library's control conversions and a watchdog.
#pragma once

#include "bundle/BundleHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace reliability
{
constexpr uint32_t kChunkID = RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p');
constexpr int32_t kRecordSize = 168;
constexpr int32_t kBypassControl = 1;
constexpr int32_t kDepthControl = 11;
constexpr int32_t kPreampControl = 12;
constexpr int32_t kCabinetControl = 13;
constexpr int32_t kNumControls = 14;
constexpr int32_t kMinControlValue = -2147483647 - 1;
constexpr int32_t kMaxControlValue = 2147483647;

// Aborts the whole program with `what` unless Done() is called within `bound`: a
// deadlock cannot be recovered from, and must not hang the test run.
class Watchdog
{
public:
  Watchdog(const char* what, std::chrono::seconds bound) : mWhat(what)
  {
    mThread = std::thread([this, bound] {
      std::unique_lock<std::mutex> lock(mMutex);
      if (!mCv.wait_for(lock, bound, [this] { return mDone; }))
      {
        std::fprintf(stderr, "watchdog: %s did not finish: deadlock?\n", mWhat);
        std::abort();
      }
    });
  }
  ~Watchdog()
  {
    Done();
    mThread.join();
  }
  void Done()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mDone = true;
    mCv.notify_all();
  }

private:
  const char* mWhat;
  std::mutex mMutex;
  std::condition_variable mCv;
  bool mDone = false;
  std::thread mThread;
};

// Runs `call` on a thread of its own and waits for it, under a watchdog: proves that no
// lock was left held by the calling thread (a re-entrant lock would not block it).
inline void OnOtherThread(const char* what, const std::function<void()>& call)
{
  Watchdog watchdog(what, std::chrono::seconds(120));
  std::thread(call).join();
}

// The control value that stands for a plain value, by the library's conversions.
inline int32_t ControlOfPlain(const RTASControlInfo& info, double plain)
{
  const double x = plain < info.minimum ? info.minimum : plain > info.maximum ? info.maximum : plain;
  if (info.controlClass == kRTASControlList)
    return static_cast<int32_t>(std::trunc(std::trunc(x) / info.maximum * 4294967295.0 - 2147483648.0));
  const double t = (x - info.minimum) / (info.maximum - info.minimum);
  return static_cast<int32_t>(std::floor((-2147483648.0 + t * 4294967295.0) + 0.5));
}

// The plain value a control value stands for, by the library's conversions.
inline double PlainOfControl(const RTASControlInfo& info, int32_t v)
{
  const double t = (v + 2147483648.0) / 4294967295.0;
  if (info.controlClass == kRTASControlList)
    return std::floor(info.minimum + t * (info.maximum - info.minimum) + 0.5);
  return info.minimum + t * (info.maximum - info.minimum);
}

// A control and its parameter agree when the control holds the value that stands for
// the plain value, or (a list control, whose values the host may set between entries)
// the plain value is the entry the control's value stands for.
inline bool Agree(const RTASControlInfo& info, double plain, int32_t controlValue)
{
  return controlValue == ControlOfPlain(info, plain) ||
    (info.controlClass == kRTASControlList && plain == PlainOfControl(info, controlValue));
}

class ReliabilityHost : public BundleHost
{
protected:
  void SetUp() override
  {
    // The editor's text loads fontconfig, which keeps its configuration for good. Held
    // here past the bundle's unloading, so that the leak check still knows whose it is.
    static void* const fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NODELETE);
    (void)fontconfig;
    BundleHost::SetUp();
  }

  // A new instance created with `settings`, initialised.
  int32_t NewInstanceWith(const RTASHostSettings& settings)
  {
    EXPECT_EQ(api->SetHostSettings(&settings), kRTASNoError);
    return NewInstance();
  }

  // Renders `in` through the process; the output has in.size() samples.
  std::vector<float> Render(int32_t p, const std::vector<float>& in, RTASResult expected = kRTASNoError)
  {
    std::vector<float> out(in.size(), -7.0f);
    const float* ins[1] = {in.data()};
    float* outs[1] = {out.data()};
    EXPECT_EQ(api->RenderAudio(p, ins, outs, static_cast<int32_t>(in.size())), expected);
    return out;
  }

  void Set(int32_t p, int32_t control, int32_t value)
  {
    ASSERT_EQ(api->SetControlValue(p, control, value), kRTASNoError) << "control " << control;
  }

  // The record as words, ready to hand back to the bundle.
  std::vector<uint32_t> Words(const std::vector<uint8_t>& record)
  {
    std::vector<uint32_t> words((record.size() + 3) / 4);
    std::memcpy(words.data(), record.data(), record.size());
    return words;
  }
  RTASResult Restore(int32_t p, const std::vector<uint8_t>& record)
  {
    const std::vector<uint32_t> words = Words(record);
    return api->SetChunk(p, kChunkID, words.data(), static_cast<int32_t>(record.size()));
  }
  int32_t Compare(int32_t p, const std::vector<uint8_t>& record)
  {
    const std::vector<uint32_t> words = Words(record);
    int32_t equal = -1;
    EXPECT_EQ(api->CompareActiveChunk(p, words.data(), static_cast<int32_t>(record.size()), &equal), kRTASNoError);
    return equal;
  }
  static double ValueIn(const std::vector<uint8_t>& record, int i)
  {
    double v;
    std::memcpy(&v, record.data() + 56 + 8 * i, 8);
    return v;
  }

  // The record and the host controls tell the same state: every parameter with a
  // control lies in its range and agrees with its control. The record compares equal,
  // and restores to itself (exactly, once its values have been through the controls:
  // in a host without a token service a restore hands each value back through its
  // control, which may change its last digits once).
  void ExpectConsistent(int32_t p)
  {
    const std::vector<uint8_t> record = Record(p);
    ASSERT_EQ(record.size(), static_cast<size_t>(kRecordSize));
    for (int32_t c = 2; c <= kNumControls; ++c)
    {
      RTASControlInfo info{};
      int32_t value = 0;
      ASSERT_EQ(api->GetControlInfo(p, c, &info), kRTASNoError);
      ASSERT_EQ(api->GetControlValue(p, c, &value), kRTASNoError);
      const double plain = ValueIn(record, c - 2);
      EXPECT_GE(plain, info.minimum) << "control " << c;
      EXPECT_LE(plain, info.maximum) << "control " << c;
      EXPECT_TRUE(Agree(info, plain, value)) << "control " << c << " plain " << plain << " value " << value;
    }
    EXPECT_EQ(Compare(p, record), 1);
    ASSERT_EQ(Restore(p, record), kRTASNoError);
    EXPECT_EQ(Compare(p, record), 1);
    const std::vector<uint8_t> restored = Record(p);
    ASSERT_EQ(Restore(p, restored), kRTASNoError);
    EXPECT_EQ(Record(p), restored);
  }
};

// A sine of the given amplitude and period, n samples.
inline std::vector<float> Sine(size_t n, float amplitude = 0.5f, float step = 0.05f)
{
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = amplitude * std::sin(step * static_cast<float>(i));
  return v;
}

inline bool AllFinite(const std::vector<float>& v)
{
  for (float s : v)
    if (!std::isfinite(s)) return false;
  return true;
}

inline bool AllZero(const std::vector<float>& v)
{
  for (float s : v)
    if (s != 0.0f) return false;
  return true;
}
} // namespace reliability
