// Test-only replacement of the global operator new: counts the allocations the
// current thread makes while a probe is armed and can make one of them fail.
#pragma once

class AllocationProbe
{
public:
  // `failAt` ≥ 1: that allocation (counted from 1) throws std::bad_alloc; 0: none fails.
  explicit AllocationProbe(long failAt = 0);
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  // Allocations seen since arming, the failed one included.
  long Count() const;

  // Called on this thread for every counted allocation, with its number, before it
  // is made (or fails). Lets a test pause a thread in the middle of some work.
  using Hook = void (*)(long count, void* context);
  void SetHook(Hook hook, void* context);
};
