// The replay window's data panes: the fund panel (资金信息 / 交易报告 over one
// grid), the upper list (策略运行 / 委托单 / 条件单 over one grid), the lower list
// (持仓 / 成交记录 over one virtual list, the five one-click close buttons on
// its tab row) and the profit curve "HPCurve" with its hover tip. What they
// show is replay_lists.h's; the window's timers refresh them
// (ReplayTimedPane::OnReplayTimer). Window thread only.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "notelist/strategy_windows.h"
#include "tickreel/logic/replay_lists.h"
#include "tickreel/logic/replay_layout.h"

class QPushButton;
class ReplayLowerModel;

// A pane the window's timers reach (1501, 1502, 1504, 1505, every second).
class ReplayTimedPane {
 public:
  virtual ~ReplayTimedPane() = default;
  virtual void OnReplayTimer(int timerId) = 0;
};

// A tab control whose tabs share one view laid over the active page.
class ReplayTabbedView : public CMFCTabCtrlEx {
 public:
  ReplayTabbedView(QWidget* parent, const std::vector<const char*>& labels);
  std::string ActiveTitle() const;
  // Makes the tab of that label active (nothing for another label).
  void ActivateTab(const std::string& label);

 protected:
  void SetView(QWidget* view);
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The active tab changed (and at the first showing).
  virtual void OnTabChanged(const std::string& title) = 0;

 private:
  void PlaceView();
  QWidget* m_view = nullptr;
};

// What the fund panel reads of the window: the capital, the pickers' days
// and the start of the replay (a new start pairs the fills anew).
struct ReplayRunFacts {
  std::function<double()> capital;
  std::function<std::pair<std::string, std::string>()> days;
  std::function<double()> startTime;
};

// 资金信息: the account's nine figures; 交易报告: the 26 report rows. Timer
// 1504 takes the new fills into the report's pairing (only when the fill list
// moved) and refreshes the active tab; so does a change of tab.
class CReplayFundPanel : public ReplayTabbedView, public ReplayTimedPane {
 public:
  CReplayFundPanel(QWidget* parent, const ReplayPaneSources& sources, ReplayRunFacts run);
  void RefreshFundPanel(const std::string& title);
  CGridCtrl* Grid() const { return m_grid; }
  const ReplayTradeReport& Report() const { return m_report; }
  void OnReplayTimer(int timerId) override;

 protected:
  void OnTabChanged(const std::string& title) override { RefreshFundPanel(title); }

 private:
  void UpdateReport();
  std::function<AccountShowInfo()> m_account;
  std::function<std::vector<TradeFillRecord>()> m_fills;
  std::function<std::uint64_t()> m_fillsVersion;
  ReplayRunFacts m_run;
  ReplayTradeReport m_report;
  std::uint64_t m_seenVersion = 0;
  bool m_seenAny = false;
  double m_seenStart = -1;
  CGridCtrl* m_grid = nullptr;
};

// A strategy's run window (CModelRunDlg) for a model, titled `title`; null
// when none can be made.
using ReplayOpenRunWindow =
    std::function<std::unique_ptr<StrategyRunPanel>(int modelIndex, const AutoTradeParam& param, const std::string& title)>;

// 策略运行 / 委托单 / 条件单: rebuilt when forced or when the row count changes,
// else changed texts in place. Timer 1501. A double click on a 策略运行 row
// opens that strategy's run window, or shows the one open for the row again.
class CReplayUpperList : public ReplayTabbedView, public ReplayTimedPane {
 public:
  CReplayUpperList(QWidget* parent, NoteListSources sources, ReplayOpenRunWindow openRunWindow);
  ~CReplayUpperList() override;
  void RefreshUpperList(const std::string& title, bool force);
  CNoteListEx* List() const { return m_list; }
  const ReplayUpperTable& Table() const { return m_table; }
  void OnReplayTimer(int timerId) override;
  // The 1-based row of the 策略运行 table.
  void OpenStrategyRunWindow(int row);
  std::size_t RunWindowCount() const { return m_runWindows.size(); }
  // Destroys every open run window (the replay window's close).
  void CloseRunWindows() { m_runWindows.clear(); }
  // Full rebuilds so far (a test sees an in-place update leave it).
  int Rebuilds() const { return m_rebuilds; }

