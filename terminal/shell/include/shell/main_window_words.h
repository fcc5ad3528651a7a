// The words the main window answers (the typed commands of the window bus)
// and the windows it reaches through them. Child windows never call each
// other for page, tab and notification matters; they send the main window
// one of these messages and MainWindowWords acts:
//
//   WND_PAGE_TO_MAIN (1135)   `word` the page word, payload: "ADDTIME" the
//                             chart (as QObject*),
//                             "ADDTAB" / "DEL_SHOW" / "ADD_SHOW" the page name
//                             (std::string), "MOVE_SHOW" / "MODIFYNAME_SHOW"
//                             none, "TRADER_MSG" the contract (std::string)
//   WND_TOOLBOX_TOOL (2027)   `code` the tool code
//   WND_TEMPLATE_PICKED (2028) `word` "ADDTEMPLATE", `code` the template
//   WND_NOTIFY (15001)        `code` the case, payload its argument:
//                             1 CycleChoice; 12, 13 the contract pair
//                             {name, code}; 21 std::string; 24 int (alert
//                             kind); 30 RunInfoSource; 5, 6, 14, 26, 29, 36, 38 none
//   WND_CHART_NOTICE (17000)  `code` 17001 ... 17005, payload a ChartNotice
//   WND_TRADE_LOGIN (4026)    none
//   2025 (WND_PLAYBACK)       `word` a playback word: PlaybackCommands
//   WND_PROCESS_NOTICE (74)   `code` the notice's code (1: the close request)
//   WND_DRAW_ORDER (2026), WND_MAIN_WORDS (1136): the line-order words,
//                             handed to the `lineOrders` peer
//                             (shell/line_order_words.h)
//
// The windows of other areas are reached through the interfaces below; a
// null one is a window not there (its words then do nothing). Every call
// runs on the main window's thread (words come over the window bus, which
// queues words from other threads there).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/window_message.h"
#include "ui/notice_listener.h"

class QObject;
class CommentaryClass;
class PlaybackCommands;

// The main window's two tab rows: the page tabs (one per shown page) and the
// quote-list tabs. At most one row shows a selection. Index -1: none.
class MainTabRows {
 public:
  virtual ~MainTabRows() = default;
  virtual int PageTabCount() const = 0;
  virtual std::string PageTabText(int index) const = 0;
  virtual void InsertPageTab(int index, const std::string& name) = 0;
  virtual void DeletePageTab(int index) = 0;
  virtual int SelectedPageTab() const = 0;
  // Selects without switching the page window (-1 clears).
  virtual void SelectPageTab(int index) = 0;
  virtual int SelectedListTab() const = 0;
  virtual void SelectListTab(int index) = 0;
};

// The page window and its page store as the main window uses them.
class MainPageWindow {
 public:
  virtual ~MainPageWindow() = default;
  virtual std::vector<std::string> AllPages() const = 0;
  virtual std::vector<std::string> ShownPages() const = 0;
  virtual void SetShownPages(std::vector<std::string> names) = 0;
  // The page store switches to `name` (the page left saved first) and the
  // page window rebuilds its panes.
  virtual void SwitchToPage(const std::string& name) = 0;
  // A new page of layout template `type` ("新建页面<n>"); it sends "ADDTAB".
  virtual void NewPageFromTemplate(int type) = 0;
  // Tool codes 0..19 -> chart tool code + 1; the one-shot delete of a drawn
  // item; all drawings of the focused charts; a signal mode 100..105.
  virtual void SetDrawTool(int code) = 0;
  virtual void SetDeleteDrawnItem() = 0;
  virtual void DeleteFocusedDrawings() = 0;
  virtual void EnterSignalMode(int signal) = 0;
  virtual void ChangeFocusedGraphCycle(int value, int unit) = 0;
  virtual void ChangeFocusedGraphContract(const std::string& code) = 0;
  virtual void InvalidateGraphPanes() = 0;
  // The page management dialog, modal over the page window.
  virtual void ManagePages() = 0;
  // The chart whose playback start changed ("ADDTIME"): its strategies and
  // indicators recomputed on history up to its start, then repainted.
  virtual void RecomputePlaybackChart(QObject* chart) = 0;
};

// The open order and condition-order dialogs, all at once.
class MainOrderDialogs {
 public:
  virtual ~MainOrderDialogs() = default;
  // A contract chosen elsewhere (15001/12), for the dialogs' quote.
  virtual void OnQuote(const std::pair<std::string, std::string>& contract) = 0;
  // The playback's contract (13): each saves its own and switches; back (14).
  virtual void SaveAndSetContract(const std::pair<std::string, std::string>& contract) = 0;
  virtual void RestoreContract() = 0;
};

// The quick-order box (made on first use) and the real-account login.
class MainQuickOrder {
 public:
  virtual ~MainQuickOrder() = default;
  virtual bool Exists() const = 0;
  // Runs the real-account login dialog modally.
  virtual void RunRealLogin() = 0;
  // Makes the box on first use (centred) and shows it.
  virtual void Show() = 0;
  // Re-enables its price input and hides it.
  virtual void RestoreAndHide() = 0;
  // Switches its contract and price input on or off (off while a history playback runs).
  virtual void EnableContractInput(bool enable) = 0;
};

// The triggered-alert list window (made on first use, centred on the main window).
class MainAlertList {
 public:
  virtual ~MainAlertList() = default;
  virtual void Create() = 0;
  virtual bool IsMinimised() const = 0;
  // Shown without activation, or hidden.
  virtual void SetShown(bool shown) = 0;
  virtual void BringToFront() = 0;
  virtual void TakeAlert(int kind) = 0;
};

