// The tickreel program's wiring, in one list: the start-up steps in their
// order, the window's services, the trading core in playback
// (ComposeReplay/ReleaseReplay, the replay command's own list).
#include "compose.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>

#include "../src/compose.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "panels/model_run_dlg.h"
#include "picker/select_contract_dlg.h"
#include "replay_panes.h"
#include "platform/ipc.h"
#include "settings/startup.h"
#include "strategyhost/host.h"
#include "tickreel/handletick.h"
#include "tickreel/logic/replay_instance.h"
#include "tickreel/logic/replay_policies.h"
#include "tickreel_dlg.h"
#include "trading/branding.h"
#include "trading/compose.h"
#include "trading/trade_init.h"
#include "ui/program_main.h"
#include "ui/prompt.h"
#include "settings/setfiletojson.h"
#include "strategyhost/modallist.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"
#include "workspace/custom_graph.h"
#include "workspace/graph_pane_factory.h"
#include "workspace/page_window.h"
#include "workspace/page_words.h"
#include "chart/order_marks.h"
#include "chart/chart_control.h"
#include "marketdata/dataserver.h"
#include "panels/account_windows.h"
#include "trading/trade_window.h"
#include "trading/trade_record.h"
#include <QThread>

struct TickreelComposition {
  std::unique_ptr<ReplayInstance> instance;
};

namespace {
// The K-line panes of the page's current page, in pane order.
std::vector<CQRXCustomGraph*> KLinePanes(CQRXWnd* chart) {
  std::vector<CQRXCustomGraph*> out;
  PageLayoutRecord* page = chart ? chart->WorkSpace().CurrentPage() : nullptr;
  if (page == nullptr) return out;
  for (PaneRect& pane : page->panes) {
    if (pane.nKind != PANE_GRAPH || !pane.pWnd) continue;
    if (CQRXCustomGraph* graph = pane.pWnd->Graph()) out.push_back(graph);
  }
  return out;
}

std::string ContractNameOf(const std::string& code) {
  InstrumentDetailInfo info;
  CFuturesInstrumentInfo::GetCodeInfo(code, info);
  return info.strInstrumentName.empty() ? code : info.strInstrumentName;
}

// The chart page as the window's services reach it. The page clears it in
// its own destructor, before any of its members go (the destroyed signal
// comes only after them); the sender thread hands its quotes under the lock,
// so the page never goes in the middle of a hand-off, and a hand-off only
// queues the quote. `load` is for the window thread, which alone makes and
// destroys the page.
class ReplayPageLink {
 public:
  CQRXWnd* load() const { return m_page.load(); }
  void Set(CQRXWnd* page) {
    std::lock_guard hold(m_lock);
    m_page.store(page);
  }
  // What `hand` does with the page, while it lives; nothing once it is gone.
  template <class Hand>
  void WithPage(Hand&& hand) {
    std::lock_guard hold(m_lock);
    if (CQRXWnd* page = m_page.load()) hand(*page);
  }

 private:
  std::mutex m_lock;
  std::atomic<CQRXWnd*> m_page{nullptr};
};

// The replay window's chart page: the terminal's, unhooked from its link
// before it goes.
class ReplayChartPage final : public CQRXWnd {
 public:
  ReplayChartPage(QWidget* parent, std::shared_ptr<PaneFactory> factory, std::shared_ptr<ReplayPageLink> link)
      : CQRXWnd(parent, std::move(factory)), m_link(std::move(link)) {
    m_link->Set(this);
  }
  ~ReplayChartPage() override { m_link->Set(nullptr); }

 private:
  std::shared_ptr<ReplayPageLink> m_link;
};

// The owners of the K-line panes' bar data during a replay: set on the
// window thread at the start, read by the sender for every tick.
struct ReplayChartOwners {
  std::mutex lock;
  std::vector<PolicyOwnerKey> keys;
};
}  // namespace

