// What scriptstudio plugs together (see compose.h).
#include "compose.h"

#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "documents/formula_store.h"
#include "editor/shell/opened_files.h"
#include "editor_worker.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "library/code_segments_host.h"
#include "library/import_code.h"
#include "platform/process.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "formula/scriptcc.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

// ---- the build ----
void ComposeBuild(CMainFrame::Services& s, EditorWorker& worker) {
  s.worker = &worker;
  // The output pane's line numbers are the view's: the whole script's lines,
  // also after function blocks.
  scriptcc::SetWholeScriptLines(true);
}

// ---- the programs ----
void ComposePrograms(CMainFrame::Services& s) {
  s.startProgram = [](const std::string& program, const std::string& argument) {
    const plat::SpawnResult started = plat::StartDetached(File_GetInstallDir() + program, {argument});
    Log_Default("CMainFrame::StartProgram", "%s %s\n", program.c_str(), started.ok() ? "已启动" : "启动失败");
    return started.ok();
  };
  s.openProgram = [](const std::string& program, const std::string& userId, const std::string& extra) {
    return File_OpenProgram(program, userId, extra);
  };
}

// ---- the build log ----
void ComposeBuildLog(CMainFrame::Services& s) {
  s.openBuildLog = [](const std::string& path) {
    // The path is the viewer's one argument; the log is never run, whatever its mode.
    for (const char* viewer : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"}) {
      if (::access(viewer, X_OK) != 0) continue;
      const bool started = plat::StartDetached(viewer, {path}).ok();
      Log_Default("CMainFrame::OpenBuildLog", "%s %s %s\n", viewer, path.c_str(), started ? "已打开" : "无法打开");
      return;
    }
    Log_Default("CMainFrame::OpenBuildLog", "没有查看程序: %s\n", path.c_str());
  };
}

// ---- the open dialog ----
void ComposeOpenDialog(CMainFrame::Services& s, FormulaStore& store) {
  s.openDialog = [&store](QWidget* parent) -> std::string {
    FileRequest request;
    request.title = "打开策略";
    request.folder = File_GetInstallDir() + store.Script_GetUserDir();
    request.filter = "策略文件 (*.qrx)";
    const std::optional<std::string> path = Prompt_ChooseFile(parent, request);
    if (!path) return {};
    const std::string name = ScriptStudio_StrategyOfContainer(store, *path);
    if (name.empty()) Prompt_MessageBox(parent, "不是用户的策略文件: " + *path, request.title, MB_OK | MB_ICONEXCLAMATION);
    return name;
  };
}

// ---- the opened-file list ----
void ComposeOpenedFiles(CMainFrame::Services& s, FormulaStore& store) {
  s.addOpenedFile = [&store](const std::string& name) { COpenedFileJson(store.UserId()).AddOpenedFile(name); };
}

// ---- the imported-indicator registry ----
void ComposeImports(CMainFrame::Services& s, EditorGlobals& globals) { s.imports = &globals.Imports(); }

// ---- the multi-period import's code ----
// The save writes a strategy's import block, the open takes it out, the build
// assigns its records, the catalogue marks the strategy; the tab reads an
// indicator's parameters and outputs from a probe of its module.
void ComposeImportCode(FormulaStore& store, EditorGlobals& globals) { ScriptStudio_ComposeImportCode(store, globals.Imports()); }

}  // namespace

void ScriptStudio_ComposeImportCode(FormulaStore& store, ImportIndicatorRegistry& imports) {
  ImportIndicatorHooks& hooks = store.ImportHooks();
  hooks.hasImports = [&imports] { return ImportInfo_HasImports(imports); };
  hooks.importCode = [&imports] { return ImportInfo_GetAssignment(imports); };
  hooks.insertBlock = [&imports](const std::string& name, std::string& text) {
    ImportInfo_InsertBlock(imports, name, text);
  };
  hooks.extractBlock = [&imports](const std::string& name, std::string& text) {
    ImportInfo_ExtractBlock(imports, name, text);
  };
  imports.m_metaSource = [](const std::string& name, ImportIndicatorMeta& meta) {
    std::vector<Parameter> params;
    std::vector<std::string> lines;
    Pm_GetFormulaInfoByName(name, params, lines);
    for (const Parameter& p : params) meta.params.emplace_back(std::string(p.name, strnlen(p.name, sizeof p.name)), p.par);
    meta.outputs = std::move(lines);
    return !meta.params.empty() || !meta.outputs.empty();
  };
}

