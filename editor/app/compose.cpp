// What scriptstudio plugs together (see compose.h).
#include "compose.h"

#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "documents/formula_store.h"
#include "editor/shell/open_dlg.h"
#include "editor/shell/opened_files.h"
#include "editor_worker.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "library/cloud_client.h"
#include "library/cloud_history_dlg.h"
#include "library/cloud_page.h"
#include "library/code_segments_host.h"
#include "library/import_code.h"
#include "foundation/indicators.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "panels/account_windows.h"
#include "picker/select_contract_dlg.h"
#include "platform/process.h"
#include "preview/dlg_browser.h"
#include "preview/dlg_preview_kline.h"
#include "preview/preview_indicators.h"
#include "settings/setfiletojson.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "formula/scriptcc.h"
#include "ui/browser.h"
#include "ui/program_main.h"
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

// ---- the build log and the output folders ----
// The desktop's opener with the path as its one argument: the path is never run, whatever its mode.
void OpenOnDesktop(const char* origin, const std::string& path) {
  for (const char* viewer : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"}) {
    if (::access(viewer, X_OK) != 0) continue;
    const bool started = plat::StartDetached(viewer, {path}).ok();
    Log_Default(origin, "%s %s %s\n", viewer, path.c_str(), started ? "已打开" : "无法打开");
    return;
  }
  Log_Default(origin, "没有查看程序: %s\n", path.c_str());
}

void ComposeBuildLog(CMainFrame::Services& s) {
  s.openBuildLog = [](const std::string& path) { OpenOnDesktop("CMainFrame::OpenBuildLog", path); };
  s.openFolder = [](const std::string& folder) { OpenOnDesktop("CMainFrame::OpenFolder", folder); };
}

// ---- the business web server and the data files ----
// The package uploads and the phone count post to the server of config.ini's
// [BusinessServer] (this installation's own stand-in when none is named); the
// contract picker reads the installation's data files by the terminal's table.
void ComposeBusinessServer() {
  if (!File_Init(&File_TerminalDataFiles())) Log_Default("ScriptStudio_ComposeFrame", "业务服务器的端口没有设置\n");
}

// ---- the open dialog ----
void ComposeOpenDialog(CMainFrame::Services& s, FormulaStore& store, EditorGlobals& globals) {
  std::shared_ptr<CloudPolicyClient> cloud = s.cloud;
  s.openDialog = [&store, &globals, cloud](CMainFrame& frame, int mode) {
    return ScriptStudio_RunOpenDialog(frame, mode, store, globals.Texts(), globals.CloudPolicies(), cloud);
  };
}

// ---- the cloud strategies ----
// The client of the cloud strategy store (the addresses of the start-up
// objects) and the one list of the user's cloud strategies.
void ComposeCloud(CMainFrame::Services& s, FormulaStore& store, EditorGlobals& globals) {
  CloudClientSettings settings;
  // The transfer library's trace of every request, for a developer (sysset.json).
  settings.verbose = File_GetConfigValue("CloudPolicyVerbose") == "1";
  s.cloud = std::make_shared<CloudPolicyClient>(globals.Urls(), store.UserId(), settings);
  s.cloudList = &globals.CloudPolicies();
}