CTickreelDlg::Services Tickreel_WindowServices(CHandleTickClass& engine, IndicatorChooser::Source catalogue) {
  CTickreelDlg::Services services;
  services.replayRunning = [&engine] { return engine.IsRunning(); };
  // The panes: the data panes over the trading core and the strategy host;
  // the chart page with the terminal's chart panes and the user's pages.
  // The chart page takes the replayed quotes once it is made (the engine's
  // sender thread hands them; the page queues them onto its own).
  auto page = std::make_shared<ReplayPageLink>();
  services.makePane = [sources = ReplayPaneSources::TradingCore(), page, catalogue](ReplayPane pane,
                                                                                     QWidget* parent) -> QWidget* {
    auto* window = static_cast<CTickreelDlg*>(parent);
    if (pane != kPaneChart) return Replay_MakeDataPane(pane, *window, sources);
    auto* chart = new ReplayChartPage(window, std::make_shared<GraphPaneFactory>(catalogue), page);
    chart->WorkSpace().ReadWorkSpaceList();
    chart->RebuildPanes();
    return chart;
  };
  // A 策略运行 row's run window: the terminal's strategy run panel over the
  // strategy host and the trading core, a child of the replay window.
  services.openRunWindow = [](int modelIndex, const AutoTradeParam& param, const std::string& title,
                              QWidget* owner) -> std::unique_ptr<StrategyRunPanel> {
    QPointer<QWidget> parent(owner);
    ModelRunWindows windows([parent]() -> QWidget* { return parent; });
    return windows.CreateRunPanel(modelIndex, param, Trade_GetModalPolicyName(modelIndex), title);
  };
  // The sender thread's quotes: handed while the page lives.
  services.dispatchTick = [page](const QuoteRecord& quote) {
    page->WithPage([&quote](CQRXWnd& chart) { chart.DispatchTick(quote); });
  };
  // The run controls over the engine, the chart page and the trading core.
  services.engine = &engine;
  services.chartPanes = [page] {
    std::vector<ReplayChartPane> out;
    for (CQRXCustomGraph* graph : KLinePanes(page->load())) {
      const std::string code = graph->m_graph.m_instr.contractCode;
      out.push_back({ContractNameOf(code), code});
    }
    return out;
  };
  services.focusedChartCode = [page]() -> std::string {
    CQRXCustomGraph* graph = page->load() ? page->load()->FocusedGraph() : nullptr;
    return graph ? graph->m_graph.m_instr.contractCode : "";
  };
  services.contractName = ContractNameOf;
  // Erase one: the next press on a drawn item deletes it (the switch all charts share).
  services.armEraseOne = [] { Graph_ControlShared().deleteToolItem = true; };
  services.clearFocusedDrawings = [page] {
    if (CQRXWnd* chart = page->load()) chart->DeleteFocusedDrawings();
  };
  services.setFocusedCycle = [page](int count, int unitSeconds) {
    if (CQRXWnd* chart = page->load()) chart->ChangeFocusedGraphCycle(count, unitSeconds);
  };
  services.selectDrawTool = [page](int tool, int variant) {
    CQRXWnd* chart = page->load();
    if (chart == nullptr) return;
    // Tool 23 places signals, the variant says which.
    if (tool == kToolSignal) chart->EnterSignalMode(variant);
    else chart->SetDrawTool(tool - 1);
  };
  auto owners = std::make_shared<ReplayChartOwners>();
  services.prepareCharts = [page, owners](std::int64_t startTime) {
    std::vector<PolicyOwnerKey> keys;
    for (CQRXCustomGraph* graph : KLinePanes(page->load())) {
      // The pane becomes a playback pane: its indicators compute on the
      // replayed bars (history mode), its drawings stay its own.
      if (graph->m_nPlaybackMode != 1) {
        Json::Value object;
        graph->GetPageJson(object);
        graph->LoadPlaybackPageJson(object, graph->m_graph.m_instr.contractCode);
      }
      const PolicyOwnerKey key = graph->OwnerKey();
      // The bars so far go; the history up to the day before the first
      // replayed day comes back (at most 1000 bars), then the replay's ticks.
      Pm_ClearData(key, false, 0);
      graph->StartRepaintTimer(kChartRefreshMs);
      graph->ResetPlayCursor();
      Pm_UseHisCalPolicyFromKbarNum(key, startTime, kReplayHistoryBars, CQRXCustomGraph::kHisData);
      keys.push_back(key);
    }
    // The strategy models run on the replayed ticks too, each under its own key.
    for (int i = 0; i < Modal_GetModalCount(); ++i)
      if (const PolicyOwnerKey key = Modal_GetModalOwnerKey(i); key != 0) keys.push_back(key);
    std::lock_guard hold(owners->lock);
    owners->keys = std::move(keys);
  };
  services.chartTick = [owners](const TickValue& tick) {
    std::lock_guard hold(owners->lock);
    Pm_PlayBackCalPolicies(owners->keys, tick);
  };
  // The K-line panes' strategies run on the replayed ticks (mode 2).
  services.setStrategiesRunMode = [page](int mode) {
    for (CQRXCustomGraph* graph : KLinePanes(page->load())) Pm_SetOwnerRunMode(graph->OwnerKey(), mode);
  };
  services.savePages = [page] {
    if (CQRXWnd* chart = page->load()) {
      chart->WorkSpace().SaveWorkSpace(false);
      chart->WorkSpace().SaveWorkSpaceList();
    }
  };
  services.resetTrading = ReplayResetTrading;
  services.settingsFile = File_GetInstallDir() + UI_GetUserSettingFile(17);
  services.saveStrategies = [file = File_GetInstallDir() + UI_GetUserSettingFile(18)] {
    // The replay's models (Modal_GetAllData gives the terminal's one playback record in history playback).
    std::vector<AutoTradeParam> models;
    Modal_GetAllDataForTickreel(models);
    ReplayPolicyFile(file).Write(models);
  };
  // The page loader's strategies: a record whose model is one of a restored
  // K-line pane's strategies becomes a strategy model of the replay again.
  services.restoreStrategies = [page, file = File_GetInstallDir() + UI_GetUserSettingFile(18)] {
    std::set<std::string> names;
    for (CQRXCustomGraph* graph : KLinePanes(page->load()))
      for (const IndicatorInfo* indicator : graph->m_graph.m_instr.arryIndicator)
        if (indicator != nullptr && indicator->name[0] != '\0') names.insert(indicator->name);
    if (names.empty()) return;
    for (AutoTradeParam& record : ReplayPolicyFile(file).Read(names)) {
      const int index = Modal_CreatModal(record);
      Log_Default("CTickreelDlg::OnInitDialog", "恢复回放策略 %s %s: %d\n", record.strPolicyModel.c_str(),
                  record.strCode.c_str(), index);
    }
  };
  services.makePicker = [](QWidget* parent) {
    return std::make_unique<CSelectContractDlg>(1, false, false, parent, PickerBuild::Replay);
  };
  Tickreel_InstallTrading(services, engine, [page] { return page->load(); });
  return services;
}

