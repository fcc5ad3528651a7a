// CQRXWnd: the page window, the main window's child that shows the current
// page of the chart workspace. It owns the page store (the page lists, the
// current page's lines and panes with their windows) and lays the page out
// through a PageGeometry: black background, the split lines in white, each
// pane window inset by 3 pixels, an empty pane's two choice buttons.
//
// What a pane holds changes through the content operations (a quote list, a
// chart, a chart from a page object); the content replaced goes into the
// pane's history, and Back (RestoreFocusedPane) brings the focused pane's
// last one back. New pages and page switches go through the store.
//
// Threads: every member runs on the window thread, except DispatchTick and
// DispatchQuoteToLists, which any thread may call: a call from another
// thread is queued onto the window thread (and dropped once the window is
// gone), so the pane list is only ever read where it is changed. Quotes from
// other threads wait in one bounded queue (QuoteHandOff), taken in one go.
#pragma once

#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "chart/chart_control.h"
#include "controls/tab_ctrls.h"
#include "foundation/window_message.h"
#include "marketdata/quote_record.h"
#include "workspace/page_geometry.h"
#include "workspace/page_words.h"
#include "workspace/quote_handoff.h"
#include "workspace/workspace_manager.h"

class CPublicRectButton;
struct SelRectStat;
struct ToolTextRemark;

// What the page window's words need of windows and stores beyond it (the
// terminal's compose fills them; each left empty does nothing, unless a
// default is named). Window thread.
struct PageWordServices {
  // The codes listed under the variety of `code` ("MutilContract").
  std::function<std::vector<std::string>(const std::string& code)> varietyContracts;
  // "ADDUSERMSG_MSG": the code appended to the watch list.
  std::function<void(const std::string& code)> addToWatchList;
  // The quote lists' colours from a scheme file ("Black", "White").
  std::function<void(const std::string& schemeFile)> loadListScheme;
  // "MINUTE": the minute-chart dialog (made once) shows the request.
  std::function<void(const ChartMinuteRequest& request)> showMinute;
  // "Kline_rect": the range statistics dialog, modal.
  std::function<void(const SelRectStat& stat)> rangeStats;
  // The text dialog, modal: what it holds when closed (text "" when
  // cancelled). Default: CInputTextDlg.
  std::function<ChartTextLabel(bool& confirmed)> inputText;
  // The side picker of a draw-line close (mode 1) or reverse (mode 2): 1, 2,
  // or anything else for Esc. Default: nothing picked (0).
  std::function<int(int mode)> pickSide;
  // The template picker, modal (its choice comes back as "ADDTEMPLATE").
  // Default: CTemplateDlg over this window, its owner the main window.
  std::function<void()> pickTemplate;
  // The page management dialog, modal. Default: CSaveAlterPageDlg.
  std::function<void()> managePages;
};

class CQRXWnd : public QWidget {
 public:
  // Ids of the page's context menu items and of the choice buttons.
  enum Command {
    kSplitTop = 21101, kSplitBottom = 21102, kSplitLeft = 21103, kSplitRight = 21104,
    kInsertList = 21201, kInsertGraph = 21202, kClosePane = 21301, kFirstButtonId = 26000,
  };
  static constexpr const char* kNoFocusText = "无有效分区焦点！";
  static constexpr const char* kOneListText = "拒绝添加多个列表！";
  static constexpr const char* kNewPageName = "新建页面";

  // The page store makes its pane windows with `factory` (none: windowless
  // placeholders). No page is current until the store reads the list.
  explicit CQRXWnd(QWidget* parent = nullptr, std::shared_ptr<PaneFactory> factory = {});
  // Closes the panes and frees the current page.
  ~CQRXWnd() override;

  _CWorkSpaceManager& WorkSpace() { return m_workSpaceMng; }
  const PageGeometry& Geometry() const { return m_geometry; }
  // The window that gets "ADDTAB" over the window bus (default: the parent).
  void SetOwnerWindow(QObject* owner) { m_owner = owner; }

  // The click point in page-window pixels (the last menu's place, or what a sender reported).
  void SetClickPoint(gdi::POINT point) { m_ptClick = point; }
  gdi::POINT ClickPoint() const { return m_ptClick; }

  // --- layout ---
  void ComputePaneRects();
  // Places every pane window (inset by 3) and the empty panes' choice buttons; one repaint.
  void RebuildPanes();
  // Splits the pane under the click point; "拆分窗口达到上限！" at 16 panes.
  void SplitPane(PageGeometry::Side side);
  // Closes the pane under the click point into a neighbour that shares a whole side.
  void ClosePane();
  // Shows the pane under the click point alone, or all panes again ("DBCLK").
  void ToggleMaximize();
  // The pane reported a left click ("BUTTON_DOWN"): it alone has the focus.
  void FocusPane(int index);

