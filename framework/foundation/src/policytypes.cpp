// The user's strategy categories in "PolicyTypeList.json".
#include "foundation/policytypes.h"

#include <json/value.h>

#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/userdata.h"

namespace {

bool WriteList(const std::string& path, const Json::Value& root) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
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
