// The opened-file list (see opened_files.h).
#include "editor/shell/opened_files.h"

#include <filesystem>
#include <system_error>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/userdata.h"

namespace {

constexpr const char* kListKey = "OpenedFileList";
constexpr const char* kFileName = "OpenedFile.json";

}  // namespace

COpenedFileJson::COpenedFileJson(const std::string& userId) {
  const std::string folder = Path_GetUserFormulaDir(userId);
  if (folder.empty()) return;
  m_path = File_GetInstallDir() + folder + kFileName;
  std::error_code ec;
  if (std::filesystem::exists(m_path, ec)) return;
  std::filesystem::create_directories(File_GetInstallDir() + folder, ec);
  WriteList("");
}

std::string COpenedFileJson::ReadList() {
  m_root = Json::Value(Json::objectValue);
  Json::Value read;
  if (m_path.empty() || !Json_ReadFile(m_path, read) || !read.isObject()) return {};
  m_root = read;
  const Json::Value& list = m_root[kListKey];
  return list.isString() ? list.asString() : std::string();
}

bool COpenedFileJson::WriteList(const std::string& list) {
  if (m_path.empty()) return false;
  if (!m_root.isObject()) m_root = Json::Value(Json::objectValue);
  m_root[kListKey] = list;
  if (Json_WriteFile(m_path, m_root)) return true;
  Log_Default("COpenedFileJson::WriteList", "%s 无法写入\n", m_path.c_str());
  return false;
}

int COpenedFileJson::AddOpenedFile(const std::string& name) {
  if (name.empty() || name.find('|') != std::string::npos) {
    Log_Default("COpenedFileJson::AddOpenedFile", "策略名\"%s\"含有\"|\"或为空,不记入打开列表\n", name.c_str());
    return 0;
  }
  std::string list = ReadList();
  if (list.empty()) {
    list = name;
  } else {
    std::vector<std::string> names;
    Str_Split("|", list, names);
    if (Str_IndexOf(names, name) < 0) list += "|" + name;
  }
  return WriteList(list) ? 1 : 0;
}

int COpenedFileJson::RemoveOpenedFile(const std::string& name) {
  std::string list = ReadList();
  if (!list.empty()) {
    std::vector<std::string> names;
    Str_Split("|", list, names);
    const int at = Str_IndexOf(names, name);
    if (at >= 0) {
      names.erase(names.begin() + at);
      list.clear();
      for (std::size_t i = 0; i < names.size(); ++i) list += (i ? "|" : "") + names[i];
    }
  }
  return WriteList(list) ? 1 : 0;
}

void COpenedFileJson::GetOpenedFiles(std::vector<std::string>& out) {
  const std::string list = ReadList();
  if (!list.empty()) Str_Split("|", list, out);
}
