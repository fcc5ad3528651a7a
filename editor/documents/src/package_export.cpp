// The strategy package export: staging, the catalogue row text, the archive.
#include "documents/package_export.h"

#include <sys/stat.h>

#include <filesystem>

#include "documents/document_prompts.h"
#include "documents/formula_store.h"
#include "foundation/dirremove.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/zipdir.h"
#include "platform/fileio.h"

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link also counts as existing. mkdir would fail on
  // such a name.
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, so a symbolic link to a file is not accepted. An error gives
  // false instead of an exception.
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Removes the staging folder when the export ends, however it ends.
struct StagingFolder {
  std::string path;
  ~StagingFolder() {
    // An empty path means there is no folder to remove.
    if (!path.empty()) File_RemoveDirTree(path);
  }
};

}  // namespace

// Appends "1" until the name is free: if "X" and "X1" exist, the result is "X11". The folder is
// not created here.
std::string Package_StagingFolder(const std::string& base) {
  std::string folder = base;
  while (Exists(folder)) folder += "1";
  return folder;
}

// A dot counts as an extension only after the last separator: "/a.b/demo.CZ" and "/a.b/demo" both
// give "demo". A path without a separator gives an empty string.
std::string Path_GetBaseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {};
  const auto dot = path.rfind('.');
  const auto end = dot == std::string::npos || dot < slash ? path.size() : dot;
  return path.substr(slash + 1, end - slash - 1);
}

bool Package_Export(FormulaStore& store, DocumentPrompts& prompts, int mode, std::string target,
                    const std::string& displayName, bool showResult) {
  IndicatorFileInfo entry = File_GetIndicatorInfo(displayName);
  // On a miss the user's indicators are read and the lookup is tried once more before the strategy
  // is reported as not built.
  if (entry.name.empty()) {
    std::vector<IndicatorEntry> list;
    File_GetAllIndicators(list, store.UserId());
    entry = File_GetIndicatorInfo(displayName);
  }
  // Only a built strategy leaves the editor, however it was found: the
  // catalogue says so now (the list may be older than the last build).
  ScriptFuncInfo row;
  // The last test makes sure that the catalogue row and the list entry mean the same strategy,
  // since the row was found by display name alone.
  if (entry.name.empty() || !store.Script_FindFuncInfo(displayName, row) || row.compiled != 1 ||
      row.funcname != entry.name) {
    prompts.ShowMessage(kExportNotBuilt);
    return false;
  }
  // The name becomes part of the file paths below, so anything but a plain formula name ends the
  // export, without a message.
  if (!Script_IsPlainFormulaName(entry.name)) return false;
  const std::string install = File_GetInstallDir();
  // The strategy's folder is its module's.
  const std::string folder = fs::path(install + entry.modulePath).parent_path().string() + "/";
  const std::string base = folder + entry.name;
  if (!IsFile(base + ".qrx")) {
    prompts.ShowMessage(kExportNoSource);
    return false;
  }
  // Phone mode never asks for a path, so its caller has to pass one. An empty target ends the
  // export before anything is staged.
  if (target.empty() && mode != kPackagePhone) target = prompts.AskSavePath(displayName, kPackageFilter);
  if (target.empty()) return false;

  StagingFolder staging{Package_StagingFolder(base)};
  if (::mkdir(staging.path.c_str(), 0700) != 0) {
    Log_Default("CScriptEditorDemoDoc::ExportPolicy", "导出目录创建失败 %s\r\n", staging.path.c_str());
    // The folder was not made by this export, so clearing the path keeps the destructor from
    // removing whatever has that name.
    staging.path.clear();
    return false;
  }
  // The phone module is the copy that CompilePhone puts into system/temp. The other modes take the
  // module next to the source.
  const std::string module =
      mode == kPackagePhone ? install + "system/temp/" + entry.name + ".so" : base + ".so";
  // Each pair is a source path and the file's name inside the package.
  std::vector<std::pair<std::string, std::string>> sources = {{module, entry.name + ".so"},
                                                              {base + ".json", entry.name + ".json"}};
  if (mode == kPackageWithSource) sources.emplace_back(base + ".qrx", entry.name + ".qrx");
  std::error_code ec;
  for (const auto& [from, name] : sources) {
    if (IsFile(from)) fs::copy_file(from, staging.path + "/" + name, fs::copy_options::overwrite_existing, ec);
  }
  // The archive is made only after the catalogue text, converted to GBK, has been written to the
  // staging folder.
  const bool written =
      plat::WriteFileAtomic(staging.path + "/" + entry.name + ".txt",
                            Str_Utf8ToGbk(store.Script_GetPolicyInfoToString(displayName))) &&
      File_ZipDir(staging.path, target);
  // The phone build's copy of the module goes with its package.
  if (mode == kPackagePhone) fs::remove(module, ec);
  if (!written) {
    Log_Default("CScriptEditorDemoDoc::ExportPolicy", "策略包写入失败 %s\r\n", target.c_str());
    return false;
  }
  if (showResult && IsFile(target)) prompts.ShowMessage(kExportDone);
  // The result depends on a regular file really being at the target, not just on the archive
  // call's return value.
  return IsFile(target);
}
