// CLikeSetDlg: the settings centre's page "声音设置". Thirteen rows (label,
// sound list, check box) and the fifteen preview buttons "试听音效"; the
// choices come from and go to OrderSoundChoices. Window thread only.
#pragma once

#include <QWidget>

#include <array>

#include "settings/ui/order_sound_choices.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class CLikeSetDlg : public QWidget {
 public:
  // Reads the user's current choices and lays out the page.
  explicit CLikeSetDlg(QWidget* parent = nullptr);

  // Stores the rows (the settings centre's OK); false when it could not.
  bool Save();
  // Preview command 1 to 15 (the buttons' ids).
  void OnPreview(int commandId);

  QComboBox* Combo(int row) const { return m_combos[row]; }
  QCheckBox* Check(int row) const { return m_checks[row]; }
  QPushButton* PreviewButton(int commandId) const { return m_buttons[commandId - 1]; }

 private:
  OrderSoundChoices m_choices;
  std::array<QComboBox*, OrderSoundChoices::kRowCount> m_combos{};
  std::array<QCheckBox*, OrderSoundChoices::kRowCount> m_checks{};
  std::array<QPushButton*, OrderSoundChoices::kSoundCount> m_buttons{};
};
