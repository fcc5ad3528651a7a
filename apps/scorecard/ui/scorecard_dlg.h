// CScorecardDlg: the evaluation window. Along the top the run parameters
// (capital 7654, the dates 7651 and 7652) and the command buttons; below, the
// result grid on the left, the signal chart or the profit curve (the view
// tabs "信号浏览" / "盈亏曲线") on the right, and under them the strategy
// list ("策略列表", with its seven buttons) and the trade list ("成交记录"),
// between them the edge bars "UpDownEdge" and "LeftRightEdge" (the layout:
// scorecard/logic/scorecard_layout.h).
//
// The strategies are the strategy host's evaluation runners (the program's
// services, compose.cpp); every change of the list goes through
// RefreshPolicyList. A run (K线评测, Tick评测, 停止, the progress timer 1800,
// the busy cue) follows scorecard/logic's EvaluationRunWindow; its results
// (the grid, the trade list, the curve, 组合结果) are ResultViews'. The other
// commands (保存配置, 加载配置, 保存评测记录, 打开评测记录, 选择历史合约, 组合优化,
// 发布出租出售信息) decide by scorecard/logic's evaluation_commands.h and open
// their dialogs (config_dialogs.h, policy_group_dlg.h, policy_pub_dlg.h). Enter and
// Escape go to the focused control and never close the window. Window
// thread only.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/adjust_edge.h"
#include "reports/contract_facts.h"
#include "scorecard/logic/evaluation_commands.h"
#include "scorecard/logic/evaluation_run_window.h"
#include "scorecard/logic/result_views.h"
#include "scorecard/logic/scorecard_layout.h"
#include "settings/strategysettings.h"
#include "ui/template_controls.h"

class CAdjustEdgeCtrl;
class CEdgeDlg;
class CEsCueDlg;
class QTableView;
class QTimer;
class TradeListModel;
class CGridCtrl;
class CMFCTabCtrlEx;
class CNoteListEx;
class CQXCurveCtrl;
class QPushButton;
class QTabBar;

// Control ids of the window.
enum ScorecardControl : int {
  IDC_SC_DATE_START = 7651,
  IDC_SC_DATE_END = 7652,
  IDC_SC_PROGRESS = 7653,
  IDC_SC_CAPITAL = 7654,
  IDC_SC_KLINE_RUN = 7656,
  IDC_SC_TICK_RUN = 7657,
  IDC_SC_HIS_CONTRACT = 7658,
  IDC_SC_GROUP_RESULT = 7660,
  IDC_SC_PUBLISH = 7661,
  IDC_SC_STOP = 7662,
  IDC_SC_SAVE_RECORD = 7663,
  IDC_SC_PROGRESS_TEXT = 7664,
  IDC_SC_OPEN_RECORD = 7665,
  IDC_SC_GROUP_OPTIMISE = 7668,
  IDC_SC_POLICY_LIST = 11300,
  IDC_SC_RESULT_GRID = 11301,
  IDC_SC_CURVE = 11302,
  IDC_SC_POLICY_TAB = 11303,
  IDC_SC_TRADE_TAB = 11304,
  IDC_SC_VIEW_TABS = 11305,
  IDC_SC_TRADE_LIST = 123,
  IDC_SC_CHART = 11001,
};

