/*
 * A read-only table that selects whole rows and remembers the texts of the row last clicked.
 * SetColumns has to come first, because PutRow makes one cell for each column that exists. On a
 * left click the row's texts are stored and then the callback is told.
 */
#include "ui/report_list.h"

#include <QMouseEvent>

CReportList::CReportList(QWidget* parent) : QTableWidget(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CReportList::SetColumns(const std::vector<std::string>& titles, const std::vector<int>& widths,
                             Qt::Alignment align) {
  setColumnCount(static_cast<int>(titles.size()));
  for (int c = 0; c < columnCount(); ++c) {
    auto* header = new QTableWidgetItem(QString::fromStdString(titles[static_cast<std::size_t>(c)]));
    header->setTextAlignment(align | Qt::AlignVCenter);
    setHorizontalHeaderItem(c, header);
    // A column without a width, or with a negative one, keeps the table's default: three titles
    // with widths {80, -1} set only column 0.
    const int width = static_cast<std::size_t>(c) < widths.size() ? widths[static_cast<std::size_t>(c)] : -1;
    if (width >= 0) setColumnWidth(c, width);
  }
}

void CReportList::PutRow(int index, const Row& row, Qt::Alignment align) {
  insertRow(index);
  for (int c = 0; c < columnCount(); ++c) {
    // A short row is filled up with empty cells; texts beyond the last column are dropped.
    const std::string text = static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : std::string();
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(align);
    setItem(index, c, item);
  }
}

void CReportList::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first, so its own handling of the click is done before the callback runs.
  QTableWidget::mouseReleaseEvent(event);
  // rowAt() is -1 below the last row; that click is recorded too, with empty texts.
  if (event->button() == Qt::LeftButton) RecordClick(rowAt(event->position().toPoint().y()));
}

void CReportList::RecordClick(int row) {
  auto textAt = [this](int r, int c) {
    const QTableWidgetItem* it = (r >= 0 && c < columnCount()) ? item(r, c) : nullptr;
    return it ? it->text().toStdString() : std::string();
  };
  m_nClickedRow = row;
  m_strClickedFirst = textAt(row, 0);
  m_vecClickedTexts.clear();
  for (int c = 0; c < ClickColumnCount(); ++c) m_vecClickedTexts.push_back(textAt(row, c));
  // Called last, when all the click fields describe the new row.
  if (m_onClick) m_onClick();
}
