// Folder removal and listing helpers.
#include "foundation/dirremove.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string name;
  bool folder;  // a real folder, not a link to one
};

// The entries of a folder in name order ("." and ".." never appear).
std::vector<Entry> ReadFolder(const std::string& folder) {
  std::vector<Entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    entries.push_back({it->path().filename().string(), it->is_directory(e2) && !it->is_symlink(e2)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void File_RemoveDirTree(const std::string& folder) {
  const std::string dir = WithoutTrailingSlash(folder);
  if (dir.empty()) return;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(dir.c_str());  // a link in the folder's place goes, its target stays
    return;
  }
  for (const Entry& e : ReadFolder(dir)) {
    const std::string path = dir + "/" + e.name;
    if (e.folder) {
      File_RemoveDirTree(path);
    } else {
      ::unlink(path.c_str());
    }
  }
  ::rmdir(dir.c_str());
}

bool File_DeleteDirectory(bool removeSelf, const std::string& folder) {
  const std::string dir = WithoutTrailingSlash(folder);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;  // nothing found
  for (const Entry& e : ReadFolder(dir)) {
    const std::string path = dir + "/" + e.name;
    if (e.folder) {
      ::rmdir(path.c_str());  // succeeds only when it is empty
    } else {
      ::unlink(path.c_str());
    }
  }
  if (removeSelf && ::rmdir(dir.c_str()) != 0) return false;
  return true;
}

void File_ListFiles(const std::string& folder, std::vector<std::string>& names, int kind) {
  const std::string dir = WithoutTrailingSlash(folder);
  for (const Entry& e : ReadFolder(dir)) {
    if (e.folder) {
      if (kind == LIST_FOLDERS || kind == LIST_BOTH) names.push_back(e.name);
      File_ListFiles(dir + "/" + e.name, names, kind);
    } else if (kind == LIST_FILES || kind == LIST_BOTH) {
      names.push_back(e.name);
    }
  }
}

void File_ClearDirectory(const std::string& folder) {
  const std::string dir = WithoutTrailingSlash(folder);
  std::vector<std::string> names;
  File_ListFiles(dir, names, LIST_FOLDERS);
  for (const std::string& name : names) {
    const std::string sub = dir + "/" + name;
    struct stat st {};
    // A name found deeper down is taken as if it were directly below; when no
    // such folder is there, nothing happens.
    if (::lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) File_DeleteDirectory(true, sub + "/");
  }
}

void File_ClearDirectoryOf(const std::string& folder) { File_ClearDirectory(folder); }
