// The right list's model: see note_right_model.h.
#include "notelist/note_right_model.h"

#include <QColor>

namespace {

// The red component sits in the lowest byte: 0x00102030 gives red 0x30, green 0x20 and blue 0x10.
QColor FromRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

NoteRightModel::NoteRightModel(QObject* parent) : QAbstractTableModel(parent) {}

// m_rows[0] is the header, so model row r is m_rows[r + 1] and a table of 6 rows counts 5. A valid
// parent gets 0 because the table is flat, with no children under a cell.
int NoteRightModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || m_rows.empty() ? 0 : static_cast<int>(m_rows.size()) - 1;
}

int NoteRightModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || m_rows.empty() ? 0 : static_cast<int>(m_rows[0].size());
}

// Replaces the table while telling views as little as possible. A first, empty or differently
// headed table causes a full reset; otherwise only differing rows are announced. m_nLastChanged
// then counts rewritten rows, not those added or removed at the end.
void NoteRightModel::SetRows(NoteRowTable rows) {
  m_nLastChanged = 0;
  if (m_rows.empty() || rows.empty() || rows[0] != m_rows[0]) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    m_nLastChanged = rowCount();
    return;
  }
  const int oldCount = rowCount();
  const int newCount = rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
  const int common = std::min(oldCount, newCount);
  // Runs of changed rows among those both tables hold.
  std::vector<std::pair<int, int>> runs;
  for (int r = 0; r < common; ++r) {
    if (m_rows[r + 1] == rows[r + 1]) continue;
    // Extends the last run when this row directly follows it. Changed rows 1, 2 and 4 become runs
    // {1, 2} and {4, 4}: two signals, with a count of 3.
    if (!runs.empty() && runs.back().second == r - 1) runs.back().second = r;
    else runs.emplace_back(r, r);
  }
  // Rows come and go at the tail only, so the run indexes found above stay valid. Qt requires the
  // data to change between the begin and end calls, so that the row count matches what was
  // announced.
  if (newCount < oldCount) {
    beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
    m_rows.resize(rows.size());
    endRemoveRows();
  } else if (newCount > oldCount) {
    beginInsertRows(QModelIndex(), oldCount, newCount - 1);
    m_rows.resize(rows.size());
    for (int r = oldCount; r < newCount; ++r) m_rows[r + 1] = std::move(rows[r + 1]);
    endInsertRows();
  }
  for (const auto& [first, last] : runs) {
    for (int r = first; r <= last; ++r) m_rows[r + 1] = std::move(rows[r + 1]);
    m_nLastChanged += last - first + 1;
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
  }
}

// Text and colours come from NoteRows::RightCell, which counts the header as row 0, hence the + 1.
QVariant NoteRightModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole: {
      const NoteCellLook look = NoteRows::RightCell(m_rows, index.row() + 1, index.column());
      return QString::fromStdString(look.text);
    }
    case Qt::ForegroundRole:
      return FromRef(NoteRows::RightCell(m_rows, index.row() + 1, index.column()).textColor);
    case Qt::BackgroundRole:
      return FromRef(NoteRows::RightCell(m_rows, index.row() + 1, index.column()).background);
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    case Qt::FontRole:
      return m_font;
    default:
      return {};
  }
}

// Titles are served for the horizontal header only, and a section outside the header row yields an
// empty value.
QVariant NoteRightModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || m_rows.empty() || section < 0 ||
      section >= static_cast<int>(m_rows[0].size()))
    return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(m_rows[0][section]);
  if (role == Qt::FontRole) return m_font;
  return {};
}
