// The scorecard window program's wiring, in one list: the start-up steps in
// their order, the window's services, the notices of the running instance.
#include "compose.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "chart/chart_control.h"
#include "dialogkit/dialogkit.h"
#include "editor/shell/strategy_name_rule.h"
#include "formula/public.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "foundation/programs.h"
#include "foundation/scriptdb.h"
#include "foundation/upload.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/kline.h"
#include "platform/ipc.h"
#include "policy_pub_dlg.h"
#include "reports/contract_facts.h"
#include "satellite/start_steps.h"
#include "scorecard/backtestrun.h"
#include "scorecard/evaluationstore.h"
#include "scorecard/logic/scorecard_window_logic.h"
#include "settings/setfiletojson.h"
#include "settings/startup.h"
#include "setup/auto_trade_dlg.h"
#include "setup/position_param_dlgs.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "ticker/code_time_slot_dlg.h"
#include "trading/branding.h"
#include "trading/compose.h"
#include "trading/trade_db.h"
#include "trading/trade_init.h"
#include "ui/browser.h"
#include "ui/program_main.h"
#include "ui/prompt.h"

// What the start-up steps share. The steps hold it through a shared_ptr, while the worker thread
// has only a bare pointer, so the destructor must join before the members go. Destroying a thread
// that is still joinable would also end the program through std::terminate.
struct ScorecardComposition {
  std::unique_ptr<ProgramInstance> instance;
  std::thread dataWorker;
  // Set on the worker thread once Goods_Data_Init has returned, hence atomic.
  std::atomic<bool> dataReady{false};
  ~ScorecardComposition() {
    if (dataWorker.joinable()) dataWorker.join();
  }
};

namespace {

// The user-settings entry of "EvaluationConfig.json".
constexpr int kEvaluationConfigEntry = 8;

// Counts the decimals that matter in a price step, trailing zeros left out: "0.05" gives 2 (dot at
// 1, last non-zero at 3), "0.20" gives 1. "1.0" gives 0 because the last character that is not a
// zero is the dot itself; a text without a dot gives 0 too.
int DecimalsOf(const std::string& minChange) {
  const auto dot = minChange.find('.');
  if (dot == std::string::npos) return 0;
  const auto last = minChange.find_last_not_of('0');
  return last == std::string::npos || last <= dot ? 0 : static_cast<int>(last - dot);
}

// The signal chart bound to a contract and cycle (seconds = count x unit).
void BindChartContract(CQRXStockGraphCtrl& chart, const std::string& code, int cycleCount, int cycleUnit) {
  InstrumentDetailInfo info;
  CFuturesInstrumentInfo::GetCodeInfo(code, info);
  ChartInstrument& instr = chart.m_graph.m_instr;
  // The whole instrument is replaced, so nothing of the previous contract remains, its indicator
  // list included. A caller that wants indicators has to add them after binding, as showOnChart
  // does.
  instr = ChartInstrument{};
  instr.contractCode = code;
  instr.contractName = info.strInstrumentNameCh.empty() ? code : info.strInstrumentNameCh;
  instr.marketCode = info.strExchangeCode;
  instr.marketName = info.strExchangeName;
  instr.nDot = DecimalsOf(info.strMinChange);
  instr.unitChange = info.dMinChange;
  instr.detail = info;
  chart.m_graph.m_nCycleValue = cycleCount;
  chart.m_graph.m_nCycleUnit = cycleUnit;
}

}  // namespace

