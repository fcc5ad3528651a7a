// The optimiser program's wiring, in one list: the start-up steps in their
// order, the window's services, the notices of the running instance.
#include "compose.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "bookkeeping/program_layer.h"
#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/kline.h"
#include "foundation/indicators.h"
#include "paramtuner/runnerpool.h"
#include "reports/contract_facts.h"
#include "settings/ui/order_time_dlgs.h"
#include "ui/browser.h"
#include "satellite/start_steps.h"
#include "settings/startup.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "trading/trade_db.h"
#include "ui/program_main.h"
#include "ui/prompt.h"

// State that the start-up steps share through a shared_ptr. The destructor's body runs before any
// member is destroyed, so the worker has ended before dataReady, which it writes, goes away.
struct ParamtunerComposition {
  std::unique_ptr<ProgramInstance> instance;
  std::thread dataWorker;
  // Set once by the worker and read on the window thread. Being atomic, it also makes the tables
  // filled before it visible to the reader.
  std::atomic<bool> dataReady{false};
  // The bookkeeping layer: started, never given a trading environment.
  std::unique_ptr<bookkeeping::ProgramLayer> layer;
  // Destroying a std::thread that is still joinable ends the process, so this covers the paths on
  // which joinDataWorker never ran.
  ~ParamtunerComposition() {
    if (dataWorker.joinable()) dataWorker.join();
  }
};

CParamtunerDlg::Services Paramtuner_WindowServices() {
  CParamtunerDlg::Services s;
  // Creates the evaluator on one-minute bars of the default contract, which is enough to read the
  // strategy's parameters. A run doesn't use these values, as OnStart fills its own settings.
  s.loadStrategy = [](const std::string& strategy) {
    Evaluation_Init();
    AutoTradeParam param;
    param.strPolicyModel = strategy;
    param.strCode = Paramtuner::OptimiserSettings_DefaultContract();
    param.nCycle = 1;
    param.emCycleType = 60;
    param.nBuyNum = 1;
    param.emTradeMode = 1;
    const int result = Evaluation_CreatModal(param);
    // The window takes only 0 as success, so a result such as 3 becomes 0, while -1 and -2 pass
    // through and pick its error message.
    return result >= 0 ? 0 : result;
  };
  // Reads from the evaluator that loadStrategy created, so it has to be called after that has
  // succeeded.
  s.params = [] {
    std::vector<std::pair<std::string, std::string>> params;
    Evaluation_GetParams(params);
    return params;
  };
  s.loadSettings = [](Paramtuner::OptimiserSettings& settings) { return Paramtuner::LoadSettings(settings); };
  s.spEdition = Sys_IsSpProgram();
  s.now = [] { return static_cast<std::int64_t>(QDateTime::currentSecsSinceEpoch()); };
  // The line goes in as an argument of "%s", so percent signs inside it are printed and not
  // interpreted.
  s.log = [](const std::string& line) { Log_Default("CParamtunerDlg::StartOptimize", "%s\n", line.c_str()); };
  s.makePool = [] { return std::make_unique<Paramtuner::LocalRunnerPool>(); };
  s.facts = std::make_shared<MarketContractFacts>();
  s.saveSettings = [](const Paramtuner::OptimiserSettings& settings) { return Paramtuner::SaveSettings(settings); };
  s.propertyFile = [](const std::string& strategy) { return File_GetIndicatorJsonPath(strategy); };
  s.pickContract = [](QWidget* parent) -> std::optional<std::string> {
    std::map<std::string, ContractRecord> contracts;
    std::vector<ExchangeProducts> aliases;
    std::map<std::string, StrListMap> products;
    // The picker works on local copies taken at this moment, so the contract tables must be loaded
    // by then.
    CFuturesInstrumentInfo::CopyGoodsMaps(contracts, aliases, products);
    ContractNameCode record;
    const std::string settings =
        File_GetInstallDir() + "user/" + CFuturesInstrumentInfo::GetUserId() + "/SelectedContract.json";
    // Any result but 1 counts as cancelled, and the window then keeps the contract it had.
    if (DialogKit_ShowDlg(parent, record, contracts, aliases, products, settings) != 1) return std::nullopt;
    return record.code;
  };
  s.timeSettings = [](QWidget* parent) {
    CTimeSetDlg dlg(TimeSettingsRecord{}, parent, true);
    dlg.exec();
  };
  return s;
}