ReplayLineChart Tickreel_QueuedLineChart(std::function<QWidget*()> chart, std::atomic<int>* offThread) {
  // Each call is queued to the window thread: the worker never waits for it
  // and never touches a widget.
  auto queued = [chart, offThread](std::function<void()> change) {
    QMetaObject::invokeMethod(
        qApp,
        [chart, offThread, change = std::move(change)] {
          if (offThread && QThread::currentThread() != qApp->thread()) ++*offThread;
          change();
          if (QWidget* w = chart ? chart() : nullptr) w->update();
        },
        Qt::QueuedConnection);
  };
  ReplayLineChart c;
  c.removeLine = [queued](const std::string& code, int ref) {
    queued([code, ref] { DRAWORDREALTIME::Instance().delCondition(code, ref); });
  };
  c.addLine = [queued](const DrawOrderLine& line) {
    queued([line] { DRAWORDREALTIME::Instance().addCondition(line); });
  };
  c.positionLines = [queued](const std::string& code, int longVol, double longPrice, int shortVol, double shortPrice) {
    queued([=] { DRAWORDREALTIME::Instance().eventTurnover(code, longVol, shortVol, longPrice, shortPrice); });
  };
  c.removeAll = [queued] { queued([] { DRAWORDREALTIME::Instance().clearAll(); }); };
  return c;
}

