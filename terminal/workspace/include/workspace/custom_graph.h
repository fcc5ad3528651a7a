// The chart pane: one chart of one contract in a page of the terminal, the
// chart control with what ties it into the workspace (its object in the page
// file, cycle and contract switches, quotes with the countdown, the minute
// chart's ranges, its indicator instances in the strategy host and its
// drawing-tool entry).
//
// Its menus and mouse: a right-click opens the menu of the pane's state
// (pane_menu.h) after "SWND_POINT" told the page window the point; a left
// click on the title bar's cycle label opens the cycle menu, the paging
// labels step the contract, an indicator title opens the replace menu, and
// only other clicks reach the chart control. Commands post words to the page
// window or open the windows of pane_commands.h.
//
// Every operation runs on the window thread except `revTick`, which the
// thread that hands quotes to the charts calls.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QPoint>
#include <QTimer>

#include <json/value.h>

#include "chart/chart_control.h"
#include "marketdata/quote_record.h"
#include "strategyhost/host.h"
#include "workspace/bar_clock.h"
#include "workspace/indicator_chooser.h"
#include "workspace/pane_quote.h"
#include "workspace/pane_menu.h"
#include "workspace/tool_data.h"

class CMenuEx;

class CQRXCustomGraph : public CQRXStockGraphCtrl {
 public:
  // Run modes of indicator instances.
  static constexpr int kHisData = 1;
  static constexpr int kRealData = 2;

  // `chooser` is the pane's indicator catalogue (default: the logged-in
  // user's, read at construction); `hostLock` the strategy host's lock the
  // chart reads results under (default: Pm_Lock).
  explicit CQRXCustomGraph(QWidget* parent = nullptr, IndicatorChooser::Source catalogue = {},
                           ChartResultsLock* hostLock = nullptr);
  // Stops timer 2 and releases the pane's indicator instances; saves no
  // drawing-tool data.
  ~CQRXCustomGraph() override;

  // --- menus (window thread) ---
  // Shows a menu at a screen point and answers the chosen command (0: none);
  // the default is TrackPopupMenu. Tests install one that chooses.
  using MenuTracker = std::function<int(CMenuEx& menu, QPoint screen)>;
  void SetMenuTracker(MenuTracker tracker) { m_menuTracker = std::move(tracker); }
  // The right-click menu at a screen point: the replace target cleared; with
  // a chart tool active or menus switched off nothing more; else the menu
  // categories and the click point taken, "SWND_POINT" posted to the owner,
  // then the menu of the pane's state shown and its command carried out.
  void OnContextMenu(QPoint screen);
  // What the menu choice reads of the pane, for a click at `click` (pane pixels).
  PaneMenuState MenuState(gdi::POINT click) const;
  // A menu command (pane_menu.h ids): a word to the owner, a flag or tool of
  // the chart, or a window of pane_commands.h.
  void OnCommand(int id);
  // 7097 ... 7120: the cycle of the id (PaneMenu_CycleOfCommand), then ChangeCycle.
  void OnCycleCommand(int id);
  // 60402 with a line order selected: "LINE_ORDER_PASE" with the record (its
  // active flag cleared), the parameter dialog, then "LINE_ORDER_MODIFY_PLAY"
  // with the changed record on OK or "LINE_ORDER_PLAY" with it unchanged.
  void OnLineOrderProperties();
  // Steps the pane to the contract before or after its own: a group pane in
  // its group's list (round at both ends; a code not in the group stays),
  // another pane in its product's list of the quote-list tree (no step past
  // either end). Whether the contract changed.
  bool ShowPrevContract();
  bool ShowNextContract();

  // --- mouse, notices and timer (window thread) ---
  void OnLButtonDown(gdi::POINT p) override;
  // The chart's own handling inside an exception guard: a failure is logged
  // ("图形控件鼠标左键处理异常") to the default log and goes no further.
  void OnLButtonUp(gdi::POINT p) override;
  // "SWND_POINT" with the double-click point (owner coordinates), then "DBCLK".
  bool OnLButtonDblClk(gdi::POINT p) override;
  std::intptr_t OnWindowMessage(const WindowMessage& message) override;
  // Message 17000: code 17004 makes the pane's contract the selected one
  // (CPublicDefine::SetSelectedContract, which lets the quick-order box
  // follow). 1 for every code.
  std::intptr_t OnChartNotify(int code, std::intptr_t value);
  // Timer 2: the pane repainted, under the host lock (caller
  // "CQRXCustomGraph::OnTimer") in the history-playback environment.
  void OnTimer(int id);
  // Timer 2 every `intervalMs` until stopped or the pane is destroyed.
  void StartRepaintTimer(int intervalMs);
  void StopRepaintTimer();
  bool PaneTimerActive() const { return m_timer2.isActive(); }

