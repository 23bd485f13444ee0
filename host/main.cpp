// droskavel-host: loads the plug-in bundle as a host would and drives it.
#include "Bundle.h"
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// main sends this to stderr when no command is given (exit 2) and to stdout when help is asked for
// (exit 0).
void Usage(FILE* to)
{
  std::fprintf(to,
               "usage: droskavel-host [--bundle DIR] COMMAND [ARGS]\n"
               "commands (an option's value follows it, or \"=\": --block 64, --block=64):\n"
               "  info    show the plug-in's group, effect types and host controls (names,\n"
               "          ranges, list texts, defaults)\n"
               "  render [OPTIONS] [NAME=VALUE...] [INPUT] OUTPUT\n"
               "          render INPUT (WAV, AIFF, FLAC...) through one instance per channel into\n"
               "          OUTPUT (.wav, .aif, .aiff or .flac; same rate and channels); without\n"
               "          INPUT, a built-in bass phrase (mono, 44100 Hz)\n"
               "          NAME=VALUE          set a parameter before the first frame: a plain value\n"
               "                              in its range (Gain=60, Threshold=-40) or a list text\n"
               "                              (\"Cabinet=Omblin Cab\", Preamp=Tessik)\n"
               "          NAME@SECONDS=VALUE  set it from the first frame at or after that time\n"
               "          --bypass            master bypass on: the output is the input\n"
               "          --state FILE        restore a saved state first (settings apply after it)\n"
               "          --block N           frames per block, 1 to 65536 (default 512)\n"
               "          --bits 16|24|32     output samples: 16- or 24-bit PCM (rounded, saturating at\n"
               "                              full scale), 32-bit float (default)\n"
               "          --                  every later argument is a file\n"
               "  state save [NAME=VALUE...] FILE     write the saved-state record of an instance\n"
               "  state show FILE                     print a saved-state record\n"
               "  state compare FILE [NAME=VALUE...]  compare a record with an instance: prints\n"
               "                                      equal (exit 0) or not equal (exit 1)\n"
               "  editor [--seconds N] [--save-state FILE] [NAME=VALUE...] [INPUT]\n"
               "          the editor in an X11 window while INPUT or the built-in phrase loops;\n"
               "          ends when the window is closed or after N seconds\n"
               "  editor --snapshot FILE.png [--panel-open] [NAME=VALUE...]\n"
               "          the editor's picture as a PNG, without a window\n"
               "exit codes: 0 success, 1 failure, 2 usage error (state compare: 2 for any error)\n");
}
} // namespace

int main(int argc, char** argv)
{
  std::string bundleDir = DROSKAVEL_DEFAULT_BUNDLE;
  std::vector<std::string> args(argv + 1, argv + argc);
  // --bundle is recognised only as the very first argument, either as two arguments ("--bundle
  // DIR") or joined ("--bundle=DIR").
  if (!args.empty() && (args[0] == "--bundle" || args[0].rfind("--bundle=", 0) == 0))
  {
    const bool joined = args[0] != "--bundle";
    // substr(9) skips the nine characters of "--bundle=". Both "--bundle=" with nothing after it
    // and "--bundle" as the last argument leave the value empty, which is a usage error.
    bundleDir = joined ? args[0].substr(9) : args.size() > 1 ? args[1] : std::string();
    if (bundleDir.empty())
    {
      std::fprintf(stderr,
                   "droskavel-host: --bundle needs a value, a NAME.bundle folder (see droskavel-host --help)\n");
      return 2;
    }
    // One argument is dropped for the joined form and two for the separate one, so args[0] is then
    // the command.
    args.erase(args.begin(), args.begin() + (joined ? 1 : 2));
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h")
  {
    Usage(args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  // Help after the command prints the general usage and returns before any bundle is loaded, so it
  // works even when the bundle folder is missing.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h"))
  {
    Usage(stdout);
    return 0;
  }

  using Command = int (*)(Bundle&, const std::vector<std::string>&);
  // Every command receives the loaded bundle and the arguments after the command name, and its
  // return value becomes the exit code.
  Command run = nullptr;
  if (command == "info") run = RunInfo;
  if (command == "render") run = RunRender;
  if (command == "state") run = RunState;
  if (command == "editor") run = RunEditor;
  // An unknown command is a usage error found before the bundle is touched.
  if (!run)
  {
    std::fprintf(stderr,
                 "droskavel-host: unknown command '%s'; give info, render, state or editor "
                 "(see droskavel-host --help)\n",
                 command.c_str());
    return 2;
  }

  std::string error;
  // The bundle is loaded only once the command is known, and a failed load is exit code 1, not 2.
  std::unique_ptr<Bundle> bundle = Bundle::Load(bundleDir, error);
  if (!bundle)
  {
    std::fprintf(stderr, "droskavel-host: %s\n", error.c_str());
    return 1;
  }
  return run(*bundle, args);
}