namespace {

// ---- the code views ----
void ComposeCodeViews(CMainFrame::Services& s) {
  // The preview stays shut while one of the process's evaluation runners runs.
  s.codeView.evaluationRunning = [] { return !Evaluation_IsAllStopped(); };
}

// ---- the code library ----
// The user's snippet store (opened here, on the window thread, so a table that
// cannot be made is told here), the mirror on the code-library server over the
// start-up objects' pool, and the start's one refresh of the common code.
void ComposeCodeLibrary(CMainFrame::Services& s, FormulaStore& store, EditorGlobals& globals) {
  CodeSegmentsManager::CodeSegments_SetUser(store.UserId());
  CodeSegmentsManager& snippets = CodeSegmentsManager::GetInstance();
  if (const std::string error = snippets.OpenError(); !error.empty() && !store.UserId().empty())
    Prompt_MessageBox(nullptr, error, "代码片段", MB_OK | MB_ICONEXCLAMATION);
  const std::string folder = Path_JoinSystemUserDir(File_GetInstallDir()) + store.UserId();
  CodeSyncSettings settings;
  // The transfer library's trace of every request, for a developer (sysset.json).
  settings.verbose = File_GetConfigValue("CodeSyncVerbose") == "1";
  auto sync = std::make_shared<CodeSyncService>(snippets, globals.Urls(), store.UserId(), folder, settings);
  s.codeSegments = std::make_shared<CodeSegmentsHost>(snippets, globals.CodeSync().Pool(), std::move(sync));
  if (!store.UserId().empty()) s.codeSegments->QueueFetchCommonCode();
}

}  // namespace

std::string ScriptStudio_StrategyOfContainer(FormulaStore& store, const std::string& path) {
  const fs::path file(path);
  if (file.extension() != ".qrx") return {};
  const std::string formula = file.stem().string();
  ScriptFuncInfo row;
  if (store.UserFormulaDb().IsOpen() && store.UserFormulaDb().GetFuncInfoByFormulaName(formula, row))
    return row.displayname;
  std::vector<ScriptFuncInfo> all;
  store.NewFormulaCatalog().GetFuncInfoList(all, 0);
  for (const ScriptFuncInfo& f : all)
    if (f.funcname == formula) return f.displayname;
  return {};
}

std::unique_ptr<EditorGlobals> ScriptStudio_ComposeGlobals() { return std::make_unique<EditorGlobals>(); }

CMainFrame::Services ScriptStudio_ComposeFrame(FormulaStore& store, EditorWorker& worker, EditorGlobals& globals) {
  CMainFrame::Services s;
  ComposeBuild(s, worker);
  ComposePrograms(s);
  ComposeBuildLog(s);
  ComposeOpenDialog(s, store);
  ComposeOpenedFiles(s, store);
  ComposeImports(s, globals);
  ComposeImportCode(store, globals);
  ComposeCodeViews(s);
  ComposeCodeLibrary(s, store, globals);
  return s;
}

CScriptEditorDemoApp::Hooks ScriptStudio_ComposeApp(const std::string& screenshot, bool& screenshotFailed,
                                                    EditorGlobals& globals) {
  CScriptEditorDemoApp::Hooks hooks;
  hooks.frameServices = [&globals](FormulaStore& store, EditorWorker& worker) {
    return ScriptStudio_ComposeFrame(store, worker, globals);
  };
  hooks.catalogues = &globals.Catalogues();
  hooks.onLogReady = [&globals] { globals.LogStart(); };
  hooks.refuse = [](const std::string& text) { std::fprintf(stderr, "scriptstudio: %s\n", text.c_str()); };
  hooks.onShown = [screenshot, &screenshotFailed](CMainFrame& frame) {
    if (screenshot.empty()) return;
    // After the first paint: one pass of the event loop.
    QTimer::singleShot(200, &frame, [&frame, screenshot, &screenshotFailed] {
      if (!frame.grab().save(QString::fromStdString(screenshot), "PNG")) screenshotFailed = true;
      frame.close();
    });
  };
  return hooks;
}
