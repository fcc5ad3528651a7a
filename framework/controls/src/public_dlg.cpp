/*
 * Runs the frameless dialogs: painting, mouse moving and sizing, the close and minimise commands,
 * and the hover look and tips of the buttons. A timer event leads to HoverCheck, which gives the
 * button under the cursor the focus, and that focus makes the button paint itself as active. A
 * mouse press is sorted into a zone and offered to the window system; the dialog's own drag takes
 * over if that is refused. Resizes are passed on to the close and title buttons.
 */
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "controls/public_dlg.h"
#include "canvas/qt_canvas.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {

// The button that last got the focus from a hover check (window thread only).
QPointer<CPublicButtonBase>& Hovered() {
  // All dialogs share this one pointer, so a button entered in one dialog also replaces the one
  // remembered from another. QPointer turns null by itself when the button is destroyed.
  static QPointer<CPublicButtonBase> hovered;
  return hovered;
}

// Caption yields no edges; StartSystemDrag sends that zone to a move instead.
Qt::Edges EdgesOf(HitZone zone) {
  switch (zone) {
    case HitZone::Left: return Qt::LeftEdge;
    case HitZone::Right: return Qt::RightEdge;
    case HitZone::Top: return Qt::TopEdge;
    case HitZone::Bottom: return Qt::BottomEdge;
    case HitZone::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case HitZone::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case HitZone::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case HitZone::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    case HitZone::Caption: break;
  }
  return {};
}

Qt::CursorShape ShapeOf(SizeCursor cursor) {
  switch (cursor) {
    case SizeCursor::WestEast: return Qt::SizeHorCursor;
    case SizeCursor::NorthSouth: return Qt::SizeVerCursor;
    case SizeCursor::NorthWestSouthEast: return Qt::SizeFDiagCursor;
    case SizeCursor::NorthEastSouthWest: return Qt::SizeBDiagCursor;
    case SizeCursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

// Without a parent and with the tool tip flag this is a window of its own, so a tip may reach
// beyond the dialog's edge. Text wider than 200 pixels wraps.
PublicTip::PublicTip() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  setWordWrap(true);
  setMaximumWidth(200);
  setStyleSheet("QLabel { background: #ffffff; color: #333333; border: 1px solid #c8c8c8; padding: 3px 6px; }");
}

// Both arguments are ignored and the dialog gets no Qt parent, so no parent will delete it. The
// fonts made here are replaced in OnInitDialog, once the screen resolution is asked for.
CPublicDlg::CPublicDlg(int, QWidget*)
    : QDialog(nullptr),
      m_font10(gdi::Font::Point(100, "微软雅黑")),
      m_font9(gdi::Font::Point(90, "微软雅黑")),
      m_pTip(std::make_unique<PublicTip>()) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
  // Without tracking, move events arrive only while a button is held, and the sizing cursors would
  // not appear over the edges.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_szChar = UI_GetTextExtent("鸟", m_font10, this);
  m_tipDelay.setSingleShot(true);
  m_tipDelay.setInterval(500);
  m_tipPop.setSingleShot(true);
  m_tipPop.setInterval(10000);
  connect(&m_tipDelay, &QTimer::timeout, this, [this] {
    // The text is read when the 500 ms are over, as it may have been emptied during the wait.
    if (!m_pTipButton || m_pTipButton->GetTipText().empty()) return;
    m_pTip->setText(QString::fromStdString(m_pTipButton->GetTipText()));
    m_pTip->adjustSize();
    m_pTip->move(m_pTipButton->mapToGlobal(QPoint(0, m_pTipButton->height() + 2)));
    m_pTip->show();
    m_tipPop.start();
  });
  connect(&m_tipPop, &QTimer::timeout, this, [this] { m_pTip->hide(); });
  WindowBus::Instance().Attach(this, [this](const WindowMessage& message) { return OnMessage(message); });
  // The filter sits on the application because key presses go to the focused child, not to the
  // dialog. The destructor has to take it off again, together with the bus handler that captured
  // this.
  qApp->installEventFilter(this);
}

