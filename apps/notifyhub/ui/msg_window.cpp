#include "msg_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 180;
const QColor kHovered(22, 122, 235);
const QColor kNormal(12, 78, 124);

}  // namespace

CMsgWindow::CMsgWindow(std::function<void(const std::string&)> openUrl, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_openUrl(std::move(openUrl)),
      m_items(Notifyhub_PopupItems(kWidth, kHeight)) {
  setObjectName("CMsgWindow");
  setWindowTitle("Quarrix信息中心");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  setMouseTracking(true);
  setFixedSize(kWidth, kHeight);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, kWidth + 1, kHeight + 1), 2.5, 2.5);
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
  m_timer = new QTimer(this);
  m_timer->setInterval(500);
  connect(m_timer, &QTimer::timeout, this, [this] {
    if (m_autoClose.Tick()) close();
  });
}

void CMsgWindow::SetMessage(const PopupTexts& texts) {
  m_texts = texts;
  update();
}

void CMsgWindow::ShowAtCorner() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  move(work.right() + 1 - width(), work.bottom() + 1 - height());
  show();
}

void CMsgWindow::StartAutoClose(bool restart) {
  if (restart) m_autoClose.Restart();
  m_timer->start();
}

void CMsgWindow::Fire(int item) {
  if (item < 0 || item > 3) return;
  if (item == 0) {
    close();
    return;
  }
  if (Notifyhub_IsWebLink(m_texts.link) && m_openUrl) m_openUrl(m_texts.link);
  if (m_closeOnClick) close();
}

// Without a skin the frame is drawn plainly: a light face, a caption band
// and a thin border.
void CMsgWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(246, 250, 255));
  p.fillRect(QRect(0, 0, width(), 22), QColor(214, 230, 248));
  p.setPen(QColor(120, 150, 190));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  QFont font = p.font();
  p.setPen(Qt::black);
  p.drawText(QRect(8, 3, width() - 58, 18), Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, width() - 58));
  const auto rectOf = [&](int i) { return QRect(m_items[i].x, m_items[i].y, m_items[i].width, m_items[i].height); };
  p.setPen(m_hover == 0 ? kHovered : kNormal);
  p.drawText(rectOf(0), Qt::AlignCenter, "×");
  if (!m_texts.link.empty()) {
    p.setPen(m_hover == 1 ? kHovered : kNormal);
    p.drawText(rectOf(1), Qt::AlignCenter, "详情");
  }
  if (!m_texts.title.empty()) {
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(m_hover == 2 ? kHovered : kNormal);
    const QString title = QString::fromStdString(m_texts.title);
    p.drawText(rectOf(2), Qt::AlignCenter, p.fontMetrics().elidedText(title, Qt::ElideRight, rectOf(2).width()));
    p.setFont(font);
  }
  if (!m_texts.content.empty()) {
    p.setPen(m_hover == 3 ? kHovered : kNormal);
    p.drawText(rectOf(3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(m_texts.content));
  }
}

void CMsgWindow::mouseMoveEvent(QMouseEvent* event) {
  const int hover = Notifyhub_ItemAt(m_items, event->position().toPoint().x(), event->position().toPoint().y());
  if (hover != m_hover) {
    m_hover = hover;
    setCursor(hover <= 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
  }
}

void CMsgWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_click.Press(Notifyhub_ItemAt(m_items, event->position().toPoint().x(), event->position().toPoint().y()));
  update();
}

void CMsgWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int fire = m_click.Release(Notifyhub_ItemAt(m_items, event->position().toPoint().x(),
                                                    event->position().toPoint().y()));
  update();
  if (fire >= 0) QTimer::singleShot(0, this, [this, fire] { Fire(fire); });
}

void CMsgWindow::leaveEvent(QEvent*) {
  m_hover = -1;
  m_click.Leave();
  update();
}
