// CDedizirezDlg: the terminal's main window. A frameless window that owns the
// always-present parts of the screen (menu bar, toolbar, navigation bar, tab
// rows and account strip, page window, note lists), starts the logic module
// while it sets up, arms the terminal's timers and shuts everything down when
// it closes. The parts other windows fill are placeholders here; each comes in
// behind the same member when its window is built.
//
// Window thread only. What the window asks of the rest of the terminal comes
// in as Services, so a test runs the whole life without servers.
#pragma once

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/adjust_edge.h"
#include "marketdata/quotelist.h"
#include "shell/logic_window.h"
#include "shell/main_commands.h"
#include "shell/main_frame.h"
#include "shell/main_window_timers.h"
#include "shell/main_window_words.h"
#include "shell/menu_bar.h"
#include "shell/order_dialog_host.h"
#include "shell/toolbar_nav.h"
#include "ticker/float_sub_contract_dlg.h"

class QTimer;
class QEventLoop;
class CDlgMessageCentre;
class CReTabCtrl;
class CEdgeDlg;
class FrameTabRows;

// The playback words to the main window ("PLAYBACK_PAUSE", ...; the Enter key sends one).
inline constexpr int WND_PLAYBACK = 2025;

// The page window as the frame's tab rows and keys use it (the words' page
// window, MainPageWindow, carries the cycle and contract of the focused chart).
class MainFramePages {
 public:
  virtual ~MainFramePages() = default;
  // The current page's name ("" without one).
  virtual std::string CurrentPageName() const = 0;
  // Opens a page: the current one saved first when asked; a saved page, or the
  // quote-list page of that name; then the panes are rebuilt.
  virtual void SwitchToPage(const std::string& name, bool saveFirst, bool savedPage) = 0;
  virtual void RebuildPanes() = 0;
  // The product row's choice: the page's first quote list shows that
  // product's contracts only.
  virtual void ShowProductInList(const std::string& product) = 0;
  // 返回 and Esc: the focused pane switches between chart and quote list.
  virtual void SwitchFocusPaneType() = 0;
  // Ctrl+R, PageUp, PageDown, F5 on the focused chart panes.
  virtual void ToggleFocusedInvertAxis() = 0;
  virtual void FocusedGraphPrevContract() = 0;
  virtual void FocusedGraphNextContract() = 0;
  virtual int GetFocusedGraphType() const = 0;
  virtual void SetFocusedGraphType(int type) = 0;
  // Writes the current page's file; true only when the store wrote it.
  virtual bool SaveCurrentPage() = 0;
  // The market group whose quote list was shown at the last close ("" when a
  // page was): its tab is chosen again at the start.
  virtual std::string GroupShownAtLastClose() const { return {}; }
};

class CDedizirezDlg : public QWidget, public LogicMainWindow, public CAdjustEdgeOwner {
 public:
  // Timer ids and periods of the main window.
  enum TimerId { kTimerServerCheck = 1, kTimerIdle = 2, kTimerStartStep = 3, kTimerUserNotice = 10, kTimerPanel = 6006 };
  // The window's own timers: the model starts of a reload, one per tick, and
  // the wait for the real login started from the gateway login file.
  enum OwnTimerId { kTimerModelStart = 6101, kTimerRealLoginWait = 6102 };

