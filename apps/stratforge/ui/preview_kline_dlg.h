// CDlgPreViewKline: the generator's preview "预览" of a built strategy on a
// K-line chart: its signals and the indicators its conditions use, its
// parameters in editable rows (linked to the indicators of equal values),
// the test contract (dialogkit's picker), the end date, nine period buttons,
// the test settings kept in the strategy's property file and the small
// profit curve (a double click opens the larger money-curve window). One
// per process (Stratforge_ShowPreview), modeless, hidden by Enter, Escape
// and close. The rules sit in stratforge/logic/preview_kline.h; the strategy
// host's side in PreviewEngine, whose steps run on the preview's loader
// thread so that a history download never blocks the window; everything
// else runs on the window thread.
#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/curvetip.h"
#include "foundation/indicators.h"
#include "stratforge/logic/preview_kline.h"
#include "ui/widget_layout.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class CMoneyCurveOnlyDlg;
class CQRXStockGraphCtrl;
class CQXCurveCtrlEx;
class ChartResultsLock;
class PreviewEngine;
class PreviewLoader;
struct PreviewStepResult;

// What the preview asks of its program (installed in compose.cpp).
struct PreviewKlineServices {
  // The user's indicator catalogue (File_GetAllIndicators).
  std::function<std::vector<IndicatorEntry>()> catalogue;
  // The contract picker: true with the picked code and name.
  std::function<bool(QWidget* parent, std::string& code, std::string& name)> pickContract;
  // "时间设置": the twelve texts edited; true on OK.
  std::function<bool(QWidget* parent, std::array<std::string, 12>& record)> timeSettings;
  // The configuration value "ScriptDefCode" ("name/code").
  std::function<std::string()> scriptDefCode;
  // The strategy's property file (relative to the installation) by its module name.
  std::function<std::string(const std::string& strategy)> propertyFile;
  // The strategy's settings changed (File_SetConfigModify).
  std::function<void(const std::string& strategy)> configModified;
  // Appends a text to "system/error/script.txt".
  std::function<void(const std::string& text)> scriptLog;
  // Money per price unit of a contract (none: the contract service's).
  OnePriceMoney onePriceMoney;
  // Seconds since 1970 (none: the system clock).
  std::function<std::int64_t()> now;
};

class CDlgPreViewKline : public QDialog {
 public:
  enum : int {
    kTemplateId = 5000,
    IDC_CODE = 5001, IDC_END = 5002, IDC_TIME_SET = 5006, IDC_SAVE = 5007, IDC_DELETE = 5008,
    IDC_NAME_FIRST = 5011, IDC_VALUE_FIRST = 5031, IDC_SPIN_FIRST = 5060, IDC_PICK = 5080,
    IDC_CURVE = 10010, IDC_CHART = 11001, IDC_STATUS = 5090,
  };

  CDlgPreViewKline(PreviewKlineServices services, QWidget* parent);
  ~CDlgPreViewKline() override;

  // The strategy to preview (module name) and the generator's indicator map.
  void SetStrategyName(const std::string& name) { m_strategyName = name; }
  const std::string& StrategyName() const { return m_strategyName; }
  void SetIndicatorMap(const std::map<std::string, std::string>& map);
  // Releases every instance and loads again (the chart stays).
  void ReloadStrategy();

  // The handlers (also what the tests drive).
  void OnCycleButton(int id);
  void OnSelectContract();
  void OnTimeSetting();
  void SaveConfig();
  void DeleteConfig();
  void OnParamChange(int row);
  void OnEndDateChange();
  void OnCurveNotify(std::intptr_t code);
  // The curve's points of the current trade list (also the money-curve window's).
  void CalcProfitCurve(std::vector<ProfitPoint>& points) const;

