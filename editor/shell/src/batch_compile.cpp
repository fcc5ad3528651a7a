// The batch compile over the formula store and the build runner.
#include "editor/shell/batch_compile.h"

#include <filesystem>

#include "documents/document_prompts.h"
#include "documents/formula_store.h"
#include "documents/module_build.h"
#include "documents/package_export.h"
#include "foundation/install.h"
#include "foundation/log.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOrigin = "CMainFrame::PreTranslateMessage";

// Empties `folder` (a link in it goes itself, never what it names) and makes
// it exist; false when it is a link, no folder, or cannot be made.
bool MakeEmptyFolder(const fs::path& folder) {
  std::error_code ec;
  const auto status = fs::symlink_status(folder, ec);
  if (fs::is_symlink(status) || (fs::exists(status) && !fs::is_directory(status))) return false;
  if (fs::is_directory(status)) {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code gone;
      fs::remove_all(it->path(), gone);
      if (gone) return false;
    }
    if (ec) return false;
    return fs::is_empty(folder, ec) && !ec;
  }
  fs::create_directories(folder, ec);
  return !ec && fs::is_directory(fs::symlink_status(folder, ec));
}

// A display name as one file name: separators and a leading dot replaced.
std::string PackageFileName(std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  if (!name.empty() && name[0] == '.') name[0] = '_';
  return name + ".cz";
}

}  // namespace

std::string Batch_OutputFolder() {
  std::string folder = File_GetConfigValue("BatchExportDir");
  if (folder.empty()) folder = "export/batch/";
  if (folder[0] != '/') folder = File_GetInstallDir() + folder;
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool Batch_CompileAll(FormulaStore& store, DocumentPrompts& prompts, const BatchCompileHooks& hooks) {
  std::vector<ScriptFuncInfo> list;
  store.Script_GetAllIndicators(list);
  const std::string output = Batch_OutputFolder();
  if (!MakeEmptyFolder(output)) {
    Log_Default(kOrigin, "批量编译输出目录无法创建 %s\r\n", output.c_str());
    prompts.ShowMessage("批量编译的输出目录无法创建: " + output);
    return false;
  }
  for (const ScriptFuncInfo& formula : list) {
    const std::string& name = formula.displayname;
    if (store.Script_IsSystemFormula(name)) {
      prompts.ShowMessage("系统指标不允许编译");
      return false;
    }
    ScriptInfo info;
    info.name = name;
    if (!store.Script_LoadScriptInfo(info) || !Script_IsPlainFormulaName(info.funcname)) {
      Log_Default(kOrigin, "公式名称 %s\r\n", name.c_str());
      prompts.ShowMessage(name + "公式信息不全!!!");
      continue;
    }
    const std::string path = store.Script_GetScriptFilePath(name);
    const std::string text = store.Script_ReadScriptText(path, "", nullptr, false);
    if (text.empty()) {
      Log_Default(kOrigin, "公式脚本路径 %s\r\n", path.c_str());
      prompts.ShowMessage(name + "公式脚本文件无法读取!!!");
      continue;
    }
    const ModuleBuildResult result =
        Script_BuildFormulaModule(store, hooks.runner, text, info.funcname, name, hooks.debugInfo);
    if (result == ModuleBuildResult::NotCompiled) return false;
    const bool built = result == ModuleBuildResult::Built;
    store.Script_SetCompiledMark(name, built);
    if (!built) prompts.ShowMessage(name + "编译失败!");
    store.Script_SetUpdatePolicyFlag();
    // Only a module of this run leaves in a package.
    if (built) Package_Export(store, prompts, kPackageWithoutSource, output + PackageFileName(name), name, false);
  }
  prompts.ShowMessage("全部编译成功!");
  if (hooks.openFolder) hooks.openFolder(output);
  return true;
}
