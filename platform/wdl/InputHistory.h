// The input of one channel at absolute times (samples since the load; silence before):
// the current piece and at least `keep` samples before it, in one contiguous array.
// Threading: Init allocates and may throw std::bad_alloc (loading thread); the rest
// never allocates or locks (audio thread, under the owner's serialisation).
#pragma once

#include "AlignedFloats.h"

#include <cstring>

class InputHistory
{
public:
  // Room for `keep` samples of history and pieces of up to `piece` samples.
  void Init(int keep, int piece)
  {
    mBuffer.Allocate(static_cast<std::size_t>(keep) + piece);
    mKeep = keep;
    mFill = keep; // the silence before time 0
    mStart = -keep;
  }

  // Back to silence at time 0, as Init leaves it.
  void Clear()
  {
    mBuffer.Zero();
    mStart = -mKeep;
    mFill = mKeep;
  }

  // Time of the next sample to come.
  long long End() const { return mStart + mFill; }

  // Appends `n` ≤ piece samples; the `keep` samples before them stay readable.
  void Append(const float* in, int n)
  {
    if (mFill + n > static_cast<int>(mBuffer.size()))
    {
      std::memmove(mBuffer.data(), mBuffer.data() + mFill - mKeep, sizeof(float) * mKeep);
      mStart += mFill - mKeep;
      mFill = mKeep;
    }
    std::memcpy(mBuffer.data() + mFill, in, sizeof(float) * n);
    mFill += n;
  }

  // The sample at time t; the following ones up to End() follow it.
  const float* At(long long t) const { return mBuffer.data() + (t - mStart); }

private:
  AlignedFloats mBuffer;
  long long mStart = 0; // time of mBuffer[0]
  int mFill = 0;        // samples held
  int mKeep = 0;
};
