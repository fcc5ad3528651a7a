// The dialogs' grid pieces (see grid_helpers.h). CCbGridCtrl hands a mouse
// event on to the grid from inside its event filter, so that it can call the
// owner before and after the grid's own handling of presses on the cells and
// on the fixed row alike.
#include "editor/shell/grid_helpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

// The check mark of a CCbGridCellCheck.
constexpr int kCheckRole = Qt::UserRole + 7;
constexpr char kVirtualModeProperty[] = "gridVirtualMode";
constexpr int kCheckBoxSize = 13;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// --- CCbGridCtrl ---

CCbGridCtrl::CCbGridCtrl(QWidget* parent) : CGridCtrl(parent) {}

// Row numbers count the fixed row: a hit on the header is row 0, and with one fixed row the first
// row of cells is row 1. A point on neither a column nor a cell gives a default GridCellId.
GridCellId CCbGridCtrl::CellIdAt(QPoint client) const {
  const QHeaderView* header = horizontalHeader();
  if (header->isVisible()) {
    // The header has its own viewport, so the point is converted first; logicalIndexAt then allows
    // for scrolling and moved columns.
    const QPoint h = header->viewport()->mapFrom(this, client);
    if (header->viewport()->rect().contains(h)) {
      const int column = header->logicalIndexAt(h.x());
      return column < 0 ? GridCellId{} : GridCellId{0, column};
    }
  }
  const QPoint p = ClientToViewport(client);
  // Checked before indexAt, which would match a point beyond the visible area to a scrolled-out
  // cell.
  if (!viewport()->rect().contains(p)) return {};
  const QModelIndex index = indexAt(p);
  if (!index.isValid()) return {};
  return {index.row() + GetFixedRowCount(), index.column()};
}

// For a press the order is: note the cell, call the "before" handler, let the grid handle the
// event through a nested sendEvent, call the "after" handler. It returns true because the grid has
// then already had the event.
bool CCbGridCtrl::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool onCells = watched == viewport() || watched == horizontalHeader()->viewport();
  // The nested sendEvent comes back through this filter; m_inCall lets it pass to the base class,
  // without which the call would recurse endlessly.
  if (m_inCall || !onCells || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick))
    return CGridCtrl::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  std::function<void()>* before = nullptr;
  std::function<void()>* after = nullptr;
  if (mouse->button() == Qt::LeftButton && type == QEvent::MouseButtonPress) {
    // The event's position is relative to the watched viewport, cells or header, while CellIdAt
    // expects the grid's own coordinates.
    const QPoint client = static_cast<QWidget*>(watched)->mapTo(this, mouse->position().toPoint());
    // Stored before any handler runs, so handlers can rely on it. A double click doesn't set it
    // and so keeps the cell of the press before it.
    m_clickedCell = CellIdAt(client);
    before = &m_fnBeforeLButtonDown;
    after = &m_fnLButtonDown;
  } else if (mouse->button() == Qt::LeftButton) {
    before = &m_fnBeforeDblClk;
    after = &m_fnDblClk;
  } else if (mouse->button() == Qt::RightButton && type == QEvent::MouseButtonPress) {
    // A right press has only a handler before the grid's own handling; after stays null.
    before = &m_fnRButtonDown;
  } else {
    return CGridCtrl::eventFilter(watched, event);
  }
  // before is set in each branch that gets here, so only the function it points to can be empty.
  if (*before) (*before)();
  m_inCall = true;
  QCoreApplication::sendEvent(watched, event);
  m_inCall = false;
  if (mouse->button() == Qt::RightButton) m_bRMouseButtonDown = true;
  if (after && *after) (*after)();
  return true;
}

// --- CCbGridCellCheck ---

QRect CCbGridCellCheck::CheckBoxRect(const QRect& cell) {
  // Centres the box, with halves rounded down: in a 50 x 22 cell at (0, 0) it starts at (18, 4).
  // Draw and OnClickDown share this, so the clickable area matches the painted box.
  return QRect(cell.left() + (cell.width() - kCheckBoxSize) / 2, cell.top() + (cell.height() - kCheckBoxSize) / 2,
               kCheckBoxSize, kCheckBoxSize);
}

void CCbGridCellCheck::SetCheck(bool checked) {
  // Set first, because Draw paints from m_checked and not from the stored role.
  m_checked = checked;
  setData(kCheckRole, checked);  // repaints the cell
}

