/*
 * Replaces every global operator new and delete form, so each allocation on the current thread
 * goes through Allocate. While a probe is armed, Allocate counts the allocation, calls the
 * thread's hook and throws std::bad_alloc at the chosen count. The constructor resets the count
 * and arms; the destructor disarms and clears the hook. All state is thread_local, shared by the
 * probe object and the operators.
 */
#include "AllocationProbe.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Per thread, so that allocations of other threads never count.
thread_local bool tArmed = false;
thread_local long tCount = 0;
// Counts start at 1 after the increment, so 0 never matches.
thread_local long tFailAt = 0;
thread_local AllocationProbe::Hook tHook = nullptr;
thread_local void* tHookContext = nullptr;

void* Allocate(std::size_t size, std::size_t alignment)
{
  if (tArmed)
  {
    ++tCount;
    if (tHook)
    {
      // Disarming also keeps the hook's own allocations out of the count and out of recursion.
      tArmed = false; // the hook may allocate
      tHook(tCount, tHookContext);
      tArmed = true;
    }
    // With failAt 3, the third allocation runs the hook, then throws, and Count() reports 3.
    if (tCount == tFailAt) throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like a failure.
  if (size == 0) size = 1;
  void* p = nullptr;
  // The unaligned forms pass 0, taking the malloc path.
  if (alignment <= alignof(std::max_align_t))
    p = std::malloc(size);
  else if (posix_memalign(&p, alignment, size) != 0)
    p = nullptr;
  if (!p) throw std::bad_alloc();
  return p;
}
} // namespace

AllocationProbe::AllocationProbe(long failAt)
{
  tCount = 0;
  tFailAt = failAt;
  tArmed = true;
}

AllocationProbe::~AllocationProbe()
{
  tArmed = false;
  tHook = nullptr;
}

void AllocationProbe::SetHook(Hook hook, void* context)
{
  tHook = hook;
  tHookContext = context;
}

long AllocationProbe::Count() const
{
  return tCount;
}

void* operator new(std::size_t size)
{
  return Allocate(size, 0);
}
void* operator new[](std::size_t size)
{
  return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return Allocate(size, static_cast<std::size_t>(alignment));
}
// free releases both malloc and posix_memalign memory, so every delete form shares it.
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete[](void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
  std::free(p);
}
