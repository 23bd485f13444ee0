// A command's arguments sorted into options, settings (NAME=VALUE) and files. Before a
// "--" an argument that starts with "-" is an option and one with "=" a setting; every
// argument after it is a file. Pure functions; any thread.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct Arguments
{
  std::map<std::string, std::string> options; // option → its value ("" for a flag)
  std::vector<std::string> settings;          // in the order given
  std::vector<std::string> files;             // in the order given
};

// `withValue` lists the options that take a value (the next argument, or after "=" as
// in --name=value), `flags` those that take none. False with a one-line reason for an
// empty argument, an unknown option, a missing or empty value, a value given to a flag
// or an option given twice.
bool SplitArguments(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                    const std::set<std::string>& flags, Arguments& out, std::string& error);

// A whole number from `minimum` to `maximum`, written in plain digits. False otherwise.
bool ParseCount(const std::string& text, long minimum, long maximum, long& value);

// "1 frame", "2 frames": a count with its noun.
std::string CountText(long long n, const std::string& noun);