  struct Services {
    // Starts the logic module with this window; "" when it started, else
    // the text shown to the user (the window still opens).
    std::function<std::string(CDedizirezDlg&)> startLogic;
    // Releases the logic module (at close, before the window goes).
    std::function<void()> releaseLogic;
    // Makes the toolbar in the window; false when it could not be made.
    std::function<bool(QWidget& parent)> createToolBar;
    // Saves at close: the current page and the page list; the alert and
    // radar settings; the watched-contract window's place.
    std::function<void()> savePages;
    std::function<void()> saveAlertSettings;
    // Reads the alert and radar settings into the alert engine (set-up).
    std::function<void()> loadAlertSettings;
    // Cleans up the chart tool-data files (the end of the set-up).
    std::function<void()> cleanToolData;
    std::function<void()> saveFloatPosition;
    // Uploads the user's configuration at the end (false: it stays marked).
    std::function<bool()> uploadConfig;
    // The timer steps other windows own: the server checks (1), the one-shot
    // start step (3), the run-information panel (6006).
    std::function<void(int timerId)> onTimer;
    // Makes the page area inside the window (null: the placeholder stays),
    // and hands it each chart quote the logic module passes on (window thread).
    std::function<QWidget*(QWidget& parent)> createPages;
    std::function<void(const QuoteRecord&)> dispatchTick;
    // And each changed quote for its quote lists (window thread).
    std::function<void(const QuoteRecord&)> dispatchListQuote;
    // Once the colours are loaded: reads the user's pages into the page area
    // and makes the page tabs, one a shown page with the current one
    // selected (null: the placeholder stays).
    std::function<QWidget*(QWidget& parent)> createPageTabs;
    // Called once the set-up ran and the window is on screen.
    std::function<void(CDedizirezDlg&)> onShown;
    // Timer 1's checks, the reload of the last run, the real-account login
    // state and timer 6006's panel (null: timers 1 and 6006 go to onTimer).
    std::shared_ptr<MainWindowTimerServices> timers;
    // Timer periods are multiplied by this (tests shorten them).
    double timerScale = 1.0;
    // The words between the windows (null: the window answers none). With
    // them the window answers the bus as the window named "main".
    std::shared_ptr<MainWindowWords> words;

    // --- the frame: tab rows, note lists, account strip, keys, order dialogs ---
    // The page window's side for the tab rows and keys (null: they do nothing).
    std::shared_ptr<MainFramePages> framePages;
    // The tab rows as the words see them; the window attaches its rows to it.
    std::shared_ptr<FrameTabRows> tabRows;
    // The note-list pane (control 2009) in the window, and its timers 1501
    // and 1502 run (true) or stopped with 6007 (false); null: the placeholder.
    std::function<QWidget*(QWidget& parent)> createNoteList;
    std::function<void(bool run)> runNoteListTimers;
    // The account strip (dialog 9080) in the window; null: the placeholder.
    std::function<QWidget*(QWidget& parent)> createAccountStrip;
    // The trading environment (null: the trading core's; ENV_HIS_SIM is playback).
    std::function<int()> tradeEnv;
    // The contract picker run modally in search mode with `first` as its
    // search text: the chosen code, "" when it closed without OK.
    std::function<std::string(const std::string& first)> pickContract;
    // The quote-list groups the product row reads (null: the contract service's).
    std::function<std::vector<HqExchangeGroup>()> quoteGroups;
    // F3: the menu bar's ticker-contract selection (null: the bar's OpenTickerPicker).
    std::function<void()> openTickerSelection;
    // What the menu bar reaches outside the window; the window fills the
    // commands (3005), the quick-order box, its messages and the real-account
    // login (the commands' runRealLogin) where empty.
    CDlgMenu::Services menuBar;
    // The floating watched-contract window of 3005 (made on the first press;
    // a double click's contract goes to OnContractChosen unless given).
    CDlgFloatSubContract::Services floatContracts;
    // F1: an address for the browser (null: the desktop's opener).
    std::function<void(const std::string& address)> openAddress;
    // The order dialogs' factory and their latest-tick subscriptions.
    OrderDialogHost::Services orderDialogs;
    // The window came back from minimised: the tool box and the draw-line
    // order panel show again when the user left them open (null: nothing).
    std::function<void()> onRestored;
    // A history playback ended (the logic module's call): the playback panel's inputs on again.
    std::function<void()> playbackEnded;

    // --- the commands 3001-3054 and the two strips ---
    // What the commands reach outside the window; the window fills the
    // services it serves itself (pages, frame, message box, login state,
    // message centre, the dialog library, the order sounds) where empty.
    MainCommandServices commands;
    // The navigation bar's actions (账户, the browser window, the desktop's browser).
    CDlgNavigationBar::Services navBar;
  };

  explicit CDedizirezDlg(Services services, QWidget* parent = nullptr);
  ~CDedizirezDlg() override;

  // Shows the window, runs the set-up and waits until the window closes.
  // Returns the end code: 0 after a normal close, 2 when the toolbar could
  // not be made, or what EndDialog was given.
  int DoModal();
  // Ends the window with `code` (after the set-up, when called during it).
  void EndDialog(int code);

