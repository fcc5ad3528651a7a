// CRiskSetDlg "风控设置": the logged-in user's risk lines, forced-liquidation
// windows and limits over RiskForm. It starts from a copy of the trading
// core's live settings and 保存设置 hands the edited record back, which the
// trading core makes live and writes to config/<id>Info.json. Window thread.
#pragma once

#include <array>

#include "controls/public_dlg.h"
#include "risk/risk_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimeEdit;
class FutureControlClass;

class CRiskSetDlg : public CPublicDlg {
 public:
  explicit CRiskSetDlg(FutureControlClass& control, QWidget* parent = nullptr);

  bool OnInitDialog() override;
  void OnCommand(int id) override;
  // 保存设置 (9221).
  void OnSave();

  QLineEdit* LineEdit(RiskForm::Line line) const { return m_lineEdits[line]; }
  QComboBox* UnitCombo(RiskForm::Line line) const { return m_units[line]; }
  QTimeEdit* WindowPicker(int window, bool end) const { return m_pickers[static_cast<std::size_t>(window * 2 + (end ? 1 : 0))]; }
  QLineEdit* Edit(int id) const;
  const RiskForm& Form() const { return m_form; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowForm();
  void ReadControls();

  FutureControlClass& m_control;
  RiskForm m_form;
  std::array<QLineEdit*, 3> m_lineEdits{};
  std::array<QComboBox*, 3> m_units{};
  std::array<QTimeEdit*, 6> m_pickers{};
  std::vector<std::pair<int, QLineEdit*>> m_edits;  // 9211, 9212, 9213, 9228, 9231
  QRadioButton* m_equityClose = nullptr;
  QRadioButton* m_equityWarn = nullptr;
  bool m_showing = false;
};
