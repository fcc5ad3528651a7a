/*
 * Fills a table from texts and records what a left click hit, for the owner to read back.
 * SetListData sets up the columns and passes the rows on to FillRows; the release of the left
 * button goes through mouseReleaseEvent to OnNMClick, which stores the row and its texts and then
 * calls the handler.
 */
#include "foundation/ui/common_oper_list.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {

// The caller passes the new item on to the table, which then owns and deletes it.
QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  item->setTextAlignment(Qt::AlignCenter);
  return item;
}

}  // namespace

CCommonOperList::CCommonOperList(QWidget* parent) : QTableWidget(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  QPalette p = palette();
  p.setColor(QPalette::Text, Qt::white);
  setPalette(p);
}

int CCommonOperList::SetListData(const std::vector<std::string>& headers, const std::vector<Row>& rows) {
  m_vecHeaders = headers;
  if (m_vecWidths.size() != headers.size()) return -1;
  setColumnCount(static_cast<int>(headers.size()));
  for (int c = 0; c < columnCount(); ++c) {
    setHorizontalHeaderItem(c, Cell(headers[static_cast<std::size_t>(c)]));
    setColumnWidth(c, m_vecWidths[static_cast<std::size_t>(c)]);
  }
  FillRows(rows);
  return 0;
}

int CCommonOperList::FillRows(const std::vector<Row>& rows) {
  setUpdatesEnabled(false);
  setRowCount(0);
  for (const Row& row : rows) {
    // Each row goes in above the earlier ones, so A, B, C is shown as C, B, A.
    insertRow(0);
    setItem(0, 0, Cell(row.empty() ? std::string() : row[0]));
    // A row with fewer texts than columns is filled up with empty cells; surplus texts are
    // ignored.
    for (int c = 1; c < columnCount(); ++c) {
      setItem(0, c, Cell(static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : std::string()));
    }
  }
  setUpdatesEnabled(true);
  return 0;
}

void CCommonOperList::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  // rowAt gives -1 below the last row, and that click is recorded too, with empty texts.
  if (event->button() == Qt::LeftButton) OnNMClick(rowAt(event->position().toPoint().y()));
}

void CCommonOperList::OnNMClick(int row) {
  auto textAt = [this](int r, int c) {
    const QTableWidgetItem* it = (r >= 0 && c < columnCount()) ? item(r, c) : nullptr;
    return it ? it->text().toStdString() : std::string();
  };
  m_nClickedRow = row;
  m_strClickedFirst = textAt(row, 0);
  m_vecClickedTexts.clear();
  for (std::size_t c = 0; c < m_vecHeaders.size(); ++c) m_vecClickedTexts.push_back(textAt(row, static_cast<int>(c)));
  // Comes last, so the handler already reads the new click.
  if (m_onClick) m_onClick();
}
