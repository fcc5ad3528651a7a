// The grid kit: see grid_ctrl.h.
#include "controls/grid_ctrl.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "canvas/qt_canvas.h"
#include "ui/window_bus.h"

// The column header that draws the grid's own additions over itself.
class CGridCtrl::Header : public QHeaderView {
 public:
  explicit Header(CGridCtrl& grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid) {}

 protected:
  // The base class paints the sections first, so what OnDraw adds lies over them. OnDraw runs
  // inside the header's paint event, so its output is clipped to the header and appears only when
  // the header repaints.
  void paintEvent(QPaintEvent* event) override {
    QHeaderView::paintEvent(event);
    // The header's viewport starts at the top left of the grid's client area.
    QPainter painter(viewport());
    gdi::QtCanvas dc(painter);
    m_grid.OnDraw(dc);
  }

 private:
  CGridCtrl& m_grid;
};

// --- CGridDelegate ---

CGridDelegate::CGridDelegate(CGridCtrl& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

// The item type is the tag that makes the cast valid: an item of type UserType placed in this grid
// must be a CGridCell. Plain items and empty cells give null, and the callers then use the
// toolkit's standard behaviour.
CGridCell* CGridDelegate::CellOf(const QModelIndex& index) const {
  QTableWidgetItem* item = m_grid.item(index.row(), index.column());
  return item && item->type() == QTableWidgetItem::UserType ? static_cast<CGridCell*>(item) : nullptr;
}

// Painting is split in two: the style draws everything except the text, then the text is drawn
// here inside textRect. That lets a cell class reserve room beside its text without drawing its
// own background or selection.
void CGridDelegate::PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                              const QRect& textRect) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QString text = opt.text;
  // The text is taken out of the option so that the style does not draw it as well, at its own
  // position.
  opt.text.clear();
  const QWidget* widget = option.widget ? option.widget : &m_grid;
  QStyle* style = widget->style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, &painter, widget);
  if (text.isEmpty() || textRect.width() <= 0) return;
  painter.save();
  painter.setFont(opt.font);
  const bool selected = opt.state & QStyle::State_Selected;
  // The Normal colour group is used whatever the window's state, so the text colour does not
  // change when the window loses activation.
  painter.setPen(opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
  const QString shown = QFontMetrics(opt.font).elidedText(text, Qt::ElideRight, textRect.width());
  painter.drawText(textRect, static_cast<int>(opt.displayAlignment) | Qt::TextSingleLine, shown);
  painter.restore();
}

void CGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (CGridCell* cell = CellOf(index)) {
    cell->Draw(*painter, option, index, *this);
    return;
  }
  QStyledItemDelegate::paint(painter, option, index);
}

QWidget* CGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  if (CGridCell* cell = CellOf(index)) {
    // The cell is asked first. A null result, which the base CGridCell gives, means that the cell
    // has no editor of its own and the standard one is created.
    if (QWidget* editor = cell->Edit(parent, option)) return editor;
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void CGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  if (CGridCell* cell = CellOf(index)) {
    editor->setGeometry(cell->EditRect(option.rect));
    return;
  }
  QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

// The standard filter takes keys such as Enter, Tab and Escape to commit or close the editor. An
// editor whose gridCellKeys property is true receives its key presses itself and has to end the
// editing on its own, for example through EndEdit. An unset property reads as false.
bool CGridDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress && object->property("gridCellKeys").toBool()) return false;
  return QStyledItemDelegate::eventFilter(object, event);
}

// --- CGridCell ---

CGridCtrl* CGridCell::Grid() const { return dynamic_cast<CGridCtrl*>(tableWidget()); }

void CGridCell::Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                     const CGridDelegate& delegate) {
  delegate.PaintCell(painter, option, index, GetTextRect(option.rect));
}

// Only the left and right sides move in. A cell narrower than both margins gives a width of zero
// or less, which PaintCell takes as no room for text.
QRect CGridCell::GetTextRect(const QRect& cell) const {
  return cell.adjusted(CGridCtrl::kCellMargin, 0, -CGridCtrl::kCellMargin, 0);
}

QWidget* CGridCell::Edit(QWidget*, const QStyleOptionViewItem&) { return nullptr; }

void CGridCell::OnClickDown(QPoint) {}

bool CGridCell::OnDblClick(QPoint) { return false; }