void Tickreel_InstallTrading(CTickreelDlg::Services& services, CHandleTickClass& engine,
                             std::function<CQRXWnd*()> page) {
  auto lastTick = [&engine](const std::string& code, TickValue& out) {
    return engine.GetCodeLastTick(code, out) && (out.close != 0 || out.buyPrice != 0 || out.sellPrice != 0);
  };
  services.tradePort = [lastTick] { return ReplayTradePort::TradingCore(lastTick, nullptr); };
  services.tradePanel = [lastTick, &engine] {
    CTradeOrderDlg::Services s;
    SysDataConfig branding;
    branding.LoadFromFile();
    s.brand = branding.strJianCheng;
    QuickOrderPort& p = s.port;
    p.lastTick = lastTick;
    p.latestQuote = [](const std::string& code) -> std::optional<QuoteRecord> {
      std::map<std::string, std::vector<QuoteRecord>> result;
      if (!Data_GetLastestTickData(code, result)) return std::nullopt;
      const auto it = result.find(code);
      if (it == result.end() || it->second.empty()) return std::nullopt;
      return it->second.back();
    };
    p.contract = [](const std::string& code) {
      InstrumentDetailInfo info;
      CFuturesInstrumentInfo::GetCodeInfo(code, info);
      return info;
    };
    p.isTradeTime = [&engine](const std::string& code) { return engine.IsTradeTime(code); };
    p.tradeOrder = [](TradeVar& tv) { return TradeOrder(tv); };
    p.openOrderCount = [] {
      std::vector<EntrustRowInfo> orders;
      std::vector<ConditionRowInfo> conditions;
      Trade_GetEntrustRows(orders);
      Trade_GetConditionRows(conditions);
      return static_cast<int>(orders.size() + conditions.size());
    };
    p.positions = [] {
      std::vector<PositionStatistics> lines;
      Trade_GetPositionStatistics(lines);
      std::vector<QuickPositionRow> rows;
      for (const PositionStatistics& l : lines) {
        if (l.strCode.empty()) continue;  // the totals line
        rows.push_back({l.strCode, l.strName, l.strDirection == "多", std::atoi(l.strVol.c_str())});
      }
      return rows;
    };
    return s;
  };
  services.openProfitWindow = [] { CMoneyCurveDlg::ShowShared(nullptr, AccountWindowSources::TradingCore()); };
  services.setFocusedContract = [page](const std::string& code) {
    if (CQRXWnd* chart = page()) chart->ChangeFocusedGraphContract(code);
  };
  services.lineOrders = [page] {
    ReplayLineOrders::Services s;
    s.words = LineOrderServices::TradingCore();
    // A replay trades in its own simulation: the business server's contract limits do not apply.
    s.words.mayTrade = nullptr;
    s.words.enterDrawOrderMode = [page](const DrawOrderLine& line) {
      if (CQRXWnd* chart = page()) chart->enterToolDrawOrderMode(line);
    };
    s.words.deleteFocusedLineOrders = [page] {
      if (CQRXWnd* chart = page()) chart->DeleteFocusedLineOrders();
    };
    s.words.resolveKind = [page](DrawOrderLine& line) {
      if (CQRXWnd* chart = page()) chart->ResolveLineOrderKind(&line);
    };
    s.openTemplatePage = [page](int number) {
      if (CQRXWnd* chart = page()) PageWindowMainSide(*chart).NewPageFromTemplate(number);
    };
    return s;
  };
  services.lineWorker = [page] {
    return DrawLineOrderThread_TradingCore(Tickreel_QueuedLineChart([page]() -> QWidget* { return page(); }, nullptr));
  };
}

std::function<std::int64_t(const std::string& kind, const std::string& name)> Tickreel_DriveCounter() {
  return [](const std::string& kind, const std::string& name) -> std::int64_t {
    std::int64_t n = 0;
    if (kind == "quotes") {
      for (QWidget* widget : QApplication::allWidgets())
        if (auto* graph = dynamic_cast<CQRXCustomGraph*>(widget);
            graph && (graph->objectName().toStdString() == name || graph->windowTitle().toStdString() == name))
          n += graph->QuotesReceived();
    } else if (kind == "fills") {
      std::vector<AutoTradeParam> models;
      Modal_GetAllDataForTickreel(models);
      for (const AutoTradeParam& model : models)
        if (model.strPolicyModel == name)
          n += static_cast<std::int64_t>(Trade_GetTradeRecord().GetRecords(Trade_GetPolicyName(model.nPolicyId)).size());
    }
    return n;
  };
}

std::function<std::optional<QPoint>(QWidget* widget, const std::string& where)> Tickreel_DriveLocator() {
  return [](QWidget* widget, const std::string& where) -> std::optional<QPoint> {
    auto* chart = dynamic_cast<CQRXStockGraphCtrl*>(widget);
    if (!chart) return std::nullopt;
    return Chart_PricePlace(*chart, where);
  };
}

