/*
 * Hosts a client widget between two scroll bars and serves as the window that its scroll helper
 * drives. Bar actions and wheel events go to the helper, which calls back into the panel to read
 * the bars, set them and move the client's children. The helper's position is the one that counts;
 * the bars only mirror it. Geometry has to be laid out before the helper measures the client area.
 */
#include "controls/scroll_panel.h"

#include <algorithm>

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

using namespace gdi;

ScrollHelperPanel::ScrollHelperPanel(QWidget* parent)
    : QWidget(parent),
      m_client(new QWidget(this)),
      m_hBar(new QScrollBar(Qt::Horizontal, this)),
      m_vBar(new QScrollBar(Qt::Vertical, this)),
      m_corner(new QWidget(this)) {
  m_corner->setAutoFillBackground(true);
  m_corner->setBackgroundRole(QPalette::Window);
  for (QScrollBar* bar : {m_hBar, m_vBar}) {
    bar->setRange(0, 0);
    bar->setEnabled(false);
    const int which = bar == m_hBar ? SB_HORZ : SB_VERT;
    // actionTriggered comes after the slider position has changed but before the bar takes it as
    // its value, so OnBarAction can still replace it.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, this,
                     [this, which](int action) { OnBarAction(which, action); });
  }
  m_helper.AttachWnd(this);
  LayoutBars();
}

void ScrollHelperPanel::SetDisplaySize(int width, int height) {
  m_helper.SetDisplaySize(width, height);
  m_helper.UpdateScrollInfo();
}

void ScrollHelperPanel::LayoutBars() {
  const int vw = ScrollBarExtent(SB_VERT);
  const int hh = ScrollBarExtent(SB_HORZ);
  const int cw = std::max(0, width() - vw);
  const int ch = std::max(0, height() - hh);
  m_client->setGeometry(0, 0, cw, ch);
  m_vBar->setGeometry(cw, 0, vw, ch);
  m_hBar->setGeometry(0, ch, cw, hh);
  m_corner->setGeometry(cw, ch, vw, hh);
}

void ScrollHelperPanel::resizeEvent(QResizeEvent* event) {
  // The helper measures through GetClientRect, which reads m_client, so the new layout must be in
  // place first.
  LayoutBars();
  m_helper.OnSize();
  QWidget::resizeEvent(event);
}

void ScrollHelperPanel::wheelEvent(QWheelEvent* event) {
  if (m_helper.OnMouseWheel(event->angleDelta().y())) {
    event->accept();
  } else {
    event->ignore();
  }
}

void ScrollHelperPanel::OnBarAction(int bar, int action) {
  int code = -1;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    // Other actions, such as a jump to either end, leave code at -1: nothing scrolls and the
    // slider goes back to the helper's position.
    default: break;
  }
  if (code >= 0) {
    if (bar == SB_HORZ) {
      // The vertical codes serve here too, which relies on SB_LINEUP and SB_LINELEFT and the other
      // pairs having equal values, as in the Windows API.
      m_helper.OnHScroll(code);
    } else {
      m_helper.OnVScroll(code);
    }
  }
  // The bar shows the helper's position, not the toolkit's own step.
  QScrollBar* qbar = scrollBar(bar);
  const int pos = bar == SB_HORZ ? m_helper.GetScrollPos().x : m_helper.GetScrollPos().y;
  qbar->setSliderPosition(pos);
}

RECT ScrollHelperPanel::GetClientRect() const { return RectXYWH(0, 0, m_client->width(), m_client->height()); }

// isHidden looks at the bar's own flag, so the answer is right even before the panel itself is on
// screen, when isVisible would be false.
bool ScrollHelperPanel::IsScrollBarShown(int bar) const { return !scrollBar(bar)->isHidden(); }

int ScrollHelperPanel::ScrollBarExtent(int) const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

SCROLLINFO ScrollHelperPanel::GetScrollInfo(int bar) const {
  const QScrollBar* qbar = scrollBar(bar);
  SCROLLINFO info;
  info.nMin = 0;
  info.nMax = m_barMax[bar == SB_HORZ ? 0 : 1];
  info.nPage = qbar->pageStep();
  info.nPos = qbar->value();
  info.nTrackPos = qbar->sliderPosition();
  return info;
}

void ScrollHelperPanel::SetScrollInfo(int bar, const SCROLLINFO& info) {
  QScrollBar* qbar = scrollBar(bar);
  // Kept apart because the bar's own maximum is a position: nMax 999 with a page of 400 gives the
  // bar 600, and GetScrollInfo must still return 999.
  m_barMax[bar == SB_HORZ ? 0 : 1] = info.nMax;
  // The toolkit's bar counts positions: the largest is max - page + 1.
  const int largest = std::max(info.nMin, info.nMax - std::max(info.nPage - 1, 0));
  const QSignalBlocker quiet(qbar);
  // The range goes in before the value, since setValue clamps to the current range.
  qbar->setRange(info.nMin, largest);
  qbar->setPageStep(std::max(info.nPage, 1));
  qbar->setSingleStep(60);
  qbar->setValue(info.nPos);
  qbar->setEnabled(largest > info.nMin);
}

void ScrollHelperPanel::SetScrollPos(int bar, int pos) {
  QScrollBar* qbar = scrollBar(bar);
  const QSignalBlocker quiet(qbar);
  qbar->setValue(pos);
}

void ScrollHelperPanel::ScrollWindow(int dx, int dy) { m_client->scroll(dx, dy); }

unsigned ScrollHelperPanel::GetWheelScrollLines() const {
  // A nonzero m_wheelLines overrides the toolkit's setting, and is the way to request
  // WHEEL_PAGESCROLL.
  if (m_wheelLines != 0) return m_wheelLines;
  return static_cast<unsigned>(std::max(1, QApplication::wheelScrollLines()));
}