  // --- quotes (any thread; carried out on the window thread) ---
  // Every chart pane of the current page takes the quote (each keeps only its own contract's).
  void DispatchTick(const QuoteRecord& quote);
  // Every quote-list pane of the current page takes the quote.
  void DispatchQuoteToLists(const QuoteRecord& quote);
  // Quotes that reached a chart or list pane so far (window thread).
  long long QuotesHandedToPanes() const { return m_nQuotesToPanes; }
  // Quotes of other threads dropped because the window thread fell behind.
  long long QuotesDropped() const { return m_handOff.Dropped(); }

  // --- contents ---
  // The pane's current content appended to its history; a copy of it.
  PaneSnapshot SnapshotPane(PaneRect& pane);
  // Back: each focused pane gets its last earlier content (the first pane is
  // focused when none is; "无有效分区焦点！" on a page without panes).
  void RestoreFocusedPane();
  // 返回 and Esc: each focused pane switches between chart and quote list
  // (focus as for Back; an empty pane stays). The pane's last earlier content
  // of the other kind comes back when it has one, else a chart becomes a list
  // of its market group (the watch list for a chart of no group) and a list a
  // group chart of its contract in hand (nothing for an empty list). The
  // content left goes into the history, so the next switch brings it back.
  void SwitchFocusPaneType();
  // The product tabs' choice: the page's first pane, when it is a quote list,
  // scrolls to the variety's continuous contract; nothing otherwise.
  void ScrollFirstListToVariety(const std::string& variety);
  // The product row's choice: the page's first quote list shows that
  // product's contracts only; nothing without a list or for an unknown name.
  void ShowProductInList(const std::string& product);
  // A watch-list quote list in the pane under the click point; a page holds
  // one list ("拒绝添加多个列表！" when another pane has it).
  void InsertListPane();
  // The default chart (rbZL, one minute, real time) in the pane under the click point.
  void InsertGraphPane();
  void ReplacePaneWithGraph(int dataMode, int cycleValue, int cycleUnit, bool groupFlag, const std::string& groupName,
                            const std::string& code);
  // A chart built from `object` in pane 0 of a one-pane page, else in the
  // pane under the click point; false without such a pane.
  bool ReplacePaneWithGraphJson(int dataMode, const std::string& code, const Json::Value& object);
  // A market group's quote list in pane `pane`, by default the pane under the
  // click point (no history, no one-list check); nothing for no such pane.
  void ReplacePaneWithList(const std::string& groupName, int pane = -1);
  // The contract of the chart pane under the click point; "" when it is no chart.
  std::string GetClickedGraphCode();
  // The chart of the focused pane; the current page's first chart when no
  // chart pane has the focus; null on a page without charts. Window thread.
  CQRXCustomGraph* FocusedGraph();

  // --- pages ---
  // A new page of layout `type` named "新建页面" or "新建页面<n+1>", made
  // current; "ADDTAB" with the name goes to the owner window.
  void NewPage(int type);
  // The name NewPage gives next among `pages`.
  static std::string NextNewPageName(const std::vector<std::string>& pages);
  // The store's SwitchWorkSpace, then RebuildPanes. False.
  bool SwitchToPage(const std::string& name, bool saveFirst, bool savedPage);

  // --- words (page_words.cpp) ---
  void SetWordServices(PageWordServices services) { m_services = std::move(services); }
  PageWordServices& WordServices() { return m_services; }
  // Messages 1125 and 1134 after their own first step: the three word forms
  // dispatched in order; a word in no table, or in the wrong form, does nothing.
  void HandleWord(const WindowMessage& m);
  // 1134: "TOOL_DOWN_TEXT" answered with the address of the page's text mark,
  // "Kline_rect" shown first; the rest to HandleWord (0).
  // The chart text of the text tool: the page services' prompt, else the text
  // dialog; `confirmed` tells which button closed it. Window thread.
  ChartTextLabel AskChartText(bool& confirmed);
  std::intptr_t OnGraphMsg(const WindowMessage& m);
  // 1155: the page store's words (handed on to the owner, "DEL_NOSHOW", "ADD_QUOTATION").
  std::intptr_t OnWorkSpaceMsg(const WindowMessage& m);
  // 17000: 17001 "点击统计", 17003 the focused charts' drawings saved. 1.
  std::intptr_t OnGraphNotifyMsg(const WindowMessage& m);
  // A page command ("Left" ... "SavePage").
  void OnPageCommand(const std::string& word);
  // "MutilContract", "MutilCycle": a page of the variety's contracts, of twelve cycles.
  void NewVarietyPage();
  void NewCyclesPage();
  // "Black" (0) and "White" (1): written to config/schemeType.ini, loaded into charts and lists.
  void SetColorScheme(int scheme);
  // The text mark the last "TOOL_DOWN_TEXT" filled (kept for the process).
  static ChartTextLabel& TextMarkSetting();

