// A report-style list that shows a small table handed over as texts and
// tells its owner which row the user clicked and what that row holds (the
// network-status window's server list). No column header, one full-row
// selection, centred columns, white text (the owner gives the background).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QTableWidget>

class CCommonOperList : public QTableWidget {
 public:
  using Row = std::vector<std::string>;

  explicit CCommonOperList(QWidget* parent = nullptr);

  // Column widths in pixels, one per column, set before SetListData.
  void SetColumnWidths(std::vector<int> widths) { m_vecWidths = std::move(widths); }
  // The columns and the rows: 0, or -1 when the widths and the headers differ
  // in number (then no column and no row is shown).
  int SetListData(const std::vector<std::string>& headers, const std::vector<Row>& rows);
  // Replaces every row; the last row handed over is shown at the top.
  int FillRows(const std::vector<Row>& rows);

  // The last click: its row (-1 below the rows), that row's first text and
  // its text of every column (empty texts for -1).
  int ClickedRow() const { return m_nClickedRow; }
  const std::string& ClickedFirstText() const { return m_strClickedFirst; }
  const Row& ClickedRowTexts() const { return m_vecClickedTexts; }
  // Called after each click has been recorded.
  void SetClickHandler(std::function<void()> handler) { m_onClick = std::move(handler); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void OnNMClick(int row);

  std::vector<std::string> m_vecHeaders;
  std::vector<int> m_vecWidths;
  int m_nClickedRow = -1;
  std::string m_strClickedFirst;
  Row m_vecClickedTexts;
  std::function<void()> m_onClick;
};
