/*
 * Keeps the scroll position of an attached window and turns bar codes and wheel turns into pixel
 * moves. The handlers work out a signed change and hand it to ScrollStep, which clamps it, stores
 * the new position, then moves the bar and the contents together. UpdateScrollInfo derives page
 * sizes and positions from the client area, so it has to follow a change of display or window
 * size. ScrollStep and UpdateScrollBar do not test for a missing window; their callers do.
 */
#include "controls/scroll_helper.h"

#include <algorithm>
#include <cstdlib>

using namespace gdi;

namespace {

constexpr int kLine = 60;  // pixels of one line step

}  // namespace

void ScrollHelper::OnHScroll(int code) {
  if (m_pAttachWnd == nullptr) return;
  int change = 0;
  switch (code) {
    case SB_LINELEFT: change = -kLine; break;
    case SB_LINERIGHT: change = kLine; break;
    case SB_PAGELEFT: change = -m_pageSize.cx; break;
    case SB_PAGERIGHT: change = m_pageSize.cx; break;
    case SB_THUMBPOSITION:
    // The thumb reports an absolute position, while ScrollStep wants a difference: at position
    // 100, a drag to 250 gives a change of 150.
    case SB_THUMBTRACK: change = m_pAttachWnd->GetScrollInfo(SB_HORZ).nTrackPos - m_scrollPos.x; break;
    default: return;
  }
  ScrollStep(SB_HORZ, change);
}

void ScrollHelper::OnVScroll(int code) {
  if (m_pAttachWnd == nullptr) return;
  int change = 0;
  switch (code) {
    case SB_LINEUP: change = -kLine; break;
    case SB_LINEDOWN: change = kLine; break;
    case SB_PAGEUP: change = -m_pageSize.cy; break;
    case SB_PAGEDOWN: change = m_pageSize.cy; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: change = m_pAttachWnd->GetScrollInfo(SB_VERT).nTrackPos - m_scrollPos.y; break;
    default: return;
  }
  ScrollStep(SB_VERT, change);
}

bool ScrollHelper::OnMouseWheel(int delta) {
  if (m_pAttachWnd == nullptr) return false;
  const SCROLLINFO info = m_pAttachWnd->GetScrollInfo(SB_VERT);
  // UpdateScrollBar sets nMax to 0 for contents that fit; false tells the caller that the wheel
  // was not used.
  if (info.nMax <= info.nMin) return false;
  const unsigned lines = m_pAttachWnd->GetWheelScrollLines();
  if (lines == WHEEL_PAGESCROLL) {
    OnVScroll(delta > 0 ? SB_PAGEUP : SB_PAGEDOWN);
    return true;
  }
  const long long notches = std::abs(static_cast<long long>(delta)) / WHEEL_DELTA;
  // Three wheel lines make one step of kLine: two notches at 3 lines give 2 steps, or 120 pixels.
  // The lower bound of 1 keeps part notches and settings below 3 lines moving.
  const long long steps = std::max(1LL, notches * static_cast<long long>(lines) / 3);
  for (long long i = 0; i < steps; ++i) ScrollStep(SB_VERT, delta > 0 ? -kLine : kLine);
  return true;
}

void ScrollHelper::ScrollToOrigin() {
  if (m_pAttachWnd == nullptr) return;
  if (m_sizeDisplay.cx > 0 && m_pageSize.cx > 0 && m_scrollPos.x > 0) ScrollStep(SB_HORZ, -m_scrollPos.x);
  if (m_sizeDisplay.cy > 0 && m_pageSize.cy > 0 && m_scrollPos.y > 0) ScrollStep(SB_VERT, -m_scrollPos.y);
}

void ScrollHelper::ScrollStep(int bar, int change) {
  const bool horizontal = bar == SB_HORZ;
  int& pos = horizontal ? m_scrollPos.x : m_scrollPos.y;
  const int largest = horizontal ? m_sizeDisplay.cx - m_pageSize.cx : m_sizeDisplay.cy - m_pageSize.cy;
  // A move is cut short at either end: with 600 as the largest position, +60 from 580 becomes +20,
  // and -60 from 40 becomes -40.
  if (pos + change > largest) {
    change = largest - pos;
  } else if (pos + change < 0) {
    change = -pos;
  }
  if (change == 0) return;
  pos += change;
  m_pAttachWnd->SetScrollPos(bar, pos);
  if (horizontal) {
    m_pAttachWnd->ScrollWindow(-change, 0);
  } else {
    m_pAttachWnd->ScrollWindow(0, -change);
  }
}

int ScrollHelper::UpdateScrollBar(int bar, int windowSize, int displaySize, int& pageSize, int& scrollPos) {
  SCROLLINFO info;
  int change = 0;
  // Read before SetScrollInfo overwrites it: the contents still stand at this position, and change
  // is measured from it.
  const int barPos = m_pAttachWnd->GetScrollInfo(bar).nPos;
  if (windowSize < displaySize) {
    // Keep the same part of the contents in view under the new page size.
    if (pageSize > 0 && scrollPos > 0) {
      // Uses the old page size, so it must come before pageSize is replaced: position 100 becomes
      // 200 when the page grows from 200 to 400.
      scrollPos = static_cast<int>(static_cast<long long>(scrollPos) * windowSize / pageSize);
    }
    pageSize = windowSize;
    scrollPos = std::min(scrollPos, displaySize - windowSize);
    change = barPos - scrollPos;
    // nMax is the last pixel, not the largest position: 1000 pixels with a page of 400 scroll up
    // to 600.
    info.nMax = displaySize - 1;
  } else {
    pageSize = 0;
    scrollPos = 0;
    change = barPos;
    info.nMax = 0;
  }
  info.nMin = 0;
  info.nPage = pageSize;
  info.nPos = scrollPos;
  m_pAttachWnd->SetScrollInfo(bar, info);
  return change;
}

void ScrollHelper::UpdateScrollInfo() {
  if (m_pAttachWnd == nullptr) return;
  // The bars stay shown (disabled while they cannot scroll), so a page is
  // what the client area between them shows.
  const RECT client = m_pAttachWnd->GetClientRect();
  const int dx = UpdateScrollBar(SB_HORZ, client.Width(), m_sizeDisplay.cx, m_pageSize.cx, m_scrollPos.x);
  const int dy = UpdateScrollBar(SB_VERT, client.Height(), m_sizeDisplay.cy, m_pageSize.cy, m_scrollPos.y);
  if (dx != 0 || dy != 0) m_pAttachWnd->ScrollWindow(dx, dy);
}

RECT ScrollHelper::GetClientRectSB() const {
  if (m_pAttachWnd == nullptr) return RECT{};
  RECT rect = m_pAttachWnd->GetClientRect();
  if (m_pAttachWnd->IsScrollBarShown(SB_VERT)) rect.right += m_pAttachWnd->ScrollBarExtent(SB_VERT);
  if (m_pAttachWnd->IsScrollBarShown(SB_HORZ)) rect.bottom += m_pAttachWnd->ScrollBarExtent(SB_HORZ);
  return rect;
}
