// A report-style list that shows a small table handed over as texts and
// tells its owner which row the user clicked and what that row holds (the
// network-status window's server list). No column header, one full-row
// selection, centred columns, white text (the owner gives the background).
#pragma once

#include <string>
#include <vector>

#include "ui/report_list.h"

class CCommonOperList : public CReportList {
 public:
  explicit CCommonOperList(QWidget* parent = nullptr);

  // Column widths in pixels, one per column, set before SetListData.
  void SetColumnWidths(std::vector<int> widths) { m_vecWidths = std::move(widths); }
  // The columns and the rows: 0, or -1 when the widths and the headers differ
  // in number (then no column and no row is shown).
  int SetListData(const std::vector<std::string>& headers, const std::vector<Row>& rows);
  // Replaces every row; the last row handed over is shown at the top.
  int FillRows(const std::vector<Row>& rows);

 protected:
  // A click records the text of every header, even when no column is shown.
  int ClickColumnCount() const override { return static_cast<int>(m_vecHeaders.size()); }

 private:
  std::vector<std::string> m_vecHeaders;
  std::vector<int> m_vecWidths;
};
