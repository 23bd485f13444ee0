/*
 * Checks WDL_ImpulseBuffer on its own: the defaults, zero-filled growth across channels, reuse of
 * its storage at an unchanged size, and how it resets when an allocation fails.
 */
#include "WDL_ImpulseBuffer.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

TEST(ImpulseBuffer, GrowthAddsZerosAndKeepsSamples)
{
  WDL_ImpulseBuffer buffer;
  EXPECT_EQ(buffer.samplerate, 44100.0);
  EXPECT_EQ(buffer.GetNumChannels(), 1);
  EXPECT_EQ(buffer.GetLength(), 0);
  ASSERT_EQ(buffer.SetLength(3), 3);
  for (int i = 0; i < 3; ++i) buffer.GetSamples(0)[i] = 0.25f * (i + 1);
  // The channel is added after samples exist, so the next SetLength must zero both the tail of
  // channel 0 and all of channel 1.
  buffer.SetNumChannels(2);
  ASSERT_EQ(buffer.GetNumChannels(), 2);
  ASSERT_EQ(buffer.SetLength(512), 512);
  for (int i = 0; i < 512; ++i)
  {
    EXPECT_EQ(buffer.GetSamples(0)[i], i < 3 ? 0.25f * (i + 1) : 0.0f) << i;
    EXPECT_EQ(buffer.GetSamples(1)[i], 0.0f) << i;
  }
}

TEST(ImpulseBuffer, SameLengthKeepsTheStorage)
{
  WDL_ImpulseBuffer buffer;
  buffer.SetNumChannels(1);
  buffer.SetLength(512);
  buffer.GetSamples(0)[511] = -0.5f;
  const float* before = buffer.GetSamples(0);
  // The probe counts allocations while the same channel count and length are set again.
  AllocationProbe probe;
  buffer.SetNumChannels(1);
  EXPECT_EQ(buffer.SetLength(512), 512);
  EXPECT_EQ(probe.Count(), 0);
  EXPECT_EQ(buffer.GetSamples(0), before);
  EXPECT_EQ(buffer.GetSamples(0)[511], -0.5f);
}

TEST(ImpulseBuffer, OutOfMemoryEmptiesEveryChannel)
{
  WDL_ImpulseBuffer buffer;
  buffer.SetNumChannels(2);
  buffer.SetLength(10);
  int result = -1;
  {
    // The probe fails the second allocation. SetLength then returns 0 and leaves every channel
    // empty, while keeping the channel count.
    AllocationProbe probe(2); // the second channel cannot grow
    result = buffer.SetLength(512);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(buffer.GetNumChannels(), 2);
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_EQ(buffer.SetLength(512), 512); // usable afterwards
}
