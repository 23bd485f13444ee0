// The built plug-in bundle as a host loads it (the host program's loader), with what the
// benchmarks ask of it. Loaded once per process (the library allows one load at a time)
// and closed at exit.
#pragma once

#include "Bundle.h"

#include <cstdint>
#include <memory>

namespace bench
{
class LoadedBundle
{
public:
  // Loads the bundle on first use; exits the program with a message when it cannot.
  static LoadedBundle& Get();

  const RTASHostInterface& Api() const { return mBundle->Api(); }

  // A new, initialised instance for a host that renders blocks of any length up to
  // maxBlock (variable = true) or always blocks of RTAS_FIXED_BLOCK_LENGTH.
  int32_t NewInstance(bool variable, int32_t maxBlock);
  // The host control of that name, or −1.
  int32_t Control(int32_t process, const char* name);

private:
  LoadedBundle();

  std::unique_ptr<Bundle> mBundle;
};
} // namespace bench
