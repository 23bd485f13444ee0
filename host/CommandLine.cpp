#include "CommandLine.h"

bool SplitArguments(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                    const std::set<std::string>& flags, Arguments& out, std::string& error)
{
  Arguments parsed;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i)
  {
    const std::string& a = args[i];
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
      const bool takesValue = withValue.count(a) != 0;
      if (!takesValue && !flags.count(a))
      {
        error = "unknown option '" + a + "'";
        return false;
      }
      if (parsed.options.count(a))
      {
        error = "option '" + a + "' given twice";
        return false;
      }
      if (takesValue && i + 1 >= args.size())
      {
        error = "option '" + a + "' needs a value";
        return false;
      }
      parsed.options[a] = takesValue ? args[++i] : std::string();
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
