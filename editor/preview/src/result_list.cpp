// ResultListModel, ResultListView: see result_list.h.
#include "preview/result_list.h"

#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>

namespace {

QColor Colour(gdi::COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

}  // namespace

// Row 0 of the tabs is the heading, so the model has one row fewer, and model row r reads Cell row
// r + 1. The table is flat: a valid parent has no children.
int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_tabs.RowCount() - 1;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_tabs.ColumnCount();
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(m_tabs.Cell(index.row() + 1, index.column()).text);
    case Qt::BackgroundRole: return Colour(m_tabs.Cell(index.row() + 1, index.column()).background);
    case Qt::ForegroundRole: {
      const ResultCell cell = m_tabs.Cell(index.row() + 1, index.column());
      // An empty QVariant leaves the choice of text colour to the view.
      return cell.colour ? QVariant(Colour(*cell.colour)) : QVariant();
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignCenter);
    default: return {};
  }
}

// The column titles come from Cell row 0, the row that data skips.
QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(m_tabs.Cell(0, section).text);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
  return {};
}

// The model is a child of the view, so Qt deletes it along with the view.
ResultListView::ResultListView(const ResultTabs& tabs, QWidget* parent)
    : QTableView(parent), m_tabs(tabs), m_model(new ResultListModel(tabs, this)) {
  setObjectName("listGrid");
  setModel(m_model);
  verticalHeader()->hide();
  // Fixed sections keep every row at the height set below, so Qt does not resize rows to their
  // contents.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(22);
  horizontalHeader()->setDefaultSectionSize(30);
  horizontalHeader()->setStyleSheet("QHeaderView::section { background: rgb(233,236,217); border: 0px; "
                                    "border-right: 1px solid rgb(200,200,200); border-bottom: 1px solid rgb(200,200,200); }");
  setTextElideMode(Qt::ElideRight);
  setWordWrap(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Has to run after the tabs switch to another table, since that can change the number of rows and
// columns. The model is refreshed first, so that the header has its new sections before widths are
// set on them. The text is measured with the view's own font, as the widths depend on it.
void ResultListView::LayOut() {
  m_model->Refresh();
  const QFontMetrics metrics(font());
  const std::vector<int> widths =
      m_tabs.ColumnWidths([&metrics](const std::string& t) { return metrics.horizontalAdvance(QString::fromStdString(t)); });
  for (std::size_t c = 0; c < widths.size(); ++c) setColumnWidth(static_cast<int>(c), widths[c]);
  if (m_tabs.RowCount() >= 1) horizontalHeader()->setFixedHeight(ResultTabs::HeaderHeight(metrics.height()));
  viewport()->update();
}
