// CSelectContractDlg: the single-contract picker window "合约选择" (search box,
// exchange tree, list, kind boxes) over a ContractPickerModel. It shows the
// model and forwards the user's acts to it; confirming closes it with IDOK or,
// for a picker that does not close, sends message 15001 (code 22, the
// {name, code} pair as payload) to its notify window. Window thread only.
#pragma once

#include <memory>

#include <QDialog>

#include "picker/contract_picker_model.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSelectContractDlg : public QDialog {
 public:
  // A picker over a fresh snapshot of the service; the fourth argument is
  // ignored (the window has no owner).
  CSelectContractDlg(int listMode, bool resolveAlias, bool closeOnOk, QWidget* ignored = nullptr,
                     PickerBuild build = PickerBuild::Terminal);
  // A picker over a model built by the caller.
  explicit CSelectContractDlg(std::unique_ptr<ContractPickerModel> model);
  ~CSelectContractDlg() override;

  // A letter key 'A'..'Z' put into the search box (lower case) when the window shows.
  void SetInitialKey(int key) { m_model->SetInitialKey(key); }
  // Where message 15001 goes when confirming does not close the window.
  void SetNotifyWindow(QObject* window) { m_notify = window; }
  ContractNameCode GetSelectedContract() const { return m_model->GetSelectedContract(); }
  ContractPickerModel& Model() { return *m_model; }

  QLineEdit* SearchBox() const { return m_search; }
  QListWidget* ListBox() const { return m_list; }
  QTreeWidget* TreeBox() const { return m_tree; }
  QCheckBox* KindBox(PickerKind kind) const { return m_boxes[static_cast<int>(kind)]; }
  QPushButton* OkButton() const { return m_ok; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void ShowTree();
  void ShowModel();
  void OnTreeItem(QTreeWidgetItem* item);
  void OnConfirm();
  void OnTreeMenu(const QPoint& at);

  std::unique_ptr<ContractPickerModel> m_model;
  QObject* m_notify = nullptr;
  bool m_showing = false;  // the window is copying the model: its own signals are not acts
  bool m_started = false;
  bool m_keepInitial = false;  // the opening letter is in the search box, not yet focused
  QLineEdit* m_search = nullptr;
  QTreeWidget* m_tree = nullptr;
  QListWidget* m_list = nullptr;
  QCheckBox* m_boxes[6] = {};
  QPushButton* m_ok = nullptr;
};
