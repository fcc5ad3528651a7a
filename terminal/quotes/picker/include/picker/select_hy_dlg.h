// CSelectHYDlg: the multi-contract picker window "新建自选列表" (category tree,
// candidates, the ordered chosen names) over a MultiPickModel. Its owner sets
// the data model, the chosen pairs and optionally the maximum and the
// callback, then runs it; on IDOK ChosenPairs() holds the result. Enter in the
// search box does not confirm. Window thread only.
#pragma once

#include <memory>

#include <QDialog>

#include "picker/multi_pick_model.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSelectHYDlg : public QDialog {
 public:
  explicit CSelectHYDlg(QWidget* ignored = nullptr);
  ~CSelectHYDlg() override;

  // The owner's inputs; the data model must outlive the window. `userId` is
  // the owner of the recent-contracts file (the logged-in user by default).
  void SetData(const ContractPickerData* data, std::string userId = {});
  void SetChosenPairs(std::vector<ContractNameCode> pairs) { m_pairs = std::move(pairs); }
  void SetMaximum(int maximum) { m_maximum = maximum; }
  void SetCallback(MultiPickModel::Callback callback) { m_callback = std::move(callback); }
  const std::vector<ContractNameCode>& ChosenPairs() const { return m_pairs; }

  // Builds the model and fills the window (showing it does this too).
  void Start();
  MultiPickModel* Model() { return m_model.get(); }
  QLineEdit* SearchBox() const { return m_search; }
  QTreeWidget* TreeBox() const { return m_tree; }
  QListWidget* Candidates() const { return m_candidates; }
  QListWidget* ChosenList() const { return m_chosen; }
  // The button of that caption ("选入>>", "上移", "确定", ...), or nullptr.
  QPushButton* Button(const QString& caption) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTree();
  void ShowCandidates();
  void ShowChosen();
  void OnTreeItem(QTreeWidgetItem* item);

  const ContractPickerData* m_data = nullptr;
  std::string m_userId;
  std::vector<ContractNameCode> m_pairs;
  int m_maximum = MultiPickModel::kDefaultMaximum;
  MultiPickModel::Callback m_callback;
  std::unique_ptr<MultiPickModel> m_model;
  bool m_showing = false;
  QLineEdit* m_search = nullptr;
  QTreeWidget* m_tree = nullptr;
  QListWidget* m_candidates = nullptr;
  QListWidget* m_chosen = nullptr;
  std::vector<QPushButton*> m_buttons;
};
