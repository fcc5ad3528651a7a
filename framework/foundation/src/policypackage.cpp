// Strategy packages: download of a store link and import into the user folder.
#include "foundation/policypackage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "foundation/http.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/scriptdb.h"
#include "foundation/zipdir.h"

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void Show(const UserMessageFn& showMessage, const char* text) {
  if (showMessage) showMessage(text);
}

// Removes a folder and everything below it when the scope ends.
class FolderRemover {
 public:
  explicit FolderRemover(fs::path folder) : m_folder(std::move(folder)) {}
  ~FolderRemover() {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
    if (ec) Log_Default("Policy_ImportPackage", "临时目录删除失败: %s", m_folder.string().c_str());
  }
  FolderRemover(const FolderRemover&) = delete;
  FolderRemover& operator=(const FolderRemover&) = delete;

 private:
  fs::path m_folder;
};

// The regular files below `folder` by file name; false when two share a
// name, or an entry is neither a folder nor a regular file.
bool FlatFiles(const fs::path& folder, std::map<std::string, fs::path>& files) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (fs::is_directory(status)) continue;
    if (!fs::is_regular_file(status)) return false;
    const std::string name = it->path().filename().string();
    if (!files.emplace(name, it->path()).second) return false;
  }
  return !ec;
}

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Str_GbkToUtf8(line);
}

}  // namespace

bool Policy_NameFromLink(const std::string& link, std::string& name) {
  name.clear();
  const auto at = link.find("name=");
  if (at == std::string::npos) return false;
  std::string bytes;
  const std::string encoded = link.substr(at + 5);
  if (!Str_UrlDecode(encoded.c_str(), bytes, static_cast<int>(encoded.size()) + 1)) return false;
  if (bytes.empty() || bytes.size() > kPolicyNameMaxBytes) return false;
  name = Str_GbkToUtf8(bytes);
  return true;
}

bool Policy_RequestPathOfLink(const std::string& link, std::string& path) {
  path.clear();
  std::string host;
  int port = 0;
  if (!File_GetSeverValue(host, port, 1) || host.empty()) return false;
  const auto scheme = link.find("://");
  if (scheme == std::string::npos) {
    const auto at = link.find(host);
    std::string rest = at == std::string::npos ? link : link.substr(at + host.size());
    if (at != std::string::npos && !rest.empty() && rest[0] == ':') {
      const auto slash = rest.find('/');
      rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    path = rest.empty() || rest[0] != '/' ? "/" + rest : rest;
    return true;
  }
  const auto start = scheme + 3;
  const auto end = link.find_first_of("/?#", start);
  std::string authority = link.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (authority.find('@') != std::string::npos) return false;  // credentials in the address: never ours
  const auto colon = authority.find(':');
  if (Lower(authority.substr(0, colon)) != Lower(host)) return false;
  path = end == std::string::npos ? "/" : link.substr(end);
  if (path[0] != '/') path = "/" + path;
  return true;
}

std::string Policy_DownloadPackage(const std::string& link, std::string& strategyName,
                                   const UserMessageFn& showMessage) {
  strategyName.clear();
  std::string requestPath, name;
  if (!Policy_RequestPathOfLink(link, requestPath)) {
    Log_Default("Policy_DownloadPackage", "策略链接不是业务服务器的地址,不下载");
    Show(showMessage, kPolicyDownloadFailed);
    return {};
  }
  if (!Policy_NameFromLink(link, name)) {
    Log_Default("Policy_DownloadPackage", "策略链接没有可用的策略名称,不下载");
    Show(showMessage, kPolicyDownloadFailed);
    return {};
  }
  const std::string local = File_GetInstallDir() + kPolicyImportPackage;
  std::error_code ec;
  fs::remove(local, ec);
  fs::create_directories(fs::path(local).parent_path(), ec);
  std::string encoded;
  Str_UrlEncode(requestPath.substr(1), encoded);
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, 1);
  // A package holds no more than may be unpacked from it.
  if (!HttpDownloadFile(host, port, encoded, kPolicyImportPackage, 30, File_MaxUnpackedBytes()) ||
      !fs::is_regular_file(local, ec)) {
    Log_Default("Policy_DownloadPackage", "策略下载失败: %s", name.c_str());
    Show(showMessage, kPolicyDownloadFailed);
    return {};
  }
  strategyName = name;
  return kPolicyImportPackage;
}

std::string Policy_StagingFolder(const std::string& userId) {
  const std::string userDir = Path_GetUserFormulaDir(userId);
  if (userDir.empty()) return {};
  std::error_code ec;
  fs::path staging = fs::path(File_GetInstallDir()) / userDir / "1";
  while (fs::exists(fs::symlink_status(staging, ec))) staging += "1";
  return staging.string();
}

