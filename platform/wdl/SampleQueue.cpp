/*
 * Keeps the queued samples contiguous in one buffer, so Data hands them out in place; a write that
 * would overrun first slides them to the front, and grows the buffer only when they still would
 * not fit.
 */
#include "SampleQueue.h"

#include <algorithm>
#include <cstring>

void SampleQueue::Reserve(int count)
{
  if (count <= static_cast<int>(mBuffer.size())) return;
  AlignedFloats bigger(static_cast<std::size_t>(count));
  if (Size() > 0) std::memcpy(bigger.data(), Data(), sizeof(float) * Size());
  // Set before mRead is reset, since Size() reads mRead.
  mWrite = Size();
  mRead = 0;
  mBuffer = std::move(bigger);
}

float* SampleQueue::PrepareWrite(int count)
{
  const int capacity = static_cast<int>(mBuffer.size());
  if (mWrite + count > capacity)
  {
    if (Size() + count <= capacity)
    {
      // The regions can overlap, hence memmove rather than memcpy.
      std::memmove(mBuffer.data(), Data(), sizeof(float) * Size());
      mWrite = Size();
      mRead = 0;
    }
    else
    {
      // At least doubling keeps repeated growth rare.
      Reserve(std::max(2 * capacity, Size() + count));
    }
  }
  return mBuffer.data() + mWrite;
}

void SampleQueue::Consume(int count)
{
  mRead += count;
  // The usual caller drains every block: start again at the front for free.
  if (mRead == mWrite) mRead = mWrite = 0;
}
