// The terminal's wiring, in named steps (compose.h lists which step installs
// which service): the process-wide objects of the start-up list, the login
// with the trading core's defaults, and the main window's areas, each giving
// the services the main window asks for, with who gives them.
#include "compose.h"

#include <ctime>
#include <mutex>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "alerts/alert_list_dlg.h"
#include "dialogkit/dialogkit.h"
#include "dialogkit/load_cfg_dlg.h"
#include "platform/library.h"
#include "trading/commentary.h"
#include "ui/browser.h"
#include "chartdialogs/cycle_dlg.h"
#include "chartdialogs/draw_order_dlg.h"
#include "chartdialogs/minute_dlg.h"
#include "chartdialogs/tool_box_dlg.h"
#include "chartdialogs/range_stats_dlg.h"
#include "alerts/alert_setting_dlgs.h"
#include "alerts/warn_radar.h"
#include "foundation/configcloud.h"
#include "foundation/log.h"
#include "foundation/servertime.h"
#include "foundation/timeutil.h"
#include "maintenance/error_upload.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "picker/contract_picker_model.h"
#include "picker/select_contract_dlg.h"
#include "shell/line_order_words.h"
#include "shell/logic.h"
#include "shell/main_window_steps.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "shell/settings_files.h"
#include "shell/tab_rows.h"
#include "strategyhost/modallist.h"
#include "tradeapi/records.h"
#include "trading/trade_record.h"
#include "workspace/chart_pane_object.h"
#include "workspace/custom_graph.h"
#include "workspace/tool_data_cleanup.h"
#include "workspace/page_window.h"
#include "workspace/page_words.h"
#include "ui/public_define.h"
#include "workspace/graph_pane_factory.h"
#include "list_pane_factory.h"
#include "pane_windows.h"
#include "ticker/float_sub_contract_dlg.h"
#include "run_info_feed.h"
#include "playback_wiring.h"
#include "notelist/wnd_note_list.h"
#include "list/quotation_list_ctrl.h"
#include "logic/live_order_ports.h"
#include "orders/condition_dlgs.h"
#include "orders/mode_dlgs.h"
#include "orders/order_window_factory.h"
#include "quickorder/live_quick_order_port.h"
#include "quickorder/three_key_dlg.h"
#include "strategyhost/playback.h"
#include "trading/branding.h"
#include "list/quote_scheme.h"
#include "list/user_sel.h"
#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "trading/trade_init.h"
#include "trading/web_limits.h"
#include "trading/compose.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "account/login_dlg.h"
#include "account/password_dlg.h"
#include "account/password_rules.h"
#include "account/transfer_dlg.h"
#include "maintenance/maintenance_pages.h"
#include "panels/account_windows.h"
#include "panels/model_run_dlg.h"
#include "realtime/realtime_windows.h"
#include "records/records_dlg.h"
#include "risk/risk_set_dlg.h"
#include "setup/strategy_setup_windows.h"
#include "trading/risk_control.h"
#include "settings/ui/dlg_setting_main.h"
#include "store/policy_manager2_dlg.h"
#include "store/store_windows.h"

namespace {

// The engine the start-up row 20 installed (null when a test installed another).
WarnRadarClass* InstalledAlertEngine() { return dynamic_cast<WarnRadarClass*>(&AlertEngine_Instance()); }

// The triggered-alert list window over the main window: made at the first
// alert (a window of its own, centred on the main window).
class AlertListWindow : public MainAlertList {
 public:
  explicit AlertListWindow(QWidget& main) : m_main(&main) {}
  void Create() override {
    if (m_dlg || !m_main) return;
    m_dlg = new CAlertListDlg(m_main);
    m_dlg->setWindowFlag(Qt::Window);
    CAlertListDlg* list = m_dlg;  // the main window's child: it lives as long
    list->SetOpenManage([list] { OpenWarnManageDlg(list); });
    m_dlg->move(m_main->geometry().center() - m_dlg->rect().center());
  }
  bool IsMinimised() const override { return m_dlg && m_dlg->isMinimized(); }
  void SetShown(bool shown) override {
    if (!m_dlg) return;
    if (!shown) return m_dlg->hide();
    m_dlg->setAttribute(Qt::WA_ShowWithoutActivating);
    m_dlg->show();
  }
  void BringToFront() override {
    if (!m_dlg) return;
    m_dlg->raise();
    m_dlg->activateWindow();
  }
  void TakeAlert(int kind) override {
    if (m_dlg) m_dlg->ShowAlerts(kind);
  }

 private:
  QPointer<QWidget> m_main;
  QPointer<CAlertListDlg> m_dlg;
};

// The words' page window, which also logs the contract a focused chart took.
class TerminalPageSide : public PageWindowMainSide {
 public:
  explicit TerminalPageSide(CQRXWnd& pages) : PageWindowMainSide(pages), m_window(&pages) {}
  void ChangeFocusedGraphContract(const std::string& code) override {
    PageWindowMainSide::ChangeFocusedGraphContract(code);
    if (CQRXCustomGraph* graph = m_window ? m_window->FocusedGraph() : nullptr)
      Log_Default("CDedizirezDlg", "图表合约 %s", graph->m_graph.m_instr.contractCode.c_str());
  }

