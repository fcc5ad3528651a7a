// The user's strategy categories in "PolicyTypeList.json".
#include "foundation/policytypes.h"

#include <fcntl.h>
#include <json/value.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/text.h"
#include "foundation/userdata.h"

namespace {

// An exclusive flock on the folder that holds the file, for the life of the
// object, so that the terminal and the editor take turns at it. The folder,
// not the file: the file is replaced by a rename at every write, and a lock
// on the replaced file would hold no one back; the folder stays and no lock
// file joins the user's files. Advisory: a folder that cannot be opened lets
// the write go on without it.
class PolicyTypeListLock {
 public:
  explicit PolicyTypeListLock(const std::string& path)
      : m_fd(::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (m_fd >= 0)
      while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~PolicyTypeListLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing the descriptor drops the lock
  }
  PolicyTypeListLock(const PolicyTypeListLock&) = delete;
  PolicyTypeListLock& operator=(const PolicyTypeListLock&) = delete;

 private:
  int m_fd;
};

bool WriteList(const std::string& path, const Json::Value& root) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const PolicyTypeListLock lock(path);
  return Json_WriteFile(path, root);
}

}  // namespace

std::string File_GetPolicyTypeListPath(const std::string& userId) {
  const std::string dir = Path_GetUserFormulaDir(userId);
  return dir.empty() ? std::string() : File_GetInstallDir() + dir + "PolicyTypeList.json";
}

int File_ReadPolicyTypeList(PolicyTypeMap& map, const std::string& userId) {
  const std::string path = File_GetPolicyTypeListPath(userId);
  if (path.empty()) return -1;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) File_CreatePolicyTypeList(userId);
  Json::Value root;
  if (!Json_ReadFile(path, root) || !root.isObject()) return 0;
  for (const std::string& category : root.getMemberNames()) {
    const Json::Value& value = root[category];
    if (!value.isArray() && !value.isNull()) continue;
    std::vector<std::string> names;
    for (const Json::Value& name : value) {
      if (name.isArray() || name.isObject()) continue;
      names.push_back(name.asString());
    }
    map[category] = std::move(names);
  }
  return 0;
}

int File_SavePolicyTypeList(const PolicyTypeMap& map, const std::string& userId) {
  Json::Value root(Json::objectValue);
  for (const auto& [category, names] : map) {
    Json::Value array(Json::arrayValue);
    bool emptyWritten = false;
    for (const std::string& name : names) {
      if (name.empty()) {
        // One empty name keeps a category; more of them carry nothing.
        if (emptyWritten) continue;
        emptyWritten = true;
      }
      array.append(name);
    }
    if (array.empty()) array.append("");
    root[category] = array;
  }
  return WriteList(File_GetPolicyTypeListPath(userId), root) ? 0 : -1;
}

int File_CreatePolicyTypeList(const std::string& userId) {
  Json::Value root(Json::objectValue);
  root[kDefaultPolicyType].append("");
  return WriteList(File_GetPolicyTypeListPath(userId), root) ? 0 : -1;
}

int File_RemovePolicyTypeMember(const std::string& category, const std::string& strategy,
                                const std::string& userId) {
  PolicyTypeMap map;
  if (File_ReadPolicyTypeList(map, userId) != 0) return -1;
  if (const auto it = map.find(category); it != map.end()) {
    auto& names = it->second;
    if (const auto at = std::find(names.begin(), names.end(), strategy); at != names.end()) names.erase(at);
  }
  return File_SavePolicyTypeList(map, userId) == 0 ? 1 : -1;
}

bool File_RemovePolicyType(PolicyTypeMap& map, const std::string& category) {
  if (category == kDefaultPolicyType) return false;
  const auto removed = map.find(category);
  if (removed == map.end()) return false;
  const std::vector<std::string> moved = std::move(removed->second);
  map.erase(removed);
  auto& defaults = map[kDefaultPolicyType];
  for (const std::string& name : moved)
    if (!name.empty() && std::find(defaults.begin(), defaults.end(), name) == defaults.end()) defaults.push_back(name);
  return true;
}

std::vector<std::string> File_OrderedPolicyTypes(const PolicyTypeMap& map) {
  std::vector<std::pair<std::string, std::string>> keyed;  // GBK form, name
  for (const auto& entry : map) keyed.emplace_back(Str_Utf8ToGbk(entry.first), entry.first);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> names;
  for (auto& entry : keyed) names.push_back(std::move(entry.second));
  return names;
}
