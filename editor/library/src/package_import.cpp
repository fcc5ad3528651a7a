// Package links and templates over the one package import.
#include "library/package_import.h"

#include <filesystem>

#include "documents/strategy_container.h"
#include "foundation/dirremove.h"
#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/policypackage.h"
#include "foundation/zipdir.h"

namespace fs = std::filesystem;

namespace {

// Downloads and imports strategy packages, and unpacks template packages into a work folder. A
// link goes through PolicyImport_Download to a fixed local file, then through
// PolicyImport_ImportPackage, which turns the import's status into a message for the user.
// Templates take a separate path: Template_LoadPackage unzips one into its own subfolder and
// returns the script text and the module's path.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string PolicyImport_Download(const std::string& url) {
  const std::string local = File_GetInstallDir() + kPolicyImportPackage;
  std::error_code ec;
  // Removes the previous package first; otherwise the file check after the download could succeed
  // on an old one.
  fs::remove(local, ec);
  fs::create_directories(fs::path(local).parent_path(), ec);
  std::string path;
  // Packages come from the suite's own web server only.
  if (!Policy_RequestPathOfLink(url, path)) {
    Log_Default("PolicyImport_Download", "策略链接不是业务服务器的地址,不下载");
    // PolicyImport_DownloadAndImport compares the result with this exact word, so both places must
    // change together.
    return "失败";
  }
  if (!HttpDownloadFile_AllIp(url, kPolicyImportPackage, File_MaxUnpackedBytes()) || !fs::is_regular_file(local, ec)) {
    return "失败";
  }
  // Returns the path relative to the install folder, not `local`.
  return kPolicyImportPackage;
}

std::string PolicyImport_ImportPackage(int subType, const std::string& packagePath, const std::string& userId,
                                       bool downloaded, const std::function<bool()>& askOverwrite,
                                       std::string* imported) {
  PolicyImportRequest request;
  request.packagePath = packagePath;
  request.userId = userId;
  request.subType = subType;
  request.downloaded = downloaded;
  request.askOverwrite = askOverwrite;
  const PolicyImportResult result = Policy_ImportEditorPackage(request);
  using Status = PolicyImportStatus;
  switch (result.status) {
    case Status::Imported:
      // Written only on success, so for other results the caller's string keeps its old value. The
      // pointer may be null.
      if (imported) *imported = result.displayName;
      return result.displayName + "策略导入成功!";
    case Status::Exists:
      return result.displayName + kPolicyExists;
    case Status::NoSource:
    case Status::Untrusted:  // no one here to trust a module without source
      return kPolicyImportNoSource;
    case Status::WriteFailed:
      return result.displayName + "策略导入失败";
    case Status::RegisterFailed:
      return result.displayName + "策略导入失败!";
    default:
      return kPolicyImportUnpackError;
  }
}

std::string PolicyImport_DownloadAndImport(const std::string& url, const std::string& userId,
                                           std::string* imported) {
  const std::string path = PolicyImport_Download(url);
  if (path == "失败") return kPolicyImportDownloadFailed;
  return PolicyImport_ImportPackage(4, path, userId, true, {}, imported);
}

bool Template_PrepareWorkDir() {
  const fs::path root = fs::path(File_GetInstallDir()) / kTemplateFolder / "1";
  std::error_code ec;
  // A link in the work folder's place goes itself; the folder is made afresh.
  if (fs::is_symlink(fs::symlink_status(root, ec))) fs::remove(root, ec);
  // symlink_status looks at the entry itself, so a link to a folder does not count as a folder.
  if (fs::is_directory(fs::symlink_status(root, ec))) {
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      // A separate error code, so one entry that cannot be removed does not stop the loop. The
      // result is still true in that case.
      std::error_code gone;
      fs::remove_all(it->path(), gone);  // a link goes itself, never what it points to
    }
    return true;
  }
  return fs::create_directories(root, ec);
}

bool Template_LoadPackage(const std::string& templateFile, std::string& scriptText, std::string& modulePath) {
  // The error text is set first and replaced only by a script that could be read. A true result
  // means only that the package was unpacked, so callers must look at the text as well.
  scriptText = kTemplateDataError;
  modulePath.clear();
  const std::string install = File_GetInstallDir();
  const fs::path folder = fs::path(install) / kTemplateFolder;
  std::string name = fs::path(templateFile).filename().string();
  // Searches from the start after each cut, so a ".cz" formed by joining the remains is removed
  // too.
  for (auto at = name.find(".cz"); at != std::string::npos; at = name.find(".cz")) name.erase(at, 3);
  // These names would make the target the work folder itself or its parent, and remove_all below
  // would empty it. "...cz" is one such case: it is cut to "..".
  if (name.empty() || name == "." || name == "..") return false;
  const fs::path target = folder / "1" / name;
  std::error_code ec;
  // Clears files of an earlier unpacking, so the scan below finds only this package's.
  fs::remove_all(target, ec);
  fs::create_directories(target, ec);
  if (File_UnzipToDir((folder / fs::path(templateFile).filename()).string(), target.string()) != UNZIP_OK) return false;
  for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // Looks at the top level only and skips hidden names and anything that is not a regular file.
    if (entry.empty() || entry[0] == '.' || !it->is_regular_file(ec)) continue;
    if (EndsWith(entry, ".qrx")) {
      const std::string text = Template_ReadScript(it->path().string());
      // With several readable scripts the last one visited wins, and directory order is not
      // defined.
      if (!text.empty()) scriptText = text;
    } else if (EndsWith(entry, ".so")) {
      // Cuts the install folder off the front, which works because the target path was built from
      // that same string.
      modulePath = it->path().string().substr(install.size());
    }
  }
  return true;
}

// A file that cannot be read gives an empty string, which Template_LoadPackage ignores. The
// password is read but not passed on.
std::string Template_ReadScript(const std::string& path) {
  std::string text, password;
  return StrategyContainer::Read(path, text, password) ? text : std::string();
}
