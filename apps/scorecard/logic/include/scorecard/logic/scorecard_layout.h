// The evaluation window's layout as plain arithmetic: the seven rectangles
// of the client area, the lower pane's height at each resize, the window's
// size on a small screen and the strategy list's seven buttons. Pixels,
// client coordinates. No window is touched.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct ScorecardRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const ScorecardRect&) const = default;
};

// The panes by their index in the layout.
enum ScorecardPane : std::size_t {
  kScorePaneGrid = 0,         // result grid
  kScorePaneChart = 1,        // signal chart and profit curve (one shown)
  kScorePaneUpDownEdge = 2,   // "UpDownEdge"
  kScorePaneStrategyTab = 3,  // strategy-list tab control
  kScorePaneLeftRightEdge = 4,// "LeftRightEdge"
  kScorePaneTradeTab = 5,     // trade-list tab control
  kScorePaneViewTabs = 6,     // "信号浏览" / "盈亏曲线"
  kScorePaneCount = 7,
};
using ScorecardRects = std::array<ScorecardRect, kScorePaneCount>;

inline constexpr int kScorecardStartLowerHeight = 200;
inline constexpr int kScorecardMinLowerHeight = 120;
inline constexpr int kScorecardEdgeColour[3] = {236, 233, 217};
// The width a window wider than the screen opens with, where the screen holds it.
inline constexpr int kScorecardNarrowScreenWidth = 1200;

// The border between the two lower lists: L + 255 + (R - 193) / 2, moved right
// where the strategy list's tab control would cut its buttons (it needs
// kScorecardListButtonsWidth), as far as the trade list keeps
// kScorecardMinTradeTabWidth.
int Scorecard_ListBorder(const ScorecardRect& client);
// The seven rectangles of a client rectangle with lower-pane height h.
ScorecardRects Scorecard_LayoutRects(const ScorecardRect& client, int lowerHeight);
// The lower-pane height a resize leaves: B - 200 when B < h + 200, else at least 120.
int Scorecard_ClampLowerHeight(int lowerHeight, int clientBottom);

struct ScorecardSize {
  int width = 0;
  int height = 0;
  bool operator==(const ScorecardSize&) const = default;
};
// The window's opening size on a screen's free area: when wider than it,
// 1200 wide, or as wide as the area where that is narrower than 1200; as
// high as the area when taller.
ScorecardSize Scorecard_OpeningSize(ScorecardSize window, ScorecardSize screen);
// The window's opening rectangle (screen coordinates) in the free area
// `room`: the opening size, its top-left corner kept where the window then
// lies inside the area, else moved in as little as that needs.
ScorecardRect Scorecard_OpeningRect(const ScorecardRect& window, const ScorecardRect& room);

// The top strip's command buttons from x 435 (the dates' right), 6 px apart,
// y 8, 22 high: one row where the client is wide enough (1200: the last
// button ends at 1185), else a button that would pass the right edge less
// 10 starts a further row kScorecardStripRowStep lower at x 435 again.
struct ScorecardStrip {
  std::vector<ScorecardRect> buttons;
  int extra = 0;  // how far the rows further down (progress, panes) move down
};
ScorecardStrip Scorecard_StripButtons(int clientWidth, const std::vector<int>& widths);
inline constexpr int kScorecardStripLeft = 435;
inline constexpr int kScorecardStripRowStep = 28;

// The seven list buttons: ids 1 to 7, from x 90, 2 px apart, y 1 to 21.
struct ScorecardListButton {
  int id;
  const char* text;
  int width;
};
inline constexpr std::array<ScorecardListButton, 7> kScorecardListButtons = {{
    {1, "删除", 50},
    {2, "全删除", 50},
    {3, "生效", 50},
    {4, "无效", 60},
    {5, "智能加载", 70},
    {6, "保存配置", 70},
    {7, "加载配置", 70},
}};
// The rectangle of list button `index` (0 to 6) in its tab control.
ScorecardRect Scorecard_ListButtonRect(std::size_t index);
// The seven list buttons in a strategy tab control `tabWidth` wide whose page
// starts `pageTop` down (below its tab): on one row beside its tab where they
// fit (Scorecard_ListButtonRect), else a button that would pass the control's
// right edge less its 4 px frame starts a further row at x
// kScorecardListRowLeft, the first 2 px into the page, the next
// kScorecardListRowStep lower each, over the list, which moves down by
// `extra` (the rows below the tab and 2 px).
struct ScorecardListButtons {
  std::array<ScorecardRect, 7> buttons{};
  int extra = 0;
};
ScorecardListButtons Scorecard_ListButtons(int tabWidth, int pageTop);
inline constexpr int kScorecardListRowStep = 22;
inline constexpr int kScorecardListRowLeft = 4;
// The strategy tab control's width that shows every list button whole: the
// last one's right edge and 4 px of the control's frame.
inline constexpr int kScorecardListButtonsWidth = [] {
  int x = 90;
  for (const ScorecardListButton& b : kScorecardListButtons) x += b.width + 2;
  return x - 2 + 4;
}();
inline constexpr int kScorecardMinTradeTabWidth = 200;

// The window's layout state: the lower height, the ready flag and the rectangles.
class ScorecardLayout {
 public:
  void Init(const ScorecardRect& client);
  void SetReady() { m_ready = true; }
  // A resize (or a move): false before the set-up ended or while minimised;
  // otherwise h clamped and the rectangles recomputed.
  bool OnSize(const ScorecardRect& client, bool minimised);
  // The height "UpDownEdge" left while it is dragged; the panes follow at the next OnSize.
  void SetLowerHeight(int height) { m_lowerHeight = height; }
  int LowerHeight() const { return m_lowerHeight; }
  bool Ready() const { return m_ready; }
  const ScorecardRects& Rects() const { return m_rects; }

 private:
  int m_lowerHeight = kScorecardStartLowerHeight;
  bool m_ready = false;
  ScorecardRects m_rects{};
};
