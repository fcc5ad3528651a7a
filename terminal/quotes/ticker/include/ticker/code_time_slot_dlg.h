// CCodeTimeSlotDlg "合约时间段": lists the trading periods of a code
// (TradingPeriods) and closes with the period of the data row double-clicked.
// The terminal's build keeps "..." disabled; the evaluation program's build
// enables it: the dialog library's contract picker (dialogkit.so of the
// program folder, loaded by path) chooses the code to query. The catalogue is
// copied on a short timer after the window shows. Modal; window thread.
#pragma once

#include <QDialog>

#include <optional>

#include "ticker/trading_periods.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

class CCodeTimeSlotDlg : public QDialog {
 public:
  explicit CCodeTimeSlotDlg(QWidget* parent = nullptr, bool evaluationBuild = false,
                            TradingPeriods::Services services = {});

  void SetCode(const std::string& code) { m_strCode = code; }
  // The chosen period (meaningful after Accepted).
  ContractPeriod GetSelectedSlot() const { return m_chosen.value_or(ContractPeriod{}); }
  bool Loaded() const { return m_bLoaded; }
  QTableWidget* Grid() const { return m_grid; }
  QPushButton* MoreButton() const { return m_more; }
  // A double click on grid row `row` (0 the header).
  void OnGridDoubleClick(int row);
  // "..." (the evaluation build).
  void OnMore();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Load();
  void OnCodeChanged();
  void ShowRows();

  std::string m_strCode;
  bool m_bEvaluation = false;
  bool m_bLoaded = false;
  bool m_bStarted = false;
  TradingPeriods m_periods;
  std::optional<ContractPeriod> m_chosen;
  std::map<std::string, ContractRecord> m_contracts;
  std::vector<ExchangeProducts> m_aliases;
  std::map<std::string, StrListMap> m_products;
  QLineEdit* m_edit = nullptr;
  QPushButton* m_more = nullptr;
  QTableWidget* m_grid = nullptr;
};