  // The logic module's workers read this (1 once every child exists).
  std::atomic<int> m_bInitDone{0};
  bool m_bShowNavBar = false;
  bool m_bShowNoteList = false;
  bool m_bProductTabsShown = false;
  bool m_bSignalShown = true;
  bool m_bSoundOn = true;
  int m_nNoteListHeight = 200;
  int m_nHitTest = 0;
  std::string m_strBindAccount;

  // The children (placeholders until their windows are built).
  CDlgMenu* m_dlgMenu = nullptr;
  QWidget* m_toolBar = nullptr;
  QWidget* m_navBar = nullptr;
  QWidget* m_tabPages = nullptr;
  CReTabCtrl* m_tabExchanges = nullptr;
  CReTabCtrl* m_tabProducts = nullptr;
  QWidget* m_dlgAccInfo = nullptr;
  QWidget* m_wndPages = nullptr;
  QWidget* m_wndNoteList = nullptr;
  QWidget* m_edge = nullptr;
  QWidget* m_pQuickOrderBox = nullptr;

  // The menu bar's, the toolbar's and the navigation bar's commands 3001-3054
  // (main_commands.h). Window thread.
  void OnMenuCommand(int id);
  MainCommands& Commands() { return *m_commands; }

  // Whether the timer is armed (tests).
  bool TimerArmed(int id) const;

  // The message-centre window: made on first use (a child window of this one,
  // centred on the screen), then shown or hidden. Menu 3054 shows it; timer 3
  // makes it hidden, so that it takes the messages from the start.
  void ShowMessageCentre(bool show);
  std::shared_ptr<CDlgMessageCentre> m_spMessageCentre;
  // Reloads the saved models of environment `env` (1 ENV_REAL_SIM, 2
  // ENV_REAL): a notice when there are any, then one model per tick of
  // kTimerModelStart; an expired contract or a missing indicator deletes the
  // option, an indicator of another compiler version keeps it. Always true.
  bool ReRunModal(int env);
  // Message 15005: 2 a real account logged in (its models reloaded), 1 it
  // logged out; the note lists refreshed and the order dialogs closed either
  // way. Returns 1.
  int OnHandleLoginOut(int state);
  // Message 4026: the login caption "账号：<account>" or "登陆交易". Returns 0.
  int OnTradeLoginMsg();
  // The run-information panel (null until it is opened) and what timer 6006
  // handed it last.
  std::shared_ptr<RunInfoPanel> m_pLoadCfgDlg;
  std::vector<std::string> m_vecPanelKeys;
  std::vector<std::vector<std::string>> m_vecPanelRows;
  std::string m_strLoginCaption;
  // The words between the windows (main_window_words.h), or null.
  std::shared_ptr<MainWindowWords> m_words;

  // --- the frame (main_frame.h holds its rules) ---
  int m_nBorderZone = 0;   // border zone under the mouse, 0 or 10-17
  gdi::RECT m_rcRestore;   // frame before a double click maximised; empty at first
  gdi::RECT m_rcDefault;   // restore frame kept by moves and sizes
  gdi::RECT m_rcLastClient;
  // Lays the bands out for the client size (the note-list height first).
  void LayoutFrame();
  // Message 15000: 4001-4004 the navigation bar and note lists, 4005-4008 the
  // focused chart's cycle of 5, 10, 15 or 30 seconds. Returns 0.
  int OnPanelCmdMsg(int cmd);
  // The rows' choices (the user's; also callable from tests).
  void OnSelChangePageTab(int index);
  void OnSelChangeExchangeTab(int index);
  void OnSelChangeProductTab(int index);
  // 15001 case 5: the work area, or back to m_rcDefault.
  void ToggleMaximize();
  // A double click on the caption band.
  void OnCaptionDoubleClick();
  // The work area the frame maximises to (off screen: 1600 x 900 at 0, 0, or
  // the size DEDIZIREZ_SCREEN names, MainFrame_OffscreenWorkArea).
  gdi::RECT WorkArea() const;
  // Notification 3026 from the watched-contract window: the focused chart,
  // every order dialog, the current contract and the quick-order box follow it.
  void OnContractChosen(const ContractChoice& choice);
  OrderDialogHost& OrderDialogs() { return *m_orderDialogs; }
  // The splitter edge's owner (CAdjustEdgeOwner, "ClientEdge").
  void ShowEdgeLine(bool show);
  int GetEdgeMinY() const override;
  int GetEdgeMaxY() const override;
  void AdjustEdge(bool show) override { ShowEdgeLine(show); }
  int GetPaneHeight() const override { return m_nNoteListHeight; }
  void SetPaneHeight(int height) override { m_nNoteListHeight = height; }
  void LayoutPanes() override { LayoutFrame(); }

