// CParamtunerDlg: the optimiser's window ("策略优化"). Along the top the run's
// market inputs (capital, test contract, the data's dates, the K-line period)
// and the run buttons; below, the parameter grid on the left with the status,
// progress bar and progress text under it, the profit curve in the middle
// over the results area (the splitter "SplitTab" between them), the report
// grid on the right (the layout: paramtuner/logic/optimiser_window_logic.h).
// The remembered inputs come from ParamtunerSetting.json. Enter closes
// nothing, Esc closes. Window thread only.
#pragma once

#include <QDialog>

#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/adjust_edge.h"
#include "controls/adjust_edge_ctrl.h"
#include "foundation/curvetip.h"
#include "paramtuner/engine.h"
#include "paramtuner/logic/optimiser_results.h"
#include "paramtuner/logic/optimiser_run_control.h"
#include "paramtuner/logic/optimiser_window_logic.h"
#include "paramtuner/settings.h"
#include "ui/template_controls.h"

class CDlgOptimizationResult;
class CGridCtrl;
class CQXCurveCtrl;
class QFrame;
class QPlainTextEdit;

class CParamtunerDlg : public QDialog, public CAdjustEdgeOwner {
 public:
  struct Services {
    // Loads the strategy into the first evaluator: 0 loaded, -1 no such
    // strategy, -2 built by another engine.
    std::function<int(const std::string& strategy)> loadStrategy;
    // (name, value) of the first evaluator's parameters, in the strategy's order.
    std::function<std::vector<std::pair<std::string, std::string>>()> params;
    // The user's remembered inputs (LoadSettings); false without a usable file.
    std::function<bool(Paramtuner::OptimiserSettings&)> loadSettings;
    bool spEdition = false;
    // Seconds since 1970 UTC.
    std::function<std::int64_t()> now;
    std::function<void(const std::string& line)> log;
    // --- the runs ---
    // The evaluation runners of a run (the strategy host's in the program).
    std::function<std::unique_ptr<Paramtuner::RunnerPool>()> makePool;
    // The contracts' facts the figures and the trade grid read; null: none known.
    std::shared_ptr<const ContractFacts> facts;
    // The processors the worker counts start from (0: the machine's).
    int processors = 0;
    // Whether the strategy is a multi-period indicator (one worker).
    std::function<bool(const std::string& strategy)> isMultiPeriod;
    // Saves the inputs before a run (SaveSettings).
    std::function<bool(const Paramtuner::OptimiserSettings&)> saveSettings;
    // "...": the contract picker; the chosen code, nothing when cancelled.
    std::function<std::optional<std::string>(QWidget* parent)> pickContract;
    // "时间设置": the test settings dialog, modal; nothing is read back.
    std::function<void(QWidget* parent)> timeSettings;
    // The strategy's property file, relative to the installation ("" when unknown).
    std::function<std::string(const std::string& strategy)> propertyFile;
  };

  CParamtunerDlg(const std::string& userId, const std::string& strategy, Services services,
                 QWidget* parent = nullptr);
  ~CParamtunerDlg() override;

  QWidget* Control(int id) const { return m_controls.Control(id); }
  CGridCtrl* ParamGrid() const { return m_paramGrid; }
  CGridCtrl* ReportGrid() const { return m_reportGrid; }
  CAdjustEdgeCtrl* Splitter() const { return m_split; }
  CQXCurveCtrl* Curve() const { return m_curve; }
  const Paramtuner::OptimiserSettings& Settings() const { return m_settings; }
  void RaiseWindow();

  // --- run control and results, for the window's own handlers and tests ---
  void OnStart(bool kLine);
  void OnStop();
  void OnProgressTimer();
  void OnCompletionTimer();
  void ShowResultDetails(int gridRow);
  void SortResults(int id);
  // Saves the parameter text of grid row `gridRow` into the strategy's property file.
  bool SaveOptimizedParams(int gridRow);
  const Paramtuner::OptimiserResults& Results() const { return m_results; }
  CDlgOptimizationResult* ResultsWindow() const { return m_resultsWindow; }
  QTimer& ProgressTimer() { return m_timer1; }
  QTimer& CompletionTimer() { return m_timer6001; }
  Paramtuner::ParamtunerClass* Engine() const { return m_engine.get(); }

  // CAdjustEdgeOwner: the splitter moves the curve and results panels itself.
  void AdjustEdge(bool) override {}
  int GetPaneHeight() const override;
  void SetPaneHeight(int) override {}
  void LayoutPanes() override {}

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void LayoutControls();
  void LimitDateRange();
  void ApplyInputs(const Paramtuner::OptimiserInputs& inputs);
  void OnUnitChanged();
  void EnableInputs(bool enable);
  void ClearShown();
  void RefreshCurve();
  void FillReport();
  int PriceDecimals() const;

  std::string m_userId;
  std::string m_strategy;
  Services m_services;
  TemplateControls m_controls;
  Paramtuner::OptimiserSettings m_settings;
  bool m_initialised = false;
  CGridCtrl* m_paramGrid = nullptr;
  CGridCtrl* m_reportGrid = nullptr;
  CQXCurveCtrl* m_curve = nullptr;
  CurveTipThrottle m_curveTip;
  QPlainTextEdit* m_progressText = nullptr;
  CDlgOptimizationResult* m_resultsWindow = nullptr;
  CAdjustEdgeCtrl* m_split = nullptr;
  // Why the strategy did not load ("" when it did): every start is refused with it.
  std::string m_loadError;
  std::string m_runContract;
  Paramtuner::OptimiserResults m_results;
  QTimer m_timer1;     // progress, 2000 ms
  QTimer m_timer6001;  // completion, 1000 ms
  // The run's parts; the run control goes first (its close joins the result thread).
  std::shared_ptr<const ContractFacts> m_facts;
  std::unique_ptr<Paramtuner::RunnerPool> m_pool;
  std::unique_ptr<Paramtuner::ParamtunerClass> m_engine;
  std::unique_ptr<Paramtuner::ResultStep> m_step;
  std::unique_ptr<Paramtuner::OptimiserRunControl> m_run;
};

// The report grid's 35 labels, each with its leading blank.
extern const char* const kOptimiserReportLabels[35];
