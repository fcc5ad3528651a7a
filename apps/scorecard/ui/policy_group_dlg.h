// CPolicyGroupDlg "组合优化" (dialog 8400): the combination window. The size
// box and 开始优化 along the top with the run's progress; the statistics grid
// on the left; the merged curve "PGCurve" at the upper right; below it the
// ranked list ("组合列表", with the four sort buttons) and the detail tabs
// ("策略列表", "盈亏统计"), between them the edges "udEdge" and "lrEdge".
// The decisions and the search are scorecard/logic's CombinationWindow; the
// run's progress is read on the window thread by timer 1200 (no worker
// touches a widget), and closing cancels and joins the workers. Enter and
// Escape never close it. Modal, window thread.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "controls/adjust_edge.h"
#include "scorecard/logic/combination_window.h"
#include "scorecard/logic/result_views.h"
#include "ui/template_controls.h"

class CAdjustEdgeCtrl;
class CEdgeDlg;
class CEsCueDlg;
class CGridCtrl;
class CMFCTabCtrlEx;
class CNoteListEx;
class CQXCurveCtrl;
class QLineEdit;
class QPushButton;
class QTimer;

class CPolicyGroupDlg : public QDialog, public CAdjustEdgeOwner {
 public:
  explicit CPolicyGroupDlg(QWidget* parent = nullptr);
  ~CPolicyGroupDlg() override;

  // The evaluation's strategy rows, their results (one a row) and the run.
  void SetEvaluationData(std::vector<std::vector<std::string>> policyRows, std::vector<StrategyResult> results,
                         EvaluationSettings settings);

  QWidget* Control(int id) const { return m_controls.Control(id); }
  CGridCtrl* StatsGrid() const { return m_stats; }
  CNoteListEx* ListGrid() const { return m_list; }
  CNoteListEx* DetailGrid() const { return m_detail; }
  CMFCTabCtrlEx* DetailTab() const { return m_detailTab; }
  CQXCurveCtrl* Curve() const { return m_curve; }
  CEsCueDlg* Cue() const { return m_cue; }
  QPushButton* SortButton(int id) const;
  const CombinationWindow* Model() const { return m_model.get(); }
  const std::vector<GroupRect>& LayoutRects() const { return m_rects; }
  int LowerPaneHeight() const { return m_nLowerPaneHeight; }

  void OnBnClickedStart();
  void OnBnClickedSave();
  void OnTimer();
  void SortGroupList(int buttonId);
  // A double-click on list grid row `row` (0 the header).
  void OnListDoubleClick(int row);

  // CAdjustEdgeOwner ("udEdge")
  void AdjustEdge(bool show) override;
  int GetPaneHeight() const override { return m_nLowerPaneHeight; }
  void SetPaneHeight(int height) override { m_nLowerPaneHeight = height; }
  void LayoutPanes() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void Build();
  void FillGroupList(bool show);
  void FillGroupStats(bool show);
  void FillGroupCurve(bool show);
  void FillDetailGrid(const std::string& label);
  void ShowBusyCue(bool show);
  void EnableRunControls(bool enable);
  std::string ActiveDetailLabel() const;

  TemplateControls m_controls{this};
  std::unique_ptr<CombinationWindow> m_model;
  CGridCtrl* m_stats = nullptr;
  CMFCTabCtrlEx* m_listTab = nullptr;
  CNoteListEx* m_list = nullptr;
  CMFCTabCtrlEx* m_detailTab = nullptr;
  CNoteListEx* m_detail = nullptr;
  CQXCurveCtrl* m_curve = nullptr;
  CAdjustEdgeCtrl* m_udEdge = nullptr;
  CAdjustEdgeCtrl* m_lrEdge = nullptr;
  std::unique_ptr<CEdgeDlg> m_edgeLine;
  CEsCueDlg* m_cue = nullptr;
  QTimer* m_timer = nullptr;
  QLineEdit* m_size = nullptr;
  std::vector<QPushButton*> m_vecSortButtons;
  std::vector<GroupRect> m_rects;
  std::vector<std::vector<std::string>> m_vecDetailRows;
  std::vector<std::string> m_statsShowing;
  int m_nLowerPaneHeight = 200;
  bool m_bLayoutReady = false;
  CurveTipThrottle m_tip;
  std::int64_t m_runStarted = 0;
};
