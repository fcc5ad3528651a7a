// The evaluation record browser "Veltra评测记录" (CEvaluationRecodeDlg, modal)
// and its trade record window "成交记录" (CEvaTradeRecordDlg, modeless, made
// on the first double click and refilled for every further record). Both
// only show and forward: the logic is EvaluationBrowser and
// EvaTradeRecordView (evaluation_browser.h, trade_records.h). Window thread.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "dialogkit/evaluation_browser.h"

class CMFCTabCtrlEx;
class CNoteListEx;
class CQXCurveCtrl;
class QComboBox;
class QPushButton;

class CEvaTradeRecordDlg : public QDialog {
 public:
  CEvaTradeRecordDlg(EvaTradeRecordView& view, QWidget* owner);
  // Shows the view's data: trade rows, summary values, the curve.
  void Refill();
  // The tab strip's change (0 成交明细, 1 按笔曲线, 2 按日曲线).
  void SelectTab(int tab);
  CNoteListEx* TradeList() const { return m_trades; }
  CNoteListEx* SummaryList() const { return m_summary; }
  CQXCurveCtrl* Curve() const { return m_curve; }
  CMFCTabCtrlEx* Tabs() const { return m_tabs; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();
  void DrawCurve();
  void UpdateSummary();
  void FillTrades();

  EvaTradeRecordView& m_view;
  CMFCTabCtrlEx* m_tabs = nullptr;
  CNoteListEx* m_trades = nullptr;
  CNoteListEx* m_summary = nullptr;
  CQXCurveCtrl* m_curve = nullptr;
};

class CEvaluationRecodeDlg : public QDialog {
 public:
  explicit CEvaluationRecodeDlg(const std::string& userId, QWidget* parent = nullptr);
  ~CEvaluationRecodeDlg() override;

  EvaluationBrowser& Browser() { return m_browser; }
  CNoteListEx* RecordList() const { return m_list; }
  CEvaTradeRecordDlg* TradeRecords() const { return m_records.get(); }
  // The buttons' commands.
  void OnQuery();
  void OnReverse();
  void OnMode(const char* mode);
  void OnDelete();
  void OnOpenRecord();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<int> SelectedRows() const;
  void ShowRows();

  EvaluationBrowser m_browser;
  QComboBox* m_strategy = nullptr;
  QComboBox* m_code = nullptr;
  QComboBox* m_cycle = nullptr;
  CNoteListEx* m_list = nullptr;
  std::unique_ptr<CEvaTradeRecordDlg> m_records;
};