 protected:
  void OnTabChanged(const std::string& title) override { RefreshUpperList(title, true); }

 private:
  void SetCell(int row, int column);
  NoteListSources m_sources;
  ReplayOpenRunWindow m_openRunWindow;
  CNoteListEx* m_list = nullptr;
  ReplayUpperTable m_table;
  std::map<int, std::unique_ptr<StrategyRunPanel>> m_runWindows;  // by row
  int m_rebuilds = 0;
};

// 持仓 / 成交记录 over the window's table (`vData`), whose cells the list asks
// for while it paints. Timers 1501 and 1502 refresh 持仓 only.
class CReplayLowerList : public ReplayTabbedView, public ReplayTimedPane {
 public:
  explicit CReplayLowerList(QWidget* parent, NoteListSources sources);
  ~CReplayLowerList() override;
  void RefreshLowerList(const std::string& title);
  QTableView* List() const { return m_list; }
  const ReplayTable& Data() const { return m_vData; }
  // The one-click close buttons, ids 20 to 24, left to right.
  const std::vector<QPushButton*>& CloseButtons() const { return m_buttons; }
  void OnReplayTimer(int timerId) override;

 protected:
  void OnTabChanged(const std::string& title) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateCloseButtons();
  NoteListSources m_sources;
  ReplayTable m_vData;
  bool m_positionsShown = true;  // the active tab is 持仓
  QTableView* m_list = nullptr;
  ReplayLowerModel* m_model = nullptr;
  std::vector<QPushButton*> m_buttons;
  std::vector<ReplayRowItem> m_buttonPlaces;  // the template row and each button's least width
};

// The profit curve "HPCurve": the simulated account's curve, its first point
// at the replay's start; redrawn by timer 1505 when the trading core reported
// a change since the last look and the points differ from those drawn. Hovering a point shows its value and time, updated at most
// once a clock second. 导出数据 (1014) writes the points as CSV.
class CReplayProfitCurve : public CQXCurveCtrlEx, public ReplayTimedPane {
 public:
  CReplayProfitCurve(QWidget* parent, std::function<std::vector<MoneyPoint>()> points,
                     std::function<std::uint64_t()> changes, std::function<double()> startTime);
  void RefreshProfitCurve();
  // The save dialog ("盈亏数据", "csv文档 (*.csv)"), the file, then the box
  // "盈亏数据出成功", or the write error (no success box).
  void ExportProfitCurve();
  const std::vector<MoneyPoint>& Drawn() const { return m_drawn; }
  // The tip of the last hover ("" before any).
  const std::string& Tip() const { return m_tip; }
  void OnReplayTimer(int timerId) override;
  // The wall clock the tip's once-a-second rule reads (tests set their own).
  void SetClock(std::function<long long()> clock) { m_clock = std::move(clock); }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // False when the tip was updated already this clock second.
  bool OnHover(const CurvePointValue& point);
  std::function<std::vector<MoneyPoint>()> m_points;
  std::function<std::uint64_t()> m_changes;
  std::uint64_t m_seenChanges = 0;
  std::function<double()> m_startTime;
  std::function<long long()> m_clock;
  std::vector<MoneyPoint> m_drawn;
  int m_hovered = -1;
  long long m_lastTipSecond = -1;
  std::string m_tip;
};

class CTickreelDlg;
// The window's data pane `pane` (fund panel, curve, upper or lower list)
// over `sources`, a child of `window`; null for any other pane. The upper
// list opens run windows with the window's `openRunWindow` service.
QWidget* Replay_MakeDataPane(ReplayPane pane, CTickreelDlg& window, const ReplayPaneSources& sources);
