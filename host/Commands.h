// The host program's commands. Each returns the process exit code and prints a
// one-line error on standard error when it fails.
#pragma once

#include <string>
#include <vector>

class Bundle;

// Prints the group and every effect type as a host sees them, and makes one instance
// of each type to show that it instantiates.
int RunInfo(Bundle& bundle, const std::vector<std::string>& args);
