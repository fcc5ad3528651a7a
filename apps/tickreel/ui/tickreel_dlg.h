// CTickreelDlg: the replay window. A row of run controls along the top (ids
// as the window's template numbers them) and six panes below: the fund panel,
// the profit curve, the chart page, the upper and the lower list, with the two
// edge bars "udEdge" and "lrEdge" between them (the layout:
// tickreel/logic/replay_layout.h). The panes come from the program's services
// (compose.cpp; an unset one is a placeholder with its name) and refresh on
// the window's timers (replay_panes.h).
//
// Keys: Enter and Escape never close the window nor press 开始; a letter
// while no replay runs opens the one contract picker with the letter in its
// search box; during a replay letters reach the focused control. Hovering the
// capital shows it in Chinese numerals. Window thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <array>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "controls/adjust_edge.h"
#include "replay_line_orders.h"
#include "trade_order_dlg.h"
#include "tickreel/logic/replay_orders.h"
#include "formula/public.h"
#include "marketdata/quote_record.h"
#include "settings/strategysettings.h"
#include "tickreel/handletick.h"
#include "tickreel/logic/replay_control.h"
#include "tickreel/logic/replay_layout.h"
#include "ui/template_controls.h"

class CAdjustEdgeCtrl;
class StrategyRunPanel;
class CEdgeDlg;
class CSelectContractDlg;
class QComboBox;
class QLineEdit;
class QTimer;

// Control ids of the window.
enum TickreelControl : int {
  IDC_EDIT_CAPITAL = 1000,
  IDC_DATE_BEGIN = 1001,
  IDC_DATE_END = 1002,
  IDC_SLIDER_SPEED = 1003,
  IDC_BTN_START = 1004,
  IDC_BTN_REPLAY = 1005,
  IDC_BTN_STOP = 1006,
  IDC_EDIT_CYCLE = 1007,
  IDC_SPIN_CYCLE = 1008,
  IDC_COMBO_CYCLE_UNIT = 1009,
  IDC_BTN_PAUSE = 1010,
  IDC_STATIC_SPEED = 1011,
  IDC_PROGRESS = 1012,
  IDC_BTN_TRADE = 1013,
  IDC_BTN_EXPORT = 1014,
  IDC_BTN_SET_CYCLE = 1039,
  IDC_BTN_SET_CONTRACT = 1040,
  IDC_BTN_DRAW_ORDER = 1041,
  IDC_STATIC_CAPITAL = 1044,
};

class CTickreelDlg : public QDialog, public CAdjustEdgeOwner {
 public:
  struct Services {
    // True while a replay runs (CHandleTickClass::IsRunning).
    std::function<bool()> replayRunning;
    // A pane of the window (fund panel, curve, chart page, lists), made with
    // the window as its parent once the character cell is measured; null or
    // unset: a placeholder with the pane's name. A pane that is a
    // ReplayTimedPane (replay_panes.h) hears the run-control timers.
    std::function<QWidget*(ReplayPane pane, QWidget* parent)> makePane;
    // Every K-line pane of the chart page takes a replayed quote (any
    // thread; the page takes it on the window thread); unset: none does.
    std::function<void(const QuoteRecord& quote)> dispatchTick;
    // The contract picker the letter keys open (list mode 1); unset: none.
    std::function<std::unique_ptr<CSelectContractDlg>(QWidget* parent)> makePicker;

    // The run controls' outside (compose.cpp); an unset member does nothing.
    // The engine the buttons drive (null: none, a start replays nothing).
    CHandleTickClass* engine = nullptr;
    // The K-line panes of the chart page and what the run control does to them.
    std::function<std::vector<ReplayChartPane>()> chartPanes;
    std::function<std::string()> focusedChartCode;
    std::function<std::string(const std::string& code)> contractName;
    std::function<void()> clearFocusedDrawings;
    std::function<void(int count, int unitSeconds)> setFocusedCycle;
    std::function<void(int tool, int variant)> selectDrawTool;
    std::function<void()> armEraseOne;
    // Before the first tick: bar data cleared, refresh timers, history up to the day before.
    std::function<void(std::int64_t startTime)> prepareCharts;
    // A replayed tick for the K-line panes' bar data (the engine's sender thread).
    std::function<void(const TickValue& tick)> chartTick;
    std::function<void(double capital)> resetTrading;
    std::function<void(int mode)> setStrategiesRunMode;
    // The running strategies into user/<id>/High_Policy_Cfg.json (at the close).
    std::function<void()> saveStrategies;
    // The chart page's pages and page list (at the close, before the strategies).
    std::function<void()> savePages;
    // Once the chart page is made: the strategies of its K-line panes get
    // their records of user/<id>/High_Policy_Cfg.json back as strategy models.
    std::function<void()> restoreStrategies;
    // user/<id>/Tickreel_Cfg.json ("" none: nothing remembered).
    std::string settingsFile;
    // A strategy's run window (CModelRunDlg) for a 策略运行 row: the model's
    // index, its record and the title; unset or null: none opens.
    std::function<std::unique_ptr<StrategyRunPanel>(int modelIndex, const AutoTradeParam& param,
                                                    const std::string& title, QWidget* owner)>
        openRunWindow;
    // The clock (default: the system's).
    std::function<std::int64_t()> now;

    // Trading by hand. The position list's close buttons and cancel all
    // (unset: nothing is sent); the quick order panel's services (unset: no
    // panel opens); the one real-time profit window; the focused chart pane's
    // contract (15001/22).
    std::function<ReplayTradePort()> tradePort;
    std::function<CTradeOrderDlg::Services()> tradePanel;
    std::function<void()> openProfitWindow;
    std::function<void(const std::string& code)> setFocusedContract;
    // Line orders: the words' services (unset: 2026 and 1136 do nothing), and
    // the worker's (unset: no worker), whose chart calls the window thread makes.
    std::function<ReplayLineOrders::Services()> lineOrders;
    std::function<DrawLineOrderThread::Services()> lineWorker;
  };

