// CDlgPreViewKline: the editor's window "策略评测-<name>", the strategy under
// edit on a K-line chart with its test settings (contract, dates, cycle,
// capital; kept per user and saved into the strategy), its parameters, its
// information rows for the bar under the cursor, the results tab and the two
// edge bars. The logic sits in PreviewLayout, PreviewSettings and SidePanes;
// the window shows and forwards. Window thread.
#pragma once

#include <QDialog>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/adjust_edge.h"
#include "foundation/curvetip.h"
#include "foundation/indicators.h"
#include "reports/contract_facts.h"
#include "preview/preview_layout.h"
#include "preview/preview_run.h"
#include "preview/preview_settings.h"
#include "preview/result_tabs.h"
#include "preview/side_panes.h"
#include "reports/preview_summary.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class CAdjustEdgeCtrl;
class CEdgeDlg;
class CEsCueDlg;
class CGridCtrl;
class CNoteListEx;
class CQRXStockGraphCtrl;
class CQXCurveCtrlEx;
class ChartResultsLock;
class ResultListView;

// What the window asks of its program (installed in scriptstudio's compose.cpp).
struct PreviewServices {
  // The contract service's name of a code ("" unknown).
  std::function<std::string(const std::string& code)> codeName;
  // The contract picker (dialogkit): true with the picked code and name.
  std::function<bool(QWidget* parent, std::string& code, std::string& name)> pickContract;
  // The strategy-information rows of a time.
  SidePanes::FetchRows infoRows;
  // The indicators the user keeps on the preview chart (config/PreviewIndicator.json).
  std::function<std::vector<std::string>()> previewIndicators;
  // Whether a contract trades between two "YYYYMMDD" days (none: the contract service's calendar).
  PreviewRun::HasTradeDays hasTradeDays;
  // The user's indicator catalogue (the chart's menu of indicators to add).
  std::function<std::vector<IndicatorEntry>()> catalogue;
  // 评测详情: the report view over the last run's report, modal over the
  // window (none: the button does nothing).
  std::function<void(QWidget* parent)> openReportView;
  // The money-curve window "实时盈亏曲线" (a double-click on the curve): made
  // once as a child of `parent` and shown with the curve's points; after a
  // run, when it exists, given the new points (`show` false).
  std::function<void(QWidget* parent, const std::vector<MoneyCurvePoint>& points, bool show)> moneyCurve;
  // Seconds since 1970 (none: the system clock).
  std::function<std::int64_t()> now;
  std::string userFile;          // "user/<id>/PreviewKlineCfg.json"
  std::string strategyFile;      // the strategy's own ".json" beside its module
  std::string defaultChartCode;  // the chart's contract ("ScriptDefCode" after its "/")
  bool foreignFutures = false;
};

class CDlgPreViewKline : public QDialog, public CAdjustEdgeOwner {
 public:
  // Control ids of the window (object names "ctrl_<id>").
  enum : int {
    IDC_CAPITAL = 5004, IDC_CODE = 5001, IDC_PICK = 1011, IDC_LOCK_CODE = 1049, IDC_START = 5002,
    IDC_END = 5003, IDC_CYCLE = 1032, IDC_UNIT = 1041, IDC_LOCK_CYCLE = 1050, IDC_KLINE_TEST = 5010,
    IDC_TICK_TEST = 5011, IDC_STOP = 5012, IDC_SAVE = 5007, IDC_DELETE = 5008, IDC_PROGRESS = 5013,
    IDC_PROGRESS_TEXT = 5014, IDC_PARAM_GROUP = 1057, IDC_DATA_GROUP = 1058, IDC_TIME_LINE = 1059,
    IDC_RESULT_TABS = 11004, IDC_LIST = 11005, IDC_DETAIL = 1,
  };
  static constexpr const char* kBusyText = "正在评测，请稍后查询评测结果";

  CDlgPreViewKline(PreviewServices services, QWidget* parent = nullptr);
  ~CDlgPreViewKline() override;

  // Binds the strategy (before the window shows): settings, runner.
  void SetStrategy(const std::string& name);
  const std::string& Strategy() const { return m_strName; }

  QWidget* Control(int id) const;
  const PreviewLayout& Layout() const { return m_layout; }
  const std::vector<CQRXStockGraphCtrl*>& Charts() const { return m_charts; }
  CNoteListEx* ParamGrid() const { return m_paramGrid; }
  CGridCtrl* InfoGrid() const { return m_infoGrid; }
  CGridCtrl* SummaryGrid() const { return m_summaryGrid; }
  CAdjustEdgeCtrl* UpDownEdge() const { return m_upDown; }
  CAdjustEdgeCtrl* LrEdge() const { return m_lr; }
  QWidget* UpDownGuide() const;
  QWidget* LrGuide() const;
  const SidePanes& Panes() const { return m_panes; }
  PreviewSettings& Settings() { return *m_settings; }
  std::vector<std::string> AddedIndicators() const { return m_added; }