// Each round handles events for up to 20 ms and then sleeps 10 ms, so the limit can be passed by
// about a round. Other slots of the window can run during the wait.
bool Paramtuner_WaitForContracts(QWidget* parent, const std::atomic<bool>& ready, int limitMs) {
  if (ready) return true;
  // The range 0 to 0 gives a busy bar without a percentage, and the null button text leaves out
  // the cancel button.
  QProgressDialog cue(QString::fromUtf8("正在加载合约数据…"), QString(), 0, 0, parent);
  cue.setWindowTitle(QString::fromUtf8(kOptimiserCaption));
  cue.setMinimumDuration(300);
  QElapsedTimer waited;
  waited.start();
  while (!ready && waited.elapsed() < limitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The flag is read once more, so a load that ends during the last round still counts.
  return ready;
}

// Only puts the steps together; CParamtunerApp runs them. The window step keeps a reference to
// screenshotFailed, so that variable must outlive the returned steps.
CParamtunerApp::Steps Paramtuner_ComposeStartup(const ParamtunerProgramOptions& options,
                                                std::shared_ptr<ParamtunerComposition>& state, bool& screenshotFailed) {
  state = std::make_shared<ParamtunerComposition>();
  // What is logged before the log's path is set goes to standard error.
  Log_SetUnsetDefaultToStderr(true);
  CParamtunerApp::Steps s;
  s.readArgument = [argument = options.argument] { return argument; };
  // Comes before the assignments below, so a step assigned there replaces anything this call put
  // in the same place.
  Satellite_ComposeStartSteps(s, kOptimiserCaption, Optimiser_InstanceName(Sys_IsSpProgram()), state,
                              &state->instance);
  s.fileSettingInitFor = [](const std::string& marketType) {
    Log_Default("CParamtunerApp::InitInstance", "市场类型 %s\n", marketType.c_str());
    UI_FileSettingInit("");
  };
  s.log = [](const std::string& line) { Log_Default("CParamtunerApp::InitInstance", "%s\n", line.c_str()); };
  s.klineInit = [] { Kline_Init(); };
  s.pmInit = [](const std::string& owner) { Pm_Init(owner, nullptr); };
  // The bookkeeping layer's start: its trade database and the user's order list; no auth codes (it never trades).
  s.tradeInit = [state] { state->layer = std::make_unique<bookkeeping::ProgramLayer>(false); };
  s.startDataWorker = [state] {
    // The thread gets a plain pointer. With a shared one the worker could drop the last reference
    // itself, and the destructor would then make it join itself. The pointer stays valid because
    // the destructor waits for the thread.
    state->dataWorker = std::thread([state = state.get()] {
      CFuturesInstrumentInfo::Goods_Data_Init();
      state->dataReady = true;
    });
  };
  s.runWindow = [state, screenshot = options.screenshot, &screenshotFailed](const std::string& userId,
                                                                            const std::string& strategy) {
    {
      CParamtunerDlg::Services services = Paramtuner_WindowServices();
      // The picker shows the contracts once the loader has them all (never half-filled tables).
      services.pickContract = [state, pick = services.pickContract](QWidget* parent) -> std::optional<std::string> {
        if (!Paramtuner_WaitForContracts(parent, state->dataReady, 60000)) {
          Prompt_MessageBox(parent, "合约数据还未加载完成，请稍后再试。", kOptimiserCaption, MB_OK);
          return std::nullopt;
        }
        // This is the copy of the original picker taken in the capture; calling
        // services.pickContract here instead would lead back into this wrapper.
        return pick(parent);
      };
      CParamtunerDlg dlg(userId, strategy, std::move(services));
      std::string error;
      const bool listening = Ui_ListenForNotices(
          *state->instance, dlg, "CParamtunerApp::InitInstance", userId, [](CParamtunerDlg& w) { w.RaiseWindow(); },
          [](CParamtunerDlg& w) {
            Log_Default("CParamtunerApp::InitInstance", "close\n");
            w.close();
          },
          error);
      // A window that can't receive notices still opens; the failure is only logged.
      if (!listening) Log_Default("CParamtunerApp::InitInstance", "通知无法接收: %s\n", error.c_str());
      Ui_PictureOnceShown(dlg, screenshot, 300, screenshotFailed, [&dlg] { dlg.done(0); });
      // Fires once the dialog's event loop runs, after the first show has set the full title.
      // Logged directly, the line would carry the bare caption.
      QTimer::singleShot(0, &dlg, [&dlg] {
        Log_Default("CParamtunerDlg::OnInitDialog", "%s\n", dlg.windowTitle().toStdString().c_str());
      });
      dlg.exec();
    }
    // The inner block has ended, so the dialog has closed its run and is destroyed before the
    // evaluator is released.
    Evaluation_Release();
    return 0;
  };
  s.joinDataWorker = [state] {
    // Both this step and the destructor may join; whichever comes second finds the thread no
    // longer joinable.
    if (state->dataWorker.joinable()) state->dataWorker.join();
  };
  return s;
}
