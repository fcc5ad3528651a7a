// CSearchFndDlg: the page "查找函数" of the function finder: a search box, a
// result grid (CReGridCtrl, no header, two columns) and a read-only preview.
// Every change of the box searches again (FunctionSearch); the copies of the
// snippets and system functions are taken when the page is made and each
// time it is shown.
//
// - A left press on a snippet's title: the preview shows the title,
//   "\r\n\r\n" and the snippet's code.
// - A right press on column 0 selects the row and offers "复制代码", which
//   copies the snippet's code to the clipboard.
// - A double-click: the snippet's code, or the function's declaration, goes
//   to the main window (message 1144, the text carried by value) for the
//   active code view; a text that is neither inserts nothing.
// - The preview's own menu: "复制" copies its selected text.
// The grid's clicks come as its 15001 notices on the window bus. Window thread.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "library/function_search.h"

class CReGridCtrl;
class CodeSegmentsManager;
class QLineEdit;
class QTextEdit;

class CSearchFndDlg : public QWidget {
 public:
  // `snippets` may be null (no snippet store: functions only).
  explicit CSearchFndDlg(CodeSegmentsManager* snippets, QWidget* parent = nullptr);
  ~CSearchFndDlg() override;

  // The search of the box's text, shown in the grid.
  void OnEnChangeSfdEditSearch();
  void RefreshList();
  // Takes the snippet and function copies again.
  void TakeCopies();

  QLineEdit* SearchEdit() const { return m_search; }
  CReGridCtrl* Grid() const { return m_grid; }
  QTextEdit* Preview() const { return m_preview; }
  const FunctionSearch& Search() const { return m_model; }
  // The grid's menu and the preview's, while one is open.
  QMenu* ContextMenu() const { return m_menu; }
  QMenu* PreviewMenu() const { return m_previewMenu; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnGridNotice(int code, QPoint client);
  void LayOut();

  CodeSegmentsManager* m_snippets;
  FunctionSearch m_model;
  QLineEdit* m_search = nullptr;
  CReGridCtrl* m_grid = nullptr;
  QTextEdit* m_preview = nullptr;
  QPointer<QMenu> m_menu;
  QPointer<QMenu> m_previewMenu;
  bool m_initialised = false;
};