void CCbGridCellCheck::Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                            const CGridDelegate& delegate) {
  // The delegate paints the cell first; the box goes on top and would be covered in the other
  // order.
  delegate.PaintCell(painter, option, index, QRect());
  QStyleOptionButton box;
  box.rect = CheckBoxRect(option.rect);
  box.state = QStyle::State_Enabled | (m_checked ? QStyle::State_On : QStyle::State_Off);
  // Falls back from the option's widget to the table, and from there to the application's style.
  const QWidget* widget = option.widget ? option.widget : tableWidget();
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, widget);
}

// The point is relative to the cell's corner, so the box is computed for a cell moved to (0, 0). A
// click beside the box toggles nothing, but m_fnOnClick runs either way, after the toggle.
void CCbGridCellCheck::OnClickDown(QPoint relative) {
  if (QTableWidget* grid = tableWidget()) {
    const QRect cell = grid->visualItemRect(this);
    if (CheckBoxRect(QRect(QPoint(0, 0), cell.size())).contains(relative)) SetCheck(!m_checked);
  }
  if (m_fnOnClick) m_fnOnClick();
}

// --- CMFCCbButton ---

CMFCCbButton::CMFCCbButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_impl(std::make_shared<Impl>()) {
  // The lambda shares ownership of Impl, so the handler stays alive even if it deletes the button.
  // It is looked up at each click, so it may be set or replaced later.
  connect(this, &QPushButton::clicked, this, [impl = m_impl] {
    if (impl->m_fnOnClick) impl->m_fnOnClick();
  });
}

// --- GridTableModel ---

GridTableModel::GridTableModel(const GridTable* table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {}

// The size is read from the table on each call and nothing is copied, so the table must outlive
// the model. A valid parent has no children in a flat table.
int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_table ? 0 : static_cast<int>(m_table->size());
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  // The first row decides the column count; data() returns an empty value where a later row is
  // shorter.
  return parent.isValid() || !m_table || m_table->empty() ? 0 : static_cast<int>(m_table->front().size());
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (!m_table || role != Qt::DisplayRole || !index.isValid()) return {};
  const auto& row = (*m_table)[index.row()];
  return index.column() < static_cast<int>(row.size()) ? QVariant(Q(row[index.column()])) : QVariant();
}

// --- GridCtrlHelper ---