 private:
  QPointer<CQRXWnd> m_window;
};

// The page window as the main window's frame uses it.
class FramePagesOverPageWindow : public MainFramePages {
 public:
  explicit FramePagesOverPageWindow(std::shared_ptr<QPointer<CQRXWnd>> page) : m_page(std::move(page)) {}
  std::string CurrentPageName() const override {
    CQRXWnd* w = m_page->data();
    const PageLayoutRecord* current = w ? w->WorkSpace().CurrentPage() : nullptr;
    return current ? current->name : std::string();
  }
  void SwitchToPage(const std::string& name, bool saveFirst, bool savedPage) override {
    if (CQRXWnd* w = m_page->data()) w->SwitchToPage(name, saveFirst, savedPage);
  }
  void RebuildPanes() override {
    if (CQRXWnd* w = m_page->data()) w->RebuildPanes();
  }
  void ShowProductInList(const std::string& product) override {
    if (CQRXWnd* w = m_page->data()) w->ShowProductInList(product);
  }
  void SwitchFocusPaneType() override {
    if (CQRXWnd* w = m_page->data()) w->SwitchFocusPaneType();
  }
  void ToggleFocusedInvertAxis() override {
    if (CQRXWnd* w = m_page->data()) w->ToggleFocusedGraphInverted();
  }
  // PageUp, PageDown; the contract a chart paged to is logged as a pick's is.
  void FocusedGraphPrevContract() override { Page(&CQRXWnd::FocusedGraphPrevContract); }
  void FocusedGraphNextContract() override { Page(&CQRXWnd::FocusedGraphNextContract); }
  int GetFocusedGraphType() const override {
    CQRXWnd* w = m_page->data();
    return w ? w->GetFocusedGraphType() : 0;
  }
  void SetFocusedGraphType(int type) override {
    if (CQRXWnd* w = m_page->data()) w->SetFocusedGraphType(type);
  }
  bool SaveCurrentPage() override {
    CQRXWnd* w = m_page->data();
    return w && w->WorkSpace().SaveWorkSpace(false) == 1;
  }
  std::string GroupShownAtLastClose() const override {
    CQRXWnd* w = m_page->data();
    return w ? w->WorkSpace().ShowingGroup() : std::string();
  }

 private:
  void Page(void (CQRXWnd::*step)()) {
    CQRXWnd* w = m_page->data();
    if (!w) return;
    const CQRXCustomGraph* before = w->FocusedGraph();
    const std::string was = before ? before->m_graph.m_instr.contractCode : std::string();
    (w->*step)();
    if (const CQRXCustomGraph* graph = w->FocusedGraph(); graph && graph->m_graph.m_instr.contractCode != was)
      Log_Default("CDedizirezDlg", "图表合约 %s", graph->m_graph.m_instr.contractCode.c_str());
  }

  std::shared_ptr<QPointer<CQRXWnd>> m_page;
};

// The market playback panel over the main window, and the replay program started with the user id.
class ReplayLauncher : public MainReplayLauncher {
 public:
  void OpenMarketPlayback() override {
    Dedizirez_OpenMarketPlayback(qobject_cast<QWidget*>(WindowBus::Instance().FindNamed("main")));
  }
  int LaunchReplay(const std::string& userId) override { return File_OpenProgram("tickreel", userId, ""); }
};

// ---- the dialog library's run-information panel (15001/30) ----------------------------------
// The panel dialogkit.so makes for the main window on the first request (the
// library stays mapped after its handle is released, RTLD_NODELETE), kept on
// top, centred over the main window and refreshed every second from the
// trading core's commentary store: the left list the rows of the strategy
// shown, the right list the rows of one key (the clicked row's number, all
// rows for 显示全部信息 or the header, else the bar chosen in a chart).
class LibraryRunInfoPanel : public MainRunInfoPanel {
 public:
  ~LibraryRunInfoPanel() override { delete m_panel.data(); }
  bool Exists() const override { return m_panel != nullptr; }
  void Create() override {
    auto* main = qobject_cast<QWidget*>(WindowBus::Instance().FindNamed("main"));
    plat::SharedLibrary library;
    const auto create =
        reinterpret_cast<CreateLoadCfgDlgFunction>(DialogKit_FindExport(main, library, "CreateLoadCfgDlg"));
    CLoadCfgDlg* panel = create ? create(main) : nullptr;
    if (!panel) return;  // tried again at the next request
    m_panel = panel;
    panel->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (main) panel->move(main->geometry().center() - QPoint(panel->width() / 2, panel->height() / 2));
    m_timer = std::make_unique<QTimer>();
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Refresh(); });
    m_timer->start(1000);
  }
  void ClearRows() override {
    if (!m_panel) return;
    m_panel->m_vecDetailRows.clear();
    m_panel->m_bDetailChanged = true;
  }
  void ShowText(const std::string&) override {
    if (!m_panel) return;
    CommentaryClass& store = Trade_GetCommentary();
    m_panel->m_strStrategyName = store.GetCurrentPolicyName();
    store.SetWatchList(std::to_string(store.GetCurrentPolicyId()));
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->show();
    Refresh();
  }

 private:
  void Refresh() {
    if (!m_panel) return;
    CommentaryClass& store = Trade_GetCommentary();
    std::vector<CommentaryRow> rows;
    store.GetWatchedRows(rows);
    std::int64_t barTime = 0;
    int barIndex = 0;
    store.GetSelectedBar(barTime, barIndex);
    const auto atBar = [&store](std::int64_t time) {
      std::vector<CommentaryRow> at;
      store.GetWatchedRowsAtTime(at, time);
      return at;
    };
    if (m_feed.Refresh(rows, m_panel->m_bShowAll, m_panel->m_nClickedRow, barTime, atBar, m_panel->m_vecDetailRows))
      m_panel->m_bDetailChanged = true;
    m_panel->m_vecAllRows = std::move(rows);
  }

  RunInfoFeed m_feed;
  QPointer<CLoadCfgDlg> m_panel;
  std::unique_ptr<QTimer> m_timer;
};

