// A small LV2 host of our own, on lilv, for the whole-plug-in peer (gx_amp of
// guitarix-lv2): loads the plug-in by URI, gives every control input its default,
// serves the URID map, the options (block length bounds) and a worker that runs its
// jobs at once in the calling thread. Built only when liblilv is installed.
#pragma once

#include <memory>

namespace bench
{
class Lv2Peer
{
public:
  // Throws std::runtime_error when the plug-in cannot be found or instantiated.
  Lv2Peer(const char* uri, double sampleRate, int maxBlock);
  ~Lv2Peer();
  Lv2Peer(const Lv2Peer&) = delete;
  Lv2Peer& operator=(const Lv2Peer&) = delete;

  // One block of at most maxBlock mono samples.
  void Run(const float* in, float* out, int n);

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};
} // namespace bench
