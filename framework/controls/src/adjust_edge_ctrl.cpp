#include "controls/adjust_edge_ctrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include "canvas/qt_canvas.h"

using namespace gdi;

namespace {

constexpr const char* kWindowClass = "windowClassName";
constexpr const char* kControlId = "controlId";

RECT ScreenRect(const QWidget& w) {
  const QPoint origin = w.mapToGlobal(QPoint(0, 0));
  return RectXYWH(origin.x(), origin.y(), w.width(), w.height());
}

RECT ToRect(const QRect& r) { return RectXYWH(r.x(), r.y(), r.width(), r.height()); }
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

POINT Global(const QMouseEvent& event) {
  const QPoint p = event.globalPosition().toPoint();
  return POINT{p.x(), p.y()};
}

}  // namespace

void SetWindowClassName(QWidget& window, const std::string& name) {
  window.setProperty(kWindowClass, QString::fromStdString(name));
}

std::string WindowClassName(const QWidget* window) {
  if (window == nullptr) return {};
  return window->property(kWindowClass).toString().toStdString();
}

void SetControlId(QWidget& window, int id) { window.setProperty(kControlId, id); }

int ControlId(const QWidget* window) {
  if (window == nullptr) return 0;
  return window->property(kControlId).toInt();
}

// --- the edge ---

CAdjustEdgeCtrl::CAdjustEdgeCtrl(const std::string& text, QWidget* parent, ControlVariant program)
    : QWidget(parent), m_logic(program), m_strText(text) {
  setMouseTracking(true);
  setCursor(Qt::SizeVerCursor);
}

void CAdjustEdgeCtrl::SetColor(COLORREF color) {
  m_logic.m_clrEdge = color;
  update();
}

void CAdjustEdgeCtrl::SetOrientation(int orientation) {
  m_logic.m_nOrientation = orientation;
  SetSizeCursor(orientation == 1);
}

void CAdjustEdgeCtrl::SetNoMove(bool up, bool down, bool left, bool right) {
  m_logic.m_bNoMoveUp = up;
  m_logic.m_bNoMoveDown = down;
  m_logic.m_bNoMoveLeft = left;
  m_logic.m_bNoMoveRight = right;
}

void CAdjustEdgeCtrl::paintEvent(QPaintEvent*) {
  // While hidden for a drag the edge paints nothing and what lies below shows.
  if (!m_bShown) return;
  QPainter painter(this);
  QtCanvas dc(painter);
  dc.FillSolidRect(RectXYWH(0, 0, width(), height()), m_logic.m_clrEdge);
}

// The edge keeps its mouse messages (accepted), so the press makes it the
// receiver of the whole drag.
void CAdjustEdgeCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_logic.PreTranslateMessage(*this, EdgeMsg::LButtonDown, Global(*event));
  event->accept();
}

void CAdjustEdgeCtrl::mouseMoveEvent(QMouseEvent* event) {
  m_logic.PreTranslateMessage(*this, EdgeMsg::MouseMove, Global(*event));
  event->accept();
}

void CAdjustEdgeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_logic.PreTranslateMessage(*this, EdgeMsg::LButtonUp, Global(*event));
  event->accept();
}

RECT CAdjustEdgeCtrl::ParentWindowRect() const {
  return parentWidget() != nullptr ? ScreenRect(*parentWidget()) : RECT{};
}

RECT CAdjustEdgeCtrl::ParentClientRect() const {
  // Child windows of the toolkit have no frame: the client area is the window.
  return ParentWindowRect();
}

CAdjustEdgeOwner* CAdjustEdgeCtrl::Owner() const { return dynamic_cast<CAdjustEdgeOwner*>(parentWidget()); }

RECT CAdjustEdgeCtrl::EdgeWindowRect() const { return ScreenRect(*this); }

RECT CAdjustEdgeCtrl::EdgeRectInParent() const { return ToRect(geometry()); }

void CAdjustEdgeCtrl::MoveEdge(const RECT& inParent) { setGeometry(ToQRect(inParent)); }

void CAdjustEdgeCtrl::ShowEdge(bool show) {
  // The edge keeps its place and the mouse while hidden, so a drag goes on.
  m_bShown = show;
  update();
}

void CAdjustEdgeCtrl::SetCapture(bool) {
  // The toolkit sends every mouse message to the pressed widget until the
  // release, which is the capture a drag needs.
}

void CAdjustEdgeCtrl::SetSizeCursor(bool leftRight) { setCursor(leftRight ? Qt::SizeHorCursor : Qt::SizeVerCursor); }

void CAdjustEdgeCtrl::TakeFocus() { setFocus(Qt::MouseFocusReason); }

std::vector<EdgeWindow> CAdjustEdgeCtrl::Windows(EdgeList list) {
  auto& windows = ListOf(list);
  std::erase_if(windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
  std::vector<EdgeWindow> out;
  out.reserve(windows.size());
  for (const QPointer<QWidget>& w : windows) {
    out.push_back(EdgeWindow{ScreenRect(*w), ToRect(w->geometry()), ControlId(w)});
  }
  return out;
}

void CAdjustEdgeCtrl::MoveWindow(EdgeList list, std::size_t index, const RECT& inParent) {
  auto& windows = ListOf(list);
  if (index >= windows.size() || windows[index].isNull()) return;
  windows[index]->setGeometry(ToQRect(inParent));
  windows[index]->update();
}

void CAdjustEdgeCtrl::PostLayout() {
  QWidget* parent = parentWidget();
  if (dynamic_cast<CAdjustEdgeOwner*>(parent) == nullptr) return;
  // Queued, as the owner's size message is; dropped with the owner.
  QMetaObject::invokeMethod(
      parent,
      [guard = QPointer<QWidget>(parent)] {
        if (auto* owner = dynamic_cast<CAdjustEdgeOwner*>(guard.data())) owner->LayoutPanes();
      },
      Qt::QueuedConnection);
}