// The quick order box of the main window (3007, F12, the space bar): made on
// first use over the trading core, centred on the main window, shown again
// later; it follows the terminal's current contract and takes the note
// list's selected position for 平仓.
// The open order dialogs as the words reach them: a contract picked in a list
// (15001/12), the playback's contract at its start (13) and the kept one at
// its end (14). The dialogs live in the main window's order-dialog host.
class OrderDialogsPeer : public MainOrderDialogs {
 public:
  explicit OrderDialogsPeer(CDedizirezDlg& main) : m_main(&main) {}
  void OnQuote(const std::pair<std::string, std::string>& contract) override {
    if (m_main) m_main->OrderDialogs().OnContractChosen(ContractChoice{contract.first, contract.second});
  }
  void SaveAndSetContract(const std::pair<std::string, std::string>& contract) override {
    if (m_main) m_main->OrderDialogs().SaveAndSetContract(ContractChoice{contract.first, contract.second});
  }
  void RestoreContract() override {
    if (m_main) m_main->OrderDialogs().RestoreContract();
  }

 private:
  QPointer<CDedizirezDlg> m_main;
};

class QuickOrderBoxPeer : public MainQuickOrder {
 public:
  QuickOrderBoxPeer(QWidget& main, std::shared_ptr<QPointer<CWndNoteList>> noteList)
      : m_main(&main), m_noteList(std::move(noteList)) {
    CPublicDefine::GetInstance().SetQuickOrderSync([box = &m_box] {
      if (*box) (*box)->SynCode();
    });
  }
  ~QuickOrderBoxPeer() override { CPublicDefine::GetInstance().SetQuickOrderSync({}); }
  bool Exists() const override { return !m_box.isNull(); }
  void RunRealLogin() override {
    CRealLoginDlg dialog;
    dialog.exec();
  }
  void Show() override {
    if (!m_main) return;
    if (!m_box) {
      QuickOrderServices s;
      s.trade = std::make_shared<LiveOrderTradePort>();
      s.clock = std::make_shared<LiveOrderClockPort>();
      s.port = std::make_shared<LiveQuickOrderPort>([noteList = m_noteList] {
        PositionPick pick;
        if (CWndNoteList* list = noteList->data()) list->GetSelectedPosition(pick);
        return pick;
      });
      s.pickContract = [](QWidget*) -> std::optional<ContractPair> {
        CSelectContractDlg picker(2, true, true);
        if (picker.exec() != QDialog::Accepted) return std::nullopt;
        const ContractNameCode picked = picker.GetSelectedContract();
        return ContractPair{picked.code, picked.name};
      };
      s.postPicked = [main = m_main](const ContractPair& c) {
        if (main)
          WindowBus::Instance().Post(main.data(),
                                     WindowMessage(WND_NOTIFY, 12, {}, std::pair<std::string, std::string>(c.name, c.code)));
      };
      s.spaceBar = [main = m_main] {
        if (main) QApplication::postEvent(main.data(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
      };
      const std::string userDir = Path_GetCurrentUserDir();
      s.cfgPath = userDir.empty() ? std::string() : userDir + "ThreeKeyCfg.json";
      m_box = new CThreeKeyDlg(m_main.data(), std::move(s));
      const QRect frame = m_main->geometry();
      m_box->move(frame.center() - QPoint(m_box->width() / 2, m_box->height() / 2));
    }
    m_box->show();
    m_box->raise();
  }
  void RestoreAndHide() override {
    if (!m_box) return;
    m_box->EnableContractInput(true);
    m_box->hide();
  }
  void EnableContractInput(bool enable) override {
    if (m_box) m_box->EnableContractInput(enable);
  }
  CThreeKeyDlg* Box() const { return m_box.data(); }

 private:
  QPointer<QWidget> m_main;
  std::shared_ptr<QPointer<CWndNoteList>> m_noteList;
  QPointer<CThreeKeyDlg> m_box;
};

// The words between the windows: who answers each of the main window's words.
std::shared_ptr<MainWindowWords> ComposeMainWindowWords() {
  MainWindowPeers peers;
  peers.panel = std::make_shared<LibraryRunInfoPanel>();
  peers.replay = std::make_shared<ReplayLauncher>();
  peers.pageBeforePlayback = [] { return CPublicDefine::GetInstance().GetSelectedPage(); };
  peers.mayTrade = MayTradeContract;
  peers.queryCommission = [](const std::string& code) {
    TradeVar tv;
    tv.strCode = code;
    Trade_QryCommisionAndMargin(tv);
  };
  peers.isRealLogin = [] { return Trade_IsRealLogin(); };
  peers.userId = [] { return CFuturesInstrumentInfo::GetUserId(); };
  return std::make_shared<MainWindowWords>(std::move(peers));
}

// ---- the start-up rows ---------------------------------------------------------------------

// Row 20: the alert engine, whose workers the logic module starts and releases.
void AddAlertEngineRow(StartupRows& rows) {
  rows.Add({20, "alert engine", [] {
              // Monitor range 1 reads the quote list's watch list (a copy each poll).
              WarnRadarServices engine = WarnRadarServices::Defaults();
              engine.watchList = [] { return UserSel_Codes(); };
              AlertEngine_Install(std::make_unique<WarnRadarClass>(std::move(engine)));
              LogicServices services = LogicServices::Defaults();
              services.startAlertEngine = [] {
                if (WarnRadarClass* e = InstalledAlertEngine()) e->Start();
              };
              services.stopAlertEngine = [] {
                if (WarnRadarClass* e = InstalledAlertEngine()) e->Release();
              };
              // The business server's request for the error information ("1" from UserFag).
              services.uploadErrorInfo = [] {
                return UploadUserErrorInfo(ErrorUpload_DefaultServices(CFuturesInstrumentInfo::GetUserId()));
              };
              LogicClass_Instance().SetServices(std::move(services));
            },
            [] { AlertEngine_Install(nullptr); }});
}

// ---- the main window's areas, one step each ------------------------------------------------

using MainServices = CDedizirezDlg::Services;

// What the steps share: the page window and the note list once they are made.
struct MainWindowParts {
  std::shared_ptr<QPointer<CQRXWnd>> page = std::make_shared<QPointer<CQRXWnd>>();
  std::shared_ptr<QPointer<CWndNoteList>> noteList = std::make_shared<QPointer<CWndNoteList>>();
};

// The window's life: the words between the windows and the tab rows, the
// logic module started with the window and released at its close, the cloud
// backup as it goes, and the timer services.
void ComposeWindowLife(MainServices& services) {
  // The words between the windows; the windows they reach join as they are made.
  services.words = ComposeMainWindowWords();
  // The tab rows as the words see them: the page row and the exchange row, which the window attaches.
  services.tabRows = std::make_shared<FrameTabRows>();
  services.words->Peers().tabs = services.tabRows;
  services.startLogic = [words = services.words](CDedizirezDlg& window) {
    MainWindowPeers& peers = words->Peers();
    peers.alerts = std::make_shared<AlertListWindow>(window);
    peers.close = [&window] { window.RequestClose(); };
    peers.message = [&window](const std::string& text) { Prompt_MessageBox(&window, text, "", MB_ICONEXCLAMATION); };
    // Another program of the user asks the terminal to quit on its own socket.
    std::string error;
    peers.toggleMaximised = [w = QPointer<CDedizirezDlg>(&window)] {
      if (w) w->ToggleMaximize();
    };
    words->Listen(window.windowTitle().toStdString(), &window, error);
    if (!error.empty()) Log_Default("Dedizirez_ComposeMainWindow", "本地通知监听失败: %s", error.c_str());
    return LogicClass_Instance().Logic_Init(&window);
  };
  services.releaseLogic = [] { LogicClass_Instance().Logic_Local_Release(); };
  // The user's settings to the cloud as the window goes, when they changed
  // during the run (the business web server's file service); a backup the
  // server confirmed clears the changed mark, a failed one keeps it for the
  // next close.
  services.uploadConfig = [] {
    return ConfigCloud(CFuturesInstrumentInfo::GetUserId(), CFuturesInstrumentInfo::GetUserPassword())
        .UpLoadLocalCfg();
  };
}

// The order windows (message 15003): the order panel over the trading core;
// they reach the main window through the bus once it is made, and the words
// reach them (the picked and the playback's contracts).
void ComposeOrderWindows(MainServices& services) {
  auto mainWindow = std::make_shared<QPointer<QObject>>();
  auto startLogic = services.startLogic;
  services.startLogic = [mainWindow, startLogic, words = services.words](CDedizirezDlg& window) {
    *mainWindow = &window;
    words->Peers().orders = std::make_shared<OrderDialogsPeer>(window);
    return startLogic(window);
  };
  OrderWindowServices orders;
  orders.trade = std::make_shared<LiveOrderTradePort>();
  orders.latestTick = std::make_shared<LiveLatestTickPort>();
  orders.clock = std::make_shared<LiveOrderClockPort>();
  orders.pickContract = [](QWidget*) -> std::optional<ContractPair> {
    CSelectContractDlg picker(2, true, true);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    const ContractNameCode picked = picker.GetSelectedContract();
    return ContractPair{picked.code, picked.name};
  };
  orders.playbackCode = [] {
    std::string code, start, end;
    Pm_GetPlaybackParam(code, start, end);
    return code;
  };
  orders.softName = [] { return Trade_GetSysData().strSoftName; };
  orders.subscribe = [mainWindow](const OrderQuoteRequest& request) {
    if (*mainWindow) WindowBus::Instance().Send(mainWindow->data(), WindowMessage(WND_ORDER_QUOTES, 0, {}, request));
  };
  orders.refreshLists = [mainWindow] {
    if (*mainWindow) WindowBus::Instance().Post(mainWindow->data(), WindowMessage(WND_NOTIFY, 6, {}, 0));
  };
  auto factory = std::make_shared<OrderWindowFactory>(orders, [mainWindow](const OrderDlgRequest& r) {
    if (*mainWindow) WindowBus::Instance().Post(mainWindow->data(), WindowMessage(WND_ORDER_DIALOG, 0, {}, r));
  });
  // The condition windows of kinds 1 to 7, reached through the panel's 条件 combo.
  ConditionWindows_Register(*factory);
  // The semi-automatic and automatic windows, reached through the mode buttons 手动 and 半自动.
  ModeWindows_Register(*factory);
  services.orderDialogs.factory = factory;
  // The order dialogs' latest ticks (15004) through the data service.
  services.orderDialogs.subscribe = [](int count, int kind, const std::string& code, const std::string& caller) {
    DataClass_Instance().SubInstrument(count, kind, code, caller);
  };
  services.orderDialogs.release = [](int count, int kind, const std::string& code, const std::string& caller) {
    DataClass_Instance().UnSubInstrument(count, kind, code, caller);
  };
}

// Timer 1's server checks, the reload of the last run, the real account from
// the gateway login file and timer 6006's panel: the trading core, the
// strategy host and the commentary store.
void ComposeTimers(MainServices& services) {
  services.timers = std::make_shared<MainWindowTimerServices>(Shell_DefaultTimerServices());
  services.words->Peers().loginAccount = services.timers->loginAccount;
  services.words->Peers().setLoginCaption = services.timers->setLoginCaption;
}

// The contract windows: the watched contracts of 3005 and the contract
// information the chart panes open (交易品种计算), both over the contract
// service, the data service and the trading core; with them the other windows
// the chart panes' menu commands open.
void ComposeContractWindows(MainServices& services) {
  services.floatContracts = CDlgFloatSubContract::Services::Live();
  PaneWindows_Install(std::make_unique<TerminalPaneWindows>(CCodeInfo::Services::Live()));
}

// Line orders: the panel's words (2026) and the charts' line words (1136)
// become condition orders of the trading core; the page window draws and
// resolves the lines. The floating windows come back with the main window.
void ComposeLineOrders(MainServices& services, const MainWindowParts& parts) {
  LineOrderServices lines = LineOrderServices::TradingCore();
  lines.enterDrawOrderMode = [page = parts.page](const DrawOrderLine& line) {
    if (CQRXWnd* w = page->data()) w->enterToolDrawOrderMode(line);
  };
  lines.deleteFocusedLineOrders = [page = parts.page] {
    if (CQRXWnd* w = page->data()) w->DeleteFocusedLineOrders();
  };
  lines.resolveKind = [page = parts.page](DrawOrderLine& line) {
    if (CQRXWnd* w = page->data()) w->ResolveLineOrderKind(&line);
  };
  auto handler = std::make_shared<MainLineOrderWords>(std::move(lines));
  services.words->Peers().lineOrders = [handler](const WindowMessage& m) { return handler->Handle(m); };
  services.onRestored = [] {
    CQRXToolBoxDlg::OnMainWindowRestored();
    CDrawOrderDlg::OnMainWindowRestored();
  };
}

// The page window's words that reach the quote lists, the contract picker
// and the chart dialogs.
PageWordServices PageWindowWords(CQRXWnd& window) {
  PageWordServices pageServices;
  pageServices.addToWatchList = [](const std::string& code) { UserSel_Add(code); };
  pageServices.loadListScheme = [](const std::string& file) { QuoteSchemeColors::Load(file); };
  pageServices.varietyContracts = [](const std::string& code) {
    // The picker's data (general list, no alias, end on pick), no dialog shown.
    ContractPickerModel picker(0, false, true);
    picker.Start();
    return picker.RelatedContracts(code);
  };
  // "MINUTE": the one minute-chart dialog over the page window; "Kline_rect": the range statistics, modal.
  QPointer<CQRXWnd> pages(&window);
  pageServices.showMinute = [pages](const ChartMinuteRequest& request) {
    if (!pages) return;
    CGraphMinuteDlg* dlg = CGraphMinuteDlg::Open(pages.data());
    dlg->ShowMinuteGraph(request);
    dlg->update();
  };
  pageServices.rangeStats = [pages](const SelRectStat& stat) {
    CKlineRectCalDlg dlg(pages.data());
    dlg.SetStat(&stat);
    dlg.exec();
  };
  // The side of a close or reverse line when both are held: "请选择".
  pageServices.pickSide = [pages](int mode) {
    CDrawOrderSelectDlg dlg(mode, pages.data());
    dlg.exec();
    return dlg.m_nResult;
  };
  return pageServices;
}

// The page area: the page window with the terminal's chart panes; once the
// colours are loaded it reads the user's pages and the page tabs show them.
// The logic module's chart and list quotes reach it on the window thread.
void ComposePageArea(MainServices& services, const MainWindowParts& parts) {
  const auto page = parts.page;
  services.createPages = [page, words = services.words](QWidget& parent) -> QWidget* {
    auto* window = new CQRXWnd(&parent, std::make_shared<QuoteListPaneFactory>([](const std::vector<std::string>& codes) {
      LogicClass_Instance().Logic_SubscribeListCodes(codes);
    }));
    *page = window;
    window->SetWordServices(PageWindowWords(*window));
    words->Peers().pages = std::make_shared<TerminalPageSide>(*window);
    return window;
  };
  services.createPageTabs = [page](QWidget& parent) -> QWidget* {
    CQRXWnd* window = page->data();
    if (window == nullptr) return nullptr;
    // The quote lists' colours of the chosen scheme and the watch list, before the first page is built.
    QuoteSchemeColors::Load(Shell_ColorSchemePath());
    UserSel_Load();
    window->WorkSpace().ReadWorkSpaceList();
    window->RebuildPanes();
    return new CPageTabBar(*window, &parent);
  };
  services.dispatchTick = [page](const QuoteRecord& quote) {
    if (CQRXWnd* window = page->data()) window->DispatchTick(quote);
  };
  services.dispatchListQuote = [page](const QuoteRecord& quote) {
    if (CQRXWnd* window = page->data()) window->DispatchQuoteToLists(quote);
  };
  // At close: the current page, then the page list.
  services.savePages = [page] {
    if (CQRXWnd* window = page->data()) {
      window->WorkSpace().SaveWorkSpace(false);
      window->WorkSpace().SaveWorkSpaceList();
    }
  };
  // The contract picker of the letter keys (searched for the letter) and of F4.
  services.pickContract = [](const std::string& first) -> std::string {
    CSelectContractDlg picker(1, false, true);
    if (!first.empty()) picker.SetInitialKey(static_cast<unsigned char>(first[0]));
    if (picker.exec() != QDialog::Accepted) return {};
    return picker.GetSelectedContract().code;
  };
  // The frame's tab rows and keys on the page window.
  services.framePages = std::make_shared<FramePagesOverPageWindow>(page);
  // The drawings of the chart panes: files of expired contracts or with nothing drawn go.
  services.cleanToolData = [] { CleanToolDataFiles(); };
}

// The alert engine's settings files: read at the set-up, written at the close.
void ComposeAlertSettings(MainServices& services) {
  services.loadAlertSettings = [] {
    LoadWarnSettings();
    LoadRadarSettings();
  };
  services.saveAlertSettings = [] {
    SaveWarnSettings();
    SaveRadarSettings();
  };
}

// The note list under the charts (control 2009): the trading core's and the
// strategy host's rows, the user's column settings; its timers run while it
// shows. 15001/6 and a real account's login or log-out refill its active lists.
void ComposeNoteList(MainServices& services, const MainWindowParts& parts, const DedizirezWindowServices& windows) {
  const auto noteList = parts.noteList;
  services.createNoteList = [noteList, words = services.words, windows](QWidget& parent) -> QWidget* {
    // The bar commands: the strategy host and the trading core; 风控设置 and
    // 详细成交记录 open their windows over the note list, modal. The strategy
    // windows: the set-up dialogs (智能加载 over the strategy host) and, for a
    // double click on a 策略运行 row, the run panel of that strategy (CModelRunDlg).
    const auto owner = [noteList]() -> QWidget* { return noteList->data(); };
    NoteCommandServices commands =
        NoteCommandServices::Live(std::make_shared<ModelRunWindows>(owner, nullptr, windows.autoTradeHost));
    commands.bar.trade = windows.noteTrade;
    commands.bar.openRiskSettings = [noteList] {
      CRiskSetDlg dialog(Trade_GetFutureControl(), noteList->data());
      dialog.setObjectName("CRiskSetDlg");
      dialog.exec();
    };
    commands.bar.openTradeRecords = [noteList] {
      CDetaiTradeRecordDlg dialog(TradeRecords_DefaultServices(), noteList->data());
      dialog.setObjectName("CDetaiTradeRecordDlg");
      dialog.exec();
    };
    // A pick in the lists goes to the quick order box when it exists.
    commands.quickOrderPick = [words](const ContractPick& pick) {
      if (auto* peer = dynamic_cast<QuickOrderBoxPeer*>(words->Peers().quickOrder.get()))
        if (CThreeKeyDlg* box = peer->Box()) box->SynCodeHn(pick);
    };
    auto* window = new CWndNoteList(&parent, NoteListSources::TradingCore(), NoteColumnSettings::ForUser(),
                                    std::move(commands));
    *noteList = window;
    window->StartTimers();
    return window;
  };
  services.runNoteListTimers = [noteList](bool run) {
    if (CWndNoteList* window = noteList->data()) run ? window->StartTimers() : window->StopTimers();
  };
  const auto refillNoteList = [noteList](int) {
    if (CWndNoteList* window = noteList->data()) {
      window->FillLeftList(window->ActiveLeftLabel(), false);
      window->FillRightList(window->ActiveRightLabel());
    }
  };
  services.words->Peers().refreshNoteLists = refillNoteList;
  services.timers->refreshActiveTabs = refillNoteList;
  // 15001/36 (a log-out or a real-account login that stops the models) and
  // the real account's log-out: the strategies' run panels close.
  const auto closeRunPanels = [noteList] {
    if (CWndNoteList* window = noteList->data()) window->Strategies().DestroyOpenDialogs();
  };
  services.words->Peers().destroyNoteDialogs = closeRunPanels;
  services.timers->destroyOpenDialogs = closeRunPanels;
}

// The account strip (dialog 9080) along the bottom: the trading core's
// figures every second and a clock; a double click opens the process's one
// money curve window. 15001/26 (a real-account login) refreshes it at once.
void ComposeAccountStrip(MainServices& services, const DedizirezWindowServices& windows) {
  auto accountStrip = std::make_shared<QPointer<CBottomAccInfoDlg>>();
  services.createAccountStrip = [accountStrip, accounts = windows.accounts](QWidget& parent) -> QWidget* {
    auto* strip = new CBottomAccInfoDlg(&parent, accounts);
    *accountStrip = strip;
    return strip;
  };
  services.words->Peers().refreshAccountStrip = [accountStrip] {
    if (CBottomAccInfoDlg* strip = accountStrip->data()) strip->RefreshAccountInfo();
  };
}

// The quick order box (3007, F12, the space bar), made once the main window
// is there; 3042 switches its price input off while the playback runs.
void ComposeQuickOrder(MainServices& services, const MainWindowParts& parts) {
  auto startLogic = services.startLogic;
  services.startLogic = [startLogic, words = services.words, noteList = parts.noteList](CDedizirezDlg& window) {
    words->Peers().quickOrder = std::make_shared<QuickOrderBoxPeer>(window, noteList);
    return startLogic(window);
  };
  services.commands.quickOrderExists = [words = services.words] {
    const std::shared_ptr<MainQuickOrder> box = words->Peers().quickOrder;
    return box && box->Exists();
  };
  services.commands.enableQuickOrderPriceInput = [words = services.words](bool enable) {
    if (const std::shared_ptr<MainQuickOrder> box = words->Peers().quickOrder) box->EnableContractInput(enable);
  };
}

// History playback (2025): the strategy host's engine over the page window
// and the note list; the panel's inputs on again when a playback ends.
void ComposePlayback(MainServices& services, const MainWindowParts& parts) {
  services.words->Peers().playback =
      Dedizirez_ComposePlayback(std::make_shared<PlaybackPagesOverPageWindow>(parts.page, parts.noteList), nullptr);
  services.playbackEnded = [] { Dedizirez_PlaybackEnded(); };
}

// The settings centre (3049) with the maintenance, password and transfer
// pages; the maintenance pages carry the branding's texts, and the roll-back
// ends the terminal by the main window's normal close.
void RunSettingsCentre() {
  SettingsCentreServices centre;
  centre.isRealLogin = [] { return Trade_IsRealLogin(); };
  centre.showRegisterButton = Trade_GetSysData().bShowRegisterButton;
  const SysDataRecord brand = Trade_GetSysData();
  MaintenanceServices maintenance = Maintenance_DefaultServices(CFuturesInstrumentInfo::GetUserId());
  maintenance.softName = brand.strSoftName;
  maintenance.linkTel = brand.strLinkTel;
  maintenance.companyName = brand.strCompanyName;
  maintenance.companyWeb = brand.strCompanyWeb;
  maintenance.closeMainWindow = [] {
    if (auto* main = qobject_cast<QWidget*>(WindowBus::Instance().FindNamed("main"))) main->close();
  };
  Maintenance_RegisterPages(centre, std::move(maintenance));
  Account_RegisterPasswordPages(centre, Password_DefaultServices(), brand.strSoftName);
  Account_RegisterTransferPage(centre, Transfer_DefaultServices());
  CDlgSettingMain dialog(std::move(centre));
  dialog.exec();
}

// The modal windows of the commands: the real-account login (3002), the
// manager windows (3039 the model store, 3040 the strategy store, 3050 the
// strategy library), the trade records (3048) and the settings centre (3049).
// The strategy store downloads and imports the packages of its links.
void ComposeCommandWindows(MainServices& services, const DedizirezWindowServices& windows) {
  services.commands.runRealLogin = [] {
    CRealLoginDlg dialog;
    dialog.exec();
  };
  services.commands.runManager = [packages = windows.storePackages](int kind) {
    if (kind == 3) {
      CPolicyManager2Dlg library;
      library.exec();
      return;
    }
    ConcreteManagerFactory factory(packages);
    if (std::unique_ptr<QWidget> window = factory.CreateManager(kind, "")) {
      if (auto* dialog = qobject_cast<QDialog*>(window.get())) dialog->exec();
    }
  };
  services.commands.runTradeRecords = [] {
    CDetaiTradeRecordDlg dialog;
    dialog.exec();
  };
  services.commands.runSettings = RunSettingsCentre;
}

// 3008 and 3034 on the page window's focused charts (it tells the user when
// the page has none); the floating windows of 3032, 3033 and 3038, made once
// beside the main window (the window named "main").
void ComposeChartCommands(MainServices& services, const MainWindowParts& parts) {
  services.commands.refreshCharts = [page = parts.page] {
    if (CQRXWnd* w = page->data()) w->RefreshFocusedGraph();
  };
  services.commands.toggleSignals = [page = parts.page] {
    if (CQRXWnd* w = page->data()) w->ToggleFocusedGraphSignals();
  };
  const auto mainWindow = [] { return qobject_cast<QWidget*>(WindowBus::Instance().FindNamed("main")); };
  services.commands.showCustomCycle = [mainWindow] {
    if (QWidget* main = mainWindow()) CCustomAnalysisCycleDlg::Open(main);
  };
  services.commands.showToolBox = [mainWindow] {
    if (QWidget* main = mainWindow()) CQRXToolBoxDlg::Open(main);
  };
  services.commands.showDrawOrderPanel = [mainWindow] {
    if (QWidget* main = mainWindow()) CDrawOrderDlg::Open(main);
  };
}

// The menu bar over the trading core, the strategy host, the contract service
// and the business web server; its risk link runs the risk settings over the
// trading core's risk control, its login link the real-account login of 3002
// (the window fills that in).
void ComposeMenuBar(MainServices& services) {
  services.menuBar = CDlgMenu::Services::Live();
  services.menuBar.runRiskSettings = [] {
    CRiskSetDlg dialog(Trade_GetFutureControl());
    dialog.setObjectName("CRiskSetDlg");
    dialog.exec();
  };
}

// 账户: the real-time profit-and-loss window, made on the first press and
// kept for the terminal's life; every press raises "topmost".
void ComposeNavBar(MainServices& services) {
  auto curve = std::make_shared<std::unique_ptr<CRealTimeProfitAndLossCurveCtrl>>();
  services.navBar.onAccount = [curve] { RealTimeCurve_OnAccountButton(*curve); };
}

}  // namespace

void Dedizirez_ComposeStartupRows(StartupRows& rows) {
  // The shell's own rows and those of the services below it: the crash
  // handler (7), the logic module (9), the strategy ids (12), the history
  // conversion's tables (15), the message log (17), market data and trading
  // (19), the library-load hooks (21).
  Shell_AddStartupRows(rows);
  AddAlertEngineRow(rows);
}

DedizirezWindowServices Dedizirez_ComposeWindowServices() {
  DedizirezWindowServices windows;
  windows.noteTrade = NoteTradePort::Live();
  windows.accounts = AccountWindowSources::TradingCore();
  windows.autoTradeHost = AutoTradeHostPort::Live();
  windows.storePackages = Store_PackageServices;
  return windows;
}

CDedizirezDlg::Services Dedizirez_ComposeMainWindow() {
  CDedizirezDlg::Services services;
  const MainWindowParts parts;
  const DedizirezWindowServices windows = Dedizirez_ComposeWindowServices();
  // The order matters where a step wraps startLogic: the quick order box's
  // peer is made first, then the order windows learn the main window, then
  // the logic module starts.
  ComposeWindowLife(services);
  ComposeOrderWindows(services);
  ComposeTimers(services);
  ComposeContractWindows(services);
  ComposeLineOrders(services, parts);
  ComposePageArea(services, parts);
  ComposeAlertSettings(services);
  ComposeNoteList(services, parts, windows);
  ComposeAccountStrip(services, windows);
  ComposeQuickOrder(services, parts);
  ComposePlayback(services, parts);
  ComposeCommandWindows(services, windows);
  ComposeChartCommands(services, parts);
  ComposeMenuBar(services);
  ComposeNavBar(services);
  return services;
}

CQRXLoaderDlg::Services Dedizirez_ComposeLogin() {
  CQRXLoaderDlg::Services services;
  // The login-time initialisation of the trading logic runs on the loader
  // thread once the pre-load ended: first the trading core's hooks into the
  // areas around it (the strategy host, the model layer, the foundation,
  // market data) and its local matcher, then the user's databases, the
  // trading module and the K-line store (false when one of them could not be
  // made ready).
  services.flow.preInit = [] {
    Trade_ComposeDefaults();
    return LoginPreInit();
  };
  // The server's time, asked at every start: the trading sessions (condition
  // orders, the radar, the risk checks) follow the server's clock, as they
  // would after the computer's clock was set to it.
  services.flow.serverTime = [] {
    NTP_InitSystemTime();
    if (const std::optional<std::int64_t> offset = Sys_GetServerTimeOffset(); offset && *offset != 0) {
      Md_FollowServerTime(*offset);
      Log_Default("Dedizirez_ComposeLogin", "交易时段按服务器时间, 相差 %lld 秒", static_cast<long long>(*offset));
    }
  };
  // Every other service is the system's own: the login page and the login
  // service of the business web server, the process table, the cloud restore.
  return services;
}

std::function<std::int64_t(const std::string& kind, const std::string& name)> Dedizirez_DriveCounter() {
  return [](const std::string& kind, const std::string& name) -> std::int64_t {
    std::int64_t n = 0;
    if (kind == "quotes") {
      for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName().toStdString() != name) continue;
        if (auto* graph = dynamic_cast<CQRXCustomGraph*>(widget)) n += graph->QuotesReceived();
        // A quote list on screen: the quotes its rows took since it got them,
        // as far as its last refresh shows them.
        if (auto* list = dynamic_cast<CQRXQuotationListCtrl*>(widget); list && list->isVisible())
          n += list->QuotesShown();
      }
    } else if (kind == "fills") {
      std::vector<AutoTradeParam> models;
      Modal_GetAllData(models);
      for (const AutoTradeParam& model : models)
        if (model.strPolicyModel == name)
          n += static_cast<std::int64_t>(Trade_GetTradeRecord().GetRecords(Trade_GetPolicyName(model.nPolicyId)).size());
    }
    return n;
  };
}

