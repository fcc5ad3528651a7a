// The strategy run panel CModelRunDlg (template 8300, "模型运行"): one running
// model's chart or profit curve in the upper pane ("StockGraph" 31901, or
// "PlCurve" 13300), its fills in the grid of the tab control below (11316,
// tab "成交记录"; the grid "runTradeList" reads the row table, virtual), the five buttons on the tab row ("runButton1" ...
// "runButton5") and the pane edge "ModelRun" between the panes. What it shows
// comes from RunPanelModel, RunPanelLayout and RunPanelActions; the window
// shows and forwards. Window thread only.
//
// `ModelRunWindows` is the note list's strategy-window factory with the run
// panels: a double click on a 策略运行 row opens the panel of that strategy.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "controls/adjust_edge.h"
#include "panels/run_panel_actions.h"
#include "panels/run_panel_model.h"
#include "setup/strategy_setup_windows.h"
#include "strategyhost/runpolicy.h"

class CAdjustEdgeCtrl;
class CQXCurveCtrlEx;
class QPushButton;
class QTabWidget;
class QTableView;

// What the panel reads and opens beyond itself.
struct ModelRunSources {
  RunPanelActions::Services actions = RunPanelActions::Services::Host();
  // The model's indicator description (Modal_GetPolicyIndicatorInfo).
  std::function<PolicyIndicatorInfo(int modelIndex)> indicatorInfo;
  // The strategy's fills, newest first (Trade_GetPolicyTradeRecords).
  std::function<void(std::vector<TradeFillRecord>& out, const std::string& policyName)> fills;
  // Money per price points and a contract's decimals (empty: the trading
  // core and the contract service).
  PlCurveCalc::ValueByUnit valueByUnit;
  RunPanelModel::DecimalsOf decimalsOf;
  // The chart pane of the model's contract and cycle with its strategy, child
  // of `parent`; null: an empty upper pane. The default is a CQRXCustomGraph.
  std::function<QWidget*(QWidget* parent, const AutoTradeParam& param, const PolicyIndicatorInfo& info)> makeChart;
  // The strategy host, the trading core, the main window (15001/30) and the
  // automatic-trading set-up over `owner`'s window with `autoTradeHost`.
  static ModelRunSources Live(std::function<QWidget*()> owner = {},
                              std::shared_ptr<AutoTradeHostPort> autoTradeHost = nullptr);
};

class CModelRunDlg : public QDialog, public CAdjustEdgeOwner {
 public:
  explicit CModelRunDlg(ModelRunSources sources, QWidget* parent = nullptr);
  ~CModelRunDlg() override;

  // The model shown: index, run parameters and strategy name.
  void SetModel(int modelIndex, const AutoTradeParam& param, const std::string& policyName);
  // Builds the panes for the model set (the window's initialisation): its
  // title, the chart, the grid, the buttons, the curve, the edge; starts
  // timer 1506 (2 s).
  void Create(const std::string& caption);
  // A copy of the panel's run parameters.
  AutoTradeParam GetRunParam() const { return m_actions.GetRunParam(); }

  // A button of the tab row (15001/7): see RunPanelActions::OnButton.
  void OnButton(int id);
  // "成交记录" fills the grid from the strategy's fills (when their count
  // changed), "" does nothing, another name empties it.
  void RefreshTradeList(const std::string& listName);
  // Redraws the curve when its points changed.
  void RefreshCurve();

  const RunPanelModel& Model() const { return m_model; }
  int DisplayMode() const { return m_actions.DisplayMode(); }
  QWidget* ChartPane() const { return m_chart; }
  CQXCurveCtrlEx* Curve() const { return m_curve; }
  QTableView* Grid() const { return m_grid; }
  // Whether the chart's refresh is stretched to a day (minimised or closed).
  bool ChartTimerStretched() const { return m_stretched; }

  // CAdjustEdgeOwner: the guide line while the edge is dragged; the bottom pane.
  void AdjustEdge(bool show) override;
  int GetPaneHeight() const override { return m_layout.BottomHeight(); }
  void SetPaneHeight(int height) override { m_layout.SetBottomHeight(height); }
  void LayoutPanes() override { Layout(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void FillGrid();
  void StretchChartTimer(bool stretch);

  ModelRunSources m_sources;
  RunPanelActions m_actions;
  RunPanelModel m_model;
  RunPanelLayout m_layout;
  PolicyIndicatorInfo m_info;
  QPointer<QWidget> m_chart;
  CQXCurveCtrlEx* m_curve = nullptr;
  QTabWidget* m_tabs = nullptr;
  QTableView* m_grid = nullptr;
  CAdjustEdgeCtrl* m_edge = nullptr;
  QWidget* m_guide = nullptr;
  std::vector<QPushButton*> m_buttons;
  QTimer m_refreshTimer;  // 1506
  bool m_ready = false;
  bool m_stretched = false;
};

// The note list's strategy windows with the run panels (the set-up dialogs
// as StrategySetupWindows opens them). Window thread.
class ModelRunWindows : public StrategySetupWindows {
 public:
  // `owner` gives the window the panels and dialogs open over (may give
  // null); `sources` what the panels read (default: Live over `owner` with
  // `autoTradeHost`); `autoTradeHost` the set-up dialogs' strategy host.
  explicit ModelRunWindows(std::function<QWidget*()> owner, std::function<ModelRunSources()> sources = {},
                           std::shared_ptr<AutoTradeHostPort> autoTradeHost = nullptr);
  // A new run panel for the model, titled `caption`, shown.
  std::unique_ptr<StrategyRunPanel> CreateRunPanel(int modelIndex, const AutoTradeParam& param,
                                                   const std::string& policyName, const std::string& caption) override;

 private:
  std::function<QWidget*()> m_panelOwner;
  std::function<ModelRunSources()> m_sources;
};
