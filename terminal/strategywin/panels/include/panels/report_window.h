// The strategy report window (dialog 348, "策略报告"): the data period, the 35
// summary figures, the equity curve and the trade list of one strategy, as
// ReportWindowModel computes them; an edge bar ("PolicyReport") between the
// curve and the trade list. The trade list "tradeList" is a view over the
// report's rows (row 0 the titles), its cells made as they are painted. Every
// key-down that reaches the window also goes to the curve. One window a
// process; window thread only.
#pragma once

#include <QDialog>

#include "controls/adjust_edge.h"
#include "panels/report_window_model.h"

class CAdjustEdgeCtrl;
class CNoteListEx;
class CQXCurveCtrlEx;
class QAbstractTableModel;
class QLabel;
class QTabWidget;
class QTableView;

class CPolicyReportDlg : public QDialog, public CAdjustEdgeOwner {
 public:
  explicit CPolicyReportDlg(QWidget* parent = nullptr);
  ~CPolicyReportDlg() override;

  // The process's window, made on the first call, refilled with `run` and
  // shown without activation.
  static CPolicyReportDlg& ShowShared(QWidget* parent, const ReportWindowModel::Run& run, const ContractFacts& facts);
  static CPolicyReportDlg* Shared();

  // Replaces everything shown by the report of `run`.
  void ShowPolicyReport(const ReportWindowModel::Run& run, const ContractFacts& facts);
  const ReportWindowModel& Model() const { return m_model; }
  QTableView* TradeList() const { return m_list; }
  int LowerPaneHeight() const { return m_lowerHeight; }

  // CAdjustEdgeOwner: the guide line while the edge bar is dragged.
  void AdjustEdge(bool show) override;
  int GetPaneHeight() const override { return m_lowerHeight; }
  void SetPaneHeight(int height) override { m_lowerHeight = height; }
  void LayoutPanes() override { Layout(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Layout();
  // The 综合评分 row's two cells carry the model's tip.
  void ShowScoreTip();

  ReportWindowModel m_model;
  int m_lowerHeight = ReportWindowModel::kInitialLowerPane;
  QLabel* m_period = nullptr;
  QLabel* m_note = nullptr;
  CNoteListEx* m_summary = nullptr;
  CQXCurveCtrlEx* m_curve = nullptr;
  CAdjustEdgeCtrl* m_edge = nullptr;
  QTabWidget* m_tabs = nullptr;
  QTableView* m_list = nullptr;
  QAbstractTableModel* m_tradeRows = nullptr;  // the list's model, the list's child
  QWidget* m_guide = nullptr;
  bool m_ready = false;
  bool m_forwardingKey = false;
};
