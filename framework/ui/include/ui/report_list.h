// What the report-style lists of texts share (the operation list, the
// message-centre list): columns of a title, width and alignment, rows put in
// from vectors of texts, and the record of the last click (its row, -1 below
// the rows; that row's first text and its text of every column).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QTableWidget>

class CReportList : public QTableWidget {
 public:
  using Row = std::vector<std::string>;

  explicit CReportList(QWidget* parent = nullptr);

  int ClickedRow() const { return m_nClickedRow; }
  const std::string& ClickedFirstText() const { return m_strClickedFirst; }
  const Row& ClickedRowTexts() const { return m_vecClickedTexts; }
  // Called after each click has been recorded.
  void SetClickHandler(std::function<void()> handler) { m_onClick = std::move(handler); }

 protected:
  // Column i gets title i and width i (a width below 0 keeps the default).
  void SetColumns(const std::vector<std::string>& titles, const std::vector<int>& widths, Qt::Alignment align);
  // A row at `index`: its first text as the item, the others in the columns
  // after it (missing texts empty).
  void PutRow(int index, const Row& row, Qt::Alignment align);
  // Records the click on `row` (-1: none) and tells the click handler.
  void RecordClick(int row);
  // How many column texts a click records.
  virtual int ClickColumnCount() const { return columnCount(); }

  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int m_nClickedRow = -1;
  std::string m_strClickedFirst;
  Row m_vecClickedTexts;
  std::function<void()> m_onClick;
};
