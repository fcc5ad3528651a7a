/*
 * Divides the preview window into charts, results, two side panes and the bars between them, then
 * derives inner rectangles from those panes. Compute must run first and again after a size change,
 * since the other members read the rectangles it stores. The two free functions work from their
 * arguments alone.
 */
#include "preview/preview_layout.h"

#include <algorithm>

void PreviewLayout::Compute(const gdi::RECT& c) {
  const int H = m_nBottomHeight, W = m_nRightWidth;
  // Halves what the margins leave for the side panes: with top 0 and bottom 770, h is 350, and the
  // panes span 50 to 400 and 410 to 760.
  const int h = (c.bottom - c.top - 70) / 2;
  m_rc[kCharts] = {10, 50, c.right - W - 5, c.bottom - H - 5};
  m_rc[kResults] = {10, c.bottom - H, c.right - W - 5, c.bottom - 10};
  m_rc[kUpDownBar] = {10, c.bottom - H - 5, c.right - W - 5, c.bottom - H};
  m_rc[kParams] = {c.right - W, 50, c.right - 2, c.bottom - h - 20};
  m_rc[kStrategyData] = {c.right - W, c.bottom - h - 10, c.right - 2, c.bottom - 10};
  m_rc[kLrBar] = {c.right - W - 5, 50, c.right - W, c.bottom - 10};
}

// At least one and at most three strips are returned. The last takes the rounding remainder, so a
// height of 100 splits into 33, 33 and 34.
std::vector<gdi::RECT> PreviewLayout::ChartRects(int count) const {
  const gdi::RECT& r = m_rc[kCharts];
  count = std::clamp(count, 1, 3);
  const int part = r.Height() / count;
  std::vector<gdi::RECT> out;
  for (int i = 0; i < count; ++i) {
    const int top = r.top + i * part;
    out.push_back({r.left, top, r.right, i == count - 1 ? r.bottom : top + part});
  }
  return out;
}

gdi::RECT PreviewLayout::ParamGridRect() const {
  const gdi::RECT& r = m_rc[kParams];
  return {r.left + 10, r.top + 20, r.right - 10, r.bottom - 10};
}

gdi::RECT PreviewLayout::TimeLineRect() const {
  const gdi::RECT& r = m_rc[kStrategyData];
  return {r.left + 10, r.top + 20, r.right - 10, r.top + 40};
}

gdi::RECT PreviewLayout::InfoGridRect() const {
  const gdi::RECT& r = m_rc[kStrategyData];
  return {r.left + 10, r.top + 40, r.right - 10, r.bottom - 10};
}

int PreviewLayout::InfoValueWidth() const { return std::max(m_rc[kStrategyData].Width() - 30, -1); }

// Only the size shrinks; the top left corner stays put.
gdi::RECT PreviewLayout_FitToScreen(const gdi::RECT& w, int screenWidth, int screenHeight) {
  gdi::RECT out = w;
  if (w.Width() > screenWidth || w.Height() > screenHeight) {
    out.right = w.left + std::min(w.Width(), screenWidth);
    out.bottom = w.top + std::min(w.Height(), screenHeight);
  }
  return out;
}

// Centres the cue across the charts but sets it below the middle: in charts 400 high from 0, a cue
// 100 high starts at 230. It is shown only if the charts exceed it by over 100 in height and 120
// in width.
PreviewCuePlace PreviewLayout_CuePlace(const gdi::RECT& charts, int width, int height) {
  PreviewCuePlace p;
  const int left = charts.left + charts.Width() / 2 - width / 2;
  const int top = charts.top + charts.Height() / 2 + height / 2 - 20;
  p.rc = {left, top, left + width, top + height};
  p.shown = charts.Height() > height + 100 && charts.Width() > width + 120;
  return p;
}
