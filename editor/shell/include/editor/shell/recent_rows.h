// RecentRows: the rows of the recent-strategies list without a window. Row 0
// is the header; each data row holds three texts: the check column (empty),
// the number, the strategy's name. The check marks live beside the texts.
// Window thread (it belongs to one list).
#pragma once

#include <string>
#include <vector>

#include "editor/shell/grid_table.h"

class RecentRows {
 public:
  static constexpr int kCheckColumn = 0;
  static constexpr int kNumberColumn = 1;
  static constexpr int kNameColumn = 2;

  // The header row and one row per name, numbered from 1.
  static GridTable MakeRows(const std::vector<std::string>& names);

  // New rows; every mark cleared.
  void SetRows(GridTable rows);
  const GridTable& Rows() const { return m_rows; }
  // Rows below the header.
  int DataRowCount() const { return m_rows.empty() ? 0 : static_cast<int>(m_rows.size()) - 1; }

  // The marks of the data rows (row from 1); other rows are never marked.
  void SetChecked(int row, bool checked);
  bool IsChecked(int row) const;
  void CheckAll(bool checked);
  // Marks every data row whose name is `name`.
  void CheckRowsByName(const std::string& name);
  // The names of the marked rows, top to bottom.
  std::vector<std::string> GetCheckedNames() const;

  // Drops the marked rows and gives their names (in row order). A row that
  // stays keeps its number: the numbers show gaps. Marks cleared.
  std::vector<std::string> RemoveCheckedRows();

  // The name of the row at (row, column) of a selection: "" for the header
  // row, the check column or a cell outside the rows.
  std::string GetSelectedName(int row, int column) const;

 private:
  std::string NameOf(int row) const;
  std::string NumberOf(int row) const;

  GridTable m_rows;
  std::vector<bool> m_checked;  // by row; row 0 never
};
