// The editor dialogs' grid pieces over the grid kit (framework/controls):
//
// - CCbGridCtrl: a grid that calls its owner's call-backs around left presses,
//   double clicks and right presses and keeps the cell of the last left press
//   (`m_clickedCell`, fixed row included; (-1, -1) outside the cells).
// - CCbGridCellCheck: a check-box cell that calls its call-back after a click.
// - CMFCCbButton: a push button whose click calls its `Impl`'s call-back.
// - GridCtrlHelper: the editor's standard grid look, and a grid bound to the
//   table of texts it shows. The binding is a Qt model owned by its grid
//   (`GridTableModel`): it goes with the grid, and binding again replaces it.
//
// Rows in GridCtrlHelper count as the grid kit's callers count them: the
// fixed row, when shown, is row 0 (the column header) and the cells' rows
// follow from 1. A row count below the fixed rows hides the fixed row.
// Window thread only. Every helper given a null grid returns null at once.
#pragma once

#include <QAbstractTableModel>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/grid_ctrl.h"
#include "editor/shell/grid_table.h"

// A cell of a grid: row and column (the fixed row is row 0 when shown).
struct GridCellId {
  int row = -1;
  int col = -1;
  bool operator==(const GridCellId&) const = default;
};

class CCbGridCtrl : public CGridCtrl {
 public:
  explicit CCbGridCtrl(QWidget* parent = nullptr);

  std::function<void()> m_fnBeforeLButtonDown;
  std::function<void()> m_fnBeforeDblClk;
  std::function<void()> m_fnLButtonDown;  // after the grid's own handling (selection updated)
  std::function<void()> m_fnDblClk;       // after the grid's own handling
  std::function<void()> m_fnRButtonDown;  // before the grid's handling
  GridCellId m_clickedCell;               // the double click keeps the press's cell

  // The cell under a point of the client area (fixed row included), (-1, -1) outside.
  GridCellId CellIdAt(QPoint client) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool m_inCall = false;  // the event is being handed on inside the filter
};

class CCbGridCellCheck : public CGridCell {
 public:
  CCbGridCellCheck() = default;

  void SetCheck(bool checked);
  bool GetCheck() const { return m_checked; }
  // The check box's place inside a cell's rectangle.
  static QRect CheckBoxRect(const QRect& cell);

  std::function<void()> m_fnOnClick;  // after each click, the box toggled or not

  void Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
            const CGridDelegate& delegate) override;
  // Toggles when the point lies on the box, then calls m_fnOnClick.
  void OnClickDown(QPoint relative) override;

 private:
  bool m_checked = false;
};

class CMFCCbButton : public QPushButton {
 public:
  struct Impl {
    std::function<void()> m_fnOnClick;
  };
  explicit CMFCCbButton(const QString& text = {}, QWidget* parent = nullptr);
  Impl& GetImpl() { return *m_impl; }

 private:
  std::shared_ptr<Impl> m_impl;
};

// The table a grid shows, as a model the grid owns (a child of the grid).
// The table belongs to whoever bound it and must outlive the binding's use.
class GridTableModel : public QAbstractTableModel {
 public:
  GridTableModel(const GridTable* table, QObject* parent);
  const GridTable* Table() const { return m_table; }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const GridTable* m_table;
};

namespace Utils2::GridCtrlHelper {

// Places the grid in `parent` at `rect` and gives it the editor's look: all
// cells gone, virtual mode on (read-only), one fixed row, cells 22 pixels
// high and 30 wide, white background, highlight RGB(158, 206, 231), grid
// lines, single-cell selection, no editing.
CGridCtrl* InitGrid(CGridCtrl* grid, QWidget* parent, const QRect& rect);
// Binds the table (null allowed) to the grid, replacing an earlier binding.
CGridCtrl* BindTable(CGridCtrl* grid, const GridTable* table);
// The grid's bound table, null when none.
const GridTable* BoundTable(const CGridCtrl* grid);
// Sizes the grid from its bound table: its rows, and the first row's length
// as the columns (0 x 0 for a table without rows). Unbound: nothing changes.
CGridCtrl* RefreshFromTable(CGridCtrl* grid);
// Grows the grid to row + 1 rows when it has fewer, then writes the texts into
// the row's existing cells (row 0 with a fixed row: the column header). In
// virtual mode only the growing happens.
CGridCtrl* SetRowTexts(CGridCtrl* grid, int row, const std::vector<std::string>& texts);
// Column widths by display position; entries past the columns and negative
// widths are skipped.
CGridCtrl* SetColumnWidths(CGridCtrl* grid, const std::vector<int>& widths);

// Rows and columns as above (the fixed row counted).
int GetRowCount(const CGridCtrl* grid);
CGridCtrl* SetRowCount(CGridCtrl* grid, int rows);
CGridCtrl* SetColumnCount(CGridCtrl* grid, int columns);
// The text shown at (row, column); "" outside.
std::string GetCellText(const CGridCtrl* grid, int row, int column);
// Virtual mode: the owner supplies the texts; cells are read-only.
CGridCtrl* SetVirtualMode(CGridCtrl* grid, bool on);
bool IsVirtualMode(const CGridCtrl* grid);

}  // namespace Utils2::GridCtrlHelper
