// CDlgPreViewKline: the editor's window "策略评测-<name>", the strategy under
// edit on a K-line chart with its test settings (contract, dates, cycle,
// capital; kept per user and saved into the strategy), its parameters, its
// information rows for the bar under the cursor, the results tab and the two
// edge bars. The logic sits in PreviewLayout, PreviewSettings and SidePanes;
// the window shows and forwards. Window thread.
#pragma once

#include <QDialog>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/adjust_edge.h"
#include "preview/preview_layout.h"
#include "preview/preview_settings.h"
#include "preview/side_panes.h"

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
  };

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

 private:
  void OnInitDialog();
  void BuildControls();
  void InitCharts();
  void CreateResultTabs();
  void InitSidePanes();
  void FillParamGrid();
  void ShowTestSettings();
  void Release();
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
  CNoteListEx* m_paramGrid = nullptr;
  CGridCtrl* m_infoGrid = nullptr;
  CAdjustEdgeCtrl* m_upDown = nullptr;
  CAdjustEdgeCtrl* m_lr = nullptr;
  CEdgeDlg* m_upDownLine = nullptr;
  CEdgeDlg* m_lrLine = nullptr;
  CEsCueDlg* m_cue = nullptr;
  int m_progressLeft = 0;
  QPoint m_edgeCursor;  // the cursor of the edge drag, on the screen
};
