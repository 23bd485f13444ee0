/*
 * Implements OutputFile. Open follows links to the real target, checks that it is a writable
 * non-folder, and creates a unique hidden temporary file beside it. The caller writes through
 * Descriptor. Commit sets the mode, syncs, closes and renames the temporary over the target.
 * Discard, also run by the destructor, removes a temporary that was not renamed. WriteWholeFile
 * runs this sequence for one buffer.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string SystemError()
{
  return std::strerror(errno);
}

mode_t NewFileMode()
{
  // umask can only be read by setting it, so it is set to 0 and restored at once. With a mask of
  // 022, a new file gets 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a path names once its symbolic links are followed (the path itself when it
// is none); a link to a missing file names that file. False for a loop of links.
bool ResolveLinks(const std::string& path, std::string& target, std::string& error)
{
  target = path;
  // At most 40 links are followed before the path counts as a loop.
  for (int hops = 0; hops < 40; ++hops)
  {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    // A link that reports size 0 gets 255 bytes. A read that fills the whole buffer means the link
    // changed size, and it is refused.
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(target.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
    {
      error = "cannot write '" + path + "': cannot read the link " + target;
      return false;
    }
    const std::string link(buf.data(), static_cast<size_t>(n));
    const size_t slash = target.find_last_of('/');
    // A relative link is read from the folder that holds it.
    target = link[0] == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
  }
  error = "cannot write '" + path + "': " + std::strerror(ELOOP);
  return false;
}
} // namespace

OutputFile::~OutputFile()
{
  Discard();
}

void OutputFile::Discard()
{
  if (mFd >= 0) close(mFd);
  mFd = -1;
  if (!mTemp.empty()) unlink(mTemp.c_str());
  mTemp.clear();
}

bool OutputFile::Open(const std::string& path, std::string& error)
{
  Discard();
  std::string target;
  if (!ResolveLinks(path, target, error)) return false;
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (target.empty() || target.back() == '/' || (exists && S_ISDIR(st.st_mode)))
  {
    error = "cannot write '" + path + "': it is a folder";
    return false;
  }
  // Renaming would replace a file the user may not write; refuse it as writing would.
  if (exists && access(target.c_str(), W_OK) != 0)
  {
    error = "cannot write '" + path + "': " + SystemError();
    return false;
  }
  const size_t slash = target.find_last_of('/');
  // '/a.wav' gives folder '/', and 'a.wav' gives '.'. 'out/a.wav' gives the pattern
  // 'out/.a.wav.tmp-XXXXXX', whose X's mkstemp replaces.
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = (dir == "/" ? "/" : dir + "/") + "." + base + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0)
  {
    error = "cannot create a file in '" + dir + "': " + SystemError();
    return false;
  }
  mFd = fd;
  mTemp = name.data();
  mPath = target;
  mShown = path;
  mMode = exists ? (st.st_mode & 0777) : NewFileMode(); // never set-user or set-group ID
  return true;
}

bool OutputFile::Commit(std::string& error)
{
  if (mFd < 0)
  {
    error = "no file to write";
    return false;
  }
  bool ok = fchmod(mFd, mMode) == 0 && fsync(mFd) == 0;
  // The descriptor is closed even when chmod or sync failed, and rename runs only when all three
  // succeeded.
  ok = close(mFd) == 0 && ok;
  mFd = -1;
  if (ok) ok = rename(mTemp.c_str(), mPath.c_str()) == 0;
  if (!ok)
  {
    error = "cannot write '" + mShown + "': " + SystemError();
    Discard();
    return false;
  }
  // Clearing the name keeps the destructor's Discard from unlinking the renamed file.
  mTemp.clear();
  return true;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
  struct stat sa, sb;
  // stat follows links, and device plus inode identify a file.
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error)
{
  OutputFile file;
  if (!file.Open(path, error)) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (left > 0)
  {
    const ssize_t n = write(file.Descriptor(), p, left);
    // An interrupted write is retried. A zero or failing write stops, and the OutputFile
    // destructor removes the temporary file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
    {
      error = "cannot write '" + path + "': " + SystemError();
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return file.Commit(error);
}
