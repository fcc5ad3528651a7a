// The grid kit the terminal's lists are built on: a Qt table whose column
// header is its one fixed row, with cells that may be of their own kind
// (CGridCell subclasses draw themselves, choose their editor and react to
// clicks), an editable switch, read-only cells, and notifications to the
// parent window through the window bus.
//
// Coordinates: the grid's client area is the whole widget (it has no frame),
// the fixed row at its top, the cells below it.
#pragma once

#include <cstdint>

#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "canvas/canvas.h"

class CGridCtrl;
class CGridDelegate;

// The grid's notification to its parent (WM_NOTIFY).
constexpr int WND_GRID_NOTIFY = 0x004E;

// What a grid notification carries: the cell it is about.
struct NM_GRIDVIEW {
  int iRow = -1;
  int iColumn = -1;
  int code = 0;
};

// A cell of its own kind. The grid's delegate asks it to draw, to make its
// editor and where to put it; the grid hands it clicks on it.
class CGridCell : public QTableWidgetItem {
 public:
  CGridCell() : QTableWidgetItem(UserType) {}
  explicit CGridCell(const QString& text) : QTableWidgetItem(text, UserType) {}

  CGridCtrl* Grid() const;

  // Draws the cell into `option.rect` (viewport coordinates): as any cell,
  // its text in GetTextRect.
  virtual void Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const CGridDelegate& delegate);
  // Where the text goes inside the cell (the cell less its margins).
  virtual QRect GetTextRect(const QRect& cell) const;
  // The editor over the cell; nullptr: the grid's usual line edit.
  virtual QWidget* Edit(QWidget* parent, const QStyleOptionViewItem& option);
  // Where the editor sits inside the cell.
  virtual QRect EditRect(const QRect& cell) const { return cell; }
  // A left press, and a double-click, at a point relative to the cell's top
  // left. A double-click the cell took does not start editing.
  virtual void OnClickDown(QPoint relative);
  virtual bool OnDblClick(QPoint relative);
};

// Draws the cells, asks cells of their own kind for editors; an editor
// marked with the property "gridCellKeys" takes Tab, Enter and Esc itself.
class CGridDelegate : public QStyledItemDelegate {
 public:
  explicit CGridDelegate(CGridCtrl& grid);

  // The cell as the grid draws any cell (background, selection, focus), its
  // text laid into `textRect`.
  void PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                 const QRect& textRect) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  CGridCell* CellOf(const QModelIndex& index) const;
  CGridCtrl& m_grid;
};

class CGridCtrl : public QTableWidget {
 public:
  // Margin between a cell's edge and its text.
  static constexpr int kCellMargin = 3;

  explicit CGridCtrl(QWidget* parent = nullptr);

  // 1: the column header shows as the fixed row; 0: no fixed row.
  void SetFixedRowCount(int count);
  int GetFixedRowCount() const;
  // Height of the fixed row (row 0 of the grid's client area).
  int GetFixedRowHeight() const;

  // Whether cells may be edited at all.
  void SetEditable(bool editable);
  bool IsEditable() const { return m_bEditable; }
  void SetCellReadOnly(int row, int column, bool readOnly);
  bool IsCellReadOnly(int row, int column) const;

  // Puts a cell of kind Cell at (row, column), keeping the old cell's text,
  // flags and looks; false outside the grid.
  template <class Cell>
  bool SetCellType(int row, int column) {
    return InstallCell(row, column, new Cell());
  }
  // The cell's rectangle and the cell under a point, in client coordinates.
  QRect CellRect(int row, int column) const;
  QTableWidgetItem* CellAt(QPoint client) const;
  // From the viewport's coordinates to the client area's and back.
  QPoint ViewportToClient(QPoint p) const;
  QPoint ClientToViewport(QPoint p) const;

  // Sends the parent window WND_GRID_NOTIFY with the code and the cell;
  // the parent's reply, 0 without a parent.
  std::intptr_t SendMessageToParent(int row, int column, int code);

  // Whether a cell's editor is open.
  bool IsEditing() const { return state() == EditingState; }
  // Ends the edit in `editor`, keeping its text.
  void EndEdit(QWidget* editor);

  // Set by a right press that the grid itself did not handle.
  bool RightButtonDown() const { return m_bRMouseButtonDown; }

 protected:
  // Drawn after the grid on its fixed row, in client coordinates.
  virtual void OnDraw(gdi::Canvas& dc);
  // Mouse events of the cells and of the fixed row, before the grid handles
  // them, with the point in client coordinates; true: the grid does not.
  virtual bool PreMouseEvent(QMouseEvent* event, gdi::POINT client);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  bool m_bRMouseButtonDown = false;

 private:
  class Header;
  bool InstallCell(int row, int column, CGridCell* cell);

  bool m_bEditable = true;
};