// ---- the web windows ----
// The help web server: the business web server's host with the function help
// on its port 2100 and the tutorial on 2200 (the settings "FuncHelpServer"
// and "TutorialServer" of config/sysset.json when given); 云端策略管理 over the
// business web server with the package import for the user.
void ComposeWebWindows(CMainFrame::Services& s, FormulaStore& store) {
  s.funcHelpUrl = File_GetServiceAddress("FuncHelpServer", SERVER_BUSINESS, kFuncHelpPort) + "/";
  s.tutorialUrl = File_GetServiceAddress("TutorialServer", SERVER_BUSINESS, kTutorialPort) + "/";
  s.cloudPage = [&store] {
    CloudPageServices page;
    page.site = File_GetServiceAddress("", SERVER_BUSINESS);
    page.userId = store.UserId();
    return page;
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

// ---- the contract picker of the import page ----
// The contract tables are read the first time it opens (LoadContractTables).
void ComposeContractPicker(CMainFrame::Services& s) { s.pickContract = ScriptStudio_PickContract; }

// ---- the code views ----
void ComposeCodeViews(CMainFrame::Services& s) {
  // The preview stays shut while one of the process's evaluation runners runs.
  s.codeView.evaluationRunning = [] { return !Evaluation_IsAllStopped(); };
}

// ---- the contract tables ----
// Read the first time a picker or the template browser opens (the editor needs them nowhere else).
void LoadContractTables() {
  if (CFuturesInstrumentInfo::IsGoodsReady()) return;
  if (CFuturesInstrumentInfo::GetUserId().empty())
    CFuturesInstrumentInfo::SetUserId(CFuturesInstrumentInfo::GetDefaultAccount(), "", "", 0, "");
  CFuturesInstrumentInfo::Goods_Data_Init();
}

// ---- the strategy preview ----
// 预览评估 opens the preview of the strategy in front, modal over the frame:
// the contract service names the codes, dialogkit picks a contract over the
// installation's tables, the user's settings file and the strategy's own
// beside its module; the money-curve window is the terminal's.
}  // namespace

PreviewServices ScriptStudio_PreviewServices(const std::string& name) {
  PreviewServices p;
  p.codeName = [](const std::string& code) {
    InstrumentDetailInfo info;
    return CFuturesInstrumentInfo::GetCodeInfo(code, info) ? info.strInstrumentNameCh : std::string();
  };
  p.pickContract = [](QWidget* parent, std::string& code, std::string& codeName) {
    LoadContractTables();
    std::map<std::string, ContractRecord> contracts;
    std::vector<ExchangeProducts> aliases;
    std::map<std::string, StrListMap> products;
    CFuturesInstrumentInfo::CopyGoodsMaps(contracts, aliases, products);
    ContractNameCode picked;
    const std::string selected = UI_GetUserSettingFile(0);
    if (DialogKit_ShowDlg(parent, picked, contracts, aliases, products,
                          selected.empty() ? std::string() : File_GetFullPath(selected)) != 1)
      return false;
    code = picked.code;
    codeName = picked.name;
    return true;
  };
  p.userFile = UI_GetUserSettingFile(9);
  p.strategyFile = File_GetIndicatorJsonPath(name);
  // "ScriptDefCode": a display name and the chart's contract, "/" between.
  const std::string def = File_GetConfigValue("ScriptDefCode");
  if (const auto slash = def.find('/'); slash != std::string::npos) p.defaultChartCode = def.substr(slash + 1);
  p.foreignFutures = Sys_IsSpProgram();
  p.previewIndicators = PreviewIndicatorList_Read;
  p.hasTradeDays = [](const std::string& code, const std::string& start, const std::string& end) {
    return CFuturesInstrumentInfo::HasValidTradeDays(code, start, end);
  };
  p.openReportView = [](QWidget* parent) { OpenReportView(parent); };
  p.moneyCurve = [](QWidget* parent, const std::vector<MoneyCurvePoint>& points, bool show) {
    CMoneyCurveOnlyDlg* window = nullptr;
    for (QObject* child : parent->children())
      if ((window = dynamic_cast<CMoneyCurveOnlyDlg*>(child)) != nullptr) break;
    if (!window && !show) return;
    if (!window) {
      window = new CMoneyCurveOnlyDlg(parent);
      window->setWindowTitle("实时盈亏曲线");
    }
    std::vector<MoneyPoint> money;
    money.reserve(points.size());
    for (const MoneyCurvePoint& p : points) money.push_back({p.value, static_cast<double>(p.time)});
    window->SetPoints(money);
    if (show) window->show();
  };
  p.catalogue = [] {
    std::vector<IndicatorEntry> groups;
    File_GetAllIndicators(groups, CFuturesInstrumentInfo::GetUserId());
    return groups;
  };
  return p;
}

void ScriptStudio_ComposePreview(CMainFrame::Services& s) {
  s.codeView.openPreview = [](const std::string& name) {
    // The run's figures (money a price point, fees, margins) come from the contract tables.
    LoadContractTables();
    CDlgPreViewKline dialog(ScriptStudio_PreviewServices(name), QApplication::activeWindow());
    dialog.SetStrategy(name);
    dialog.exec();
  };
}

namespace {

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

std::optional<std::string> ScriptStudio_PickContract(QWidget* parent) {
  LoadContractTables();
  CSelectContractDlg picker(2, true, true, parent);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  const ContractNameCode picked = picker.GetSelectedContract();
  if (picked.name.empty() || picked.code.empty()) return std::nullopt;
  return picked.code;
}

std::string ScriptStudio_RunOpenDialog(CMainFrame& frame, int mode, FormulaStore& store, EditorTexts& texts,
                                       CloudPolicyListCache& cloudList, std::shared_ptr<CloudPolicyClient> cloud) {
  OpenDlgServices d;
  if (cloud) {
    d.listCloud = [cloud](std::string& reply) { return cloud->CloudPolicy_ListByUser(cloud->UserId(), reply); };
    d.readCloud = [cloud](long long id, std::string& reply) {
      return cloud->CloudPolicy_Read(CloudPolicyClient::ReadRequest(id), reply);
    };
    d.deleteCloud = [cloud](long long id) { return cloud->CloudPolicy_Delete(CloudPolicyClient::DeleteRequest(id)); };
    d.showHistory = [cloud](QWidget* parent, long long id) {
      CDlgCloudPolicyHistory history(*cloud, parent);
      history.m_id = static_cast<std::uint64_t>(id);
      history.exec();
    };
  }
  d.openStrategy = [&frame, &texts](const std::string& name) {
    texts.PendingOpenPolicyName = name;
    frame.OnFileOpen(name);
    texts.PendingOpenPolicyName.clear();
  };
  d.openCloudPolicy = [&frame](const std::string& title, const std::string& code) {
    frame.OnOpenCloudPolicy(title, code);
  };
  d.createNewScript2 = [&frame](const std::string& code) { return frame.OnFileNew(&code); };
  d.isOpen = [&frame](const std::string& name) { return frame.IsOpen(name); };
  // Pick mode adds to the strategy-information window's import list; without
  // that window the dialog closes with the picked name.
  if (mode == 2) {
    d.importCount = [&frame] { return frame.ImportRowCount(); };
    d.addImport = [&frame](const std::string& name) { frame.AddPickedImport(name); };
  }
  OpenDlg dialog(store, store.UserId(), cloudList, std::move(d),
                 mode == 2 ? OpenDlgMode::PickIndicator : OpenDlgMode::Open, &frame);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  return chosen && mode == 1 ? dialog.Result() : std::string();
}

std::unique_ptr<EditorGlobals> ScriptStudio_ComposeGlobals() { return std::make_unique<EditorGlobals>(); }

CMainFrame::Services ScriptStudio_ComposeFrame(FormulaStore& store, EditorWorker& worker, EditorGlobals& globals) {
  CMainFrame::Services s;
  ComposeBuild(s, worker);
  ComposePrograms(s);
  ComposeBuildLog(s);
  ComposeBusinessServer();
  ComposeCloud(s, store, globals);
  ComposeOpenDialog(s, store, globals);
  ComposeOpenedFiles(s, store);
  ComposeWebWindows(s, store);
  ComposeImports(s, globals);
  ComposeContractPicker(s);
  s.loadContracts = LoadContractTables;
  ComposeImportCode(store, globals);
  ComposeCodeViews(s);
  ScriptStudio_ComposePreview(s);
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
    // After the first paint.
    Ui_PictureOnceShown(frame, screenshot, 200, screenshotFailed, [&frame] {
      // A dialog the start opened (the open dialog) goes first.
      while (QWidget* modal = QApplication::activeModalWidget()) {
        if (!modal->close()) break;
      }
      frame.close();
    });
  };
  return hooks;
}
