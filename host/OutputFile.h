// A file that appears complete or not at all: written under a temporary name in the
// folder of its final path, then renamed onto that path. An object dropped before
// Commit removes its temporary file, so a failed or interrupted write leaves nothing
// behind and never touches an existing file of the final name. A symbolic link is
// written through: its target is replaced and the link stays. Not thread-safe.
#pragma once

#include <string>

class OutputFile
{
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file beside the file `path` names; false with a one-line
  // reason when the path names a folder or an existing file the user may not write, or
  // its folder takes no new file.
  bool Open(const std::string& path, std::string& error);
  // The open temporary file, -1 before Open.
  int Descriptor() const { return mFd; }
  // Flushes the file to disk, gives it the permissions of the file it replaces (or the
  // usual ones of a new file) and renames it onto the final path. False with a reason
  // (the temporary file is then removed).
  bool Commit(std::string& error);

private:
  void Discard();

  std::string mPath;  // the final path, links followed
  std::string mShown; // the path as given, for messages
  std::string mTemp;  // the temporary file, empty once renamed or removed
  int mFd = -1;
  unsigned mMode = 0; // the permissions the file gets
};

// True when both paths exist and name the same file (through links too).
bool IsSameFile(const std::string& a, const std::string& b);
// Writes `size` bytes to `path` through an OutputFile. False with a reason.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error);
