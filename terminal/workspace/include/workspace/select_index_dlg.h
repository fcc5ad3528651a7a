// The strategy picker "指标": a tree of two roots, "下载的策略" and
// "自编的策略", holding the downloaded and the self-written strategies of the
// indicator catalogue by their display names, and under it the 说明 of the
// strategy selected (its catalogue description); OK or a double click on a
// strategy ends the dialog with its name, on a root it does nothing. The
// automatic-trading set-up opens it from its "选择策略" button; the dialog
// library builds the same picker over groups its caller passes (the
// constructor that takes them).
//
// SelectIndex_Roots is the plain rule the tree shows; the dialog only shows
// it. Window thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "foundation/indicators.h"

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// One root of the tree: its label and the display names under it.
struct SelectIndexRoot {
  std::string label;
  std::vector<std::string> strategies;
};

// The roots for the catalogue's groups: each group of kind 4 (downloaded)
// or 5 (self-written), in catalogue order, takes the next label of
// "下载的策略", "自编的策略"; an empty group still has its root. No more
// than two roots.
std::vector<SelectIndexRoot> SelectIndex_Roots(const std::vector<IndicatorEntry>& groups);

class CSelectIndexDlg : public QDialog {
 public:
  // A strategy's description by its display name ("" when it has none).
  using Describe = std::function<std::string(const std::string& displayName)>;
  static constexpr const char* kTitle = "指标";

  // The logged-in user's catalogue (File_GetAllIndicators), read when the dialog is made.
  explicit CSelectIndexDlg(QWidget* parent = nullptr);
  // The groups a caller passes (the dialog library); `describe` gives the
  // 说明 (default: the logged-in user's catalogue, File_GetIndicatorField).
  CSelectIndexDlg(std::vector<IndicatorEntry> groups, QWidget* parent, Describe describe = {});

  // The chosen strategy's display name; empty until OK on a strategy.
  const std::string& SelectedName() const { return m_strName; }
  // OK and the tree's double click: on a strategy its name is kept and the
  // dialog ends with QDialog::Accepted; on a root or nothing, nothing.
  void OnOK();

  QTreeWidget* Tree() const { return m_tree; }
  // The 说明 of the strategy selected (empty on a root).
  QPlainTextEdit* Description() const { return m_description; }

 private:
  void Build();
  void ShowDescription();

  std::vector<IndicatorEntry> m_groups;
  Describe m_describe;
  std::string m_strName;
  QTreeWidget* m_tree = nullptr;
  QPlainTextEdit* m_description = nullptr;
};
