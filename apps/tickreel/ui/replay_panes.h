// The replay window's data panes: the fund panel (资金信息 / 交易报告 over one
// grid), the upper list (策略运行 / 委托单 / 条件单 over one grid), the lower list
// (持仓 / 成交记录 over one virtual list, the five one-click close buttons on
// its tab row) and the profit curve "HPCurve" with its hover tip. What they
// show is replay_tables.h's; the window's timers refresh them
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
#include "replay_tables.h"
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

// 资金信息: the account's nine figures; 交易报告: the 26 report rows. Refreshed
// by timer 1504 and by a change of tab.
class CReplayFundPanel : public ReplayTabbedView, public ReplayTimedPane {
 public:
  CReplayFundPanel(QWidget* parent, std::function<AccountShowInfo()> account,
                   std::function<std::vector<std::string>()> report);
  void RefreshFundPanel(const std::string& title);
  CGridCtrl* Grid() const { return m_grid; }
  void OnReplayTimer(int timerId) override;

 protected:
  void OnTabChanged(const std::string& title) override { RefreshFundPanel(title); }

 private:
  std::function<AccountShowInfo()> m_account;
  std::function<std::vector<std::string>()> m_report;
  CGridCtrl* m_grid = nullptr;
};

// 策略运行 / 委托单 / 条件单: rebuilt when forced or when the row count changes,
// else changed texts in place. Timer 1501.
class CReplayUpperList : public ReplayTabbedView, public ReplayTimedPane {
 public:
  CReplayUpperList(QWidget* parent, NoteListSources sources, int charWidth, int charHeight);
  void RefreshUpperList(const std::string& title, bool force);
  CNoteListEx* List() const { return m_list; }
  const ReplayUpperTable& Table() const { return m_table; }
  void OnReplayTimer(int timerId) override;

 protected:
  void OnTabChanged(const std::string& title) override { RefreshUpperList(title, true); }

 private:
  void SetCell(int row, int column);
  NoteListSources m_sources;
  int m_charWidth;
  int m_charHeight;
  CNoteListEx* m_list = nullptr;
  ReplayUpperTable m_table;
};

// 持仓 / 成交记录 over the window's table (`vData`), whose cells the list asks
// for while it paints. Timers 1501 and 1502 refresh 持仓 only.
class CReplayLowerList : public ReplayTabbedView, public ReplayTimedPane {
 public:
  CReplayLowerList(QWidget* parent, NoteListSources sources, int charWidth, int charHeight);
  ~CReplayLowerList() override;
  void RefreshLowerList(const std::string& title);
  QTableView* List() const { return m_list; }
  const ReplayTable& Data() const { return m_vData; }
  // The one-click close buttons, ids 20 to 24, left to right.
  const std::vector<QPushButton*>& CloseButtons() const { return m_buttons; }
  void OnReplayTimer(int timerId) override;

 protected:
  void OnTabChanged(const std::string& title) override;

 private:
  void CreateCloseButtons();
  NoteListSources m_sources;
  int m_charWidth;
  int m_charHeight;
  ReplayTable m_vData;
  bool m_positionsShown = true;  // the active tab is 持仓
  QTableView* m_list = nullptr;
  ReplayLowerModel* m_model = nullptr;
  std::vector<QPushButton*> m_buttons;
};

// The profit curve "HPCurve": the simulated account's curve, its first point
// at the replay's start; redrawn by timer 1505 when the trading core reports
// a change and the points differ from those drawn. Hovering a point shows
// its value and time, updated at most once a clock second.
class CReplayProfitCurve : public CQXCurveCtrlEx, public ReplayTimedPane {
 public:
  CReplayProfitCurve(QWidget* parent, std::function<std::vector<MoneyPoint>()> points,
                     std::function<bool()> takeChanged, std::function<double()> startTime);
  void RefreshProfitCurve();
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
  std::function<bool()> m_takeChanged;
  std::function<double()> m_startTime;
  std::function<long long()> m_clock;
  std::vector<MoneyPoint> m_drawn;
  int m_hovered = -1;
  long long m_lastTipSecond = -1;
  std::string m_tip;
};

class CTickreelDlg;
// The window's data pane `pane` (fund panel, curve, upper or lower list)
// over `sources`, a child of `window`; null for any other pane.
QWidget* Replay_MakeDataPane(ReplayPane pane, CTickreelDlg& window, const ReplayPaneSources& sources);
