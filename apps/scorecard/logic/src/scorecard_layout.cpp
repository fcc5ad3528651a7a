/*
 * Computes the window's geometry as plain integers, without touching a window: the panes, the
 * strip and list buttons, and the opening position. ScorecardLayout keeps the lower panes' height
 * between calls and passes it, clamped on a resize, to Scorecard_LayoutRects, which takes the
 * split between the two lower lists from Scorecard_ListBorder. Both button functions share
 * WrapIntoRows and report in `extra` the height their further rows take.
 */
#include "scorecard/logic/scorecard_layout.h"

#include <algorithm>
#include <span>

namespace {

// Where items of `widths` go, left to right and `gap` apart, from x `left`:
// a further row, from x `rowLeft`, wherever an item would pass `limit` (a
// row holds one at least). Each item's x and row.
struct RowPlace {
  int x = 0, row = 0;
};
std::vector<RowPlace> WrapIntoRows(std::span<const int> widths, int left, int rowLeft, int limit, int gap) {
  std::vector<RowPlace> out;
  int x = left, row = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // Reaching `limit` exactly still fits. Widths 50, 50, 50 from 10 with gap 6 and limit 120: the
    // second ends at 116 and stays, the third would end at 172 and starts row 1.
    if (i > 0 && x + widths[i] > limit) {
      ++row;
      x = rowLeft;
    }
    out.push_back({x, row});
    x += widths[i] + gap;
  }
  return out;
}

}  // namespace

// The border never lies left of `spread`. It moves right of it to show the list buttons whole, but
// only as far as the trade list's least width allows. For a client from 0 to 1000, spread is 255 +
// 403 = 658.
int Scorecard_ListBorder(const ScorecardRect& client) {
  const int spread = client.left + 255 + (client.right - 193) / 2;
  const int buttonsWhole = client.left + 255 + kScorecardListButtonsWidth;
  // The trade list right of the border and its 5 px edge keep their least width.
  const int tradeListRoom = client.right - 10 - kScorecardMinTradeTabWidth - 5;
  return std::max(spread, std::min(buttonsWhole, tradeListRoom));
}

// `h` is measured from the client's bottom and includes the 10 px margin. Neighbouring panes share
// their edge values, so a change to one offset needs the same change next to it. With a 1000 by
// 600 client and h 200 the chart ends at 395, and the drag edge fills 395 to 400.
ScorecardRects Scorecard_LayoutRects(const ScorecardRect& client, int h) {
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int X = Scorecard_ListBorder(client);
  ScorecardRects rects;
  rects[kScorePaneGrid] = {L + 10, T + 42, L + 245, B - 10};
  rects[kScorePaneChart] = {L + 255, T + 65, R - 10, B - h - 5};
  rects[kScorePaneUpDownEdge] = {L + 255, B - h - 5, R - 10, B - h};
  rects[kScorePaneStrategyTab] = {L + 255, B - h, X, B - 10};
  rects[kScorePaneLeftRightEdge] = {X, B - h, X + 5, B - 10};
  rects[kScorePaneTradeTab] = {X + 5, B - h, R - 10, B - 10};
  rects[kScorePaneViewTabs] = {L + 255, T + 40, L + 400, T + 65};
  return rects;
}

int Scorecard_ClampLowerHeight(int h, int clientBottom) {
  // Tested before the minimum, so keeping 200 px above the lower panes wins: h 200 with bottom 350
  // gives 150, whatever the minimum is.
  if (clientBottom < h + 200) return clientBottom - 200;
  if (h < kScorecardMinLowerHeight) return kScorecardMinLowerHeight;
  return h;
}

ScorecardSize Scorecard_OpeningSize(ScorecardSize window, ScorecardSize screen) {
  if (window.width > screen.width) window.width = std::min(kScorecardNarrowScreenWidth, screen.width);
  if (window.height > screen.height) window.height = screen.height;
  return window;
}

// The size is cut to the room first, so the position can then be shifted until both edges fit. In
// a room from 0 to 1000, a window from 900 to 1300 keeps its width of 400 and opens at 600.
ScorecardRect Scorecard_OpeningRect(const ScorecardRect& window, const ScorecardRect& room) {
  const ScorecardSize size = Scorecard_OpeningSize({window.right - window.left, window.bottom - window.top},
                                                   {room.right - room.left, room.bottom - room.top});
  const int left = std::max(room.left, std::min(window.left, room.right - size.width));
  const int top = std::max(room.top, std::min(window.top, room.bottom - size.height));
  return {left, top, left + size.width, top + size.height};
}

ScorecardStrip Scorecard_StripButtons(int clientWidth, const std::vector<int>& widths) {
  constexpr int kGap = 6, kTop = 8, kHeight = 22;
  ScorecardStrip out;
  const std::vector<RowPlace> places =
      WrapIntoRows(widths, kScorecardStripLeft, kScorecardStripLeft, clientWidth - 10, kGap);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const int top = kTop + places[i].row * kScorecardStripRowStep;
    out.buttons.push_back({places[i].x, top, places[i].x + widths[i], top + kHeight});
  }
  // Zero for one row or no buttons; the row index of the last button equals the number of further
  // rows.
  out.extra = places.empty() ? 0 : places.back().row * kScorecardStripRowStep;
  return out;
}

ScorecardRect Scorecard_ListButtonRect(std::size_t index) {
  int x = 90;
  // An index past the list stops after the last button and gives a rectangle of no width there.
  for (std::size_t i = 0; i < index && i < kScorecardListButtons.size(); ++i) x += kScorecardListButtons[i].width + 2;
  const int width = index < kScorecardListButtons.size() ? kScorecardListButtons[index].width : 0;
  return {x, 1, x + width, 21};
}

ScorecardListButtons Scorecard_ListButtons(int tabWidth, int pageTop) {
  ScorecardListButtons out;
  std::array<int, kScorecardListButtons.size()> widths{};
  for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = kScorecardListButtons[i].width;
  const std::vector<RowPlace> places = WrapIntoRows(widths, 90, kScorecardListRowLeft, tabWidth - 4, 2);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const int row = places[i].row;
    // Row 0 lies beside the tabs, at the same places as Scorecard_ListButtonRect gives; further
    // rows start 2 px below `pageTop`.
    const int top = row == 0 ? 1 : pageTop + 2 + (row - 1) * kScorecardListRowStep;
    out.buttons[i] = {places[i].x, top, places[i].x + widths[i], top + 20};
  }
  const int rows = places.back().row;
  // The added 2 is the space left above the first further row.
  out.extra = rows == 0 ? 0 : rows * kScorecardListRowStep + 2;
  return out;
}

void ScorecardLayout::Init(const ScorecardRect& client) {
  m_lowerHeight = kScorecardStartLowerHeight;
  m_rects = Scorecard_LayoutRects(client, m_lowerHeight);
}

bool ScorecardLayout::OnSize(const ScorecardRect& client, bool minimised) {
  // Returning early keeps the stored height: a minimised window's small client would otherwise
  // clamp it, and it would not grow back on restoring.
  if (!m_ready || minimised) return false;
  m_lowerHeight = Scorecard_ClampLowerHeight(m_lowerHeight, client.bottom);
  m_rects = Scorecard_LayoutRects(client, m_lowerHeight);
  return true;
}
