// Stand-in of the build output pane until editor/shell's COutputWnd is on
// main: the same interface, rows newest first, double-click to the line.
#pragma once

#include <QDockWidget>

#include <string>

#include "documents/strategy_document.h"

class QTreeWidget;

class OutputTarget {
 public:
  virtual ~OutputTarget() = default;
  virtual bool IsOpen(const std::string& name) = 0;
  virtual int LineCount(const std::string& name) = 0;
  virtual void GoToLine(const std::string& name, int line) = 0;
  virtual void Activate(const std::string& name) = 0;
  virtual void Open(const std::string& name) = 0;
};

class COutputWnd : public QDockWidget {
 public:
  explicit COutputWnd(OutputTarget& target, QWidget* parent = nullptr);
  void ShowReport(const BuildReport& report);
  void InsertRow(const OutputRow& row);
  void Clear();

 private:
  OutputTarget& m_target;
  QTreeWidget* m_list;
};