class CScorecardDlg : public QDialog, public CAdjustEdgeOwner, private EvaluationRunView {
 public:
  struct Services {
    // The signal chart (bound to rbZL, one minute; its refresh timer armed),
    // made with the window as its parent; unset or null: a placeholder.
    std::function<QWidget*(QWidget* parent)> makeChart;
    // The runners (Evaluation_...: create, list, start, progress, stop,
    // run mode), the contracts' trading days, the multi-period check, the
    // clock. `runners.allParams` lists every runner's settings in list order.
    EvaluationRunServices runners;
    // 智能加载: the set-up dialog, modal; its settings on OK.
    std::function<std::optional<AutoTradeParam>(QWidget* parent)> setupDialog;
    // 删除: runner `index` (0-based) deleted, its two indicators off the chart.
    std::function<void(int index)> deleteStrategy;
    // 全删除: every runner released.
    std::function<void()> releaseAll;
    // The trades runner `index` collected (Evaluation_GetModalResult).
    std::function<std::vector<TradeType>(int index)> modalTrades;
    // The contracts' facts for a run's results (commissions, margin, terms).
    std::function<std::unique_ptr<ContractFacts>(const std::vector<std::string>& codes)> contractFacts;
    // The chart shows runner `index`'s strategy: bound to its contract and
    // cycle, the runner's two indicators added, the last one coloured, repainted.
    std::function<void(int index, const AutoTradeParam& param)> showOnChart;
    // A run starts: the chart's play cursor reset, its signal marks cleared.
    std::function<void()> resetChart;
    // The chart moved to a trade's time (seconds).
    std::function<void(std::int64_t time)> moveChartTo;
    // "user/<id>/EvaluationConfig.json"; "" none.
    std::string configFile;
    // The configuration changed: File_SetConfigModify("EvaluationConfig", user).
    std::function<void()> configModified;
    // The branding flag (bShowQuarrixPic): 7661 shown, icon 126; off: hidden, icon 125.
    bool branding = true;
    // One line to the program's log.
    std::function<void(const std::string& line)> log;

    // 保存配置: Trade_SaveEvaluationConfig (the runners' list under a name): its id, -1 refused.
    std::function<int(const std::string& name)> saveConfig;
    // 加载配置: the saved configurations, deleting one (or all), a
    // configuration's strategies in stored order, a strategy's settings file.
    std::function<std::vector<ConfigEntry>()> configNames;
    std::function<bool(int optionId, bool all)> deleteConfig;
    std::function<std::vector<AutoTradeParam>(int optionId)> readConfig;
    std::function<std::string(const std::string& model)> settingsFile;
    // 保存评测记录: the user's evaluation database.
    RecordStoreServices records;
    // 打开评测记录: the dialog library's record browser (false: it could not be opened, the user told).
    std::function<bool(QWidget* parent, const std::string& userId)> openRecords;
    // 选择历史合约: the chosen contract's first and last day (seconds); none when cancelled.
    std::function<std::optional<std::pair<std::int64_t, std::int64_t>>(QWidget* parent)> chooseContract;
    // 发布出租出售信息: the publishing dialog, modal.
    std::function<void(QWidget* parent)> publish;
  };

  CScorecardDlg(const std::string& userId, Services services, QWidget* parent = nullptr);
  ~CScorecardDlg() override;

  QWidget* Control(int id) const;
  CNoteListEx* PolicyList() const { return m_policyList; }
  QPushButton* ListButton(int id) const;
  const ScorecardLayout& Layout() const { return m_layout; }
  int IconId() const { return m_iconId; }
  const std::vector<AutoTradeParam>& ModalParams() const { return m_run.ModalParams(); }
  // The list's row texts (no header).
  const std::vector<std::vector<std::string>>& PolicyRows() const { return m_run.PolicyRows(); }
  const EvaluationRunWindow& Run() const { return m_run; }
  const ResultViews& Results() const { return m_results; }
  CEsCueDlg* Cue() const { return m_cue; }
  QTableView* TradeList() const { return m_tradeList; }
  CGridCtrl* ResultGrid() const { return m_grid; }
  CQXCurveCtrl* Curve() const { return m_curve; }

