// The recent-strategies rows (see recent_rows.h).
#include "editor/shell/recent_rows.h"

// Keeps the rows of a list and a mark for each, with row 0 as the header that marking and removing
// step over. SetRows puts in the rows and clears the marks together, so both have the same length,
// and the loops over the rows rely on that when they read a mark. MakeRows builds such a table
// from plain names, numbered from 1.
GridTable RecentRows::MakeRows(const std::vector<std::string>& names) {
  GridTable rows{{"", "序号", "策略名称"}};
  for (std::size_t i = 0; i < names.size(); ++i) rows.push_back({"", std::to_string(i + 1), names[i]});
  return rows;
}

void RecentRows::SetRows(GridTable rows) {
  m_rows = std::move(rows);
  m_checked.assign(m_rows.size(), false);
}

void RecentRows::SetChecked(int row, bool checked) {
  // The header and rows out of range are passed over without a word.
  if (row >= 1 && row < static_cast<int>(m_checked.size())) m_checked[row] = checked;
}

bool RecentRows::IsChecked(int row) const {
  return row >= 1 && row < static_cast<int>(m_checked.size()) && m_checked[row];
}

void RecentRows::CheckAll(bool checked) {
  for (int row = 1; row < static_cast<int>(m_checked.size()); ++row) m_checked[row] = checked;
}

// Adds marks and clears none; when several rows have the name, they are all marked.
void RecentRows::CheckRowsByName(const std::string& name) {
  for (int row = 1; row < static_cast<int>(m_rows.size()); ++row)
    if (NameOf(row) == name) m_checked[row] = true;
}

std::vector<std::string> RecentRows::GetCheckedNames() const {
  std::vector<std::string> names;
  for (int row = 1; row < static_cast<int>(m_rows.size()); ++row)
    if (m_checked[row]) names.push_back(NameOf(row));
  return names;
}

// The rows that stay keep their old numbers: with the second of three removed, 1 and 3 are left.
std::vector<std::string> RecentRows::RemoveCheckedRows() {
  if (m_rows.empty()) return {};
  GridTable kept{m_rows.front()};
  std::vector<std::string> removed;
  for (int row = 1; row < static_cast<int>(m_rows.size()); ++row) {
    if (m_checked[row])
      removed.push_back(NameOf(row));
    else
      kept.push_back({"", NumberOf(row), NameOf(row)});
  }
  // The indexes have shifted, so the old marks must go with the old rows.
  SetRows(std::move(kept));
  return removed;
}

std::string RecentRows::GetSelectedName(int row, int column) const {
  // A cell in the check column names no strategy, so it gives an empty string as a bad row does.
  if (row < 1 || row >= static_cast<int>(m_rows.size()) || column == kCheckColumn || column < 0) return {};
  return NameOf(row);
}

std::string RecentRows::NumberOf(int row) const {
  // The row is not tested here, so callers must pass one that exists. A row too short to have a
  // number falls back to its index.
  const GridRow& r = m_rows[row];
  return r.size() > kNumberColumn ? r[kNumberColumn] : std::to_string(row);
}

std::string RecentRows::NameOf(int row) const {
  const GridRow& r = m_rows[row];
  return r.size() > kNameColumn ? r[kNameColumn] : std::string();
}