bool Policy_ImportPackage(int mode, const std::string& packagePath, const std::string& strategyName,
                          const std::string& userId, const UserMessageFn& showMessage) {
  const UserMessageFn show = mode == kPolicyImportQuiet ? UserMessageFn() : showMessage;
  const std::string userDir = Path_GetUserFormulaDir(userId);
  if (userDir.empty()) return false;
  const fs::path userFolder = fs::path(File_GetInstallDir()) / userDir;
  const fs::path package = fs::path(File_GetInstallDir()) / Path_ToNative(packagePath);

  std::error_code ec;
  const fs::path staging = Policy_StagingFolder(userId);
  if (!fs::create_directory(staging, ec) || ec) {
    Log_Default("Policy_ImportPackage", "临时目录创建失败: %s", staging.string().c_str());
    return false;
  }
  FolderRemover removeStaging(staging);

  const int unzipped = File_UnzipToDir(package.string(), staging.string());
  std::map<std::string, fs::path> files;
  if (unzipped != UNZIP_OK || !FlatFiles(staging, files)) {
    Log_Default("Policy_ImportPackage", "策略包不能安全解压(%d): %s", unzipped, packagePath.c_str());
    return false;
  }
  std::string info;
  for (const auto& [name, path] : files) {
    if (name[0] != '.' && name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
      info = FirstLine(path);
  }
  const std::string formulaName = info.substr(0, info.find('/'));
  if (formulaName.empty()) {
    Log_Default("Policy_ImportPackage", "策略包没有策略信息: %s", packagePath.c_str());
    return false;
  }
  if (File_IsUserFormula(formulaName, userId)) {
    Show(show, kPolicyExists);
    return false;
  }
  std::vector<std::pair<fs::path, fs::path>> moves;  // staged file -> place in the user folder
  for (const auto& [name, path] : files) {
    if (name[0] == '.') continue;
    const fs::path target = userFolder / name;
    if (fs::exists(fs::symlink_status(target, ec))) {
      Log_Default("Policy_ImportPackage", "策略包的文件已存在,不导入: %s", name.c_str());
      Show(show, kPolicyFileCollision);
      return false;
    }
    moves.emplace_back(path, target);
  }
  std::vector<fs::path> placed;
  const auto takeBack = [&] {
    for (const auto& file : placed) fs::remove(file, ec);
  };
  for (const auto& [from, to] : moves) {
    fs::rename(from, to, ec);
    if (ec) {
      Log_Default("Policy_ImportPackage", "策略文件放入用户目录失败: %s", to.string().c_str());
      takeBack();
      return false;
    }
    placed.push_back(to);
  }
  if (File_StringToGetPolicyInfo(Str_MultiByteToWide(info, 65001), userId, strategyName, 4) <= 0) {
    Log_Default("Policy_ImportPackage", "策略登记失败: %s", formulaName.c_str());
    takeBack();
    return false;
  }
  Show(show, kPolicyImported);
  return true;
}

namespace {

std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (auto slash = text.find('/'); slash != std::string::npos; slash = text.find('/', start)) {
    fields.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  fields.push_back(text.substr(start));
  return fields;
}

bool PlainName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_';
  });
}

// Files of the user folder that belong to the editor and the terminal, never to a package.
bool ReservedUserFile(const std::string& name) {
  const std::string lower = Lower(name);
  return lower == "userformula.db" || lower == "openedfile.json";
}

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "/" : "") + fields[i];
  return text;
}

void LogModuleChecksum(const fs::path& module) {
  std::ifstream in(module, std::ios::binary);
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uintmax_t size = 0;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(in.gcount()));
    size += static_cast<std::uintmax_t>(in.gcount());
  }
  Log_Default("Policy_ImportEditorPackage", "导入无源码的策略模块 %s 大小=%ju CRC32=%08lX",
              module.filename().string().c_str(), size, crc);
}

}  // namespace

