// The indicator chooser "设置常用指标": the catalogue's tree on the left, the
// working list of the selected category on the right, the buttons between.
// It shows and forwards; the lists and their rules are IndicatorChooser's.
// Window thread only; messages go through the prompt interface.
#pragma once

#include <QDialog>

#include "workspace/indicator_chooser.h"

class QListWidget;
class QPushButton;
class QTreeWidget;

class CSetUserIndicatorDlg : public QDialog {
 public:
  // Edits `chooser` (which must outlive the dialog); the tree is filled at once.
  explicit CSetUserIndicatorDlg(IndicatorChooser& chooser, QWidget* parent = nullptr);

  // The controls (tests drive them as a user does).
  QTreeWidget* Tree() const { return m_tree; }
  QListWidget* List() const { return m_list; }
  QPushButton* Button(const char* text) const;

 private:
  using RowEdit = std::string (IndicatorChooser::*)(const std::string&, int);
  // A row edit of the selected category; the list refilled with the moved
  // row selected (`shift` from the old row) when something changed.
  void RowCommand(RowEdit edit, int shift);
  std::string SelectedCategory() const;
  void FillTree();
  void FillList(const std::string& category, int select = -1);
  void Tell(const std::string& message);

  IndicatorChooser& m_chooser;
  QTreeWidget* m_tree = nullptr;
  QListWidget* m_list = nullptr;
};
