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
std::string SystemError() { return std::strerror(errno); }
} // namespace

OutputFile::~OutputFile() { Discard(); }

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
  struct stat st;
  if (path.empty() || path.back() == '/' || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
  {
    error = "cannot write '" + path + "': it is a folder";
    return false;
  }
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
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
  mPath = path;
  return true;
}

bool OutputFile::Commit(std::string& error)
{
  if (mFd < 0)
  {
    error = "no file to write";
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(mFd, 0666 & ~mask) == 0 && fsync(mFd) == 0;
  ok = close(mFd) == 0 && ok;
  mFd = -1;
  if (ok) ok = rename(mTemp.c_str(), mPath.c_str()) == 0;
  if (!ok)
  {
    error = "cannot write '" + mPath + "': " + SystemError();
    Discard();
    return false;
  }
  mTemp.clear();
  return true;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
  struct stat sa, sb;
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