// The record 15001/30 opens the run-information panel with.
struct RunInfoSource {
  int policyId = -1;
  std::string name;
  bool operator==(const RunInfoSource&) const = default;
};

// The run-information panel (made on first use, top-most, centred).
class MainRunInfoPanel {
 public:
  virtual ~MainRunInfoPanel() = default;
  virtual bool Exists() const = 0;
  virtual void Create() = 0;
  // Its rows emptied and marked changed.
  virtual void ClearRows() = 0;
  // The store's current text shown, without activation.
  virtual void ShowText(const std::string& text) = 0;
};

// The playback windows: the market-playback panel (one per process) and the
// replay program.
class MainReplayLauncher {
 public:
  virtual ~MainReplayLauncher() = default;
  // Creates the market-playback window once (centred), shows it without activation.
  virtual void OpenMarketPlayback() = 0;
  // Starts the replay program with the user id: File_OpenProgram's result
  // (below 32: it did not start).
  virtual int LaunchReplay(const std::string& userId) = 0;
};

// The other windows and services the words reach.
struct MainWindowPeers {
  std::shared_ptr<MainTabRows> tabs;
  std::shared_ptr<MainPageWindow> pages;
  std::shared_ptr<MainOrderDialogs> orders;
  std::shared_ptr<MainQuickOrder> quickOrder;
  std::shared_ptr<MainAlertList> alerts;
  std::shared_ptr<MainRunInfoPanel> panel;
  std::shared_ptr<MainReplayLauncher> replay;
  // The history-playback words (message 2025; null: none answered).
  std::shared_ptr<PlaybackCommands> playback;
  // The strategy message store (null: the trading core's).
  CommentaryClass* store = nullptr;
  // 15001/5: the main window maximised or restored (the frame's).
  std::function<void()> toggleMaximised;
  // 15001/6 and 36: the note lists (refresh code 100; close their dialogs).
  std::function<void(int code)> refreshNoteLists;
  std::function<void()> destroyNoteDialogs;
  // 15001/26: the account strip's figures.
  std::function<void()> refreshAccountStrip;
  // The name of the page shown before playback (CPublicDefine's).
  std::function<std::string()> pageBeforePlayback;
  // The user may trade the contract (not limited for the user).
  std::function<bool(const std::string& code)> mayTrade;
  // Asks the contract's commission and margin.
  std::function<void(const std::string& code)> queryCommission;
  std::function<bool()> isRealLogin;
  std::function<std::string()> userId;
  // The real account logged in ("" none) and the menu bar's login caption.
  std::function<std::string()> loginAccount;
  std::function<void(const std::string& caption)> setLoginCaption;
  // Seconds since 1970 (the alert throttle).
  std::function<std::int64_t()> now;
  // The message box (default: the prompt interface, exclamation icon).
  std::function<void(const std::string& text)> message;
  // Closes the main window by its normal close path (the close request).
  std::function<void()> close;
  // The line-order words (2026 and 1136): MainLineOrderWords::Handle.
  std::function<std::intptr_t(const WindowMessage& m)> lineOrders;
};

// The menu bar's login caption for the logged-in real account: "账号：" and
// the account, or "登陆交易" without one. Any thread.
std::string MainWindow_LoginCaption(const std::string& account);

class MainWindowWords {
 public:
  static constexpr const char* kLimitedText = "此合约不允许交易，请联系管理员！";
  static constexpr const char* kReplayFailedText = "打开dizazidi失败 !";
  static constexpr const char* kPlaybackPage = "历史回放";
  static constexpr const char* kMarketPlayback = "普通回放";
  // The close request's code on the terminal's per-user socket.
  static constexpr int kCloseRequest = kNoticeCloseRequest;

  explicit MainWindowWords(MainWindowPeers peers);

  // Answers one message of the table above; 0 for any other message.
  std::intptr_t Handle(const WindowMessage& m);

  // The page words (1135), the tool code (2027), the template (2028), one
  // case of 15001, a chart notice (17000), the login state (4026), a notice
  // of the per-user socket (its code). Results as the message's.
  std::intptr_t OnPageWord(const std::string& word, const WindowMessage& m);
  std::intptr_t OnToolBox(std::intptr_t code);
  std::intptr_t OnTemplate(const WindowMessage& m);
  std::intptr_t OnNotify(std::intptr_t code, const WindowMessage& m);
  std::intptr_t OnChartNotice(const WindowMessage& m);
  std::intptr_t OnTradeLogin();
  void OnProcessNotice(int code);

  // Listens for other programs' notices under `name` (the main window's
  // title) and hands them to `window` (see MainWindowNoticeListener); false
  // with `error` when the socket cannot be opened. Window thread.
  bool Listen(const std::string& name, QObject* window, std::string& error, const std::string& folder = {});

  // The quick-order box opened as by "TRADER_MSG", menu 3007, F12 and space.
  void OpenQuickOrder();

  bool MarketPlaybackOpen() const { return m_bMarketPlaybackOpen; }
  std::int64_t LastAlertTime() const { return m_lastAlertTime; }
  MainWindowPeers& Peers() { return m_peers; }

 private:
  void ApplySelectionRule();
  std::intptr_t HideShownPage(const std::string& name);
  CommentaryClass& Store();

  MainWindowPeers m_peers;
  bool m_bMarketPlaybackOpen = false;
  std::int64_t m_lastAlertTime = 0;
  bool m_bHavePanelSource = false;
  RunInfoSource m_panelSource;
  std::unique_ptr<MainWindowNoticeListener> m_listener;
};