  // What the logic module asks of the window (see logic_window.h). The
  // parts that take quotes, the quick-order box and the watched contracts
  // come with their windows; until then they take nothing.
  void PostToWindow(std::function<void()> call) override;
  bool IsInitDone() const override { return m_bInitDone.load() == 1; }
  std::optional<std::vector<std::string>> WatchedContracts() const override;
  void DispatchTick(const QuoteRecord& quote) override;
  void DispatchListQuote(const QuoteRecord& quote) override;
  bool QuickOrderBoxShown() const override { return false; }
  void RefreshQuickOrderQuote(const QuoteRecord&) override {}
  void UpdateWatchedRow(const QuoteRecord& quote) override;
  // The floating watched-contract window (null until 3005 made it), and its
  // place: the saved one, else 300 pixels left of the client's right edge and
  // 44 below its top; saved (client coordinates) when the window closes.
  CDlgFloatSubContract* m_pFloatContracts = nullptr;
  void CreateFloatContracts();
  bool SaveFloatContractsPlace() const;
  void RequestClose() override;
  void NotifyLineOrders() override {}
  void EnablePlaybackControls() override {
    if (m_services.playbackEnded) m_services.playbackEnded();
  }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // Restored from minimised: the floating windows the user left open show again.
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The keys of every widget of this window reach PreTranslateMessage first.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog();
  void OnClose();
  void OnDestroy();
  void OnTimer(int id);
  void ArmTimer(int id, int periodMs, bool once);
  void KillTimer(int id);
  QWidget* MakePart(const char* name, const QString& caption);
  // The frame's set-up steps, its keys and its messages.
  void CreateTabRows();
  void CreateLowerPart();
  // The menu bar over Services::menuBar with the window's own parts filled in.
  void CreateMenuBar();
  bool PreTranslateMessage(QKeyEvent& key);
  void OnShortcutKey(FrameKeyAction action);
  void PickContract(const std::string& first);
  std::intptr_t OnWindowMessage(const WindowMessage& m);
  bool IsPlayback() const;
  bool IsPlaybackPage() const;
  void KeepPlaybackSelected();
  void KeepDefaultFrame();
  void SelectPageTabQuietly(int index);
  void OnServerCheckTimer();
  void OnRealLoginWaitTimer();
  void OnModelStartTimer();
  void OnPanelTimer();

  Services m_services;
  std::map<int, QTimer*> m_timers;
  std::unique_ptr<QEventLoop> m_loop;
  int m_endCode = 0;
  bool m_endRequested = false;
  bool m_closed = false;
  bool m_destroyed = false;
  // The reloads under way, each with the option it handles next.
  struct Reload {
    int env = 0;
    std::vector<AutoTradeParam> options;
    std::size_t next = 0;
  };
  std::deque<Reload> m_reloads;
  int m_realLoginWaitedMs = 0;
  std::pair<std::int64_t, std::int64_t> m_panelSpan{0, 0};
  std::unique_ptr<OrderDialogHost> m_orderDialogs;
  std::unique_ptr<MainCommands> m_commands;
  // Fills the command services the window serves itself.
  MainCommandServices WindowCommandServices(MainCommandServices given);
  CEdgeDlg* m_pEdgeLine = nullptr;  // the drag-line bar, made once (a child window)
  // The watched rows the logic's worker asks for (WatchedContracts), set once
  // the floating window exists.
  mutable std::mutex m_watchedLock;
  std::shared_ptr<WatchedContractsModel> m_watched;
};
