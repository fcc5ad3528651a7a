/*
 * Shows one message in a small fixed-size window and turns clicks on it into actions. The item
 * rectangles are computed once in the constructor and shared by painting and hit testing, so what
 * is drawn and what reacts stay in step. Mouse events update the hover and pressed state and ask
 * for a repaint; a completed click goes through a zero timer to Fire, which may open the link and
 * close the window. Closing, by click or by the tick count, also deletes the object, so an owner
 * needs a pointer that notices this.
 */
#include "msg_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

// The item layout, the fixed size and the rounded mask all come from these two, so they change
// together.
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
  // Without tracking, Qt reports moves only while a button is held, and hovering would not
  // highlight anything.
  setMouseTracking(true);
  setFixedSize(kWidth, kHeight);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, kWidth + 1, kHeight + 1), 2.5, 2.5);
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
  m_timer = new QTimer(this);
  m_timer->setInterval(500);
  // The timer is only prepared here; ticks begin with StartAutoClose. Ten ticks of 500 ms make
  // five seconds.
  connect(m_timer, &QTimer::timeout, this, [this] {
    if (m_autoClose.Tick()) close();
  });
}

// Replaces the skin as a whole: a file that fails the check also drops the skin set before, and
// the caption colour changes only with a good one.
bool CMsgWindow::SetSkin(const std::string& file, QColor captionColour) {
  QImage skin(QString::fromStdString(file));
  // The least size follows from the button strips: three link states of 50 make 150 across, and
  // the link row at y 80 plus its height of 20 makes 100 down.
  if (skin.isNull() || skin.width() < 150 || skin.height() < 100) {
    m_skin = QImage();
    return false;
  }
  // Magenta is the skin's transparent colour.
  skin = skin.convertToFormat(QImage::Format_ARGB32);
  // The conversion above makes every pixel one 32-bit QRgb, which this loop relies on. Alpha is
  // masked off for the test: 0xFFFF00FF becomes 0xFF00FF, matches, and is written as 0, fully
  // transparent.
  for (int y = 0; y < skin.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(skin.scanLine(y));
    for (int x = 0; x < skin.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0xFF00FF) line[x] = 0;
  }
  m_skin = skin;
  m_captionColour = captionColour;
  update();
  return true;
}

void CMsgWindow::SetMessage(const PopupTexts& texts) {
  m_texts = texts;
  update();
}

void CMsgWindow::ShowAtCorner() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  // QRect's right() and bottom() are the last pixel inside, hence the + 1. With the fallback area
  // of 1280 x 1024 the window lands at 1030, 844.
  move(work.right() + 1 - width(), work.bottom() + 1 - height());
  show();
}

// With `restart` false the ticks already counted stay, so new text does not give the popup a fresh
// lifetime. Starting a running QTimer does begin its current 500 ms again.
void CMsgWindow::StartAutoClose(bool restart) {
  if (restart) m_autoClose.Restart();
  m_timer->start();
}

// Link, title and content act alike. A link that is not a web link is not opened, yet the click
// still closes the window when close-on-click is set.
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
  if (HasSkin()) {
    // The frame 0,0-80,60 nine-sliced: corners copied, edges and centre stretched.
    const int l = 35, t = 25, r = 35, b = 30, sw = 80, sh = 60, w = width(), h = height();
    // Cut lines in the skin and in the window: x 0, 35, 45, 80 map to 0, 35, 215, 250 and y 0, 25,
    // 30, 60 to 0, 25, 150, 180. The 10 x 5 centre is thus stretched to 180 x 125.
    const int xs[] = {0, l, sw - r, sw}, ys[] = {0, t, sh - b, sh};
    const int xd[] = {0, l, w - r, w}, yd[] = {0, t, h - b, h};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        p.drawImage(QRect(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]), m_skin,
                    QRect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]));
  } else {
    p.fillRect(rect(), QColor(246, 250, 255));
    p.fillRect(QRect(0, 0, width(), 22), QColor(214, 230, 248));
    p.setPen(QColor(120, 150, 190));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so both are
    // reduced to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  QFont font = p.font();
  p.setPen(HasSkin() ? m_captionColour : QColor(Qt::black));
  p.drawText(QRect(8, 3, width() - 58, 18), Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, width() - 58));
  const auto rectOf = [&](int i) { return QRect(m_items[i].x, m_items[i].y, m_items[i].width, m_items[i].height); };
  if (HasSkin()) {
    // The buttons from the skin: x by state (normal, hovered, pressed), y 60 and 80.
    for (int i = 0; i < 2; ++i) {
      // Pressed wins over hovered. The state picks the column: a 50 pixel wide button that is
      // pressed is read from x 100.
      const int state = m_click.Pressed() == i ? 2 : (m_hover == i ? 1 : 0);
      p.drawImage(rectOf(i), m_skin, QRect(state * m_items[i].width, i == 0 ? 60 : 80, m_items[i].width,
                                           m_items[i].height));
    }
  } else {
    p.setPen(m_hover == 0 ? kHovered : kNormal);
    p.drawText(rectOf(0), Qt::AlignCenter, "×");
  }
  // The skin's link button is blank: the link is named in words.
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
    // The metrics are asked for after the bold font is set, so the title is shortened by the width
    // it is really drawn with.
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
  // Repaints only when the item under the mouse changes, not on every move. Neither the background
  // (-1) nor the close item (0) gets the hand cursor.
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
  // Press and release are both reported to m_click, which decides whether they make a click; a
  // negative result fires nothing.
  const int fire = m_click.Release(Notifyhub_ItemAt(m_items, event->position().toPoint().x(),
                                                    event->position().toPoint().y()));
  update();
  // Deferred until this handler has returned, since Fire may close the window. With `this` as
  // context the call is dropped if the popup is deleted first.
  if (fire >= 0) QTimer::singleShot(0, this, [this, fire] { Fire(fire); });
}

void CMsgWindow::leaveEvent(QEvent*) {
  m_hover = -1;
  m_click.Leave();
  update();
}
