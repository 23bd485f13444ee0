// The host program's commands. Each returns the process exit code and prints a
// one-line error on standard error when it fails.
#pragma once

#include <string>
#include <vector>

class Bundle;

// Prints the group and every effect type as a host sees them, and makes one instance
// of each type to show that it instantiates.
int RunInfo(Bundle& bundle, const std::vector<std::string>& args);

// Renders an audio file, or the built-in phrase, through one instance per channel.
int RunRender(Bundle& bundle, const std::vector<std::string>& args);
// Saves, shows or compares a saved-state record ("save", "show", "compare").
int RunState(Bundle& bundle, const std::vector<std::string>& args);
// Shows the editor in an X11 window while audio loops through the instance, or writes
// its picture as a PNG (--snapshot).
int RunEditor(Bundle& bundle, const std::vector<std::string>& args);
