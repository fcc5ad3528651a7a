// The terminal's list grids and the spin cell: see grid_bases.h.
#include "controls/grid_bases.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "controls/number_text.h"
#include "canvas/qt_canvas.h"
#include "ui/window_bus.h"

// --- the list grids ---

CNotifyGridCtrl::CNotifyGridCtrl(QWidget* parent, gdi::COLORREF headerLineColor)
    : CGridCtrl(parent), m_clrHeaderLine(headerLineColor) {}

void CNotifyGridCtrl::SetHeaderLine(bool on) {
  m_bHeaderLine = on;
  // The line lies in the header's area, so that viewport is the one to repaint.
  horizontalHeader()->viewport()->update();
}

void CNotifyGridCtrl::OnDraw(gdi::Canvas& dc) {
  if (!m_bHeaderLine || GetFixedRowCount() < 1) return;
  const int y = GetFixedRowHeight() - 1;
  // Stops the line at the last column's end or the window's edge, whichever comes first. Columns
  // 500 wide in total, scrolled by 250 in a 300-wide header, end at 250.
  const int right = std::min(horizontalHeader()->width(), horizontalHeader()->length() - horizontalOffset());
  dc.SelectPen(gdi::Pen::Solid(m_clrHeaderLine));
  dc.MoveTo(0, y);
  dc.LineTo(right, y);
}

// Tells the parent first, then returns false to let the grid handle the event itself. A right
// press is the one case that returns true.
bool CNotifyGridCtrl::PreMouseEvent(QMouseEvent* event, gdi::POINT client) {
  const bool left = event->button() == Qt::LeftButton;
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      if (left) Notify(8, client);
      return false;
    case QEvent::MouseButtonPress:
      if (event->button() == Qt::RightButton) {
        Notify(9, client);
        // As the window's own right press: the focus cell and the selection stay.
        m_bRMouseButtonDown = true;
        return true;
      }
      if (left) Notify(10, client);
      return false;
    case QEvent::MouseButtonRelease:
      if (left) Notify(11, client);
      return false;
    default:
      return false;
  }
}

CNoteListEx::CNoteListEx(QWidget* parent) : CNotifyGridCtrl(parent, gdi::RGB(210, 0, 0)) {}

void CNoteListEx::Notify(int code, gdi::POINT client) {
  if (QWidget* parent = parentWidget()) WindowBus::Instance().Send(parent, WindowMessage(WND_NOTIFY, code, {}, client));
}

CReGridCtrl::CReGridCtrl(QWidget* parent) : CNotifyGridCtrl(parent, gdi::RGB(190, 20, 10)) {}

void CReGridCtrl::Notify(int code, gdi::POINT client) {
  // Posted: the parent reads the point later, so it travels as a copy.
  m_ptLastMouse = client;
  if (QWidget* parent = parentWidget()) WindowBus::Instance().Post(parent, WindowMessage(WND_NOTIFY, code, {}, client));
}

// --- the spin cell's editor ---

CSpinInPlaceEdit::CSpinInPlaceEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setProperty("gridCellKeys", true);
}

void CSpinInPlaceEdit::EndKey(int key) {
  // The key is stored before EndEdit receives the editor, so it is there to be read when the edit
  // ends.
  m_nLastChar = key;
  // The editor need not be a direct child of the grid, so the nearest grid above it is looked for.
  // Without one, only the key is recorded.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* grid = dynamic_cast<CGridCtrl*>(w)) {
      grid->EndEdit(this);
      return;
    }
  }
}

bool CSpinInPlaceEdit::event(QEvent* event) {
  // Tab would move the focus on before keyPressEvent sees it.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      // Shift+Tab is reported as a plain Tab too.
      EndKey(Qt::Key_Tab);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void CSpinInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // The initial text goes back in before the edit ends, so what was typed is dropped.
      setText(m_strInitText);
      EndKey(Qt::Key_Tab);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EndKey(event->key());
      return;
    default:
      break;
  }
  // The base class applies the key first and the result is checked afterwards, so text and caret
  // are saved here for a refused key.
  const QString before = text();
  const int caret = cursorPosition();
  QLineEdit::keyPressEvent(event);
  if (event->text().isEmpty()) return;  // no character typed
  const NumberTextResult checked = IsValidNumberText(text().toStdString());
  switch (checked.verdict) {
    case NumberTextVerdict::Accepted:
      break;
    case NumberTextVerdict::Corrected:
      setText(QString::fromStdString(checked.text));
      setCursorPosition(static_cast<int>(text().size()));
      break;
    case NumberTextVerdict::Refused:
      setText(before);
      setCursorPosition(caret);
      break;
  }
}

// --- the spin cell ---

