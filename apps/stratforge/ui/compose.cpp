// The strategy generator's wiring, in one list: the start-up steps in their
// order, the window's services, the notices of the running instance.
#include "compose.h"

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <thread>

#include "controls/public_dlg.h"
#include "foundation/http.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "foundation/programs.h"
#include "marketdata/configrefresh.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "preview_kline_dlg.h"
#include "satellite/start_steps.h"
#include "settings/startup.h"
#include "strategyhost/host.h"
#include "trading/branding.h"
#include "trading/compose.h"
#include "trading/trade_init.h"
#include "ui/browser.h"
#include "ui/program_main.h"
#include "ui/prompt.h"

// Connects the strategy generator's start-up steps and window services to the functions that do
// the work. Stratforge_ComposeStartup creates one shared state, and the steps that need it capture
// it, so the instance and the worker threads live as long as those steps do. Its runWindow step
// builds the services, opens the dialog, starts listening for notices and blocks until the dialog
// closes. Both threads must be joined before the state goes away, because destroying a running
// std::thread ends the process; the destructor does this for whatever an earlier step has not
// joined.
struct StratforgeComposition {
  std::unique_ptr<ProgramInstance> instance;
  std::thread dataWorker;
  std::thread optionFormulaWorker;
  bool customIcon = false;
  ~StratforgeComposition() {
    for (std::thread* t : {&dataWorker, &optionFormulaWorker})
      if (t->joinable()) t->join();
  }
};

// Captures userId by copy, since the services are called long after this function has returned.
CStratforgeDlg::Services Stratforge_WindowServices(const std::string& userId) {
  CStratforgeDlg::Services services;
  services.catalogue = [userId] {
    std::vector<IndicatorEntry> list;
    File_GetAllIndicators(list, userId);
    return list;
  };
  services.readParams = [](const std::string& modulePath) {
    std::vector<Parameter> params;
    std::vector<std::string> lines;
    // An empty module path skips the read and gives an empty list.
    if (!modulePath.empty()) Pm_ReadFormulaParams(kProbeOwnerKey, modulePath, params, lines);
    std::vector<std::pair<std::string, double>> out;
    // The name is a fixed array; strnlen stops at its end, so a name that fills it without a
    // terminator is not read past.
    for (const Parameter& p : params) out.emplace_back(std::string(p.name, strnlen(p.name, sizeof p.name)), p.par);
    return out;
  };
  services.readAccount = [] { CFuturesInstrumentInfo::ReadAccuntInfoInit(); };
  services.icon = [] { return UI_LoadCustomIcon(true); };
  // The line is passed as an argument to %s, so a percent sign in it is printed as it stands.
  services.log = [](const std::string& line) { Log_Default("CStratforgeDlg", "%s\n", line.c_str()); };
  Stratforge_AddStrategyCommandServices(services);
  return services;
}

void Stratforge_AddStrategyCommandServices(CStratforgeDlg::Services& services) {
  // The evaluation program is found by its notice socket, never by a window title.
  services.raiseProgram = [](const std::string& instanceName, const std::string& userId) {
    // The wait is limited to 500 ms, so a program that does not respond cannot hold up the window
    // for long.
    return plat::IpcSend(instanceName, kProgramRaiseCode, Program_RaiseNotice(userId), std::chrono::milliseconds(500),
                         Program_RuntimeDir());
  };
  // From the installation folder, with an argument vector: no shell sees the argument.
  services.startProgram = [](const std::string& program, const std::vector<std::string>& args) {
    // Folder and program name are joined without a separator, so the folder text has to end with
    // one.
    const plat::SpawnResult started = plat::StartDetached(File_GetInstallDir() + program, args);
    Log_Default("CStratforgeDlg", "打开外部程序 %s %d\n", program.c_str(), started.error);
    return started.ok();
  };
  services.showEvaluationRecords = [](QWidget* parent, const std::string& userId) {
    return DialogKit_ShowEvaluationDlg(parent, userId);
  };
  // The preview window, one per process, on the built strategy's module.
  services.showPreview = [](QWidget* parent, const std::string& funcname, bool reload,
                            const std::map<std::string, std::string>& indicators) {
    Stratforge_ShowPreview(parent, funcname, indicators, reload);
  };
  services.scriptLog = [](const std::string& line) { File_WriteLog(kScriptLogFile, line.c_str()); };
}

