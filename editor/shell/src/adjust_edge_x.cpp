// The code-template window's splitter bar (see adjust_edge_x.h).
#include "editor/shell/adjust_edge_x.h"

#include <QMouseEvent>
#include <QPainter>

AdjustEdgeX::Result AdjustEdgeX::Drag(int dx, int dy, const QRect& bar, const std::vector<QRect>& before,
                                      const std::vector<QRect>& after) const {
  Result r;
  r.bar = bar;
  r.before = before;
  r.after = after;
  if (before.empty() || after.empty()) {
    r.debugText = "AdjustEdgeCtrl未初始化";
    return r;
  }
  const int m = m_nMinSize;
  if (m_nMode == 0) {
    const QRect moved = bar.translated(0, dy);
    if (m >= moved.top() - before.front().top()) {
      r.debugText = "CAdjustEdgeCtrlX:向上拖动已超过边界";
      return r;
    }
    if (m >= after.front().bottom() - moved.bottom()) {
      r.debugText = "CAdjustEdgeCtrlX:向下拖动已超过边界";
      return r;
    }
    r.bar = moved;
    for (QRect& w : r.before) w.setBottom(w.bottom() + dy);
    for (QRect& w : r.after) w.setTop(w.top() + dy);
  } else if (m_nMode == 1) {
    const QRect moved = bar.translated(dx, 0);
    if (m >= moved.left() - before.front().left()) {
      r.debugText = "CAdjustEdgeCtrlX:向左拖动已超过边界";
      return r;
    }
    if (m >= after.front().right() - moved.right()) {
      r.debugText = "CAdjustEdgeCtrlX:向右拖动已超过边界";
      return r;
    }
    r.bar = moved;
    for (QRect& w : r.before) w.setRight(w.right() + dx);
    for (QRect& w : r.after) w.setLeft(w.left() + dx);
  } else {
    return r;
  }
  r.moved = true;
  return r;
}

CAdjustEdgeCtrlX::CAdjustEdgeCtrlX(QWidget* parent) : QWidget(parent), m_impl(std::make_shared<Impl>()) {
  setObjectName("CAdjustEdgeCtrlX");
  setMouseTracking(true);
}

namespace {

std::vector<QWidget*> Alive(const std::vector<QPointer<QWidget>>& list) {
  std::vector<QWidget*> out;
  for (const auto& w : list)
    if (w) out.push_back(w);
  return out;
}

}  // namespace

bool CAdjustEdgeCtrlX::Drag(int x, int y) {
  Impl& impl = *m_impl;
  const int dx = x - impl.m_lastPoint.x(), dy = y - impl.m_lastPoint.y();
  const std::vector<QWidget*> before = Alive(impl.m_before), after = Alive(impl.m_after);
  std::vector<QRect> beforeRects, afterRects;
  for (QWidget* w : before) beforeRects.push_back(w->geometry());
  for (QWidget* w : after) afterRects.push_back(w->geometry());
  const AdjustEdgeX::Result r = impl.m_edge.Drag(dx, dy, geometry(), beforeRects, afterRects);
  m_lastDebug = r.debugText;
  if (!r.moved) return false;
  setGeometry(r.bar);
  impl.m_lastPoint = QPoint(x, y);
  impl.m_lastDx = dx;
  impl.m_lastDy = dy;
  for (std::size_t i = 0; i < before.size(); ++i) before[i]->setGeometry(r.before[i]);
  for (std::size_t i = 0; i < after.size(); ++i) after[i]->setGeometry(r.after[i]);
  if (impl.m_fnOnChange) impl.m_fnOnChange();
  return true;
}

void CAdjustEdgeCtrlX::paintEvent(QPaintEvent*) {
  if (m_impl->m_bNoPaint) return;
  QPainter painter(this);
  painter.fillRect(rect(), m_impl->m_color);
}

void CAdjustEdgeCtrlX::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  grabMouse();
  m_impl->m_bDragging = true;
  m_impl->m_lastPoint = event->globalPosition().toPoint();
}

void CAdjustEdgeCtrlX::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_impl->m_bDragging) return QWidget::mouseReleaseEvent(event);
  releaseMouse();
  m_impl->m_bDragging = false;
  const QPoint at = event->globalPosition().toPoint();
  Drag(at.x(), at.y());
}

void CAdjustEdgeCtrlX::mouseMoveEvent(QMouseEvent* event) {
  const int mode = m_impl->m_edge.m_nMode;
  if (mode == 0)
    setCursor(Qt::SizeVerCursor);
  else if (mode == 1)
    setCursor(Qt::SizeHorCursor);
  else
    unsetCursor();
  QWidget::mouseMoveEvent(event);
}

void CAdjustEdgeCtrlX::mouseDoubleClickEvent(QMouseEvent* event) {
  if (m_impl->m_fnOnDoubleClick) m_impl->m_fnOnDoubleClick();
  QWidget::mouseDoubleClickEvent(event);
}
