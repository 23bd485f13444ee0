#include "WDL_ImpulseBuffer.h"

#include <new>

void WDL_ImpulseBuffer::SetNumChannels(int n)
{
  if (n < 0) n = 0;
  // The reload path asks for the count it already has: no fill channel, no allocation.
  if (n == GetNumChannels()) return;
  const int length = GetLength();
  mChannels.resize(n, std::vector<float>(length, 0.0f));
}

int WDL_ImpulseBuffer::SetLength(int samples)
{
  if (samples < 0) samples = 0;
  try
  {
    for (auto& ch : mChannels) ch.resize(samples, 0.0f);
  }
  catch (const std::bad_alloc&)
  {
    for (auto& ch : mChannels) std::vector<float>().swap(ch);
    return 0;
  }
  return samples;
}