namespace Utils2::GridCtrlHelper {

namespace {

// By its C++ type: a lookup by meta-object would take the grid's own item model too.
GridTableModel* ModelOf(const CGridCtrl* grid) {
  for (QObject* child : grid->children())
    if (auto* model = dynamic_cast<GridTableModel*>(child)) return model;
  return nullptr;
}

}  // namespace

// Puts the grid into a known state: empty, in virtual mode, one fixed row, not editable,
// single-cell selection. Earlier contents are lost.
CGridCtrl* InitGrid(CGridCtrl* grid, QWidget* parent, const QRect& rect) {
  if (!grid) return nullptr;
  grid->setParent(parent);
  grid->setProperty("controlId", 1001);
  grid->setGeometry(rect);
  grid->clear();
  grid->setRowCount(0);
  grid->setColumnCount(0);
  // From here SetRowTexts only adds rows and writes no text, until SetVirtualMode turns the mode
  // off.
  SetVirtualMode(grid, true);
  grid->SetFixedRowCount(1);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->verticalHeader()->setMinimumSectionSize(22);
  grid->horizontalHeader()->setDefaultSectionSize(30);
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->horizontalHeader()->setFixedHeight(22);
  QPalette palette = grid->palette();
  palette.setColor(QPalette::Base, QColor(255, 255, 255));
  palette.setColor(QPalette::Highlight, QColor(158, 206, 231));
  palette.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
  grid->setPalette(palette);
  grid->setShowGrid(true);
  grid->setWordWrap(false);
  grid->clearSelection();
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->clearSelection();
  grid->SetEditable(false);
  // Needed because setParent hides a widget, even one that was visible.
  grid->show();
  return grid;
}

// The grid keeps only a pointer, so the table must live as long as the binding. A null table can
// be bound; BoundTable then returns null and RefreshFromTable changes nothing.
CGridCtrl* BindTable(CGridCtrl* grid, const GridTable* table) {
  if (!grid) return nullptr;
  // One binding a grid: a new one replaces the old, and both go with the grid.
  while (GridTableModel* old = ModelOf(grid)) delete old;
  new GridTableModel(table, grid);
  return grid;
}

const GridTable* BoundTable(const CGridCtrl* grid) {
  const GridTableModel* model = grid ? ModelOf(grid) : nullptr;
  return model ? model->Table() : nullptr;
}

// To be called after the table changes size. It adjusts the counts and repaints, but copies no
// texts into cells. The table's first row is counted as the fixed one: 5 table rows give 4 rows
// below it.
CGridCtrl* RefreshFromTable(CGridCtrl* grid) {
  if (!grid) return nullptr;
  const GridTableModel* model = ModelOf(grid);
  if (!model || !model->Table()) return grid;
  SetRowCount(grid, model->rowCount());
  SetColumnCount(grid, model->columnCount());
  grid->viewport()->update();
  return grid;
}

int GetRowCount(const CGridCtrl* grid) { return grid ? grid->GetFixedRowCount() + grid->rowCount() : 0; }

// rows includes the fixed ones: with one fixed row, 5 leaves 4 body rows. A total of 0 also lowers
// the fixed count to 0, and a later, larger total does not raise it again.
CGridCtrl* SetRowCount(CGridCtrl* grid, int rows) {
  if (!grid) return nullptr;
  rows = std::max(rows, 0);
  if (rows < grid->GetFixedRowCount()) grid->SetFixedRowCount(rows);
  grid->setRowCount(rows - grid->GetFixedRowCount());
  return grid;
}

CGridCtrl* SetColumnCount(CGridCtrl* grid, int columns) {
  if (!grid) return nullptr;
  grid->setColumnCount(std::max(columns, 0));
  return grid;
}

// row counts from the fixed row, and the grid grows to hold it. Columns don't grow: surplus texts
// are dropped, so the column count must be set first.
CGridCtrl* SetRowTexts(CGridCtrl* grid, int row, const std::vector<std::string>& texts) {
  if (!grid || row < 0) return grid;
  if (row >= GetRowCount(grid)) SetRowCount(grid, row + 1);
  if (IsVirtualMode(grid)) return grid;
  const int fixed = grid->GetFixedRowCount();
  for (int i = 0; i < static_cast<int>(texts.size()) && i < grid->columnCount(); ++i) {
    if (row < fixed) {
      QTableWidgetItem* title = grid->horizontalHeaderItem(i);
      // A new item is owned by the grid. An existing one is reused, which keeps its other
      // settings.
      if (!title) grid->setHorizontalHeaderItem(i, title = new QTableWidgetItem());
      title->setText(Q(texts[i]));
      continue;
    }
    QTableWidgetItem* cell = grid->item(row - fixed, i);
    if (!cell) grid->setItem(row - fixed, i, cell = new QTableWidgetItem());
    cell->setText(Q(texts[i]));
  }
  return grid;
}

// A row past the end or a cell without an item gives an empty text, since both lookups return null
// there.
std::string GetCellText(const CGridCtrl* grid, int row, int column) {
  if (!grid || row < 0 || column < 0 || column >= grid->columnCount()) return {};
  const int fixed = grid->GetFixedRowCount();
  const QTableWidgetItem* cell = row < fixed ? grid->horizontalHeaderItem(column) : grid->item(row - fixed, column);
  return cell ? cell->text().toStdString() : std::string();
}

CGridCtrl* SetColumnWidths(CGridCtrl* grid, const std::vector<int>& widths) {
  if (!grid) return nullptr;
  for (int i = 0; i < static_cast<int>(widths.size()) && i < grid->columnCount(); ++i)
    if (widths[i] >= 0) grid->setColumnWidth(grid->horizontalHeader()->logicalIndex(i), widths[i]);
  return grid;
}

// Switching on empties the grid and stops editing. Switching off changes only the flag: neither
// the contents nor editing come back.
CGridCtrl* SetVirtualMode(CGridCtrl* grid, bool on) {
  if (!grid) return nullptr;
  grid->setProperty(kVirtualModeProperty, on);
  if (on) {
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(0);
    grid->SetEditable(false);
  }
  return grid;
}

// A grid on which the mode was never set has no such property, which reads as false.
bool IsVirtualMode(const CGridCtrl* grid) { return grid && grid->property(kVirtualModeProperty).toBool(); }

}  // namespace Utils2::GridCtrlHelper