  // --- focused charts and tool modes (focused_charts.cpp) ---
  static constexpr const char* kNeedChartText = "此操作需先进入k线图！";
  static constexpr const char* kNeedChartSignalText = "无此操作需先进入k线图！";
  int ChangeFocusedGraphCycle(int value, int unit);
  int ChangeFocusedGraphContract(const std::string& code);
  // 0 K-line chart, 1 minute chart, 2 tick chart.
  int SetFocusedGraphType(int type);
  int GetFocusedGraphType();
  void ToggleFocusedGraphSignals();
  void ToggleFocusedGraphInverted();
  // PageUp, PageDown: the first focused chart pane steps to the previous or
  // next contract (its own paging); nothing without a focused chart.
  void FocusedGraphPrevContract();
  void FocusedGraphNextContract();
  int RefreshFocusedGraph();
  void InvalidateGraphPanes();
  void SetDrawTool(int code);
  void EnterSignalMode(int signal);
  void enterToolDrawOrderMode(DrawOrderLine order);
  void LeaveToolMode();
  void EnablePanes();
  void DeleteFocusedDrawings();
  void DeleteFocusedLineOrders();
  void ResolveLineOrderKind(DrawOrderLine* order);
  bool ToolMode() const { return m_bToolMode; }

  // The choice buttons of the empty panes, in pane order (chart, list, ...).
  const std::vector<CPublicRectButton*>& EmptyButtons() const { return m_vecEmptyButtons; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  PageLayoutRecord* Page() const { return m_workSpaceMng.m_pCurWorkSpace.get(); }
  int PaneUnderClick();
  void OnCommand(int id);
  void OnChoiceButton(int id);
  void SetPanesEnabled(bool enabled);
  void ClearButtons();
  PaneWindowPlace NextPlace();
  std::unique_ptr<PaneWindow> MakeList(const Json::Value& object);
  void ShowPaneWindow(PaneRect& pane);
  // Rebuilds the pane from an earlier content of kind 1 or 2 (false for any
  // other: nothing done).
  bool PutSnapshot(PaneRect& pane, const PaneSnapshot& content);
  // The focused panes of any kind in pane order; the first pane is focused
  // when none is, and "无有效分区焦点！" tells of a page without panes.
  std::vector<PaneRect*> FocusedPanes();
  // The quote to the current page's panes of `kind`, on the window thread (queued there from another).
  void DispatchOnWindowThread(const QuoteRecord& quote, int kind);
  void DeliverQuote(const QuoteRecord& quote, int kind);
  void TakeHandedQuotes();

  std::shared_ptr<PaneFactory> m_factory;
  _CWorkSpaceManager m_workSpaceMng;
  PageGeometry m_geometry;
  gdi::POINT m_ptClick{};
  int m_nNextCtrlId = 22101;
  bool m_bToolMode = false;
  QObject* m_owner = nullptr;
  std::vector<CPublicRectButton*> m_vecEmptyButtons;  // children of this window
  long long m_nQuotesToPanes = 0;
  QuoteHandOff m_handOff;
  PageWordServices m_services;

  // The focused chart panes in pane order; with none, the first chart pane
  // is focused first (`focusFirst`), and "此操作需先进入k线图！" without any.
  std::vector<PaneRect*> FocusedChartPanes(bool focusFirst, bool tell);
  void EnterToolMode(int tool);
};

// The main window's page tabs over a page window: one tab per shown page in
// tab order, the current page's selected. Choosing a tab switches the page
// window to that page (the page left saved first). It is the page row of
// the main window's tab rows (MainTabRows; no quote-list row of its own),
// and while it lives the page window's owner on the window bus: it answers
// the page words as the main window does (MainWindowWords::OnPageWord) and
// hands "ADDTIME" and "TRADER_MSG" on to the window named "main". Window thread.
class CPageTabBar : public CReTabCtrl, public MainTabRows {
 public:
  CPageTabBar(CQRXWnd& pages, QWidget* parent);
  ~CPageTabBar() override;
  // The tabs again from the page store's shown list.
  void Reload();

  // MainTabRows (selecting never switches the page window).
  int PageTabCount() const override { return count(); }
  std::string PageTabText(int index) const override { return tabText(index).toStdString(); }
  void InsertPageTab(int index, const std::string& name) override;
  void DeletePageTab(int index) override;
  int SelectedPageTab() const override { return GetCurSel(); }
  void SelectPageTab(int index) override;
  int SelectedListTab() const override { return -1; }
  void SelectListTab(int) override {}

 private:
  std::intptr_t OnPageWord(const WindowMessage& message);
  std::unique_ptr<MainWindowWords> m_words;

  // The page window; either may be destroyed first (both are children of
  // the main window), so the bar asks whether it still lives.
  QPointer<CQRXWnd> m_pages;
  bool m_bFilling = false;
};