  void RefreshPolicyList();
  void EnableControls(bool enable) override;
  // K线评测 (true) / Tick评测 (false) with the window's capital and dates.
  void OnStartEvaluation(bool kLine);
  void OnStopEvaluation();
  // 组合结果.
  void OnGroupResult();
  // The results of list row `row` (1 = first) in the grid, list, curve and chart.
  void ShowPolicyResult(int row);
  // A double-click on trade list row `index` (0-based).
  void OnTradeDoubleClick(int index);
  // The top strip's commands.
  void OnSaveRecords();
  void OnOpenRecords();
  void OnSelectHistoryContract();
  void OnGroupOptimize();
  void OnPublish();
  // 15001 / 16: the saved configuration `optionId` replaces the strategy list.
  void LoadConfiguration(int optionId);
  // The about box of the system menu.
  void ShowAbout();
  // A list button's command (ids 1 to 7), as the tab control reports it.
  void OnListButton(int id);
  // The last-used settings into the capital and the pickers; written back.
  void ReadEvaluationConfigFile();
  void WriteEvaluationConfigFile(const std::string& start, const std::string& end, long long capital);
  // A second start of the same user: shown without taking the focus, then brought forward.
  void RaiseWindow();
  // The pixel width of a text in the window's font ("字符串" for an empty one).
  int MeasureText(const std::string& text) const;
  // The guide line of an edge drag, once a drag showed it.
  CEdgeDlg* EdgeLine() const { return m_edgeLine.get(); }

  // CAdjustEdgeOwner ("UpDownEdge")
  void AdjustEdge(bool show) override;
  int GetPaneHeight() const override { return m_layout.LowerHeight(); }
  void SetPaneHeight(int height) override { m_layout.SetLowerHeight(height); }
  void LayoutPanes() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // EvaluationRunView
  void Box(const std::string& text, EvaluationBox kind) override;
  std::optional<AutoTradeParam> RunSetupDialog() override;
  void ShowRows(const std::vector<std::vector<std::string>>& rows) override;
  void ResetSignalView() override;
  void WriteConfig(const std::string& start, const std::string& end, long long capital) override;
  void SetProgress(int total, int position, const std::string& text) override;
  void ArmTimer(int id, int periodMs) override;
  void KillTimer(int id) override;
  EvaluationCueRect CurveArea() override;
  EvaluationCueRect CueSize() override;
  void PlaceCue(const std::optional<EvaluationCueRect>& at) override;
  void RunEnded(const EvaluationSettings& settings) override;

  void ShowGrid();
  void ShowCurve();
  void ShowTrades();
  static EvaluationRunServices RunServices(const Services& services);

  void Build();
  void OnInitDialog();
  void CreateChildren();
  int SelectedRow();

  std::string m_userId;
  Services m_services;
  ScorecardLayout m_layout;
  int m_iconId = 126;
  bool m_bFirstRefresh = true;
  TemplateControls m_controls{this};
  std::array<QWidget*, kScorePaneCount> m_panes{};
  QWidget* m_chart = nullptr;
  CQXCurveCtrl* m_curve = nullptr;
  CGridCtrl* m_grid = nullptr;
  QTabBar* m_viewTabs = nullptr;
  CMFCTabCtrlEx* m_policyTab = nullptr;
  CMFCTabCtrlEx* m_tradeTab = nullptr;
  QWidget* m_policyPage = nullptr;  // the strategy tab's page: the list below the buttons' further rows
  CNoteListEx* m_policyList = nullptr;
  QTableView* m_tradeList = nullptr;
  TradeListModel* m_tradeModel = nullptr;
  CEsCueDlg* m_cue = nullptr;
  QTimer* m_timer = nullptr;
  CAdjustEdgeCtrl* m_udEdge = nullptr;
  CAdjustEdgeCtrl* m_lrEdge = nullptr;
  std::unique_ptr<CEdgeDlg> m_edgeLine;
  std::vector<QPushButton*> m_vecListButtons;
  // The top strip's command buttons in their order, and the progress row under them.
  std::vector<QPushButton*> m_stripButtons;
  std::vector<std::pair<QWidget*, QRect>> m_progressRow;  // each with its place under a one-row strip
  bool m_fittedShown = false;  // fitted to the screen again once its frame was known
  QSize m_openingSize;         // the size the set-up fitted (a size set after it is kept)
  // The window inside its screen's free area (less its frame): Scorecard_OpeningRect.
  void FitToScreen();
  EvaluationRunWindow m_run;
  ResultViews m_results;
  std::vector<std::string> m_gridShowing;  // what the grid's value column shows
};
