#include "WDL_Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

TEST(Mutex, OwnerEntersAgainWithoutBlocking)
{
  WDL_Mutex mutex;
  // Run on a helper thread so that a wrong implementation fails instead of hanging.
  auto done = std::async(std::launch::async, [&] {
    mutex.Enter();
    mutex.Enter();
    {
      WDL_MutexLock lock(&mutex);
      EXPECT_TRUE(mutex.HeldByCaller());
    }
    mutex.Leave();
    EXPECT_TRUE(mutex.HeldByCaller());
    mutex.Leave();
    EXPECT_FALSE(mutex.HeldByCaller());
  });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(Mutex, OtherThreadWaitsUntilOwnerLeftAsOftenAsEntered)
{
  WDL_Mutex mutex;
  std::atomic<bool> acquired{false};
  mutex.Enter();
  mutex.Enter();
  std::thread other([&] {
    WDL_MutexLock lock(&mutex);
    acquired = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired);
  EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.HeldByCaller(); }).get());
  mutex.Leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired);
  mutex.Leave();
  other.join();
  EXPECT_TRUE(acquired);
}