  CTickreelDlg(const std::string& userId, Services services, QWidget* parent = nullptr);
  ~CTickreelDlg() override;

  QWidget* Control(int id) const;
  const Services& WindowServices() const { return m_services; }
  QWidget* Pane(ReplayPane pane) const { return m_panes[pane]; }
  CAdjustEdgeCtrl* UpDownEdge() const { return m_udEdge; }
  CAdjustEdgeCtrl* LeftRightEdge() const { return m_lrEdge; }
  const ReplayLayout& Layout() const { return m_layout; }
  // The controls a running replay disables, in order.
  const std::vector<int>& ControlLockList() const { return m_lockList; }
  // The armed timers, in arming order: id and interval (ms).
  const std::vector<std::pair<int, int>>& ArmedTimers() const { return m_armed; }
  double InitialCapital() const { return m_control->InitialCapital(); }
  // The start of the replay under way or last started (seconds since 1970;
  // 0 before the first).
  double ReplayStartTime() const { return m_control->StartTime(); }
  // The days of the two date pickers (1001, 1002), "YYYY-MM-DD".
  std::pair<std::string, std::string> ReplayDays() const;
  // The size of the text "1" in the window's font ("宋体", 9 pt).
  QSize CharCell() const { return m_charCell; }
  // One tick of a run-control timer (1501, 1502, 1504, 1505): every pane
  // refreshes what that timer refreshes.
  void OnTimer(int timerId);
  // The engine's tick call-back of a replay this window starts (the
  // sender's thread): a tick (kind 0) goes to the chart page as a quote; the
  // end notice (kind 1) is the run control's.
  void OnReplayTick(int kind, const TickValue* tick);
  // The run control (开始, 重放, 暂停, 停止, the speed, the cycle, the tools).
  ReplayController& RunControl() { return *m_control; }
  // The engine's end notice, on the window thread (message 15001, 17).
  void OnReplayEnd();
  // A second start of the same user: the window shown without taking the
  // focus (restored when minimised), then brought to the front.
  void RaiseWindow();
  // The guide line of a "udEdge" drag, once a drag showed it.
  CEdgeDlg* EdgeLine() const { return m_edgeLine.get(); }
  // The capital edit's tooltip as the last hover left it ("0" before any).
  const std::string& CapitalTip() const { return m_capitalTip; }
  int ToolTipMaxWidth() const { return 1000; }
  int ToolTipDelayMs() const { return 200; }
  // The contract picker once a letter opened it.
  CSelectContractDlg* Picker() const { return m_picker.get(); }
  // Message 15001 from the window's children and helpers (always 0).
  int OnNotify15001(const ReplayNotice& notice);
  // The window's messages on the bus: 15001, 2026, 1136, 2028.
  std::intptr_t OnWindowMessage(const WindowMessage& m);
  // 交  易: the quick order panel, made at the first use (null: none).
  CTradeOrderDlg* TradePanel() const { return m_tradePanel; }
  ReplayLineOrders* LineOrders() const { return m_lineOrders.get(); }
  DrawLineOrderThread* LineWorker() const { return m_lineWorker.get(); }
  // The line-order lock (words and worker).
  std::mutex& LineOrderLock() { return m_lineLock; }

  // CAdjustEdgeOwner ("udEdge")
  void AdjustEdge(bool show) override;
  int GetPaneHeight() const override { return m_layout.BottomHeight(); }
  void SetPaneHeight(int height) override { m_layout.SetBottomHeight(height); }
  void LayoutPanes() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnInitDialog();
  void Build();
  // The top row fitted into the window's width (template places while they fit).
  void PlaceTopRow();
  bool OnKey(QKeyEvent* event);
  // The one contract picker; `key` a letter for its search box, 0 none.
  void OpenPicker(int key);
  void OnCapitalHover();
  void LoadReplaySettings();
  void WireRunControls();
  class RunPort;

  std::string m_userId;
  Services m_services;
  ReplayLayout m_layout;
  bool m_bInitialised = false;
  QSize m_charCell;
  TemplateControls m_controls{this};
  struct TopRowControl {
    QWidget* widget;
    QRect place;  // the template's
    int least;
  };
  std::vector<TopRowControl> m_topRow;
  std::array<QWidget*, kPaneCount> m_panes{};
  CAdjustEdgeCtrl* m_udEdge = nullptr;
  CAdjustEdgeCtrl* m_lrEdge = nullptr;
  std::unique_ptr<CEdgeDlg> m_edgeLine;
  std::unique_ptr<CSelectContractDlg> m_picker;
  QComboBox* m_cycleUnit = nullptr;
  std::vector<int> m_lockList;
  std::vector<std::pair<int, int>> m_armed;
  std::vector<QTimer*> m_timers;
  QTimer* m_tipTimer = nullptr;
  std::string m_capitalTip = "0";
  ReplayCapitalMemory m_capitalMemory;
  std::unique_ptr<RunPort> m_port;
  std::unique_ptr<ReplayController> m_control;
  QTimer* m_progressTimer = nullptr;
  bool m_bClosed = false;
  std::unique_ptr<ReplayPositionActions> m_actions;
  std::unique_ptr<ReplayNoticeDispatcher> m_dispatcher;
  CTradeOrderDlg* m_tradePanel = nullptr;
  std::mutex m_lineLock;
  std::unique_ptr<ReplayLineOrders> m_lineOrders;
  std::unique_ptr<DrawLineOrderThread> m_lineWorker;
  void OpenTradePanel();
  void WireTrading();
};