  // The handlers (also what the tests drive).
  void OnSaveConfig();
  void OnDeleteConfig();
  void OnSelectContract();
  void OnCycleUnitChanged();
  void OnEndDropDown();
  void OnEndCloseUp();
  void OnEndDateChanged();
  void OnStop();
  void OnChartCursor(std::int64_t time);
  void OnParamStepped();
  // "K线回测" (kind 1) and "逐笔回测" (kind 0): the checks, then the run.
  void RunEvaluation(int kind);
  // Timer 1800 (other ids: nothing): the progress, the results once the run ended.
  void OnTimer(int id);
  // A click on row `row` (from 1) of the list grid: the charts move to the
  // time of that trade of the kept list (not while a run goes).
  void OnTradeRowClicked(int row);
  // The chart's menu at a screen point (popped up, not waited for), and its commands.
  void OnContextMenu(const QPoint& global);
  void OnCommand(int id);
  QMenu* LastMenu() const { return m_menu; }
  // The active result tab changed.
  void ShowListForTab();
  // The report and the probability analysis of the last run with trades are
  // booked beside the window thread once the run ended: whatever reads them,
  // or changes the runner's bars or the kept trades, waits here first.
  void WaitForReport();
  // Whether the last run's report was the one booked beside it (after WaitForReport).
  bool ReportBookedBeside() const { return m_bookedBeside.load(); }
  const PreviewRun& Run() const { return m_run; }
  const ResultTabs& Results() const { return m_results; }
  ResultListView* ListGrid() const { return m_list; }
  QTabWidget* ResultTabWidget() const { return m_tabs; }
  CQXCurveCtrlEx* Curve() const { return m_curve; }
  CEsCueDlg* BusyPrompt() const { return m_cue; }
  const std::vector<TradeType>& KeptTrades() const { return m_trades; }
  const EvaluationSummary& Summary() const { return m_result.summary; }
  // How the last run ended when it did not complete ("" otherwise).
  const std::string& EndNote() const { return m_endNote; }
  bool TimerActive() const { return m_timer.isActive(); }
  int TimerInterval() const { return m_timer.interval(); }
  // The fields as they stand.
  PreviewFields Fields() const;

  // CAdjustEdgeOwner: the edge bars resize the bottom pane and the right column.
  void AdjustEdge(bool show) override;
  void AdjustEdgeLr(bool show) override;
  int GetPaneHeight() const override { return m_layout.m_nBottomHeight; }
  void SetPaneHeight(int height) override { m_layout.m_nBottomHeight = height; }
  int GetPaneWidth() const override { return m_layout.m_nRightWidth; }
  void SetPaneWidth(int width) override { m_layout.m_nRightWidth = width; }
  void LayoutPanes() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnInitDialog();
  void BuildControls();
  void InitCharts();
  void CreateResultTabs();
  void InitSidePanes();
  void FillParamGrid();
  void ShowTestSettings();
  void Release();
  void ShowEvaluationResult();
  // A K-line run's report booked beside it as its fills come (BookBeside,
  // before the start); BuildReport takes it when it is the run's.
  void BookBeside(const AutoTradeParam& request);
  // The facts the report beside the run books `code` with; null without one.
  const ContractFacts* BesideFacts(const std::string& code) const;
  void BuildReport();
  void RefreshAfterEvaluation();
  void FillSummaryGrid();
  void ShowMoneyCurve();
  void EnableTestButtons(bool enable);
  void ShowBusyPrompt(bool show);
  void MoveChartsTo(double time);
  void OnCurveNotify(std::intptr_t code);
  const IndicatorInfo* SelectedIndicator() const;
  std::vector<IndicatorEntry> Catalogue() const;
  std::int64_t Now() const;
  QWidget* Add(int id, QWidget* w);

  PreviewServices m_services;
  std::string m_strName = "MACD";
  std::unique_ptr<PreviewSettings> m_settings;
  PreviewEndDate m_endDate;
  PreviewLayout m_layout;
  SidePanes m_panes;
  bool m_bLayoutReady = false;
  bool m_bReleased = false;
  std::vector<std::string> m_added;
  std::map<int, QWidget*> m_controls;
  std::unique_ptr<ChartResultsLock> m_resultsLock;
  std::vector<CQRXStockGraphCtrl*> m_charts;
  QTabWidget* m_tabs = nullptr;
  CGridCtrl* m_summaryGrid = nullptr;
  CQXCurveCtrlEx* m_curve = nullptr;
  QObject* m_curvePage = nullptr;  // the curve's page stack, which its notices reach
  CurveTipThrottle m_curveTip;     // the curve's hover tip, at most once a second
  CNoteListEx* m_paramGrid = nullptr;
  CGridCtrl* m_infoGrid = nullptr;
  CAdjustEdgeCtrl* m_upDown = nullptr;
  CAdjustEdgeCtrl* m_lr = nullptr;
  CEdgeDlg* m_upDownLine = nullptr;
  CEdgeDlg* m_lrLine = nullptr;
  CEsCueDlg* m_cue = nullptr;
  ResultListView* m_list = nullptr;
  QWidget* m_detail = nullptr;
  QPointer<QMenu> m_menu;
  PreviewRun m_run;
  ResultTabs m_results;
  QTimer m_timer;                  // 1800: the run's progress, once a second
  std::vector<TradeType> m_trades;  // the kept trade list of the last run
  std::future<void> m_booking;      // the report and the probability analysis of it, being booked
  struct BesideBooking;
  std::shared_ptr<BesideBooking> m_beside;  // the last K-line run's report booked beside it
  std::atomic<bool> m_bookedBeside{false};
  EvaluationResult m_result;
  EvaluationRunInfo m_runInfo;
  int m_nReserveNum = 0;           // the tested contract's price decimals
  std::string m_endNote;
  int m_progressLeft = 0;
  QPoint m_edgeCursor;  // the cursor of the edge drag, on the screen
};
