// The pane "用户代码": the user's snippets and the server's common code in two
// groups of a two-column grid (title, description) with a description area
// of seven rows that shows the selected snippet's code.
//
// - A double-click on a snippet's title sends its code to the main window
//   (message 1144, the text carried by value) for the active code view.
// - The menu on a snippet: 复制代码; on the user's snippets also 添加, 修改,
//   删除 (without a question), each followed by its server task; none on a
//   group row. The pane's own menu (a right click on its title bar):
//   全部展开, 全部收起.
// - Typed characters never reach the grid. The pane rebuilds itself on
//   "update_user_func" and after its own delete.
// What it shows is UserCodeTree's; the widgets only show it. Window thread.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

#include "library/code_segments_host.h"
#include "library/user_code_tree.h"

class QMenu;
class QPlainTextEdit;

class CUserFuncPropGridCtrl : public QTreeWidget {
 public:
  explicit CUserFuncPropGridCtrl(QWidget* parent = nullptr);

  std::function<void(QTreeWidgetItem*)> m_onNameDoubleClick;
  std::function<void(UserCodeMenu, const QString& title)> m_onMenuChoice;
  QMenu* ContextMenu() const { return m_menu; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointer<QMenu> m_menu;
};

class CUserFuncPropertiesWnd : public QDockWidget {
 public:
  CUserFuncPropertiesWnd(CodeSegmentsHost& host, QWidget* parent = nullptr);

  CUserFuncPropGridCtrl* Grid() const { return m_grid; }
  QPlainTextEdit* DescriptionArea() const { return m_description; }
  const UserCodeTree& Tree() const { return m_tree; }
  // The pane's own menu (全部展开, 全部收起) while it is open.
  QMenu* PaneMenu() const { return m_paneMenu; }

  // Clears the grid and builds both groups again.
  void Rebuild();
  void ExpandAll(bool expand);
  void OnMenuChoice(UserCodeMenu choice, const QString& title);
  void InsertCode(const QString& title);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void FillGrid();

  CodeSegmentsHost& m_host;
  UserCodeTree m_tree;
  CUserFuncPropGridCtrl* m_grid = nullptr;
  QPlainTextEdit* m_description = nullptr;
  QPointer<QMenu> m_paneMenu;
};
