// The right list's model: a table model over a copy of the right rows whose
// cells are made while the view paints them (NoteRows::RightCell), so a
// refresh costs the rows that changed, not the rows shown. Row 0 of the
// rows is the header; the model's rows are the data rows.
#pragma once

#include <QAbstractTableModel>
#include <QFont>

#include "notelist/note_rows.h"

class NoteRightModel : public QAbstractTableModel {
 public:
  explicit NoteRightModel(QObject* parent = nullptr);

  // Takes the rows of a refresh. Same header: rows appended or removed at
  // the end change the row count, changed rows alone are announced as
  // changed; another header resets the model. Window thread.
  void SetRows(NoteRowTable rows);
  const NoteRowTable& Rows() const { return m_rows; }
  // How many data rows the last SetRows announced as changed (its count).
  int LastChangedRows() const { return m_nLastChanged; }
  void SetCellFont(const QFont& font) { m_font = font; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  NoteRowTable m_rows;
  QFont m_font;
  int m_nLastChanged = 0;
};