  // --- the chart pane object ---
  // Loads a page's object into the pane with the given chart type: cycle,
  // flags, contract (its description from the contract service replaces the
  // stored one), drawing-tool entry, today's quotes, then the indicators (the
  // K-line chart's from "idctrArry", the minute and tick charts' fixed sets). True.
  bool LoadPageJson(const Json::Value& page, int graphType);
  // Loads the object of the chart a history playback started from into a pane
  // of the playback page, for `code`: cycle, chart type and quote panel from
  // the object, the contract and today's quotes of `code`, then the indicators
  // of the type's array in the history mode (an empty array: the type's fixed
  // set, also in the history mode). The pane becomes a playback pane: its
  // drawings live in its own entries and are never written to a file. True.
  bool LoadPlaybackPageJson(const Json::Value& page, const std::string& code);
  // Rewrites the kept object from the chart (only the current type's keys). True.
  bool UpdatePageJson();
  bool GetPageJson(Json::Value& out);
  Json::Value GetStoredPageJson() const { return m_jsonPage; }

  // Switches the cycle: the drawing-tool entry saved and the new one loaded,
  // the playback cursor reset, the main list rebound. True.
  bool ChangeCycle(int cycleValue, int cycleUnit);

  // Switches the contract: the drawing-tool entry of the old pair saved (and
  // kept whole in the store), the new contract's description, quotes and
  // entry, every instance rebound, the indicators recomputed over history.
  // The pane takes no quotes while it switches. True.
  bool ChangeContract(const std::string& code);

  // One new quote (any thread): kept only when the pane takes quotes and it
  // is of the pane's contract; pushed into the chart with the countdown, and
  // a repaint requested under the strategy host's lock. The repaints of
  // quotes come at most once a frame (QuoteRepaintPacer) and paint only what
  // a quote changed (CQRXStockGraphCtrl::InvalidateQuote). The first quote the
  // pane keeps is logged ("<code> <cycle>秒 首个行情 <price>") to the default log.
  void revTick(const QuoteRecord& quote);
  // Quotes the pane kept so far.
  int QuotesReceived() const { return m_nQuotes.load(); }

  // The minute chart's ranges of `code` for `time` (0: now).
  void LoadMinuteTradeTime(std::int64_t time, const std::string& code);

  // --- drawing-tool data ---
  // The entry of (code, cycle) becomes the chart's: the process's store (and
  // its file) for a live pane, the pane's own entries on the playback page.
  bool LoadToolData(long long cycle, const std::string& code);
  // Stores the chart's entry in its file; a playback pane writes nothing (false).
  bool SaveToolData();

  // --- indicators ---
  // One instance of `name` for the pane, attached to the chart; null when the
  // pane's list (the minute list on a minute chart) already holds that name
  // (no message), when the module cannot be made (the log line "%s
  // 指标建立失败,请确认策略指标是否存在!") or is of another engine version
  // (the prompt "策略指标的版本不一致,请重新编译指标!").
  IndicatorInfo* CreateChiefIndicator(int mode, const std::string& name, const std::string& code);
  // The catalogue's module path of `name` ("" when unknown) and its price-window flag.
  std::string FindIndicatorPath(const std::string& name, bool& isMain) const;
  // Default line colours and the built-in looks of known indicators.
  void SetIndicatorDefaultStyle(IndicatorInfo& indicator) const;
  // Binds a main-list instance to the pane's contract and cycle, first making
  // it agree with its style file when asked (IndexProperty_Apply); whether
  // the host gave a new series.
  bool BindIndicator(IndicatorInfo& indicator, bool applyStyleFile = false);
  // The minute list's and the tick chart's instances bound to the pane's
  // contract at 60 seconds and at 0 (ticks); their cycle fields stay. Whether
  // the host gave a new series.
  bool BindMinuteIndicator(IndicatorInfo& indicator);
  bool BindTickIndicator(IndicatorInfo& indicator);
  // The minute chart's fixed set: K线, MACD, SP and the close line SysCfg.json names.
  void CreateMinuteIndicators(const std::string& code, int mode = kRealData);
  // The tick chart's fixed set: K线 and, below it, Vol 成交量 (line 0 yellow,
  // style 2), both bound at 0, then the minute ranges of `code`.
  void CreateTickIndicators(const std::string& code, int mode = kRealData);
  // Writes user/<id>/defaultIndicator.json under the installation folder
  // ("version_number" 1, the pane's cycle, "arryIndicator" of the main list
  // without "K线": "name", "nRect") through a temporary file; false, with a
  // line in the default log, when the user id is not a plain name or the
  // file cannot be written (the old file stays whole).
  bool SaveDefaultIndicator();
  // Releases every instance of both lists (a failure is logged, the others still go).
  void releaseIdctr();

