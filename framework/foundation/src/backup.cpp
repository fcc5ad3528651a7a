// Kept versions: the backup folder, its version names and their order.
#include "foundation/backup.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <log4cpp/Category.hh>

namespace {

constexpr const char* kLogCategory = "backup";

// Three decimal parts separated by two dots, each a whole number.
bool ParseVersion(const std::string& text, long parts[3]) {
  if (text.empty()) return false;
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t dot = text.find('.', start);
    const bool last = i == 2;
    if (last != (dot == std::string::npos)) return false;
    const size_t end = last ? text.size() : dot;
    const char* first = text.data() + start;
    const char* stop = text.data() + end;
    if (first == stop) return false;
    const auto [ptr, ec] = std::from_chars(first, stop, parts[i]);
    if (ec != std::errc() || ptr != stop) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

struct BackupInterface::Impl {
  std::string rootDir;
  // Lines go to the "backup" category; the object opens no log file of its own.
  log4cpp::Category& log = log4cpp::Category::getInstance(kLogCategory);
};

BackupInterface::BackupInterface() : m_impl(std::make_shared<Impl>()) {}

void BackupInterface::SetRootDir(const std::string& folder) {
  if (m_impl) m_impl->rootDir = Path_GetLongPath(folder);
}

std::uint8_t BackupInterface::GetLatestBackup(std::string& version, const std::string& installed) {
  std::string root = m_impl ? m_impl->rootDir : std::string();
  if (!root.empty() && root.back() != '/') root += '/';
  const std::vector<std::string> folders = File_FindFiles(root + "backup/*");
  if (folders.empty()) {
    version.clear();
    return kNoBackup;
  }
  std::string best;
  for (const std::string& name : folders) {
    if (Sys_CompareVersion(name, installed) != 255) continue;
    if (best.empty() || Sys_CompareVersion(name, best) == 1) best = name;
  }
  if (best.empty()) return kNoneOlder;
  version = best;
  return kFound;
}

void BackupInterface::Close() {
  if (!m_impl) return;
  // Only this handle lets go; the logging library stays up for the process.
  m_impl->log.info("关闭日志文件");
  m_impl.reset();
}

std::uint8_t Sys_CompareVersion(const std::string& a, const std::string& b) {
  long pa[3], pb[3];
  if (!ParseVersion(a, pa) || !ParseVersion(b, pb)) return 3;
  for (int i = 0; i < 3; ++i) {
    if (pa[i] > pb[i]) return 1;
    if (pa[i] < pb[i]) return 255;
  }
  return 0;
}

std::vector<std::string> File_FindFiles(const std::string& pattern) {
  std::vector<std::string> out;
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
  const std::string glob = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (dir == nullptr) return out;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(glob.c_str(), name.c_str(), 0) != 0) continue;
    struct stat st {};
    if (stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    out.push_back(name);
  }
  closedir(dir);
  return out;
}

std::string Path_GetLongPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (path.empty() || realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}
