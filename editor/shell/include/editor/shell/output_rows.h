// The rows of the build output pane without its window: their order (the
// newest message on top), the texts of their four columns and what a double
// click on one does to the strategy windows, which it reaches through
// `OutputTarget`.
#pragma once

#include <string>
#include <vector>

#include "documents/strategy_document.h"

// The strategy windows as the output pane sees them, each known by its
// strategy's name (the document's title).
class OutputTarget {
 public:
  virtual ~OutputTarget() = default;
  virtual bool IsOpen(const std::string& name) = 0;
  // The lines of the open strategy's code view.
  virtual int LineCount(const std::string& name) = 0;
  // Puts the caret on `line` (1 the first line, as the pane shows it).
  virtual void GoToLine(const std::string& name, int line) = 0;
  // Brings the strategy's window to the top and gives its view the focus.
  virtual void Activate(const std::string& name) = 0;
  // Opens the strategy by name in a new window (not added to the recent list).
  virtual void Open(const std::string& name) = 0;
};

// The pane's columns: title and width in pixels, all left-aligned.
struct OutputColumn {
  const char* title;
  int width;
};
inline constexpr OutputColumn kOutputColumns[4] = {{"描述", 400}, {"行号", 50}, {"名称", 80}, {"类型", 80}};

class OutputRows {
 public:
  // What a double click did.
  enum class Jump { None, WentToLine, Activated, Opened };

  // One message at the top (index 0): the newest is listed first.
  void Insert(const OutputRow& row);
  // Empties the list, then lists the report's rows top first as given.
  void Show(const BuildReport& report);
  void Clear() { m_rows.clear(); }

  int Count() const { return static_cast<int>(m_rows.size()); }
  const OutputRow& At(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }
  // The four column texts of row `index`: description, line number in
  // decimal, strategy name, kind text.
  std::vector<std::string> Texts(int index) const;

  // The double click on row `index`: a strategy that is open goes to the
  // row's line when the line is one of its lines and comes to the top in
  // any case; one that is not open is opened without moving to the line.
  // A row index outside the list does nothing.
  Jump DoubleClick(int index, OutputTarget& target) const;

  // Kind 3 "策略指标", 4 "策略模型", any other nothing.
  static std::string KindText(int kind);

 private:
  std::vector<OutputRow> m_rows;  // top first
};