// Builds the window's callbacks. They run long after this function has returned, so they capture
// the user id and the chart holder by value and never a local by reference.
CScorecardDlg::Services Scorecard_WindowServices(const std::string& userId) {
  CScorecardDlg::Services services;
  // The chart does not exist yet: makeChart fills this holder later and the other callbacks look
  // into the same one. The QPointer turns null when Qt destroys the widget, so each callback tests
  // it before use.
  auto chart = std::make_shared<QPointer<CQRXStockGraphCtrl>>();
  services.makeChart = [chart](QWidget* parent) -> QWidget* {
    ChartSetup setup;
    setup.variant = ChartVariant::Editor;
    auto* graph = new CQRXStockGraphCtrl(parent, setup);
    BindChartContract(*graph, "rbZL", 1, 60);
    graph->SetAutoLoadHistory(false, 80);
    *chart = graph;
    return graph;
  };
  EvaluationRunServices& runners = services.runners;
  runners.createModal = [](const AutoTradeParam& param) { return Evaluation_CreatModal(param); };
  runners.allParams = [] { return Evaluation_GetAllParam(); };
  runners.startAll = [](const std::string& start, const std::string& end, int capital, bool kLine) {
    Evaluation_StartAll(start, end, capital, kLine);
  };
  runners.progress = [](int& done, int& total, std::string& text) {
    WideString wide;
    Evaluation_GetProgress(done, total, wide);
    text = Str_WideToMultiByte(wide, 65001);
  };
  runners.isAllStopped = [] { return Evaluation_IsAllStopped(); };
  runners.stopAll = [] { Evaluation_StopAll(); };
  runners.changeRunMode = [](int index, int mode) { Evaluation_ChangeRunMode(index, mode); };
  // The per-contract map is only there because the call fills it; the answer is whether at least
  // one trading day was found between the two dates.
  runners.hasTradeDay = [](const std::string& code, const std::string& start, const std::string& end) {
    std::vector<std::string> days;
    std::map<std::string, std::vector<std::string>> byContract;
    CFuturesInstrumentInfo::CalValidateTradeDayFromDay(code, start, end, days, byContract);
    return !days.empty();
  };
  runners.isMultiPeriod = [](int index) { return RunnerImportsOtherPeriods(index); };
  // Goes through the runners in index order and returns the first note that is not empty, so later
  // notes are not shown. The word "stopped" is turned into the text for the user, other notes pass
  // unchanged, and an empty string means no runner had one.
  runners.endNote = [] {
    const std::vector<AutoTradeParam> params = Evaluation_GetAllParam();
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (params[i].emTradeMode == 7) continue;  // not run
      if (std::string note = RunnerEndNote(static_cast<int>(i), params[i].strPolicyModel); !note.empty())
        return note == "stopped" ? std::string("评测已停止") : note;
    }
    return std::string();
  };
  runners.now = [] { return static_cast<std::int64_t>(Time_GetNow()); };
  // An accepted dialog is not enough: its run parameter must also be marked done, otherwise the
  // caller gets nullopt as for a cancel.
  services.setupDialog = [](QWidget* parent) -> std::optional<AutoTradeParam> {
    CAutoTradeDlg dlg(parent, nullptr, SetupBuild::Evaluation);
    if (dlg.exec() != QDialog::Accepted || !dlg.GetRunParam().done) return std::nullopt;
    return dlg.GetRunParam().param;
  };
  services.modalTrades = [](int index) { return Evaluation_GetModalResult(index).trades; };
  services.contractFacts = [](const std::vector<std::string>& codes) -> std::unique_ptr<ContractFacts> {
    return std::make_unique<SnapshotContractFacts>(codes);
  };
  // Takes the signals off the chart but leaves its contract and indicators as they are. Does
  // nothing before the chart is made or after it is gone.
  services.resetChart = [chart] {
    if (!*chart) return;
    (*chart)->ResetPlayCursor();
    if (ToolDataSet* tools = (*chart)->m_graph.m_pToolData) tools->arrySignal.clear();
    (*chart)->update();
  };
  services.showOnChart = [chart](int index, const AutoTradeParam& param) {
    if (!*chart) return;
    const EvaluationModalResult result = Evaluation_GetModalResult(index);
    (*chart)->ResetPlayCursor();
    // Must come before the indicators are added, since binding replaces the instrument that holds
    // their list.
    BindChartContract(**chart, param.strCode, param.nCycle, param.emCycleType);
    if (ToolDataSet* tools = (*chart)->m_graph.m_pToolData) tools->arrySignal.clear();
    auto& list = (*chart)->m_graph.m_instr.arryIndicator;
    list.clear();
    // The order counts: the K-line indicator goes first, so the last entry, which gets the
    // sub-chart colours, is result.indicatorInfo whenever there is one. Null entries are left out,
    // so the list may stay empty.
    for (IndicatorInfo* info : {result.klineIndicatorInfo, result.indicatorInfo})
      if (info != nullptr) list.push_back(info);
    if (!list.empty()) SetSubChartColors(list.back());
    (*chart)->update();
  };
  // The trade's bar in the middle of the shown bars, the cross-hair on it.
  services.moveChartTo = [chart](std::int64_t time) {
    if (!*chart) return;
    CStockGraph& graph = (*chart)->m_graph;
    const int index = graph.TimeToBarIndex(static_cast<double>(time));
    // A time without a bar gives a negative index and leaves the shown range alone.
    if (index >= 0 && graph.m_nLastIndex >= graph.m_nFirstIndex) {
      const int shown = graph.m_nLastIndex - graph.m_nFirstIndex;
      const int last = std::max(graph.m_nBarCount - 1, 0);
      // Keeps the width of the view and stops at both ends. With 500 bars and 100 to 179 shown,
      // shown is 79: bar 300 gives 261 to 340, bar 10 gives 0 to 79, bar 495 gives 420 to 499. The
      // inner max keeps the upper bound from falling below 0 when the view is wider than the data,
      // as std::clamp needs its bounds in order.
      const int first = std::clamp(index - shown / 2, 0, std::max(last - shown, 0));
      graph.m_bFollowLast = false;
      graph.m_nFirstIndex = first;
      graph.m_nLastIndex = std::min(first + shown, last);
    }
    (*chart)->show();
    (*chart)->update();
    // Runs on the next turn of the event loop, after the new range is set and the chart shown.
    // With the chart as context, Qt drops the call if the widget is destroyed first.
    QTimer::singleShot(0, *chart, [chart, time] {
      if (!*chart) return;
      CStockGraph& g = (*chart)->m_graph;
      const gdi::POINT at = g.TimeToPoint(static_cast<double>(time), 0);
      // The point (0, 0) is taken as "no place on the chart", and the cross-hair stays where it
      // was.
      if (at.x == 0 && at.y == 0) return;
      // Only the x moves to the trade; the height of the cross-hair is kept.
      g.m_ptCursor = {at.x, g.m_ptCursor.y};
      g.m_bShowCross = true;
      (*chart)->update();
    });
  };
  // Removes a result's indicators from the chart by comparing pointers, so when another strategy
  // is shown the list stays as it is.
  const auto dropIndicators = [chart](const EvaluationModalResult& result) {
    if (!*chart) return;
    auto& list = (*chart)->m_graph.m_instr.arryIndicator;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&result](IndicatorInfo* i) {
                                return i == result.indicatorInfo || i == result.klineIndicatorInfo;
                              }),
               list.end());
    (*chart)->update();
  };
  services.deleteStrategy = [dropIndicators](int index) {
    // Has to precede the deletion: the result is looked up by index, and the chart's list holds
    // bare pointers to its indicators.
    dropIndicators(Evaluation_GetModalResult(index));
    Evaluation_DelModal(index);
  };
  services.releaseAll = [chart] {
    // The chart lets go of its indicator pointers before the evaluation is released.
    if (*chart) (*chart)->m_graph.m_instr.arryIndicator.clear();
    Evaluation_Release();
  };
  const std::string relative = UI_GetUserSettingFileOf(userId, kEvaluationConfigEntry);
  if (!relative.empty()) services.configFile = File_GetInstallDir() + relative;
  services.configModified = [userId] { File_SetConfigModify(userId, "EvaluationConfig"); };
  SysDataConfig branding;
  branding.LoadFromFile();
  services.branding = branding.bShowQuarrixPic;
  services.log = [](const std::string& line) { Log_Default("CScorecardDlg", "%s\n", line.c_str()); };

  // The saved configurations and the records: the user's evaluation database,
  // made from the installation's template the first time a command needs it.
  const auto evaluationDb = [userId] {
    // A failure is only logged and the command goes on, so what the user sees is the result of the
    // command itself.
    if (const std::string problem = OpenUserEvaluationDb(Trade_GetTradeDb(), userId); !problem.empty())
      Log_Default("CScorecardDlg", "evaluationdb: %s\n", problem.c_str());
  };
  services.saveConfig = [evaluationDb](const std::string& name) {
    evaluationDb();
    return Trade_SaveEvaluationConfig(name);
  };
  services.configNames = [evaluationDb] {
    evaluationDb();
    std::vector<EvaluationOptionNameRecord> rows;
    Trade_ReadEvaluationOptionName(rows);
    std::vector<ConfigEntry> entries;
    for (const EvaluationOptionNameRecord& r : rows) entries.push_back({r.optionId, r.optionName, r.optionCreateTime});
    return entries;
  };
  // Unlike saveConfig and configNames, this and readConfig do not open the database; they count on
  // an earlier command having done so.
  services.deleteConfig = [](int optionId, bool all) { return Trade_DelEvaluationConfig(optionId, all); };
  services.readConfig = [](int optionId) {
    std::vector<AutoTradeParam> params;
    Trade_ReadAllEvaluationOption(optionId, params);
    return params;
  };
  services.settingsFile = [](const std::string& model) { return File_GetIndicatorJsonPath(model); };
  services.records.addRecord = [evaluationDb](const HisDataRecord& record) {
    evaluationDb();
    return Trade_AddOneRecordToHisDataList(record);
  };
  services.records.addTrades = [](int id, const StrategyResult& r) {
    // Both lists are as long as the trades and start at zero, because the three are stored side by
    // side. With 4 trades and 2 profits the last two rows get 0; profits beyond the number of
    // trades are ignored.
    std::vector<double> points(r.trades.size(), 0.0), money(r.trades.size(), 0.0);
    for (std::size_t i = 0; i < r.profits.size() && i < r.trades.size(); ++i) {
      points[i] = r.profits[i].points;
      money[i] = r.profits[i].money;
    }
    Trade_AddDataToHisTradeList(id, r.trades, points, money);
  };
  services.records.addCurve = [](int id, const StrategyResult& r) {
    Trade_AddDataToHisProfitAndLossCurve(id, r.netCurve);
  };
  services.openRecords = [](QWidget* parent, const std::string& user) {
    return DialogKit_ShowEvaluationDlg(parent, user);
  };
  services.chooseContract = [](QWidget* parent) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
    CCodeTimeSlotDlg dlg(parent, true);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const ContractPeriod chosen = dlg.GetSelectedSlot();
    // A period counts only with a contract and both times set, though just the two times are
    // handed back.
    if (chosen.hy.empty() || chosen.starttime <= 0 || chosen.endtime <= 0) return std::nullopt;
    return std::make_pair(static_cast<std::int64_t>(chosen.starttime), static_cast<std::int64_t>(chosen.endtime));
  };
  services.publish = [userId](QWidget* parent) {
    CDlgPolicyPubEditor dlg(parent, Scorecard_PublishServices(userId));
    dlg.exec();
  };
  return services;
}

