// droskavel-host: loads the plug-in bundle as a host would and drives it.
#include "Bundle.h"
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void Usage()
{
  std::fprintf(stderr,
               "usage: droskavel-host [--bundle DIR] COMMAND [ARGS]\n"
               "commands:\n"
               "  info    show the plug-in's group and effect types\n");
}
} // namespace

int main(int argc, char** argv)
{
  std::string bundleDir = DROSKAVEL_DEFAULT_BUNDLE;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--bundle")
  {
    bundleDir = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h")
  {
    Usage();
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());

  using Command = int (*)(Bundle&, const std::vector<std::string>&);
  Command run = nullptr;
  if (command == "info") run = RunInfo;
  if (!run)
  {
    std::fprintf(stderr, "droskavel-host: unknown command '%s'\n", command.c_str());
    Usage();
    return 2;
  }

  std::string error;
  std::unique_ptr<Bundle> bundle = Bundle::Load(bundleDir, error);
  if (!bundle)
  {
    std::fprintf(stderr, "droskavel-host: %s\n", error.c_str());
    return 1;
  }
  return run(*bundle, args);
}
