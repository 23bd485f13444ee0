#include "WDL_Mutex.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Long enough for any working mutex on a loaded machine; a step that takes longer is stuck.
constexpr auto kStuck = 10s;

// A step one thread reports and another waits for. Waiting is bounded where a broken
// mutex could keep the step from ever coming.
class Step
{
public:
  void Done() { mDone.set_value(); }
  bool DoneWithin(std::chrono::milliseconds bound) const
  {
    return mWhen.wait_for(bound) == std::future_status::ready;
  }
  void Wait() const { mWhen.wait(); }

private:
  std::promise<void> mDone;
  std::shared_future<void> mWhen = mDone.get_future().share();
};

// Runs `work` on a detached thread: a thread stuck in a broken mutex cannot be joined, so
// it is left behind, and `work` must hold what it uses (shared, never borrowed from the test).
template <class Work>
void Detached(Work work)
{
  std::thread(std::move(work)).detach();
}
} // namespace

TEST(Mutex, OwnerEntersAgainWithoutBlocking)
{
  struct Run
  {
    WDL_Mutex mutex;
    std::array<bool, 3> held{}; // inside the scoped lock, after one Leave, after the last
    Step finished;
  };
  auto run = std::make_shared<Run>();
  Detached([run] {
    run->mutex.Enter();
    run->mutex.Enter();
    {
      WDL_MutexLock lock(&run->mutex);
      run->held[0] = run->mutex.HeldByCaller();
    }
    run->mutex.Leave();
    run->held[1] = run->mutex.HeldByCaller();
    run->mutex.Leave();
    run->held[2] = run->mutex.HeldByCaller();
    run->finished.Done();
  });
  ASSERT_TRUE(run->finished.DoneWithin(kStuck)) << "the owner blocked on entering again";
  EXPECT_TRUE(run->held[0]);
  EXPECT_TRUE(run->held[1]);
  EXPECT_FALSE(run->held[2]);
}

TEST(Mutex, OtherThreadWaitsUntilOwnerLeftAsOftenAsEntered)
{
  struct Run
  {
    WDL_Mutex mutex;
    Step ownerEntered, leaveOnce, ownerLeftOnce, leaveAgain, otherAcquired;
    bool heldByAnotherThread = true;
    Step asked;
  };
  auto run = std::make_shared<Run>();
  Detached([run] {
    run->mutex.Enter();
    run->mutex.Enter();
    run->ownerEntered.Done();
    run->leaveOnce.Wait();
    run->mutex.Leave();
    run->ownerLeftOnce.Done();
    run->leaveAgain.Wait();
    run->mutex.Leave();
  });
  ASSERT_TRUE(run->ownerEntered.DoneWithin(kStuck)) << "the owner blocked on entering again";

  Detached([run] {
    WDL_MutexLock lock(&run->mutex);
    run->otherAcquired.Done();
  });
  EXPECT_FALSE(run->otherAcquired.DoneWithin(50ms)) << "taken while its owner holds it twice";
  Detached([run] {
    run->heldByAnotherThread = run->mutex.HeldByCaller();
    run->asked.Done();
  });
  ASSERT_TRUE(run->asked.DoneWithin(kStuck)) << "HeldByCaller blocked";
  EXPECT_FALSE(run->heldByAnotherThread);

  run->leaveOnce.Done();
  ASSERT_TRUE(run->ownerLeftOnce.DoneWithin(kStuck)) << "Leave blocked";
  EXPECT_FALSE(run->otherAcquired.DoneWithin(50ms)) << "taken while its owner still holds it once";

  run->leaveAgain.Done();
  EXPECT_TRUE(run->otherAcquired.DoneWithin(kStuck)) << "not released after the owner left as often as it entered";
}