// Builds the publish dialog's callbacks and texts. Branding fields that are empty leave the
// product and company as the Services type sets them.
CDlgPolicyPubEditor::Services Scorecard_PublishServices(const std::string& userId) {
  CDlgPolicyPubEditor::Services s;
  s.userId = userId;
  s.installDir = File_GetInstallDir();
  SysDataConfig branding;
  branding.LoadFromFile();
  if (!branding.strJianCheng.empty()) s.product = branding.strJianCheng + "评测系统";
  if (!branding.strCompanyName.empty()) s.company = branding.strCompanyName;
  s.phone = branding.strLinkTel;
  // The query's fixed words are settings ("PublishMd5", "PublishPwd", "PublishUser").
  const auto word = [](const char* key, const char* fallback) {
    const std::string value = File_GetConfigValue(key);
    return value.empty() ? std::string(fallback) : value;
  };
  s.words = {word("PublishMd5", "md5"), word("PublishPwd", "pwd"), word("PublishUser", "user")};
  s.pickStrategy = [userId](QWidget* parent) -> std::optional<std::string> {
    std::vector<IndicatorEntry> groups;
    File_GetAllIndicators(groups, userId);
    // Declared outside the call so that the library object outlives the use of the function found
    // in it.
    plat::SharedLibrary library;
    auto* show = reinterpret_cast<ShowSelectIndexDlgFunction>(DialogKit_FindExport(parent, library, "ShowSelectIndexDlg"));
    std::string name;
    if (show == nullptr || show(name, groups) != 1) return std::nullopt;
    return name;
  };
  s.pickContracts = [userId](QWidget* parent) -> std::optional<std::string> {
    std::map<std::string, ContractRecord> contracts;
    std::vector<ExchangeProducts> aliases;
    std::map<std::string, StrListMap> products;
    CFuturesInstrumentInfo::CopyGoodsMaps(contracts, aliases, products);
    ContractNameCode record;
    const std::string settings = File_GetInstallDir() + "user/" + userId + "/SelectedContract.json";
    if (DialogKit_ShowDlg(parent, record, contracts, aliases, products, settings) != 1) return std::nullopt;
    return record.code;
  };
  s.nameProblem = [](const std::string& name) { return StrategyNameRule(nullptr).Check(name); };
  // Returns the first entry whose display name matches, in group order, or nullopt. The catalogue
  // is opened only for that match; if it does not open, the strategy is still returned, without a
  // description from it.
  s.findStrategy = [userId](const std::string& name) -> std::optional<PublishStrategy> {
    std::vector<IndicatorEntry> groups;
    File_SetUpdatePolicyFlag(userId);  // the records read again
    File_GetAllIndicators(groups, userId);
    for (const IndicatorEntry& group : groups)
      for (const IndicatorFileInfo& info : group.list) {
        if (info.displayName != name) continue;
        PublishStrategy strategy;
        strategy.built = info.compiled;
        strategy.modulePath = info.modulePath;
        strategy.moduleName = std::filesystem::path(info.modulePath).stem().string();
        ScriptDB catalogue;
        if (catalogue.Open(File_GetInstallDir() + "system/user/" + userId + "/userformula.db") == 1)
          strategy.description = catalogue.GetPolicyInfoToString(name);
        return strategy;
      }
    return std::nullopt;
  };
  s.upload = [](const std::string& query, const std::string& packagePath) {
    std::string host;
    int port = 0;
    // The range is checked before the port is narrowed to 16 bits: 70000 would otherwise silently
    // become 4464.
    if (!File_GetSeverValue(host, port, SERVER_BUSINESS) || port <= 0 || port > 65535) return false;
    UploadFileRequest request{host, query, packagePath, std::filesystem::path(packagePath).filename().string()};
    return Http_UploadFile(request, static_cast<std::uint16_t>(port));
  };
  s.ask = [](const std::string& query) {
    std::string answer;
    // The server's path is joined to "host:port/".
    Data_HttpGetFromServer(query.empty() || query[0] != '/' ? query : query.substr(1), answer, SERVER_BUSINESS);
    return answer;
  };
  s.log = [](const std::string& line) { Log_Default("CDlgPolicyPubEditor", "%s\n", line.c_str()); };
  return s;
}

