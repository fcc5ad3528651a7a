// The strategy library window "策略管理库" (CPolicyManager2Dlg): the user's
// strategies in a tree (PolicyTreeModel); a double click on a strategy picks
// it and closes the window, "删除" deletes the selected strategy or category.
// The main window runs it to manage, a chart pane to pick a strategy.
#pragma once

#include <QDialog>

#include <string>

#include "store/policy_tree_model.h"

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

class CPolicyManager2Dlg : public QDialog {
 public:
  // The logged-in user's tree, read now; `services` as
  // PolicyTreeModel::UserServices gives them when not set.
  explicit CPolicyManager2Dlg(QWidget* parent = nullptr, PolicyTreeServices services = {});
  // The picked strategy's name; "" when nothing was picked.
  std::string GetSelectedName() const { return m_selectedName; }
  const PolicyTreeModel& Model() const { return m_model; }
  QTreeWidget* Tree() const { return m_tree; }

  // A double click on the selected item (the tree's own double click lands here).
  void OnDblClick();
  // "删除" on the selected item.
  void OnDelete();

 private:
  // Shows the model's nodes, every item expanded, `select` selected.
  void Refill(const PolicyTreePath& select);
  PolicyTreePath SelectedPath() const;

  PolicyTreeModel m_model;
  PolicyTreeServices m_services;
  std::string m_selectedName;
  QTreeWidget* m_tree = nullptr;
  QPushButton* m_delete = nullptr;
};
