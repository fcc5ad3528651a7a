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
// RefreshPolicyList. Enter and Escape go to the focused control and never
// close the window. Window thread only.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/adjust_edge.h"
#include "scorecard/logic/scorecard_layout.h"
#include "settings/strategysettings.h"
#include "ui/template_controls.h"

class CAdjustEdgeCtrl;
class CEdgeDlg;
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

class CScorecardDlg : public QDialog, public CAdjustEdgeOwner {
 public:
  struct Services {
    // The signal chart (bound to rbZL, one minute; its refresh timer armed),
    // made with the window as its parent; unset or null: a placeholder.
    std::function<QWidget*(QWidget* parent)> makeChart;
    // Every runner's settings, in list order (Evaluation_GetAllParam).
    std::function<std::vector<AutoTradeParam>()> listParams;
    // 智能加载: the set-up dialog, a strategy added to the runners on OK.
    std::function<void(QWidget* parent)> addStrategy;
    // 删除: runner `index` (0-based) deleted, its two indicators off the chart.
    std::function<void(int index)> deleteStrategy;
    // 全删除: every runner released.
    std::function<void()> releaseAll;
    // 生效 (1) and 无效 (7) of runner `index`.
    std::function<void(int index, int mode)> changeRunMode;
    // "user/<id>/EvaluationConfig.json"; "" none.
    std::string configFile;
    // The configuration changed: File_SetConfigModify("EvaluationConfig", user).
    std::function<void()> configModified;
    // The branding flag (bShowQuarrixPic): 7661 shown, icon 126; off: hidden, icon 125.
    bool branding = true;
    // One line to the program's log.
    std::function<void(const std::string& line)> log;
  };

  CScorecardDlg(const std::string& userId, Services services, QWidget* parent = nullptr);
  ~CScorecardDlg() override;

  QWidget* Control(int id) const;
  CNoteListEx* PolicyList() const { return m_policyList; }
  QPushButton* ListButton(int id) const;
  const ScorecardLayout& Layout() const { return m_layout; }
  int IconId() const { return m_iconId; }
  const std::vector<AutoTradeParam>& ModalParams() const { return m_vecModalParam; }
  // The list's row texts (no header).
  const std::vector<std::vector<std::string>>& PolicyRows() const { return m_vecPolicyRows; }

  void RefreshPolicyList();
  void EnableControls(bool enable);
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
  void moveEvent(QMoveEvent* event) override;

 private:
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
  CNoteListEx* m_policyList = nullptr;
  CNoteListEx* m_tradeList = nullptr;
  CAdjustEdgeCtrl* m_udEdge = nullptr;
  CAdjustEdgeCtrl* m_lrEdge = nullptr;
  std::unique_ptr<CEdgeDlg> m_edgeLine;
  std::vector<QPushButton*> m_vecListButtons;
  std::vector<AutoTradeParam> m_vecModalParam;
  std::vector<std::vector<std::string>> m_vecPolicyRows;
  int m_nPolicyNum = 0;
};