// Lets another start of the program raise or close this window through notices. On false the
// reason is in error, and the window can still run without them.
bool Scorecard_ListenForNotices(ProgramInstance& instance, CScorecardDlg& window, const std::string& userId,
                                std::string& error) {
  return Ui_ListenForNotices(
      instance, window, "CScorecardApp::InitInstance", userId, [](CScorecardDlg& w) { w.RaiseWindow(); },
      [](CScorecardDlg& w) {
        Log_Default("CScorecardApp::InitInstance", "close\n");
        w.close();
      },
      error);
}

// Only puts the steps together; the work happens when they are called. screenshotFailed is
// captured by reference and must outlive the steps, while the state is kept alive by the steps
// that hold it.
CScorecardApp::Steps Scorecard_ComposeStartup(const ScorecardProgramOptions& options,
                                              std::shared_ptr<ScorecardComposition>& state, bool& screenshotFailed) {
  state = std::make_shared<ScorecardComposition>();
  // What is logged before the log's path is set goes to standard error.
  Log_SetUnsetDefaultToStderr(true);
  CScorecardApp::Steps s;
  // Copied into the lambda, since options is only a reference here.
  s.readArgument = [argument = options.argument] { return argument; };
  Satellite_ComposeStartSteps(s, kScorecardCaption, Scorecard_InstanceName(Sys_IsSpProgram()), state,
                              &state->instance);
  s.klineInit = [] { Kline_Init(); };
  s.pmInit = [](const std::string& owner) { Pm_Init(owner, nullptr); };
  s.tradeInit = [](int) {
    Trade_ComposeDefaults();
    Trade_Init();
  };
  s.startDataWorker = [state] {
    // The thread takes a bare pointer on purpose: with a shared_ptr it could drop the last
    // reference itself, and the destructor would then try to join its own thread. The step may run
    // only once, as assigning over a joinable thread ends the program.
    state->dataWorker = std::thread([state = state.get()] {
      CFuturesInstrumentInfo::Goods_Data_Init();
      state->dataReady = true;
    });
  };
  s.runWindow = [state, screenshot = options.screenshot, &screenshotFailed](const std::string& userId) {
    {
      CScorecardDlg dlg(userId, Scorecard_WindowServices(userId));
      std::string error;
      // Dereferences the instance, so the step that fills it must have run before. Failing to
      // listen is logged and does not keep the window from opening.
      if (!Scorecard_ListenForNotices(*state->instance, dlg, userId, error))
        Log_Default("CScorecardApp::InitInstance", "通知无法接收: %s\n", error.c_str());
      Ui_PictureOnceShown(dlg, screenshot, 300, screenshotFailed, [&dlg] { dlg.done(0); });
      // The window once shown, by its title (who opened it reads the log).
      QTimer::singleShot(0, &dlg, [&dlg] {
        Log_Default("CScorecardDlg::OnInitDialog", "%s\n", dlg.windowTitle().toStdString().c_str());
      });
      // Blocks until the window closes; the picture and the title log set up above run inside its
      // event loop.
      dlg.exec();
      // The contract-data worker ends before anything is released.
      if (state->dataWorker.joinable()) state->dataWorker.join();
    }
    // Stands outside the block so that the dialog is already destroyed and the worker has ended
    // when the evaluation is released.
    Evaluation_Release();
    return 0;
  };
  return s;
}