std::function<std::optional<QPoint>(QWidget* widget, const std::string& where)> Dedizirez_DriveLocator() {
  return [](QWidget* widget, const std::string& where) -> std::optional<QPoint> {
    // A store page's "link:<text>": the link showing that text.
    if (where.compare(0, 5, "link:") == 0) return Store_LinkPoint(widget, where.substr(5));
    // A chart's "title:last": the middle of its last indicator's title.
    if (where == "title:last") {
      auto* chart = dynamic_cast<CQRXStockGraphCtrl*>(widget);
      if (!chart || chart->m_graph.m_mapTitleRect.empty()) return std::nullopt;
      const gdi::RECT& title = chart->m_graph.m_mapTitleRect.rbegin()->second;
      if (title.right <= title.left) return std::nullopt;
      return QPoint((title.left + title.right) / 2, (title.top + title.bottom) / 2);
    }
    // A chart's "last+3", "last-2@80": price moves from its last price.
    auto* chart = dynamic_cast<CQRXStockGraphCtrl*>(widget);
    if (!chart) return std::nullopt;
    return Chart_PricePlace(*chart, where);
  };
}

WidgetLayoutMore Dedizirez_DriveDescriber() {
  return [](const QWidget& widget) { return Chart_LayoutFacts(widget); };
}
