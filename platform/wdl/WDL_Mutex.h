// Re-entrant mutex: the owning thread may enter again; it is released when that
// thread has left as often as it entered. Any thread; blocks in Enter.
#pragma once

#include <atomic>
#include <pthread.h>

class WDL_Mutex
{
public:
  WDL_Mutex() { pthread_mutex_init(&mMutex, nullptr); }
  ~WDL_Mutex() { pthread_mutex_destroy(&mMutex); }
  WDL_Mutex(const WDL_Mutex&) = delete;
  WDL_Mutex& operator=(const WDL_Mutex&) = delete;

  void Enter()
  {
    pthread_t self = pthread_self();
    if (mHeld.load(std::memory_order_relaxed) && pthread_equal(mOwner.load(std::memory_order_relaxed), self))
    {
      ++mCount;
      return;
    }
    pthread_mutex_lock(&mMutex);
    mOwner.store(self, std::memory_order_relaxed);
    mHeld.store(true, std::memory_order_relaxed);
    mCount = 0;
  }

  void Leave()
  {
    if (mCount > 0)
    {
      --mCount;
      return;
    }
    mHeld.store(false, std::memory_order_relaxed);
    pthread_mutex_unlock(&mMutex);
  }

  // True when the calling thread holds the mutex.
  bool HeldByCaller() const
  {
    return mHeld.load(std::memory_order_relaxed) && pthread_equal(mOwner.load(std::memory_order_relaxed), pthread_self());
  }

private:
  pthread_mutex_t mMutex;
  // Owner and held flag are read by other threads only to learn that they are not
  // the owner; only the owner writes them while it holds mMutex.
  std::atomic<pthread_t> mOwner{};
  std::atomic<bool> mHeld{false};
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
