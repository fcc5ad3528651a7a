// NameDlg ("新建"): the name of a new strategy, the chart it is shown on
// ("显示在主图", "显示在副图") and the category it is filed under. "..."
// opens the category editor. "确定" checks the name (StrategyNameRule, its
// message with the caption "温馨提示"; the dialog stays open) and files the
// name under the chosen category in the category file, read again just then
// so that the category editor's saves of the same run stay; with no category
// chosen the name is filed under none. Window thread.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "editor/shell/strategy_name_rule.h"

class CDlgEditPolicyType;
class QComboBox;
class QLineEdit;
class QPushButton;

class NameDlg : public QDialog {
 public:
  struct Services {
    std::string userId;
    // A strategy of any catalogue shows that name (letter case ignored).
    StrategyNameRule::TakenFn taken;
    // Deletes a strategy of the user's catalogue (the category editor's Yes).
    std::function<bool(const std::string& name)> deleteStrategy;
  };

  explicit NameDlg(Services services, QWidget* parent = nullptr);
  ~NameDlg() override;

  std::string GetScriptName() const;
  // The hidden kind choice: 0 "公式应用" (kind 3), 1 "策略" (kind 4).
  int KindChoice() const { return m_nRadio; }
  std::string ChartText() const;
  std::string CategoryText() const;

  QLineEdit* NameEdit() const { return m_name; }
  QComboBox* ChartList() const { return m_chart; }
  QComboBox* CategoryList() const { return m_category; }
  QPushButton* CategoryButton() const { return m_more; }
  CDlgEditPolicyType& CategoryEditor() const { return *m_editor; }

  // "..." : the category editor, modal.
  void OnEditCategories();
  void accept() override;

 private:
  Services m_services;
  StrategyNameRule m_rule;
  int m_nRadio = 0;
  QLineEdit* m_name;
  QComboBox* m_chart;
  QComboBox* m_category;
  QPushButton* m_more;
  std::unique_ptr<CDlgEditPolicyType> m_editor;
};
