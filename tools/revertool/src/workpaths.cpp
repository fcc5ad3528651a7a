/*
 * Keeps a table of named paths under one root folder, and offers helpers that make, delete and
 * rename folder trees and read the main program's name from the settings. WorkPath2 stores each
 * name with its relative part and joins it to the root only at look-up, so SetRoot may run before
 * or after WorkPath2_RegisterTool, but must run before GetPath. Backslashes in paths become
 * forward slashes before use.
 */
#include "revertool/workpaths.h"

#include <json/value.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "foundation/jsonconfig.h"
#include "platform/fileio.h"
#include "platform/installdir.h"

namespace fs = std::filesystem;

namespace {

std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::string Path_GetProgramDir() {
  std::string dir = Slashed(plat::ProgramDir());
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

struct WorkPath2::Impl {
  std::string root;
  std::map<std::string, std::string> paths;
};

WorkPath2::WorkPath2() : m_impl(std::make_shared<Impl>()) {}

WorkPath2& WorkPath2::Instance() {
  static WorkPath2 instance;
  return instance;
}

void WorkPath2::SetRoot(const std::string& root) {
  m_impl->root = Slashed(root);
  if (m_impl->root.empty() || m_impl->root.back() != '/') m_impl->root += '/';
}

std::string WorkPath2::GetRoot() const { return m_impl->root; }

// The first registration wins: emplace leaves an existing entry as it is, and the duplicate gets
// -1.
int WorkPath2::Register(const std::string& name, const std::string& relative) {
  return m_impl->paths.emplace(name, relative).second ? 0 : -1;
}

std::string WorkPath2::GetPath(const std::string& name) const {
  if (name.empty()) return name;
  const auto it = m_impl->paths.find(name);
  return it == m_impl->paths.end() ? std::string() : Join(m_impl->root, it->second);
}

// Drops at most one slash at the end of each part, then puts one between them: "P/" and "/backup"
// give "P/backup". A base of "/" becomes empty, so "backup" still gives "/backup".
std::string WorkPath2::Join(std::string base, std::string relative) {
  base = Slashed(std::move(base));
  relative = Slashed(std::move(relative));
  if (!base.empty() && base.back() == '/') base.pop_back();
  if (!relative.empty() && relative.back() == '/') relative.pop_back();
  return !relative.empty() && relative.front() == '/' ? base + relative : base + "/" + relative;
}

void WorkPath2_RegisterTool(const std::string& mainProgram) {
  WorkPath2& paths = WorkPath2::Instance();
  const std::pair<std::string, std::string> table[] = {
      {"revertool.log", "system/error/revertool.log"},
      {"update.json", "config/update.json"},
      {mainProgram, mainProgram},
      {"backup", "backup"},
      {"System", "System"},
      {"HisData", "HisData"},
      {"DevTools", "DevTools"},
      {"新版本包", "新版本包"},
      {"update_package", "system/temp/update_package"},
      {"hynum.html", "resource/html/hynums/HyNum.html"},
  };
  for (const auto& [name, relative] : table) paths.Register(name, relative);
}

int File_MakeDirs(const std::string& folder) {
  if (folder.size() > 256) return -1;
  std::string path = Slashed(folder);
  if (path.empty() || path.back() != '/') path += '/';
  // Each slash ends one level, so "/a/b/" makes "/a", then "/a/b". The search starts at 1 to skip
  // the slash of an absolute path.
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string level = path.substr(0, at);
    std::error_code ec;
    if (fs::is_directory(level, ec)) continue;
    if (!fs::create_directory(level, ec) || ec) return -1;
  }
  return 0;
}

// Returns 1 for success, unlike File_MakeDirs, where 0 is success. A missing path counts as
// deleted, because remove_all reports no error for it.
int File_DeleteTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(Slashed(path), ec);
  return ec ? 0 : 1;
}

int File_RenameTree(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(Slashed(from), Slashed(to), ec);
  return ec ? 0 : 1;
}

// On false the caller's name is untouched; on true it may be empty, when the key is missing or no
// string.
bool Cfg_ReadAppName(std::string& name) {
  Json::Value root;
  if (!Json_ReadFile(Path_GetProgramDir() + "config/sysconfig.json", root) || !root.isObject()) return false;
  const Json::Value& value = root["strAppName"];
  name = value.isString() ? value.asString() : std::string();
  return true;
}