CPublicDlg::~CPublicDlg() {
  qApp->removeEventFilter(this);
  WindowBus::Instance().Detach(this);
}

bool CPublicDlg::OnInitDialog() {
  m_font10 = gdi::Font::Point(100, "微软雅黑", logicalDpiY());
  m_font9 = gdi::Font::Point(90, "微软雅黑", logicalDpiY());
  // Measured again with the new font, since the title box is sized from this character.
  m_szChar = UI_GetTextExtent("鸟", m_font10, this);
  return true;
}

void CPublicDlg::setVisible(bool visible) {
  if (visible && !m_bInitDone) {
    // Set before the call, so that a show made from within OnInitDialog does not start it a second
    // time.
    m_bInitDone = true;
    OnInitDialog();
  }
  // The tip is a separate window and would stay on screen after the dialog is hidden.
  if (!visible) HideTip();
  QDialog::setVisible(visible);
}

void CPublicDlg::CreateCloseButton() {
  // The id 123 is the one OnCommand answers with reject(). The dialog is the button's parent and
  // therefore owns it. Placement uses the present width, and resizeEvent keeps the button at the
  // right edge afterwards.
  auto* button = new CPublicBkButton(this, 123);
  button->setText("My button");
  const gdi::RECT r = PublicDlg_CloseButtonRect(gdi::RECT{0, 0, width(), height()});
  button->SetImage(m_clrBk != gdi::RGB(0, 0, 0) ? "closeNormal.png" : "closeNormalWhite.png", m_clrBk, r.Width(),
                   r.Height(), "", 0, r.left, r.top);
  button->SetActiveColors(gdi::RGB(244, 0, 0), kNoColor);
  button->show();
  m_pCloseButton = button;
}

void CPublicDlg::DrawBackground(gdi::Canvas& canvas) {
  PublicDlg_DrawBackground(canvas, gdi::RECT{0, 0, width(), height()}, m_clrBk, m_clrBorder, m_strTitle, m_font10,
                           m_szChar);
}

void CPublicDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  DrawBackground(canvas);
}

CPublicButtonBase* CPublicDlg::HoveredButton() { return Hovered(); }

// widgetAt gives null when the cursor is over none of the program's windows, and HoverCheck relies
// on that to release the button.
void CPublicDlg::OnTimer() { HoverCheck(QApplication::widgetAt(QCursor::pos())); }

void CPublicDlg::HoverCheck(QWidget* under) {
  QPointer<CPublicButtonBase>& hovered = Hovered();
  if (auto* button = dynamic_cast<CPublicButtonBase*>(under)) {
    CPublicButtonBase* previous = hovered;
    button->setFocus(Qt::MouseFocusReason);
    hovered = button;
    button->update();
    // The previous button may belong to another dialog, where this focus change does not trigger
    // its repaint.
    if (previous && previous != button) previous->update();
    if (!button->GetTipText().empty() && m_pTip) {
      ShowTipFor(button);
    } else {
      HideTip();
    }
    return;
  }
  HideTip();
  if (!hovered) return;
  CPublicButtonBase* previous = hovered;
  if (under == nullptr) {
    // Outside the program's windows: the button goes back to idle.
    previous->clearFocus();
  } else if (std::string_view(under->metaObject()->className()) != "QWidget") {
    // A plain child window keeps the look, as the hover check has always done.
    under->setFocus(Qt::MouseFocusReason);
  } else {
    return;
  }
  hovered = nullptr;
  previous->update();
}

void CPublicDlg::ShowTipFor(CPublicButtonBase* button) {
  // Repeated checks over the same button must not restart the delay, or frequent checks would keep
  // the tip from appearing.
  if (m_pTipButton == button && (m_tipDelay.isActive() || m_pTip->isVisible() || m_tipPop.isActive())) return;
  m_pTip->hide();
  m_tipPop.stop();
  m_pTipButton = button;
  m_tipDelay.start();
}

