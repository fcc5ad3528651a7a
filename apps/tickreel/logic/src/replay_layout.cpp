/*
 * Turns the client rectangle and a bottom height into pane rectangles, squeezes a row of controls
 * into a width, and sorts key presses. ReplayLayout keeps the bottom height between calls: Init
 * sets the starting value, and OnSize corrects it against the new client before laying the panes
 * out again.
 */
#include "tickreel/logic/replay_layout.h"

#include <algorithm>

// With left 0 and right 1193 the border lies at 1000 / 2 + 255 = 755, and the lower list starts 5
// pixels further on, at 760.
int Replay_ListBorder(const ReplayRect& client) { return client.left + (client.right - 193) / 2 + 255; }

// The height h counts up from the client's bottom and includes the 10 pixel margin: bottom 800 and
// h 300 put both lists at 500 to 790, with kPaneUdEdge at 495 to 500 above them.
ReplayRects Replay_LayoutRects(const ReplayRect& client, int h) {
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int M = Replay_ListBorder(client);
  ReplayRects rects;
  rects[kPaneFund] = {L + 10, T + 42, L + 245, B - 205};
  rects[kPaneCurve] = {L + 10, B - 200, L + 245, B - 10};
  rects[kPaneChart] = {L + 255, T + 42, R - 10, B - h - 5};
  rects[kPaneUdEdge] = {L + 255, B - h - 5, R - 10, B - h};
  rects[kPaneUpperList] = {L + 255, B - h, M, B - 10};
  rects[kPaneLrEdge] = {M, B - h, M + 5, B - 10};
  rects[kPaneLowerList] = {M + 5, B - h, R - 10, B - 10};
  return rects;
}

// Gaps give way first, then widths, each in proportion to its own slack; if both run out, the row
// still passes right. Two items 100 wide (least 60) at 0 and 120, with right 200 and leastGap 5,
// are 20 over: the gap drops from 20 to 5, and the last 5 pixels take 2.5 from each width.
std::vector<std::pair<int, int>> Replay_FitRow(const std::vector<ReplayRowItem>& items, int right, int leastGap) {
  std::vector<std::pair<int, int>> out;
  if (items.empty()) return out;
  const std::size_t n = items.size();
  std::vector<double> gaps(n, 0), widths(n, 0);
  double gapSlack = 0, widthSlack = 0;
  for (std::size_t i = 0; i < n; ++i) {
    widths[i] = items[i].width;
    widthSlack += std::max(0, items[i].width - items[i].least);
    if (i > 0) {
      gaps[i] = items[i].left - (items[i - 1].left + items[i - 1].width);
      gapSlack += std::max(0.0, gaps[i] - leastGap);
    }
  }
  double excess = items.back().left + items.back().width - right;
  if (excess > 0 && gapSlack > 0) {
    const double share = std::min(excess, gapSlack) / gapSlack;
    for (std::size_t i = 1; i < n; ++i) gaps[i] -= std::max(0.0, gaps[i] - leastGap) * share;
    excess -= std::min(excess, gapSlack);
  }
  if (excess > 0 && widthSlack > 0) {
    const double share = std::min(excess, widthSlack) / widthSlack;
    for (std::size_t i = 0; i < n; ++i) widths[i] -= std::max(0, items[i].width - items[i].least) * share;
  }
  // Whole pixels: each left from the exact sum, each width at least its least.
  double x = items[0].left;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) x += gaps[i];
    const int left = static_cast<int>(x + 0.5);
    // An item already narrower than its least keeps its width instead of growing. Subtracting the
    // rounded left from the rounded right end stops rounding errors adding up along the row.
    const int width = std::max(items[i].least < items[i].width ? items[i].least : items[i].width,
                               static_cast<int>(x + widths[i] + 0.5) - left);
    out.emplace_back(left, width);
    x += widths[i];
  }
  return out;
}

// The client limit is tested before the minimum and wins over it: h 450 with bottom 600 gives 400.
int Replay_CorrectBottomHeight(int h, int clientBottom) {
  if (h + 200 > clientBottom) return clientBottom - 200;
  if (h < kReplayMinBottomHeight) return kReplayMinBottomHeight;
  return h;
}

void ReplayLayout::Init(const ReplayRect& client) {
  m_bottomHeight = kReplayStartBottomHeight;
  m_rects = Replay_LayoutRects(client, m_bottomHeight);
}

bool ReplayLayout::OnSize(const ReplayRect& client, bool minimised) {
  // Skipping a minimised window keeps the chosen height from being corrected against a client that
  // is not on show.
  if (!m_initialised || minimised) return false;
  m_bottomHeight = Replay_CorrectBottomHeight(m_bottomHeight, client.bottom);
  m_rects = Replay_LayoutRects(client, m_bottomHeight);
  return true;
}

ReplayKeyAction Replay_KeyAction(int key, bool replayRunning) {
  if (key == '\r' || key == 27) return ReplayKeyAction::NotConsumed;
  if (key >= 'A' && key <= 'Z' && !replayRunning) return ReplayKeyAction::OpenPicker;
  return ReplayKeyAction::Default;
}

char Replay_PickerLetter(int key) { return static_cast<char>(key - 'A' + 'a'); }
