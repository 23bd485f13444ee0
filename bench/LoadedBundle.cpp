/*
 * Wraps the host loader's Bundle in a process-wide instance built on first use. It adds the two
 * calls the benchmarks need: creating an initialised instance under chosen host settings, and
 * finding a control by name. Any failure prints a message and exits with status 1.
 */
#include "LoadedBundle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench
{
namespace
{
[[noreturn]] void Fail(const std::string& what)
{
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(1);
}
} // namespace

LoadedBundle& LoadedBundle::Get()
{
  static LoadedBundle bundle;
  return bundle;
}

LoadedBundle::LoadedBundle()
{
  std::string error;
  mBundle = Bundle::Load(DROSKAVEL_BUNDLE_DIR, error);
  if (!mBundle) Fail(error);
}

int32_t LoadedBundle::NewInstance(bool variable, int32_t maxBlock)
{
  const RTASHostSettings settings = {variable ? 1 : 0, variable ? maxBlock : 0, nullptr, nullptr};
  if (Api().SetHostSettings(&settings) != kRTASNoError) Fail("host settings refused");
  const RTASResult process = Api().CreateProcess(0);
  if (process < 0 || Api().InitializeProcess(process) != kRTASNoError) Fail("cannot create an instance");
  return process;
}

int32_t LoadedBundle::Control(int32_t process, const char* name)
{
  int32_t count = 0;
  Api().GetNumControls(process, &count);
  for (int32_t c = 1; c <= count; ++c)
  {
    char text[64] = {};
    // Controls are numbered from 1, and the first match wins. At most 63 characters are read, so
    // the zeroed buffer stays terminated.
    if (Api().GetControlName(process, c, 63, text) >= 0 && std::strcmp(text, name) == 0) return c;
  }
  return -1;
}
} // namespace bench
