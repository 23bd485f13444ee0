// Re-entrant mutex: the owning thread may enter again; it is released when that
// thread has left as often as it entered. Any thread; blocks in Enter.
#pragma once

#include <atomic>
#include <pthread.h>
#include <thread>

class WDL_Mutex
{
public:
  WDL_Mutex() { pthread_mutex_init(&mMutex, nullptr); }
  ~WDL_Mutex() { pthread_mutex_destroy(&mMutex); }
  WDL_Mutex(const WDL_Mutex&) = delete;
  WDL_Mutex& operator=(const WDL_Mutex&) = delete;

  void Enter()
  {
    if (HeldByCaller())
    {
      ++mCount;
      return;
    }
    pthread_mutex_lock(&mMutex);
    mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    mCount = 0;
  }

  void Leave()
  {
    if (mCount > 0)
    {
      --mCount;
      return;
    }
    // Cleared before the release, so a thread reads its own id only while it holds the mutex.
    mOwner.store(std::thread::id(), std::memory_order_relaxed);
    pthread_mutex_unlock(&mMutex);
  }

  // True when the calling thread holds the mutex.
  bool HeldByCaller() const { return mOwner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
  pthread_mutex_t mMutex;
  // The holder's id, or no thread's; written only by the holder while it holds mMutex.
  std::atomic<std::thread::id> mOwner{};
  int mCount = 0; // extra entries beyond the first; touched only by the owner
};

// Holds a WDL_Mutex for the lifetime of the scope, also when an exception leaves it.
class WDL_MutexLock
{
public:
  explicit WDL_MutexLock(WDL_Mutex* m) : mMutex(m) { mMutex->Enter(); }
  ~WDL_MutexLock() { mMutex->Leave(); }
  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex* mMutex;
};
