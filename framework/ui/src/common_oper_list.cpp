/*
 * A white-on-palette, headerless list of centred texts, filled anew from vectors on each call.
 */
#include "ui/common_oper_list.h"

#include <QHeaderView>

CCommonOperList::CCommonOperList(QWidget* parent) : CReportList(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  QPalette p = palette();
  p.setColor(QPalette::Text, Qt::white);
  setPalette(p);
}

int CCommonOperList::SetListData(const std::vector<std::string>& headers, const std::vector<Row>& rows) {
  m_vecHeaders = headers;
  // On a mismatch the new headers are kept, but columns and rows stay as they were.
  if (m_vecWidths.size() != headers.size()) return -1;
  SetColumns(headers, m_vecWidths, Qt::AlignCenter);
  FillRows(rows);
  return 0;
}

int CCommonOperList::FillRows(const std::vector<Row>& rows) {
  setUpdatesEnabled(false);
  setRowCount(0);
  // Index 0 each time: rows A, B, C end up as C, B, A.
  for (const Row& row : rows) PutRow(0, row, Qt::AlignCenter);
  setUpdatesEnabled(true);
  return 0;
}