PolicyImportResult Policy_ImportEditorPackage(const PolicyImportRequest& request) {
  using Status = PolicyImportStatus;
  PolicyImportResult result;
  const std::string userDir = Path_GetUserFormulaDir(request.userId);
  if (userDir.empty()) return result;
  const fs::path install = File_GetInstallDir();
  const fs::path userFolder = install / userDir;
  const fs::path package = fs::path(request.packagePath).is_absolute()
                               ? fs::path(request.packagePath)
                               : install / Path_ToNative(request.packagePath);
  std::error_code ec;
  fs::create_directories(userFolder, ec);
  const fs::path staging = Policy_StagingFolder(request.userId);
  if (!fs::create_directory(staging, ec) || ec) {
    Log_Default("Policy_ImportEditorPackage", "临时目录创建失败: %s", staging.string().c_str());
    result.status = Status::NoStaging;
    return result;
  }
  FolderRemover removeStaging(staging);

  const int unzipped = File_UnzipToDir(package.string(), staging.string());
  std::map<std::string, fs::path> files;
  if (unzipped != UNZIP_OK || !FlatFiles(staging, files)) {
    Log_Default("Policy_ImportEditorPackage", "策略包不能安全解压(%d): %s", unzipped, request.packagePath.c_str());
    result.status = unzipped == UNZIP_NO_ARCHIVE || unzipped == UNZIP_OPEN_FAILED ? Status::NoDescription
                                                                                  : Status::BadPackage;
    return result;
  }
  // The description is the ".txt" named after its own first field.
  std::vector<std::string> fields;
  for (const auto& [name, path] : files) {
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
    auto candidate = SplitFields(FirstLine(path));
    if (candidate[0] == name.substr(0, name.size() - 4)) fields = std::move(candidate);
  }
  if (fields.size() < 11 || !PlainName(fields[0])) {
    Log_Default("Policy_ImportEditorPackage", "策略包没有可用的策略信息: %s", request.packagePath.c_str());
    result.status = Status::NoDescription;
    return result;
  }
  const std::string stem = fields[0];
  result.formulaName = stem;
  result.displayName = fields[7];
  result.hasSource = files.count(stem + ".qrx") > 0;
  const bool hasModule = files.count(stem + ".so") > 0;
  if (!result.hasSource) {
    if (request.downloaded) {
      result.status = Status::NoSource;
      return result;
    }
    if (hasModule) LogModuleChecksum(files[stem + ".so"]);
    if (!request.askTrustModule || !request.askTrustModule()) {
      result.status = Status::Untrusted;
      return result;
    }
  }

  // The user's catalogue, from the template when the user has none yet.
  File_CopyResourceToDir("resource/Template/", userDir, "userformula.db", 1);
  if (File_IsUserFormula(stem, request.userId)) {
    if (!request.askOverwrite || !request.askOverwrite()) {
      result.status = Status::Exists;
      return result;
    }
    result.overwritten = true;
  }

  // Only the formula's own entries; with the source its module is built here.
  std::vector<std::string> known = {stem + ".qrx", stem + ".json", stem + ".txt"};
  if (!result.hasSource) known.push_back(stem + ".so");
  std::vector<std::pair<fs::path, fs::path>> moves;
  for (const std::string& name : known) {
    if (!files.count(name)) continue;
    const fs::path target = userFolder / name;
    const auto status = fs::symlink_status(target, ec);
    if (ReservedUserFile(name) || fs::is_directory(status) || fs::is_symlink(status) ||
        (!result.overwritten && fs::exists(status))) {
      Log_Default("Policy_ImportEditorPackage", "策略包的文件不能放入用户目录: %s", name.c_str());
      result.status = Status::BadPackage;
      return result;
    }
    moves.emplace_back(files[name], target);
  }
  // An overwritten strategy's module of an earlier build would not match its new source.
  if (result.overwritten && result.hasSource) fs::remove(userFolder / (stem + ".so"), ec);
  std::vector<fs::path> placed;
  for (const auto& [from, to] : moves) {
    fs::rename(from, to, ec);
    if (ec) {
      Log_Default("Policy_ImportEditorPackage", "策略文件放入用户目录失败: %s", to.string().c_str());
      for (const auto& file : placed) fs::remove(file, ec);
      result.status = Status::WriteFailed;
      return result;
    }
    placed.push_back(to);
  }

  // The row: not compiled until the editor built the module from the source.
  if (result.hasSource) fields[3] = "0";
  ScriptDB db;
  bool registered = db.Open(Path_GetUserFormulaDbPath(request.userId)) == 1;
  if (registered) {
    ScriptFuncInfo existing;
    db.ExecuteDML("begin");
    if (result.overwritten && db.GetFuncInfoByFormulaName(stem, existing)) db.DelFuncInfo(existing.displayname);
    registered = db.AddFuncInfo(JoinFields(fields), request.subType) == 1;
    db.ExecuteDML(registered ? "commit" : "rollback");
    if (registered && db.GetFuncInfoByFormulaName(stem, existing)) result.displayName = existing.displayname;
    db.Close();
  }
  File_RaiseUpdatePolicyFlag(request.userId);
  if (!registered) {
    Log_Default("Policy_ImportEditorPackage", "策略登记失败: %s", stem.c_str());
    for (const auto& file : placed) fs::remove(file, ec);
    result.status = Status::RegisterFailed;
    return result;
  }
  result.status = Status::Imported;
  return result;
}
