// The watch list in memory and in userSel.json.
#include "list/user_sel.h"

#include <json/value.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "ui/public_define.h"

namespace {

// Guards List(). Both are built on first use, so they work during the start-up of other static
// objects.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::string>& List() {
  static std::vector<std::string> list;
  return list;
}

}  // namespace

void UserSel_Add(const std::string& code) {
  std::lock_guard guard(Lock());
  List().push_back(code);
}

// Removes the first entry with this code; an unknown code changes nothing.
void UserSel_Remove(const std::string& code) {
  std::lock_guard guard(Lock());
  auto& list = List();
  const auto found = std::find(list.begin(), list.end(), code);
  if (found != list.end()) list.erase(found);
}

void UserSel_Set(const std::vector<std::string>& codes) {
  std::lock_guard guard(Lock());
  List() = codes;
}

std::vector<std::string> UserSel_Codes() {
  std::lock_guard guard(Lock());
  return List();
}

std::string UserSel_FilePath() {
  const std::string dir = Path_GetCurrentUserDir();
  // The name is appended without a separator, so the directory has to end with one.
  return dir.empty() ? std::string() : dir + "userSel.json";
}

bool UserSel_Save(const std::string& path) {
  Json::Value root(Json::objectValue);
  root["version_number"] = 1;
  // Runs on a copy, so the lock is not held during file access. With no codes the "userSel" key is
  // left out, which UserSel_Load reads as an empty list.
  for (const std::string& code : UserSel_Codes()) {
    Json::Value element(Json::objectValue);
    element["EnCode"] = code;
    root["userSel"].append(element);
  }
  std::error_code error;
  // The error is not examined here: if the directory is missing, the write below fails and is
  // logged.
  if (!path.empty()) std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (path.empty() || !Json_WriteFile(path, root)) {
    Log_DefaultText("UserSel_Save", "the watch list could not be written to <" + path + ">");
    return false;
  }
  return true;
}

bool UserSel_Load(const std::string& path) {
  Json::Value root;
  // A missing or unreadable file leaves the list in memory as it was.
  if (path.empty() || !Json_ReadFile(path, root) || !root.isObject()) return false;
  std::vector<std::string> codes;
  const Json::Value& list = root["userSel"];
  if (list.isArray()) {
    for (const Json::Value& element : list) {
      const Json::Value code = element.isObject() ? element.get("EnCode", Json::Value()) : Json::Value();
      // An element without a string code becomes an empty entry, so later ones keep their
      // positions.
      codes.push_back(code.isString() ? code.asString() : std::string());
    }
  }
  UserSel_Set(codes);
  return true;
}
