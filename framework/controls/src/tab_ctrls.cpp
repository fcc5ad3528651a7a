/*
 * Adapts Qt tab bars and a push button to painter classes that do the drawing. Qt supplies the tab
 * rectangles, hit tests and button states; paintEvent turns them into plain items or state bits
 * and passes those to the painter. Size hints measure with the painter's own font, so the layout
 * agrees with what is drawn. The dark strip can also leave the choice of a tab to its owner
 * through m_choose.
 */
#include "controls/tab_ctrls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "canvas/qt_canvas.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

using namespace gdi;

namespace {

constexpr int kTabHeight = 24;   // a tab sized by its text
constexpr int kTabPadding = 24;  // room beside the text

// Copies what the painters need out of the bar. A selected index of -1 matches no tab, so none is
// marked pressed.
std::vector<TabPaintItem> PaintItems(const QTabBar& bar, int selected) {
  std::vector<TabPaintItem> items;
  for (int i = 0; i < bar.count(); ++i) {
    const QRect r = bar.tabRect(i);
    TabPaintItem item;
    item.text = bar.tabText(i).toStdString();
    item.rect = RectXYWH(r.x(), r.y(), r.width(), r.height());
    item.pressed = i == selected;
    items.push_back(std::move(item));
  }
  return items;
}

int TextWidth(const Font& font, const QString& text) {
  return QFontMetrics(ToQFont(font)).horizontalAdvance(text);
}

}  // namespace

// --- the dark strip ---

CReTabCtrl::CReTabCtrl(QWidget* parent, ControlVariant variant) : QTabBar(parent), m_painter(variant) {
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
}

void CReTabCtrl::SetItemSize(SIZE size) {
  m_itemSize = size;
  // Lay the tabs out again with the new size.
  QEvent changed(QEvent::FontChange);
  // QTabBar asks for its size hints again on a font change, so handing it such an event makes it
  // read m_itemSize.
  changeEvent(&changed);
}

void CReTabCtrl::UpdateItemSize() {
  if (count() == 0) return;
  const QRect first = tabRect(0);
  const double scale = CPublicDefine::GetInstance().GetScale();
  // One size goes to all tabs, taken from the size the first one has now: 80 x 24 at a scale of
  // 1.5 gives 120 x 36.
  SetItemSize(SIZE{static_cast<int>(first.width() * scale), static_cast<int>(first.height() * scale)});
}

QSize CReTabCtrl::tabSizeHint(int index) const {
  // A fixed size counts only if both sides are positive; otherwise the tab is as wide as its text
  // plus the padding.
  if (m_itemSize.cx > 0 && m_itemSize.cy > 0) return QSize(m_itemSize.cx, m_itemSize.cy);
  return QSize(TextWidth(m_painter.m_logFont, tabText(index)) + kTabPadding, kTabHeight);
}

// The minimum equals the normal hint, so tabs keep their full width when the bar is narrow and
// texts are not squeezed.
QSize CReTabCtrl::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void CReTabCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtCanvas dc(painter);
  m_painter.OnPaint(dc, RectXYWH(0, 0, width(), height()), PaintItems(*this, GetCurSel()));
}

void CReTabCtrl::SetCurSel(int index) {
  // An index out of range removes the selection through this flag alone; QTabBar's own current tab
  // is left unchanged.
  m_bNoSelection = index < 0 || index >= count();
  if (!m_bNoSelection) setCurrentIndex(index);
  update();
}

void CReTabCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && m_painter.variant() != ControlVariant::DialogKit &&
      parentWidget() != nullptr) {
    WindowBus::Instance().Post(parentWidget(), WindowMessage{WND_NOTIFY, 29});
  }
  if (event->button() == Qt::LeftButton) {
    const int index = tabAt(event->position().toPoint());
    // With m_choose set, a press only reports the tab. The base handler is skipped, so the
    // selection stays until the owner changes it, for instance through SetCurSel.
    if (index >= 0 && m_choose) {
      event->accept();
      // A press on the selected tab is swallowed without a report.
      if (index != GetCurSel()) m_choose(index);
      return;
    }
    if (index >= 0) m_bNoSelection = false;  // a plain press selects it
  }
  QTabBar::mousePressEvent(event);
}

// --- tabs in three fills ---

CNewTabCtrl::CNewTabCtrl(QWidget* parent) : QTabBar(parent) {
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
}

QSize CNewTabCtrl::tabSizeHint(int index) const {
  int width = TextWidth(m_painter.m_font, tabText(index)) + kTabPadding;
  // Makes room for the icon and one blank, the same blank that NewTabPainter::DrawItem leaves
  // before the image.
  if (!tabIcon(index).isNull()) width += iconSize().width() + TextWidth(m_painter.m_font, " ");
  return QSize(width, kTabHeight);
}

QSize CNewTabCtrl::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void CNewTabCtrl::paintEvent(QPaintEvent*) {
  std::vector<TabPaintItem> items = PaintItems(*this, currentIndex());
  // Sized in full before pointers into it are taken: items refer to these images, so the vector
  // must not grow and must live until OnPaint returns.
  std::vector<Image> images(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const QIcon icon = tabIcon(static_cast<int>(i));
    if (icon.isNull()) continue;
    images[i] = FromQImage(icon.pixmap(iconSize()).toImage());
    items[i].image = &images[i];
  }
  QPainter painter(this);
  QtCanvas dc(painter);
  m_painter.OnPaint(dc, items, currentIndex());
}

// --- the soft button ---

CButtonEx::CButtonEx(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void CButtonEx::paintEvent(QPaintEvent*) {
  // Translates the Qt states into owner-draw bits, which can be combined: a pressed default button
  // with the focus carries three of them.
  DrawItemInfo info;
  info.rcItem = RectXYWH(0, 0, width(), height());
  if (isDown()) info.itemState |= ODS_SELECTED;
  if (hasFocus()) info.itemState |= ODS_FOCUS;
  if (isDefault()) info.itemState |= ODS_DEFAULT;
  if (!isEnabled()) info.itemState |= ODS_DISABLED;
  QPainter painter(this);
  QtCanvas dc(painter);
  m_painter.DrawItem(dc, info, text().toStdString());
}

void CButtonEx::enterEvent(QEnterEvent* event) {
  // DrawItem picks its fill by this flag, so it is set before the repaint is requested.
  m_painter.m_bHover = 1;
  update();
  QPushButton::enterEvent(event);
}

void CButtonEx::leaveEvent(QEvent* event) {
  m_painter.m_bHover = 0;
  m_painter.m_nReserved = 0;
  update();
  QPushButton::leaveEvent(event);
}