void CGridCellSpin::Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                         const CGridDelegate& delegate) {
  const CGridCtrl* grid = Grid();
  // Kept in the grid's client coordinates for SpinStep, which tests clicks against the rectangle
  // of the last paint.
  m_rcCell = grid ? option.rect.translated(grid->ViewportToClient(QPoint(0, 0))) : option.rect;
  delegate.PaintCell(painter, option, index, GetTextRect(option.rect));

  // The two arrow buttons in the strip at the right.
  const QRect& r = option.rect;
  const int h = r.height();
  const int left = r.left() + r.width() - kArrowStrip;
  const gdi::RECT up{left, r.top(), left + kArrowStrip, r.top() + h / 2};
  // An odd height leaves the middle row to neither button: 21 rows give 0 to 10 and 11 to 21, with
  // the end excluded.
  const gdi::RECT down{left, r.top() + h / 2 + h % 2, left + kArrowStrip, r.top() + h};
  gdi::QtCanvas dc(painter);
  for (int k = 0; k < 2; ++k) {
    const gdi::RECT& button = k == 0 ? up : down;
    if (button.IsEmpty()) continue;
    dc.FillSolidRect(button, gdi::RGB(236, 238, 242));
    dc.Draw3dRect(button, gdi::RGB(255, 255, 255), gdi::RGB(160, 166, 176));
    // A small arrow in the middle, 7 wide and 4 high.
    const int cx = (button.left + button.right) / 2;
    const int cy = (button.top + button.bottom) / 2;
    dc.SelectPen(gdi::Pen::Null());
    dc.SelectBrush(gdi::Brush::Solid(gdi::RGB(60, 64, 72)));
    dc.SetAntialias(true);
    if (k == 0) {
      dc.Polygon({{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}});
    } else {
      dc.Polygon({{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}});
    }
    dc.SetAntialias(false);
  }
}

QRect CGridCellSpin::GetTextRect(const QRect& cell) const {
  QRect r = CGridCell::GetTextRect(cell);
  const CGridCtrl* grid = Grid();
  // Room for the arrows follows the style's scroll bar width, with 17 for a cell that is in no
  // grid.
  const int scrollArrow = grid ? grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) : 17;
  r.setRight(r.right() - (2 * CGridCtrl::kCellMargin + scrollArrow));
  // In a very narrow column the right edge would pass the left one, so the rectangle is collapsed
  // there.
  if (r.right() < r.left()) r.setLeft(r.right());
  return r;
}

QWidget* CGridCellSpin::Edit(QWidget* parent, const QStyleOptionViewItem&) {
  auto* editor = new CSpinInPlaceEdit(parent);
  const int format = data(Qt::TextAlignmentRole).toInt();
  Qt::Alignment align = Qt::AlignLeft;
  if (format & Qt::AlignRight) {
    align = Qt::AlignRight;
  } else if (format & Qt::AlignHCenter) {
    align = Qt::AlignHCenter;
  }
  editor->setAlignment(align | Qt::AlignVCenter);
  editor->SetInitialText(text());
  return editor;
}

// Leaves the arrow strip uncovered, so the buttons stay visible and clickable during an edit.
QRect CGridCellSpin::EditRect(const QRect& cell) const { return cell.adjusted(0, 0, -kArrowStrip, 0); }

void CGridCellSpin::OnClickDown(QPoint relative) { SpinStep(relative); }

// The second press of a fast pair arrives as a double click, so it has to step as well or quick
// clicking would lose steps.
bool CGridCellSpin::OnDblClick(QPoint relative) { return SpinStep(relative); }

bool CGridCellSpin::SpinStep(QPoint relative) {
  CGridCtrl* grid = Grid();
  if (!grid || !grid->IsEditable()) return false;
  // The click comes relative to the cell, and adding the stored corner gives the client position
  // CellAt is asked about.
  const QPoint at = relative + m_rcCell.topLeft();
  const QTableWidgetItem* under = grid->CellAt(at);
  if (!under || !(under->flags() & Qt::ItemIsEditable)) return false;
  const int right = m_rcCell.left() + m_rcCell.width();
  const int top = m_rcCell.top();
  const int bottom = top + m_rcCell.height();
  // Only the strip at the right steps the value, and the right and bottom edges themselves are
  // outside.
  if (at.x() < right - kArrowStrip || at.x() >= right || at.y() < top || at.y() >= bottom) return false;

  // strtod reads the leading number and gives 0 for text without one. "inf" and "nan" parse too,
  // so they are set to 0 next.
  double value = std::strtod(text().trimmed().toStdString().c_str(), nullptr);
  if (!std::isfinite(value)) value = 0;
  // The exact middle still counts as up: in a cell 20 high, row 10 adds one and row 11 takes one
  // off.
  value += at.y() > top + (bottom - top) / 2 ? -1.0 : 1.0;
  // The value never goes below zero, so stepping down from 0.5 gives 0.
  if (value < 1e-5) value = 0;
  // Room for the largest finite double, which prints with 309 digits. Decimals are rounded away,
  // so 12.6 stepped up becomes 13.6 and shows as 14.
  char printed[400];
  std::snprintf(printed, sizeof printed, "%0.lf", value);
  setText(QString::fromLatin1(printed));
  // The stored rectangle is in client coordinates, while the viewport's update takes its own,
  // hence the conversion.
  grid->viewport()->update(QRect(grid->ClientToViewport(m_rcCell.topLeft()), m_rcCell.size()));
  // Sent after the text is set, so a parent that reads the cell gets the new value.
  grid->SendMessageToParent(row(), column(), GVN_SPIN_STEPPED);
  return true;
}