void CPublicDlg::HideTip() {
  m_tipDelay.stop();
  m_tipPop.stop();
  if (m_pTip) m_pTip->hide();
  // Forgetting the button makes a return to it begin with a full delay again.
  m_pTipButton = nullptr;
}

void CPublicDlg::OnCommand(int id) {
  if (id == 123) {
    reject();
  } else if (id == 124) {
    showMinimized();
  }
}

void CPublicDlg::OnNcLButtonDownHook(HitZone) {}

std::intptr_t CPublicDlg::OnMessage(const WindowMessage&) { return 0; }

bool CPublicDlg::StartSystemDrag(HitZone zone) {
  QWindow* handle = windowHandle();
  // There is no native window before the dialog is first created on screen; the caller then falls
  // back to its own drag.
  if (handle == nullptr) return false;
  return zone == HitZone::Caption ? handle->startSystemMove() : handle->startSystemResize(EdgesOf(zone));
}

void CPublicDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QDialog::mousePressEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  const HitZone zone = PublicDlg_HitZone(gdi::SIZE{width(), height()}, gdi::POINT{at.x(), at.y()}, m_bResizable);
  OnNcLButtonDownHook(zone);
  // Edges size and free spots move, with or without the mouse-sizing flag:
  // the window system's own sizing is what both roads end in.
  if (StartSystemDrag(zone)) return;
  m_bDragging = true;
  m_dragZone = zone;
  // Global coordinates are needed because local ones shift as the window moves. Each later step is
  // worked out from this start and the total distance, so no rounding or clamping adds up.
  m_dragStart = event->globalPosition().toPoint();
  m_dragGeometry = geometry();
}

void CPublicDlg::mouseMoveEvent(QMouseEvent* event) {
  if (m_bDragging) {
    const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
    const QRect g = m_dragGeometry;
    // Four sizing bands as a floor leave two bands' width between opposite edge zones, whatever
    // minimum size the widget has.
    const gdi::SIZE minimum{std::max(minimumWidth(), 4 * kSizingBand), std::max(minimumHeight(), 4 * kSizingBand)};
    const gdi::RECT r = PublicDlg_DragGeometry(m_dragZone, gdi::RectXYWH(g.x(), g.y(), g.width(), g.height()),
                                               gdi::POINT{delta.x(), delta.y()}, minimum);
    setGeometry(r.left, r.top, r.Width(), r.Height());
    return;
  }
  const QPoint at = event->position().toPoint();
  const HitZone zone = PublicDlg_HitZone(gdi::SIZE{width(), height()}, gdi::POINT{at.x(), at.y()}, m_bResizable);
  const SizeCursor cursor = PublicDlg_Cursor(zone);
  if (cursor == SizeCursor::Arrow) {
    unsetCursor();
  } else {
    setCursor(ShapeOf(cursor));
  }
  QDialog::mouseMoveEvent(event);
}

void CPublicDlg::mouseReleaseEvent(QMouseEvent* event) {
  m_bDragging = false;
  QDialog::mouseReleaseEvent(event);
}

void CPublicDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleStripHeight) {
    // The double click is reported as a bus message, not acted on here.
    WindowBus::Instance().Post(this, WindowMessage{WND_TITLE_DBLCLK, 1});
  }
  QDialog::mouseDoubleClickEvent(event);
}

void CPublicDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const gdi::RECT client{0, 0, width(), height()};
  if (m_pCloseButton) m_pCloseButton->FollowParentSize(client);
  if (m_pTitleButton) m_pTitleButton->FollowParentSize(client);
  update();
}

void CPublicDlg::timerEvent(QTimerEvent* event) {
  OnTimer();
  QDialog::timerEvent(event);
}

bool CPublicDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // The filter sees the events of the whole program, including objects that are not widgets.
      // Swallowing the key here means that the dialog's own input fields do not get Enter either.
      auto* widget = qobject_cast<QWidget*>(watched);
      // Enter never closes the dialog nor presses its default button.
      if (widget != nullptr && (widget == this || isAncestorOf(widget))) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
