// Leak checking for the test programs: fontconfig loses a few hundred bytes, once, while
// it parses the system's font configuration on first use. That library's own allocations
// are the only ones suppressed.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}
