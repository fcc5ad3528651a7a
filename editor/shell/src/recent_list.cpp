// The recent-strategies list (see recent_list.h).
#include "editor/shell/recent_list.h"

#include <QResizeEvent>

namespace grid = Utils2::GridCtrlHelper;

// Shows strategy names in a grid with a check box in each data row, while m_rows holds the rows
// and their marks. Create fetches the rows through m_fnGetRows, so that callback has to be set
// first, and Fill builds the cells. Marks go both ways: a click on a box writes to m_rows, and
// CheckAll and CheckRowsByName change m_rows and then have ShowMarks copy the marks to the boxes.
CDlgRecentOpenedList::CDlgRecentOpenedList(QWidget* parent) : QWidget(parent), m_grid(new CCbGridCtrl(this)) {
  setObjectName("CDlgRecentOpenedList");
  m_grid->setObjectName("recentGrid");
}

bool CDlgRecentOpenedList::Create(QWidget* parent) {
  if (parent && parent != parentWidget()) setParent(parent);
  GridTable rows;
  if (m_fnGetRows) rows = m_fnGetRows();
  if (rows.empty()) return false;  // the header row must be there
  m_rows.SetRows(std::move(rows));
  grid::InitGrid(m_grid, this, QRect());
  m_grid->clear();
  grid::SetVirtualMode(m_grid, false);
  m_grid->clearSelection();
  // The grid gets the address of the table inside m_rows, so the rows are put in place first.
  grid::BindTable(m_grid, &m_rows.Rows());
  Fill();
  // m_fnOnDblClk is looked up at each double click, so it may be set after Create.
  m_grid->m_fnDblClk = [this] {
    if (m_fnOnDblClk) m_fnOnDblClk();
  };
  m_grid->setGeometry(rect());
  return true;
}

void CDlgRecentOpenedList::Fill() {
  const GridTable& rows = m_rows.Rows();
  m_grid->clear();
  m_grid->SetFixedRowCount(1);
  grid::SetRowCount(m_grid, static_cast<int>(rows.size()));
  // front() needs the header row to be there; both callers test for an empty table before they
  // call.
  grid::SetColumnCount(m_grid, static_cast<int>(rows.front().size()));
  grid::SetColumnWidths(m_grid, {40, 40, 280});
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) grid::SetRowTexts(m_grid, row, rows[row]);
  // A fresh, unmarked check box in every data row.
  for (int row = 1; row < static_cast<int>(rows.size()); ++row) {
    m_grid->SetCellType<CCbGridCellCheck>(row - 1, RecentRows::kCheckColumn);
    auto* box = static_cast<CCbGridCellCheck*>(m_grid->item(row - 1, RecentRows::kCheckColumn));
    // The box is asked for its row at the click. The 1 added is the header: table row 0 is row 1
    // of m_rows.
    box->m_fnOnClick = [this, box] { m_rows.SetChecked(box->row() + 1, box->GetCheck()); };
  }
  grid::RefreshFromTable(m_grid);
  m_grid->viewport()->update();
}

void CDlgRecentOpenedList::ShowMarks() {
  for (int row = 1; row <= m_rows.DataRowCount(); ++row)
    if (auto* box = dynamic_cast<CCbGridCellCheck*>(m_grid->item(row - 1, RecentRows::kCheckColumn)))
      box->SetCheck(m_rows.IsChecked(row));
  m_grid->viewport()->update();
}

void CDlgRecentOpenedList::CheckAll(bool checked) {
  m_rows.CheckAll(checked);
  ShowMarks();
}

void CDlgRecentOpenedList::CheckRowsByName(const std::string& name) {
  m_rows.CheckRowsByName(name);
  ShowMarks();
}

// The refill gives unmarked boxes, which agrees with m_rows, where the removal clears the marks.
// The callback is told even when no row was checked, with an empty list.
int CDlgRecentOpenedList::RemoveCheckedRows() {
  const std::vector<std::string> removed = m_rows.RemoveCheckedRows();
  if (!m_rows.Rows().empty()) Fill();
  if (m_fnOnRowsDeleted) m_fnOnRowsDeleted(removed);
  return 0;
}

std::string CDlgRecentOpenedList::GetSelectedName() const {
  const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
  if (ranges.isEmpty()) return {};
  const QTableWidgetSelectionRange& last = ranges.back();
  // The last range counts, by its bottom right cell. With one fixed row, table row 2 becomes row 3
  // of m_rows.
  return m_rows.GetSelectedName(last.bottomRow() + m_grid->GetFixedRowCount(), last.rightColumn());
}

void CDlgRecentOpenedList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_grid->setGeometry(0, 0, event->size().width(), event->size().height());
}
