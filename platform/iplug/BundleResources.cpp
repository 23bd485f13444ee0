/*
 * Maps bundle identifiers to bundle folders and resolves resource names to files in a bundle's
 * Contents/Resources. One process-wide map is guarded by a mutex; RegisterBundleFolder fills it.
 * The first lookup through FolderFor also adds the bundle holding this code, found from the loaded
 * shared object, unless that identifier was already registered. FindBundleResource reduces a name
 * to its base, checks its extension against the type, then asks FolderFor for the folder and tests
 * that the file exists.
 */
#include "BundleResources.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <mutex>

namespace
{
std::mutex gMutex;
std::map<std::string, std::string>& Folders()
{
  // A function-local static is built on first use, whatever the order in which static objects are
  // initialised.
  static std::map<std::string, std::string> folders; // identifier -> bundle folder
  return folders;
}

bool IsFile(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The bundle folder that holds the shared object this code was loaded from, with its
// identifier; empty when this code is not inside a bundle.
void FindOwnBundle(std::string& identifier, std::string& folder)
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&FindOwnBundle), &info) || !info.dli_fname) return;
  std::string path = info.dli_fname; // <folder>/Contents/Linux/<name>.so
  // Three cuts remove the file name, Linux and Contents: /a/X.bundle/Contents/Linux/x.so becomes
  // /a/X.bundle.
  for (int up = 0; up < 3; ++up)
  {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return;
    path.resize(slash);
  }
  std::ifstream in(path + "/Contents/Info.txt");
  std::string key, value;
  // Pairs are read as whitespace-separated words; the first "identifier" key found wins.
  while (in >> key >> value)
    if (key == "identifier")
    {
      identifier = value;
      folder = path;
      return;
    }
}

std::string FolderFor(const std::string& identifier)
{
  std::lock_guard<std::mutex> lock(gMutex);
  auto& folders = Folders();
  // The self-search runs once, under the mutex. A folder registered earlier under the same
  // identifier is kept.
  static bool searchedOwn = false;
  if (!searchedOwn)
  {
    searchedOwn = true;
    std::string ownID, ownFolder;
    FindOwnBundle(ownID, ownFolder);
    if (!ownID.empty() && !folders.count(ownID)) folders[ownID] = ownFolder;
  }
  auto it = folders.find(identifier);
  return it == folders.end() ? std::string() : it->second;
}
} // namespace

void RegisterBundleFolder(const char* identifier, const char* folder)
{
  if (!identifier || !folder) return;
  std::lock_guard<std::mutex> lock(gMutex);
  Folders()[identifier] = folder;
}

std::string FindBundleResource(const char* identifier, const char* name, const char* type)
{
  if (!identifier || !name || !type) return {};
  std::string base = name;
  const size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base.erase(0, slash + 1);
  const size_t dot = base.find_last_of('.');
  // For example, "img/knob.PNG" with type "png" gives base "knob"; a name that is only an
  // extension, such as ".png", is refused by dot == 0.
  if (dot == std::string::npos || dot == 0 || strcasecmp(base.c_str() + dot + 1, type) != 0) return {};
  base.resize(dot);

  const std::string folder = FolderFor(identifier);
  if (folder.empty()) return {};
  // The path uses `type` as given, so the file's extension must be spelled with that letter case.
  const std::string path = folder + "/Contents/Resources/" + base + "." + type;
  return IsFile(path) ? path : std::string();
}