// --- CGridCtrl ---

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent) {
  setFrameShape(QFrame::NoFrame);
  // The header is replaced before anything else is set on it; the event filter below must go on
  // the viewport of this header, not on that of the one it replaces.
  setHorizontalHeader(new Header(*this));
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->hide();
  setItemDelegate(new CGridDelegate(*this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  // Both viewports are watched so that PreMouseEvent sees clicks on the header and on the cells
  // before either handles them.
  viewport()->installEventFilter(this);
  horizontalHeader()->viewport()->installEventFilter(this);
}

// There is at most one fixed row, the header itself: SetFixedRowCount(3) shows it and
// GetFixedRowCount then returns 1.
void CGridCtrl::SetFixedRowCount(int count) { horizontalHeader()->setVisible(count > 0); }

// Hidden, not merely unshown: a grid counts its fixed row before its window is shown.
int CGridCtrl::GetFixedRowCount() const { return horizontalHeader()->isHidden() ? 0 : 1; }

int CGridCtrl::GetFixedRowHeight() const {
  return horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
}

// Only the triggers for the whole grid change. The flags set by SetCellReadOnly stay on their
// cells and apply again once the grid is editable.
void CGridCtrl::SetEditable(bool editable) {
  m_bEditable = editable;
  setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

void CGridCtrl::SetCellReadOnly(int row, int column, bool readOnly) {
  QTableWidgetItem* cell = item(row, column);
  // The flag lives on the item, so an empty cell inside the grid gets one first. The range needs a
  // check only here, because item() gives null for a position outside the table.
  if (!cell) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    cell = new QTableWidgetItem();
    setItem(row, column, cell);
  }
  cell->setFlags(readOnly ? cell->flags() & ~Qt::ItemIsEditable : cell->flags() | Qt::ItemIsEditable);
}

// A cell without an item counts as writable.
bool CGridCtrl::IsCellReadOnly(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell && !(cell->flags() & Qt::ItemIsEditable);
}

// Ownership of the cell passes to the grid in every case: it is deleted when the position is out
// of range, so the caller must not touch the pointer after a false result.
bool CGridCtrl::InstallCell(int row, int column, CGridCell* cell) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
    delete cell;
    return false;
  }
  if (const QTableWidgetItem* old = item(row, column)) {
    // The copy has to come before setItem, which deletes the old item. Only the listed roles and
    // the flags carry over; data under other roles is lost with the old item.
    for (int role : {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::ForegroundRole, Qt::BackgroundRole, Qt::FontRole,
                     Qt::ToolTipRole, Qt::UserRole}) {
      cell->setData(role, old->data(role));
    }
    cell->setFlags(old->flags());
  }
  setItem(row, column, cell);
  return true;
}

QPoint CGridCtrl::ViewportToClient(QPoint p) const { return viewport()->mapTo(this, p); }

QPoint CGridCtrl::ClientToViewport(QPoint p) const { return viewport()->mapFrom(this, p); }

// visualRect answers in viewport coordinates, which start below the header. With a header 20 high,
// a cell at viewport y 0 lies at client y 20.
QRect CGridCtrl::CellRect(int row, int column) const {
  const QRect r = visualRect(model()->index(row, column));
  return r.translated(ViewportToClient(QPoint(0, 0)));
}

QTableWidgetItem* CGridCtrl::CellAt(QPoint client) const {
  const QPoint p = ClientToViewport(client);
  // A point over the header has a negative viewport y. Without this test itemAt could find a row
  // that is scrolled out of view above.
  if (!viewport()->rect().contains(p)) return nullptr;
  return itemAt(p);
}

// The code travels twice, in the message itself and in the NM_GRIDVIEW beside the row and column.
// The result is the parent's answer, or 0 when there is no parent.
std::intptr_t CGridCtrl::SendMessageToParent(int row, int column, int code) {
  QWidget* parent = parentWidget();
  if (!parent) return 0;
  return WindowBus::Instance().Send(parent, WindowMessage(WND_GRID_NOTIFY, code, {}, NM_GRIDVIEW{row, column, code}));
}

void CGridCtrl::EndEdit(QWidget* editor) {
  // The data must be committed first, since closing gives the editor up together with what was
  // typed. NoHint keeps the view from moving on to another cell.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CGridCtrl::OnDraw(gdi::Canvas&) {}

bool CGridCtrl::PreMouseEvent(QMouseEvent*, gdi::POINT) { return false; }

bool CGridCtrl::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((watched == viewport() || watched == horizontalHeader()->viewport()) &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
       type == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Positions from either viewport are mapped to the grid's client area, so PreMouseEvent works
    // in one coordinate system. When it returns true the event stops here and mousePressEvent or
    // mouseDoubleClickEvent is not reached.
    const QPoint client = static_cast<QWidget*>(watched)->mapTo(this, mouse->position().toPoint());
    if (PreMouseEvent(mouse, gdi::POINT{client.x(), client.y()})) return true;
  }
  return QTableWidget::eventFilter(watched, event);
}

void CGridCtrl::mousePressEvent(QMouseEvent* event) {
  // The table handles the press first, so selection and current cell are already updated when
  // OnClickDown runs.
  QTableWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  QTableWidgetItem* hit = itemAt(at);
  if (hit && hit->type() == QTableWidgetItem::UserType) {
    const QRect r = visualRect(indexFromItem(hit));
    // The cell gets the point relative to its own corner: a click at x 112 in a cell starting at
    // 100 arrives as 12.
    static_cast<CGridCell*>(hit)->OnClickDown(at - r.topLeft());
  }
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    QTableWidgetItem* hit = itemAt(at);
    if (hit && hit->type() == QTableWidgetItem::UserType) {
      const QRect r = visualRect(indexFromItem(hit));
      // Here the cell comes before the table. Returning true keeps the double click from the base
      // class, which would otherwise start editing.
      if (static_cast<CGridCell*>(hit)->OnDblClick(at - r.topLeft())) {
        event->accept();
        return;
      }
    }
  }
  QTableWidget::mouseDoubleClickEvent(event);
}