  // --- indicator commands (indicator_commands.cpp; window thread) ---
  // The command of an indicator menu item or of 10801, 11401, 11501, 40101 ...
  // 40601, 60404 (the default PaneWindows::IndicatorCommand runs it).
  void OnIndicatorMenuCommand(int id);
  // 20000 + 1000 × category + position: adds indicator j of category c of the
  // chooser's user list (replacing the clicked title's indicator when there
  // is one). Refused with "添加指标达到极限！" when sub-window 8 is in use.
  void OnIndicatorCommand(int id);
  // 30000 + i: the i-th most recent indicator, when the user list holds it.
  void OnRecentIndicatorCommand(int id);
  // 11501: a strategy picked in the strategy library, added with the limit check.
  void OnStrategyLibrary();
  // 60404: a strategy picked in the strategy library, added as it comes.
  void OnAddStrategy();
  // 11401: removes every indicator of the right-clicked sub-window (the last
  // one when the click lay in the price window; nothing without sub-windows).
  void OnDeleteSubWindow();
  // 40101: removes the right-clicked indicator.
  void OnDeleteIndicator();
  // 10801, 40201: the parameter and line-style dialog, modal.
  void OnIndicatorParams();
  // 40301: the strategy editor on the right-clicked indicator's formula,
  // started with an argument vector; a message box when it does not start.
  void OnEditFormula();
  // 40401, 40501, 40601: the strategy report, the strategy log and the run
  // information of the right-clicked indicator.
  void OnStrategyReport();
  void OnStrategyLog();
  void OnStrategyRunInfo();
  // The indicator the last right-click selected (selection kind 2), in the
  // list of the chart type; null when none.
  IndicatorInfo* RightClickedIndicator() const;
  // Recomputes the pane's instances over the last 1000 bars of history.
  void RecalcIndicatorsOnHistory();

  PolicyOwnerKey OwnerKey() const { return m_ownerKey; }
  // The K-line store series the pane's "K线" instance was last bound to ("" before).
  const std::string& SeriesKey() const { return m_strSeriesKey; }
  IndicatorChooser& Chooser() { return m_dlgUserIndicator; }

  Json::Value m_jsonPage;
  int m_nPlaybackMode = 0;
  std::atomic<bool> m_bRecvTick{true};
  IndicatorInfo* m_pSelIndicator = nullptr;
  bool m_bShowMenu = true;
  std::string m_strGroupName;
  bool m_bGroupGraph = false;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void AttachIndicator(IndicatorInfo* indicator, const std::string& code);
  // One instance of a fixed set (module path, instance name, run mode); null when the host made none.
  IndicatorInfo* CreateFixedInstance(const std::string& path, const std::string& instance, int mode);
  // The chart's tick list emptied and filled with today's quotes of `code`.
  void ReloadTodayTicks(const std::string& code);
  // Indicator commands: whether the list may take another indicator (else
  // the limit message); `indicator` released and taken out of `list`.
  bool IndicatorLimitAllows(const std::vector<IndicatorInfo*>& list);
  void RemoveIndicator(std::vector<IndicatorInfo*>& list, IndicatorInfo* indicator);
  // The list of the chart type (the minute list on a minute chart) and the
  // chart's re-layout of its sub-windows after a removal from it.
  std::vector<IndicatorInfo*>& ShownList();
  void RelayoutWindows();
  // Adds the library's picked strategy (OnStrategyLibrary, OnAddStrategy).
  void AddStrategy(const std::string& name, bool checked);
  // Shows a menu model through the tracker; the chosen id (0: none).
  int TrackMenu(const PaneMenu& menu, QPoint screen);
  // The point `p` of this pane in the owner window's coordinates.
  gdi::POINT InOwner(gdi::POINT p) const;
  // Posts a page word (page_words.h, message 1134) to the owner.
  void PostWord(WindowMessage word);
  bool StepContract(int step);
  // The pane's contract becomes the selected one; the quick-order box follows.
  void SelectContract();

  // Window thread: the repaint of the quotes so far, now or at the end of the frame.
  void PaceQuoteRepaint();
  void RepaintForQuotes();

  IndicatorChooser m_dlgUserIndicator;
  PolicyOwnerKey m_ownerKey;
  std::atomic<int> m_nQuotes{0};
  std::atomic<bool> m_bQuoteRepaintAsked{false};  // a repaint for quotes is on its way to the window thread
  QuoteRepaintPacer m_quotePacer;
  QTimer m_quoteTimer;  // the end of the frame a repaint for quotes waits for
  std::string m_strSeriesKey;
  ChartResultsLock* m_hostLock;
  MenuTracker m_menuTracker;
  IndicatorCategoryList m_menuCategories;  // what IndicatorCategories() points at after a right-click
  QTimer m_timer2;
  CToolDataMng m_playbackTools;  // a playback pane's drawings, one entry a (contract, cycle)
};
