// The splitter edge and its drag line: see ud_edge_ctrl.h.
#include "dialogkit/ud_edge_ctrl.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor ToQColor(gdi::COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

gdi::POINT Global(const QMouseEvent* event) {
  const QPoint p = event->globalPosition().toPoint();
  return {p.x(), p.y()};
}

}  // namespace

CUDAdjustEdgeCtrl::CUDAdjustEdgeCtrl(const std::string& text, QWidget* parent) : QWidget(parent), m_strText(text) {
  setMouseTracking(true);
}

UdEdgeStyle CUDAdjustEdgeCtrl::Style() const {
  return parentWidget() ? UdEdge_StyleOf(m_strText) : UdEdgeStyle::None;
}

UdEdgeOwner* CUDAdjustEdgeCtrl::LcdOwner() const {
  return Style() == UdEdgeStyle::Lcd ? dynamic_cast<UdEdgeOwner*>(parentWidget()) : nullptr;
}

void CUDAdjustEdgeCtrl::paintEvent(QPaintEvent*) {
  if (!m_bShown) return;
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(m_clrEdge));
}

void CUDAdjustEdgeCtrl::mousePressEvent(QMouseEvent* event) {
  if (Style() == UdEdgeStyle::None || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_bDragging = true;
  m_last = Global(event);
  m_bShown = false;
  update();
  if (UdEdgeOwner* owner = LcdOwner()) owner->ShowDragLine(false);
}

void CUDAdjustEdgeCtrl::mouseMoveEvent(QMouseEvent* event) {
  const UdEdgeStyle style = Style();
  if (style == UdEdgeStyle::None) return QWidget::mouseMoveEvent(event);
  setCursor(m_nOrientation == 0 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
  setFocus();
  const QRect frame = parentWidget()->window() == parentWidget() ? parentWidget()->frameGeometry()
                                                                 : QRect(parentWidget()->mapToGlobal(QPoint(0, 0)),
                                                                         parentWidget()->size());
  const gdi::RECT parentRect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  const gdi::POINT cursor = Global(event);
  if (!UdEdge_CursorWithinLimits(style, parentRect, cursor) || !m_bDragging) return;
  Step(cursor);
}

void CUDAdjustEdgeCtrl::Step(gdi::POINT cursor) {
  const bool lcd = Style() == UdEdgeStyle::Lcd;
  if (m_nOrientation == 0) {
    const int dy = cursor.y - m_last.y;
    m_nLastStepY = dy;
    move(x(), y() + dy);
    m_last = cursor;
    if (!lcd) return;
    for (QWidget* w : m_before)
      if (w) w->resize(w->width(), w->height() + dy);
    for (QWidget* w : m_after)
      if (w) w->setGeometry(w->x(), w->y() + dy, w->width(), w->height() - dy);
    return;
  }
  const int dx = cursor.x - m_last.x;
  m_nLastStepX = dx;
  move(x() + dx, y());
  m_last = cursor;
  if (UdEdgeOwner* owner = LcdOwner()) {
    owner->AddLeftWidth(dx);
    owner->ShowDragLine(true);
    return;
  }
  for (QWidget* w : m_before)
    if (w) w->resize(w->width() + dx, w->height());
  for (QWidget* w : m_after)
    if (w) w->setGeometry(w->x() + dx, w->y(), w->width() - dx, w->height());
}

void CUDAdjustEdgeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_bDragging || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  m_bDragging = false;
  m_bShown = true;
  update();
  if (UdEdgeOwner* owner = LcdOwner()) {
    owner->ShowDragLine(false);
    owner->PostLayout();
  }
}

CUDEdgeDlg::CUDEdgeDlg(QWidget* parent) : QWidget(parent) {}

void CUDEdgeDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(236, 233, 217));
}
