/*
 * Sorts the arguments in one pass into a local Arguments, which replaces `out` only when every
 * argument passes, so a failure leaves `out` as it was. Also reads bounded digit counts and writes
 * counts with their nouns.
 */
#include "CommandLine.h"

bool SplitArguments(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                    const std::set<std::string>& flags, Arguments& out, std::string& error)
{
  Arguments parsed;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    // A script's empty variable: never taken for "no file" or "no value".
    if (a.empty())
    {
      error = "an argument is empty";
      return false;
    }
    if (onlyFiles)
    {
      parsed.files.push_back(a);
    }
    else if (a == "--")
    {
      onlyFiles = true;
    }
    else if (a.size() > 1 && a[0] == '-')
    {
      // --name=value is --name value.
      const size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
      // Only an argument that starts with "--" is split at its first '='. A short one such as -x=1
      // keeps the '=' in its name, so it is unknown unless it is listed that way.
      const std::string name = a.substr(0, equals);
      const bool takesValue = withValue.count(name) != 0;
      if (!takesValue && !flags.count(name))
      {
        error = "unknown option '" + name + "'";
        return false;
      }
      if (parsed.options.count(name))
      {
        error = "option '" + name + "' given twice";
        return false;
      }
      if (!takesValue && equals != std::string::npos)
      {
        error = "option '" + name + "' takes no value";
        return false;
      }
      std::string value;
      if (takesValue && equals != std::string::npos)
      {
        value = a.substr(equals + 1);
      }
      else if (takesValue && i + 1 < args.size())
      {
        // The next argument becomes the value even when it starts with "-" or is "--". At the end
        // of the list the value stays empty and fails the check below.
        value = args[++i];
      }
      if (takesValue && value.empty())
      {
        error = "option '" + name + "' needs a value";
        return false;
      }
      parsed.options[name] = value;
    }
    else if (a.find('=') != std::string::npos)
    {
      parsed.settings.push_back(a);
    }
    else
    {
      parsed.files.push_back(a);
    }
  }
  out = std::move(parsed);
  return true;
}

bool ParseCount(const std::string& text, long minimum, long maximum, long& value)
{
  // At most nine digits keeps v under 10^9, so v * 10 cannot overflow even a 32-bit long. A sign
  // or a space fails the digit check.
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text)
  {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < minimum || v > maximum) return false;
  value = v;
  return true;
}

std::string CountText(long long n, const std::string& noun)
{
  // Only exactly 1 is singular, so the results are "0 frames" and "-1 frames".
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}
