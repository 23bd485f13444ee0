/*
 * Tests that DispatchHostCall runs a host call while holding the group's critical section and
 * passes its result through. It must also turn escaping exceptions into result codes and release
 * the section on every path. A helper probes the section from a second thread after each call.
 */
#include "RTASDispatch.h"
#include "RTASError.h"
#include "TestGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

namespace
{
// Whether another thread can take the group's critical section right now.
bool OtherThreadCanEnter(CProcessGroup& group)
{
  bool entered = false;
  // The probe must run on another thread, since a recursive_mutex lets its owning thread lock it
  // again.
  std::thread other([&] {
    std::recursive_mutex& section = group.GetCriticalSection();
    entered = section.try_lock();
    if (entered)
    {
      section.unlock();
    }
  });
  // Joining before reading entered makes the other thread's write visible here.
  other.join();
  return entered;
}
} // namespace

TEST(DispatchHostCall, TurnsExceptionsIntoCodesAndReleasesTheSection)
{
  TestGroup group;
  group.Initialize();
  // An RTASError whose code is not a failure code, such as 7, comes out as an unknown exception.
  const struct
  {
    const char* what;
    std::function<RTASResult()> call;
    RTASResult result;
  } cases[] = {
    {"value", [] { return RTASResult(5); }, 5},
    {"success", [] { return kRTASNoError; }, kRTASNoError},
    {"bad_alloc", []() -> RTASResult { throw std::bad_alloc(); }, kRTASOutOfMemory},
    {"runtime_error", []() -> RTASResult { throw std::runtime_error("x"); }, kRTASUnknownException},
    {"int", []() -> RTASResult { throw 3; }, kRTASUnknownException},
    {"library error", []() -> RTASResult { throw RTASError(kRTASNoSuchType); }, kRTASNoSuchType},
    {"library error without failure code", []() -> RTASResult { throw RTASError(7); }, kRTASUnknownException},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(DispatchHostCall(group, c.call), c.result) << c.what;
    EXPECT_TRUE(OtherThreadCanEnter(group)) << c.what;
  }
}

TEST(DispatchHostCall, RunsInsideTheSectionAndMayReEnter)
{
  TestGroup group;
  group.Initialize();
  bool othersKeptOut = false;
  const RTASResult result = DispatchHostCall(group, [&] {
    othersKeptOut = !OtherThreadCanEnter(group);
    // The nested call takes the section a second time on the same thread, and its 9 becomes the
    // outer result.
    return DispatchHostCall(group, [] { return RTASResult(9); });
  });
  EXPECT_EQ(result, 9);
  EXPECT_TRUE(othersKeptOut);
  EXPECT_TRUE(OtherThreadCanEnter(group));
}

TEST(DispatchHostCall, RefusesAGroupWithoutCriticalSection)
{
  TestGroup group;
  bool called = false;
  // A group that was never initialised has no section, so the call is refused before the callback
  // runs.
  EXPECT_EQ(DispatchHostCall(group,
                             [&] {
                               called = true;
                               return kRTASNoError;
                             }),
            kRTASWrongState);
  EXPECT_FALSE(called);
}
