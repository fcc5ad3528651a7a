// The pane "系统函数": every built-in function of the strategy language,
// grouped by category in a two-column grid (name, comment) with a
// description area of seven rows below it. A double-click on a function's
// name posts its prototype to the main window (message 1144) for the active
// code view; the context menu copies a function's description and expands or
// collapses every category. What it shows is `SystemFunctionTree`'s
// (editor/shell/system_function_tree.h); the widgets only show it.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "editor/shell/system_function_tree.h"

class QMenu;
class QPlainTextEdit;

// The function panes' common look: a two-column grid without a header, rows
// selected whole, nothing editable; and the read-only description area of
// seven rows below it.
void PropGrid_SetUp(QTreeWidget& grid);
QPlainTextEdit* PropGrid_MakeDescriptionArea(QWidget* parent);

// The grid: category rows (first column spanned) holding function rows.
class SysFuncPropGridCtrl : public QTreeWidget {
 public:
  explicit SysFuncPropGridCtrl(QWidget* parent = nullptr);

  // Called on a double-click on a function's name; false stops the grid's
  // own handling of the double-click.
  std::function<bool(QTreeWidgetItem*)> m_onNameDoubleClick;
  // Called with the chosen entry (1 复制代码, 2 全部展开, 3 全部收起) and the
  // row under the menu's point (or null).
  std::function<void(int, QTreeWidgetItem*)> m_onMenuChoice;
  // The context menu of the last right click, while it is open.
  QMenu* ContextMenu() const { return m_menu; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QPointer<QMenu> m_menu;
};

class CSystemFuncPropertiesWnd : public QDockWidget {
 public:
  // Creates the pane and fills it from the published system function list
  // ("系统函数读取出错！" when that is empty); answers "get_system_func".
  explicit CSystemFuncPropertiesWnd(QWidget* parent = nullptr);
  ~CSystemFuncPropertiesWnd() override;

  SysFuncPropGridCtrl* Grid() const { return m_grid; }
  QPlainTextEdit* DescriptionArea() const { return m_description; }
  const SystemFunctionTree& Tree() const { return m_tree; }

  // The "get_system_func" answer: the name of every function shown.
  void InitFuncProp(std::vector<std::string>& names);
  // Command 154 and the menu's 全部展开 (true) / 全部收起 (false).
  void ExpandAll(bool expand);
  // The menu's 复制代码 on a row: a function's description onto the clipboard.
  void CopyCode(QTreeWidgetItem* item);
  // A double-click on a function's name: its prototype to the main window.
  bool InsertPrototype(QTreeWidgetItem* item);

 private:
  void FillGrid();
  void ShowDescription(QTreeWidgetItem* item);

  SystemFunctionTree m_tree;
  SysFuncPropGridCtrl* m_grid = nullptr;
  QPlainTextEdit* m_description = nullptr;
};
