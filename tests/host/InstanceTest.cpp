// An instance as the host program makes it, over the built bundle's table with its
// sample-rate entry watched.
#include "Instance.h"
#include "bundle/BundleHost.h"

#include <cstddef>

namespace
{
const RTASHostInterface* gBundle = nullptr;
double gGivenRate = 0.0; // the last rate the host handed the bundle

RTASResult WatchRate(double sampleRate)
{
  gGivenRate = sampleRate;
  return gBundle->SetHostSampleRate(sampleRate);
}
} // namespace

using HostInstance = BundleHost;

TEST_F(HostInstance, HandsTheBundleTheSampleRate)
{
  gBundle = api;
  RTASHostInterface table = *api;
  table.SetHostSampleRate = WatchRate;
  std::string error;
  struct Case
  {
    double given, handed;
    bool created;
  };
  const Case cases[] = {
    {48000.0, 48000.0, true}, {96000.0, 96000.0, true}, {22050.0, 22050.0, true}, {0.0, 0.0, false}};
  for (const Case& c : cases)
  {
    gGivenRate = -1.0;
    const std::unique_ptr<Instance> instance = Instance::Create(table, 512, error, c.given);
    EXPECT_EQ(instance != nullptr, c.created) << c.given << ": " << error;
    EXPECT_EQ(gGivenRate, c.handed) << c.given;
  }
  EXPECT_EQ(error, "the bundle refused the sample rate: bad argument (-7450)");

  gGivenRate = -1.0;
  EXPECT_NE(Instance::Create(table, 512, error), nullptr) << error;
  EXPECT_EQ(gGivenRate, 44100.0); // none given

  // A bundle from before the entry still gives instances, at its own 44100 Hz.
  table.structSize = offsetof(RTASHostInterface, SetHostSampleRate);
  gGivenRate = -1.0;
  EXPECT_NE(Instance::Create(table, 512, error, 48000.0), nullptr) << error;
  EXPECT_EQ(gGivenRate, -1.0);
}
