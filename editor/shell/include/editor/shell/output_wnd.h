// The build output pane docked at the bottom of the editor's main frame: one
// tab "生成" holding the list of the compiler's and the build's messages
// (COutputList), newest on top. A double click on a message goes to its line
// in the strategy's window, opening the strategy when it is not open; the
// list's context menu offers copy, clear and hide. The rows and what a click
// does are `OutputRows`' (editor/shell/output_rows.h); the widgets only show them.
#pragma once

#include <QDockWidget>
#include <QMenu>
#include <QPointer>

#include "editor/shell/output_rows.h"
#include "ui/report_list.h"

class QTabWidget;

class COutputList : public CReportList {
 public:
  COutputList(OutputRows& rows, OutputTarget& target, QWidget* parent = nullptr);

  // Lists the rows again from `OutputRows`.
  void Refill();
  // Puts row `index` of `OutputRows` into the list at that index.
  void PutListRow(int index);
  // The context menu of the last right click, while it is open.
  QMenu* ContextMenu() const { return m_menu; }

  void OnEditCopy();   // 57634: only says "复制输出"; nothing is copied
  void OnEditClear();  // 57632: every row goes
  void OnViewOutput(); // 149: the pane that holds the list hides

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  OutputRows& m_rows;
  OutputTarget& m_target;
  QPointer<QMenu> m_menu;
};

class COutputWnd : public QDockWidget {
 public:
  explicit COutputWnd(OutputTarget& target, QWidget* parent = nullptr);

  // Empties the list, then shows the report's rows top first as given.
  void ShowReport(const BuildReport& report);
  // One message on top of the others.
  void InsertRow(const OutputRow& row);
  void Clear();

  COutputList* List() const { return m_list; }
  QTabWidget* Tabs() const { return m_tabs; }
  const OutputRows& Rows() const { return m_rows; }

 private:
  OutputRows m_rows;
  QTabWidget* m_tabs = nullptr;
  COutputList* m_list = nullptr;
};
