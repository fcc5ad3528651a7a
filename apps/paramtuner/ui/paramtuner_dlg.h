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

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/adjust_edge.h"
#include "controls/adjust_edge_ctrl.h"
#include "paramtuner/logic/optimiser_window_logic.h"
#include "paramtuner/settings.h"
#include "ui/template_controls.h"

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
  };

  CParamtunerDlg(const std::string& userId, const std::string& strategy, Services services,
                 QWidget* parent = nullptr);
  ~CParamtunerDlg() override;

  QWidget* Control(int id) const { return m_controls.Control(id); }
  CGridCtrl* ParamGrid() const { return m_paramGrid; }
  CGridCtrl* ReportGrid() const { return m_reportGrid; }
  CAdjustEdgeCtrl* Splitter() const { return m_split; }
  const Paramtuner::OptimiserSettings& Settings() const { return m_settings; }
  void RaiseWindow();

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

  std::string m_userId;
  std::string m_strategy;
  Services m_services;
  TemplateControls m_controls;
  Paramtuner::OptimiserSettings m_settings;
  bool m_initialised = false;
  CGridCtrl* m_paramGrid = nullptr;
  CGridCtrl* m_reportGrid = nullptr;
  CQXCurveCtrl* m_curve = nullptr;
  QPlainTextEdit* m_progressText = nullptr;
  QWidget* m_results = nullptr;
  CAdjustEdgeCtrl* m_split = nullptr;
};

// The report grid's 35 labels, each with its leading blank.
extern const char* const kOptimiserReportLabels[35];