bool Tickreel_ListenForRaise(ReplayInstance& instance, CTickreelDlg& window, const std::string& userId,
                             std::string& error) {
  // A close request (data code 1) goes to the run control, which ends the replay first.
  return Ui_ListenForNotices(
      instance, window, "CTickreelApp::InitInstance", userId, [](CTickreelDlg& w) { w.RaiseWindow(); },
      [](CTickreelDlg& w) { w.RunControl().OnCopyData(kProgramCloseCode); }, error);
}

CTickreelApp::Steps Tickreel_ComposeStartup(const TickreelProgramOptions& options,
                                            std::shared_ptr<TickreelComposition>& state, bool& screenshotFailed) {
  state = std::make_shared<TickreelComposition>();
  // The log's path is set part-way through the start: what is logged
  // before it goes to standard error.
  Log_SetUnsetDefaultToStderr(true);
  CTickreelApp::Steps s;
  s.readArgument = [argument = options.argument] { return argument; };
  // The log-in request: no argument, or a user id that cannot name a folder.
  s.showLoginBox = [](const std::string& text) { Prompt_MessageBox(nullptr, text, kReplayCaption, MB_OK); };
  s.displayName = [] {
    SysDataConfig branding;
    branding.LoadFromFile();
    return branding.strSoftName;
  };
  // One replay per edition; a second start asks the first to come forward.
  s.singleInstance = [state](const std::string& userId) {
    state->instance = std::make_unique<ReplayInstance>(Sys_IsSpProgram(), userId, Program_RuntimeDir());
    if (state->instance->First()) return true;
    state->instance->AskFirstToRaise();
    return false;
  };
  s.setUserId = [](const std::string& userId) { CFuturesInstrumentInfo::SetUserId(userId, "", "", 0, ""); };
  s.fileSettingInit = [] { UI_FileSettingInit(""); };
  s.needToUpdateFile = [] { UI_NeedToUpdateFile(); };
  // The three entries at the tick-data server, a setting ("TickServerHost");
  // an entry holding a local-network address is kept by File_SetMqttAndHisServer.
  s.setDataServers = [](const std::string& port) {
    const std::string host = File_GetBuiltinTickServerHost();
    File_SetTickServer(host, port);
    File_SetMqttAndHisServer(host, port, host, port);
  };
  s.goodsDataInit = [] { CFuturesInstrumentInfo::Goods_Data_Init(); };
  s.klineInit = [] { Kline_Init(); };
  s.readAccountInfoInit = [] { CFuturesInstrumentInfo::ReadAccuntInfoInit(); };
  s.resetLog = [](const std::string& file) { File_ResetDebugLog(file.c_str()); };
  s.setLogPath = [](const std::string& file) { File_SetLogFilePath(file); };
  // The trading core with its default hooks; no environment chosen yet (the
  // window chooses playback when a replay starts).
  s.tradeInit = [](int) {
    Trade_ComposeDefaults();
    Trade_Init();
  };
  s.pmInit = [](const std::string& owner) { Pm_Init(owner, nullptr); };
  s.modalLock = [] { Modal_Lock(); };
  s.runWindow = [state, screenshot = options.screenshot, &screenshotFailed](const std::string& userId) {
    CHandleTickClass& engine = CHandleTickClass::Instance();
    ComposeReplay(engine);
    CTickreelDlg::Services services = Tickreel_WindowServices(engine);
    int status = 0;
    {
      CTickreelDlg dlg(userId, std::move(services));
      std::string error;
      if (!Tickreel_ListenForRaise(*state->instance, dlg, userId, error))
        Log_Default("CTickreelApp::InitInstance", "通知无法接收: %s\n", error.c_str());
      Ui_PictureOnceShown(dlg, screenshot, 300, screenshotFailed, [&dlg] { dlg.done(0); });
      // The window once shown, by its title (who opened it reads the log).
      QTimer::singleShot(0, &dlg, [&dlg] {
        Log_Default("CTickreelDlg::OnInitDialog", "%s\n", dlg.windowTitle().toStdString().c_str());
      });
      dlg.exec();
      // No tick reaches the window once it is closed.
      engine.Stop();
    }
    // The strategy models go while the strategy host they live in is whole
    // (not among the process's last destructors, in an order nobody chose).
    Modal_Release();
    ReleaseReplay();
    return status;
  };
  return s;
}
