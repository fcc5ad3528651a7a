// The code-template window's splitter bar (see adjust_edge_x.h).
#include "editor/shell/adjust_edge_x.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// x and y swapped: a left-right drag is an up-down drag of the swapped rectangles.
QRect Swapped(const QRect& r) { return QRect(r.y(), r.x(), r.height(), r.width()); }
std::vector<QRect> Swapped(std::vector<QRect> list) {
  for (QRect& r : list) r = Swapped(r);
  return list;
}

}  // namespace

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
  if (m_nMode != 0 && m_nMode != 1) return r;
  // Mode 0 as it is, mode 1 with x and y swapped.
  const bool across = m_nMode == 1;
  const auto axis = [across](const QRect& q) { return across ? Swapped(q) : q; };
  const int d = across ? dx : dy;
  const QRect moved = axis(bar).translated(0, d);
  std::vector<QRect> first = across ? Swapped(before) : before, second = across ? Swapped(after) : after;
  if (m_nMinSize >= moved.top() - first.front().top()) {
    r.debugText = across ? "CAdjustEdgeCtrlX:向左拖动已超过边界" : "CAdjustEdgeCtrlX:向上拖动已超过边界";
    return r;
  }
  if (m_nMinSize >= second.front().bottom() - moved.bottom()) {
    r.debugText = across ? "CAdjustEdgeCtrlX:向右拖动已超过边界" : "CAdjustEdgeCtrlX:向下拖动已超过边界";
    return r;
  }
  for (QRect& w : first) w.setBottom(w.bottom() + d);
  for (QRect& w : second) w.setTop(w.top() + d);
  r.bar = axis(moved);
  r.before = across ? Swapped(first) : first;
  r.after = across ? Swapped(second) : second;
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
