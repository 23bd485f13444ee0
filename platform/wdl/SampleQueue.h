// First-in first-out queue of ready output samples, read in place.
// Threading: Reserve allocates and may throw std::bad_alloc (loading thread). The
// other operations never lock; PrepareWrite allocates only when the samples queued
// plus the new ones exceed the capacity (audio thread, under the owner's serialisation).
#pragma once

#include "AlignedFloats.h"

class SampleQueue
{
public:
  // Capacity for at least `count` samples; the queued ones are kept.
  void Reserve(int count);

  int Size() const { return mWrite - mRead; }
  // The oldest queued sample; the rest follow it contiguously.
  float* Data() { return mBuffer.data() + mRead; }

  // Room for `count` samples after the queued ones; Commit makes them part of the queue.
  float* PrepareWrite(int count);
  void Commit(int count) { mWrite += count; }

  // Drops the `count` oldest samples (count ≤ Size()).
  void Consume(int count);
  void Clear() { mRead = mWrite = 0; }

private:
  AlignedFloats mBuffer;
  int mRead = 0;  // index of the oldest queued sample
  int mWrite = 0; // index after the newest
};
