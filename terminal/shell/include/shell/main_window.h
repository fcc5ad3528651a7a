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
#include <string>
#include <vector>

#include "shell/logic_window.h"
#include "shell/main_window_timers.h"
#include "shell/main_window_words.h"

class QTimer;
class QEventLoop;
class CDlgMessageCentre;

// Makes the windows that the pages open by kind: 0 the strategy manager, 1
// the model manager, 2 the trade query (its query text from `arg`). The caller
// owns what it gets; any other kind gives nothing.
class ManagerFactory {
 public:
  virtual ~ManagerFactory() = default;
  virtual std::unique_ptr<QWidget> CreateManager(int kind, const char* arg) = 0;
};
class ConcreteManagerFactory : public ManagerFactory {
 public:
  std::unique_ptr<QWidget> CreateManager(int kind, const char* arg) override;
};

class CDedizirezDlg : public QWidget, public LogicMainWindow {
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
    // A letter key 'A'..'Z' (no Ctrl, Alt or Meta) that no child took: the
    // contract search. True when it handled the key (window thread).
    std::function<bool(int letterKey)> onLetterKey;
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
  QWidget* m_dlgMenu = nullptr;
  QWidget* m_toolBar = nullptr;
  QWidget* m_navBar = nullptr;
  QWidget* m_tabPages = nullptr;
  QWidget* m_tabExchanges = nullptr;
  QWidget* m_tabProducts = nullptr;
  QWidget* m_dlgAccInfo = nullptr;
  QWidget* m_wndPages = nullptr;
  QWidget* m_wndNoteList = nullptr;
  QWidget* m_edge = nullptr;
  QWidget* m_pQuickOrderBox = nullptr;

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

  // What the logic module asks of the window (see logic_window.h). The
  // parts that take quotes, the quick-order box and the watched contracts
  // come with their windows; until then they take nothing.
  void PostToWindow(std::function<void()> call) override;
  bool IsInitDone() const override { return m_bInitDone.load() == 1; }
  std::optional<std::vector<std::string>> WatchedContracts() const override { return std::nullopt; }
  void DispatchTick(const QuoteRecord& quote) override;
  void DispatchListQuote(const QuoteRecord& quote) override;
  bool QuickOrderBoxShown() const override { return false; }
  void RefreshQuickOrderQuote(const QuoteRecord&) override {}
  void UpdateWatchedRow(const QuoteRecord&) override {}
  void RequestClose() override;
  void NotifyLineOrders() override {}
  void EnablePlaybackControls() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnInitDialog();
  void OnClose();
  void OnDestroy();
  void OnTimer(int id);
  void ArmTimer(int id, int periodMs, bool once);
  void KillTimer(int id);
  void LayOut();
  QWidget* MakePart(const char* name, const QString& caption);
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
};
