// The K-line cycle dialog "设置K线周期": twelve standard and up to twenty custom
// cycle buttons; a button sends WND_NOTIFY code 1 with its CycleChoice to the
// main window (the parent) on the window bus. The count box and unit box add
// custom cycles, 管理 opens "管理自定义周期" (CAdminCustomCycleDlg). The custom
// cycles live in the user's "High_CustomCycle.json" ("strCycle"), read at the
// first set-up and written after every add, confirmed management and close.
// One per process, created at the first Open, hidden when closed. Window
// thread only.
#pragma once

#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>
#include <QToolButton>

#include "chartdialogs/cycle_rules.h"

class CCustomAnalysisCycleDlg : public QDialog {
 public:
  // Creates the dialog at the first call (child window of `mainWindow`) and
  // shows it without activation; the same dialog afterwards.
  static CCustomAnalysisCycleDlg* Open(QWidget* mainWindow);
  static CCustomAnalysisCycleDlg* Instance();

  const std::vector<std::string>& CustomCycles() const { return m_customCycles; }
  // The cycle buttons in slot order (standard, then custom).
  std::vector<QPushButton*> CycleButtons() const;
  QLineEdit* CountBox() const { return m_countBox; }
  // The up-down control's range and step for the chosen unit.
  const CycleCountRange& CountRange() const { return m_countRange; }
  // The up-down control: one step up (+1) or down (-1) within its range.
  void StepCount(int direction);
  QComboBox* UnitBox() const { return m_unitBox; }
  int TemplateHeight() const { return m_nTemplateHeight; }

  // 添加 with the boxes' count and unit.
  void OnAddCycle();
  // 管理: the management dialog on a copy of the custom cycles; its confirmed
  // list replaces them.
  void OnManageCycles();
  // A cycle button's caption: sends its pair; nothing for an empty caption.
  void OnCycleButton(const QString& caption);
  // Writes the custom cycles and marks the user's settings group modified;
  // false (with a log line) when no user is known or the file cannot be written.
  bool SaveCustomCycles();

 protected:
  void reject() override;

 private:
  explicit CCustomAnalysisCycleDlg(QWidget* mainWindow);
  void OnUnitChange();
  QPushButton* MakeCycleButton(const std::string& text, int slot, int id);
  void RebuildCustomButtons();

  std::vector<QPushButton*> m_customButtons;
  std::vector<std::string> m_customCycles;
  std::vector<QPushButton*> m_standardButtons;
  QLineEdit* m_countBox = nullptr;
  CycleCountRange m_countRange{1, 1440, 1, 1};
  QComboBox* m_unitBox = nullptr;
  int m_nTemplateHeight = 0;
  double m_dScale = 1.0;
};

// "管理自定义周期": reorders (上移, 下移) and deletes (删除) the custom cycles;
// 确定 ends with Accepted and List() holds the edited texts. Modal.
class CAdminCustomCycleDlg : public QDialog {
 public:
  CAdminCustomCycleDlg(std::vector<std::string> cycles, QWidget* parent);
  const std::vector<std::string>& List() const { return m_list; }
  QListWidget* ListBox() const { return m_listBox; }
  void OnMoveUp();
  void OnMoveDown();
  void OnDelete();
  void OnConfirm();

 private:
  std::vector<std::string> m_list;
  QListWidget* m_listBox = nullptr;
};
