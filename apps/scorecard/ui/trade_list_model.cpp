/*
 * Answers the view's questions about size, cells and headers straight from the results object and
 * keeps no rows of its own. Whoever changes those results has to call Reset, since nothing here
 * notices a change.
 */
#include "trade_list_model.h"

#include <QBrush>
#include <QColor>

#include "scorecard/logic/result_views.h"

namespace {

// Takes red from bits 16 to 23, green from 8 to 15 and blue from the low byte, ignoring the top
// byte: 0xFF8000 gives 255, 128, 0.
QColor Colour(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// Only a reference is kept, so the results must outlive the model.
TradeListModel::TradeListModel(const ResultViews& results, QObject* parent)
    : QAbstractTableModel(parent), m_results(results) {}

void TradeListModel::Reset() {
  // The pair encloses no work: it makes attached views drop their indexes and selection and ask
  // for counts and cells again.
  beginResetModel();
  endResetModel();
}

int TradeListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells in a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(m_results.TradeRowCount());
}

int TradeListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ResultViews::TradeHeaders().size());
}

QVariant TradeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole: {
      const TradeCellView cell = m_results.TradeCell(static_cast<std::size_t>(index.row()), index.column());
      return QString::fromStdString(cell.text);
    }
    case Qt::ForegroundRole:
      return QBrush(Colour(m_results.TradeCell(static_cast<std::size_t>(index.row()), index.column()).colour));
    case Qt::BackgroundRole:
      return QBrush(Colour(m_results.TradeCell(static_cast<std::size_t>(index.row()), index.column()).background));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
      return {};
  }
}

QVariant TradeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Rejects sections outside the header list before it is indexed below.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(ResultViews::TradeHeaders()[static_cast<std::size_t>(section)]);
  if (role == Qt::BackgroundRole) return QBrush(Colour(kResultHeaderBackground));
  return {};
}
