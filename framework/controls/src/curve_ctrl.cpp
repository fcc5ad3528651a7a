// The equity-curve control's window: see curve_ctrl.h.
#include "controls/curve_ctrl.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "canvas/qt_canvas.h"
#include "ui/window_bus.h"

namespace {

// The casts cut toward zero, so 10.9 becomes 10, whereas the toPoint() used for hover rounds to
// 11.
gdi::POINT ToPoint(const QPointF& p) { return gdi::POINT{static_cast<int>(p.x()), static_cast<int>(p.y())}; }

}  // namespace

CQXCurveCtrl::CQXCurveCtrl(QWidget* parent) : QWidget(parent) {
  // Every paint covers the whole window: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  // Arrow keys reach keyPressEvent only while this window has the focus, which a click or Tab can
  // now give it.
  setFocusPolicy(Qt::StrongFocus);
}

CQXCurveCtrl::~CQXCurveCtrl() = default;

// Returns the new curve's index, or -1 when the model refuses the name. No repaint is requested,
// so the curve shows at the next paint.
int CQXCurveCtrl::AddCurve(const std::string& name, gdi::COLORREF color, int kind, int width,
                           const std::string& legend, bool addZeroPoint) {
  return m_model.AddCurve(name, color, kind, width, legend, addZeroPoint);
}

int CQXCurveCtrl::SetCurveMark(const std::string& name) {
  if (!m_model.SetCurveMark(name)) return 0;
  update();
  return 1;
}

// Passing repaint as false lets a caller load many points and ask for one paint at the end. With
// true, a paint is requested even if the point was refused.
int CQXCurveCtrl::AddCurveData(const std::string& name, double value, double time, bool repaint) {
  const bool added = m_model.AddCurveData(name, value, time);
  if (repaint) update();
  return added ? 1 : 0;
}

void CQXCurveCtrl::ClearAllCurves() {
  m_model.ClearAllCurves();
  update();
}

void CQXCurveCtrl::SetColors(gdi::COLORREF background, gdi::COLORREF grid, gdi::COLORREF label,
                             gdi::COLORREF highlight) {
  m_model.SetColors(background, grid, label, highlight);
}

void CQXCurveCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas dc(painter);
  m_model.Paint(dc, gdi::RECT{0, 0, width(), height()});
}

// Tracking delivers moves with no button held, which a hover tip needs. An empty function turns it
// off again.
void CQXCurveCtrl::SetHoverTip(HoverTipText text) {
  m_hoverTip = std::move(text);
  setMouseTracking(static_cast<bool>(m_hoverTip));
}

void CQXCurveCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (m_hoverTip) {
    const QPoint at = event->position().toPoint();
    // Uses the double-click hit test, so a tip appears exactly where a double click would find a
    // point. The callback may still decline by returning no text.
    if (const std::optional<CurvePointValue> point = m_model.OnDoubleClick({at.x(), at.y()}))
      if (const std::optional<std::string> tip = m_hoverTip(point->value, point->time))
        QToolTip::showText(mapToGlobal(at), QString::fromStdString(*tip), this);
  }
  QWidget::mouseMoveEvent(event);
}

void CQXCurveCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The model only records the selection here. The ring and readout are drawn by the paint that
    // update() asks for.
    m_model.OnLButtonDown(ToPoint(event->position()));
    update();
  } else if (event->button() == Qt::RightButton) {
    ShowContextMenu(event->globalPosition().toPoint());
  }
  QWidget::mousePressEvent(event);
}

void CQXCurveCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDblClk(ToPoint(event->position()));
  QWidget::mouseDoubleClickEvent(event);
}

void CQXCurveCtrl::OnLButtonDblClk(gdi::POINT at) {
  if (const std::optional<CurvePointValue> point = m_model.OnDoubleClick(at)) NotifyParent(4, *point);
}

// A double click on a point sends code 4 twice: first without a payload, for a double click
// anywhere in the window, then from the base class with the point's value and time.
void CQXCurveCtrlEx::OnLButtonDblClk(gdi::POINT at) {
  NotifyParent(4);
  CQXCurveCtrl::OnLButtonDblClk(at);
}

void CQXCurveCtrl::NotifyParent(std::intptr_t code, std::any payload) {
  if (QWidget* parent = parentWidget()) {
    WindowBus::Instance().Send(parent, WindowMessage(WND_NOTIFY, code, {}, std::move(payload)));
  }
}

void CQXCurveCtrl::keyPressEvent(QKeyEvent* event) {
  // OnKeyDown returns false when the first curve has no points, and then nothing needs repainting.
  // The event goes on to QWidget in either case.
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
      m_model.OnKeyDown(event->key() == Qt::Key_Left ? CurveKey::Left : CurveKey::Right)) {
    update();
  }
  QWidget::keyPressEvent(event);
}

void CQXCurveCtrl::leaveEvent(QEvent* event) {
  // The model draws a selection readout in one paint only, so this repaint takes it off the window
  // when the mouse leaves.
  update();
  QWidget::leaveEvent(event);
}

void CQXCurveCtrl::ShowContextMenu(const QPoint& globalPos) {
  delete m_menu;
  m_menu = new QMenu(this);
  m_menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const CurveMenuItem& item : m_model.ContextMenu()) {
    QAction* action = m_menu->addAction(QString::fromStdString(item.text));
    // The id is copied because item refers into a temporary list that is gone by the time the
    // action fires.
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, this, [this, id] {
      m_model.OnMenuCommand(id);
      update();
    });
  }
  // popup() returns at once, so the choice arrives later through the lambda above.
  m_menu->popup(globalPos);
}