bool Stratforge_ListenForNotices(ProgramInstance& instance, CStratforgeDlg& window, const std::string& userId,
                                 std::string& error) {
  // Two callbacks are given, one to raise the window and one to ask it to close. On failure the
  // reason is left in error for the caller.
  return Ui_ListenForNotices(
      instance, window, "CStratforgeApp::InitInstance", userId, [](CStratforgeDlg& w) { w.RaiseWindow(); },
      [](CStratforgeDlg& w) {
        Log_Default("CStratforgeApp::InitInstance", "close\n");
        w.CloseRequested();
      },
      error);
}

CStratforgeApp::Steps Stratforge_ComposeStartup(const StratforgeProgramOptions& options,
                                                std::shared_ptr<StratforgeComposition>& state, bool& screenshotFailed) {
  state = std::make_shared<StratforgeComposition>();
  // What is logged before the log's path is set goes to standard error.
  Log_SetUnsetDefaultToStderr(true);
  CStratforgeApp::Steps s;
  // Keeps its own copy of the argument, so the step does not depend on options still existing.
  s.readArgument = [argument = options.argument] { return argument; };
  // Passes the address of the instance inside the shared state; runWindow dereferences it, so it
  // must have been filled by then.
  Satellite_ComposeStartSteps(s, kGeneratorCaption, Generator_InstanceName(Sys_IsSpProgram()), state,
                              &state->instance);
  s.klineInit = [] { Kline_Init(); };
  s.pmInit = [](const std::string& owner) { Pm_Init(owner, nullptr); };
  // The defaults are put in place before trading is initialised.
  s.tradeInit = [] {
    Trade_ComposeDefaults();
    Trade_Init();
  };
  // Runs the loading on its own thread, so start-up goes on without waiting; joinDataWorker waits
  // for it later.
  s.startDataWorker = [state] {
    state->dataWorker = std::thread([] { CFuturesInstrumentInfo::Goods_Data_Init(); });
  };
  // Just sets a flag; runWindow reads it to decide whether the window gets an icon service.
  s.initBranding = [state](const std::string&, const std::string&) { state->customIcon = true; };
  // screenshotFailed is held by reference, so the caller's variable must outlive these steps.
  s.runWindow = [state, screenshot = options.screenshot, &screenshotFailed](const std::string& userId) {
    // The option formulas kept current in the background: the window opens with the file as it is.
    state->optionFormulaWorker = std::thread([] {
      const std::string base = Data_StaticFileServerAddress() + "/staticfile";
      AUTO_CREAT_INDICATOR::UpdateOptionFormulaFile(
          base, [](const std::string& url, std::string& reply) { return Http_GetUrl(url, reply); });
    });
    // Set before the dialog exists, so a preview opened from it finds its services ready.
    Stratforge_SetPreviewServices(Stratforge_PreviewServices(userId));
    CStratforgeDlg::Services services = Stratforge_WindowServices(userId);
    if (!state->customIcon) services.icon = {};
    CStratforgeDlg dlg(userId, std::move(services));
    std::string error;
    // A failure here is logged and the window still opens; it just receives no notices.
    if (!Stratforge_ListenForNotices(*state->instance, dlg, userId, error))
      Log_Default("CStratforgeApp::InitInstance", "通知无法接收: %s\n", error.c_str());
    Ui_PictureOnceShown(dlg, screenshot, 300, screenshotFailed, [&dlg] { dlg.done(0); });
    // The window once shown, by its title (who opened it reads the log).
    QTimer::singleShot(0, &dlg, [&dlg] {
      Log_Default("CStratforgeDlg::OnInitDialog", "%s\n", dlg.windowTitle().toStdString().c_str());
    });
    dlg.exec();
    // The dialog can close while the download is still running; waiting here keeps the worker from
    // running on into the steps that follow.
    if (state->optionFormulaWorker.joinable()) state->optionFormulaWorker.join();
    return 0;
  };
  s.joinDataWorker = [state] {
    // The joinable check lets this step run even if the worker was never started, and leaves the
    // destructor nothing to join afterwards.
    if (state->dataWorker.joinable()) state->dataWorker.join();
  };
  s.pmRelease = [] { Pm_Release(); };
  s.klineRelease = [] { Kline_Release(); };
  return s;
}