  QWidget* Control(int id) const;
  CQRXStockGraphCtrl* Chart() const { return m_chart; }
  CQXCurveCtrlEx* Curve() const { return m_curve; }
  CMoneyCurveOnlyDlg* MoneyCurve() const { return m_moneyDlg; }
  const std::vector<TradeType>& TradeList() const { return m_tradeList; }
  const std::vector<ProfitPoint>& ProfitPoints() const { return m_profitPoints; }
  const std::vector<Parameter>& StrategyParams() const { return m_params; }
  bool HasStrategy() const { return m_hasStrategy; }
  const std::string& Code() const { return m_code; }
  const std::string& TestCode() const { return m_testCode; }
  int CycleCount() const { return m_cycleCount; }
  int CycleUnit() const { return m_cycleUnit; }
  std::int64_t EndTime() const { return m_endTime; }
  // The status line (no history, a refused recomputation, a contract without tick size).
  std::string StatusText() const;
  // Steps handed to the loader whose results have not come back yet.
  int StepsInFlight() const { return m_stepsInFlight; }
  // How many loads have come back.
  int LoadsDone() const { return m_loadsDone; }
  const std::array<std::string, 12>& TimeRecord() const { return m_timeRecord; }
  // What the last recomputation covered: its end, the K-line's bars and their first and last time.
  struct Computed {
    std::int64_t endTime = 0;
    int bars = 0;
    double firstBar = 0, lastBar = 0;
  };
  const Computed& LastComputed() const { return m_computed; }
  // The strategy host's owner key of the preview's instances.
  std::int64_t OwnerKey() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void ResetParamControls();
  void ShowStrategyParams();
  void LayoutChildren();
  // The parameter rows in their scrolled box, the values `barWidth` narrower.
  void PlaceParamRows(int barWidth);
  std::vector<IndicatorEntry> Catalogue() const;
  std::int64_t Now() const;
  std::string PropertyFile() const;
  void BindChart(const std::string& code);
  // Lets go of the instances (before a load releases them).
  void DetachChart();
  // While the loader works the chart holds none of them and shows its last frame; then them again.
  void HideChartData();
  void ShowChartData();
  // Hands a step to the loader; `after` gets its result on the window thread.
  void Post(std::function<void(PreviewEngine&, PreviewStepResult&)> step,
            std::function<void(PreviewStepResult&)> after);
  void AfterRecompute(PreviewStepResult& result);
  void ChangeCycle(int count, int unit);
  void ChangeCode(const std::string& code);
  void SetTestContract(const std::string& code);
  void ApplyConfig();
  void ShowProfitCurve();
  void RefreshStatusLine();
  QWidget* Add(int id, QWidget* w);

  PreviewKlineServices m_services;
  std::string m_strategyName = "MACD";
  std::map<std::string, std::string> m_indicatorMap;
  std::string m_defaultName, m_defaultCode;
  std::string m_testName, m_testCode;
  std::string m_code;
  int m_cycleCount = 1;
  int m_cycleUnit = 60;
  std::int64_t m_endTime = 0;
  std::vector<TradeType> m_tradeList;
  std::vector<ProfitPoint> m_profitPoints;
  std::vector<Parameter> m_params;
  bool m_hasStrategy = false;
  bool m_bParamsShown = false;
  bool m_settingDate = false;
  std::array<std::string, 12> m_timeRecord{};
  std::string m_statusBars, m_statusCurve;
  Computed m_computed;
  CurveTipThrottle m_curveTip;
  int m_stepsInFlight = 0;
  int m_loadsDone = 0;
  std::map<int, QWidget*> m_controls;
  std::unique_ptr<ChartResultsLock> m_resultsLock;
  CQRXStockGraphCtrl* m_chart = nullptr;
  std::vector<IndicatorInfo*> m_attached;  // what the chart shows between steps
  CQXCurveCtrlEx* m_curve = nullptr;
  CMoneyCurveOnlyDlg* m_moneyDlg = nullptr;  // a child, made once
  std::vector<QPushButton*> m_cycleButtons;
  QLabel* m_status = nullptr;
  // The top row's controls in Preview_TopLayout's order; the parameter box below it.
  std::array<QWidget*, kPreviewTopCount> m_topControls{};
  QWidget* m_paramGroup = nullptr;
  QScrollArea* m_paramScroll = nullptr;  // the rows, scrolled where the box is lower than they are
  // The host's side and its thread: the loader goes first.
  std::unique_ptr<PreviewEngine> m_engine;
  std::unique_ptr<PreviewLoader> m_loader;
};

// The preview of the process, made with `services` the first time, for the
// main window: shows and raises it for `strategy` (module name) with the
// generator's indicator map; it loads when first made, when the strategy
// changed, or with `reload` (after a build).
CDlgPreViewKline* Stratforge_ShowPreview(QWidget* mainWindow, const std::string& strategy,
                                         const std::map<std::string, std::string>& indicatorMap, bool reload);
// The preview of the process (null before the first).
CDlgPreViewKline* Stratforge_Preview();
// The services the preview is made with (compose.cpp installs the program's).
void Stratforge_SetPreviewServices(PreviewKlineServices services);
// What a drive file's "layout" step adds to the preview's chart (its entry
// "StockGraph"): the preview's strategy, test
// contract, period and end, the bars computed on, the trade signals, the curve
// and the status line ({} for other widgets).
WidgetLayoutMore Stratforge_DriveDescriber();
// The program's services for `userId`: the catalogue, dialogkit's picker,
// the time dialog, the configuration, the property files, the logs.
PreviewKlineServices Stratforge_PreviewServices(const std::string& userId);
