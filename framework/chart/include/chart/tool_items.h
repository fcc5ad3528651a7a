// The drawn items of a K-line chart: signal arrows, one-, two- and
// three-point tools and text remarks, held in time and price so they stay on
// their bars when the chart scrolls or zooms.
//
// One `ToolDataSet` holds the items of one contract and period. The chart
// workspace owns the sets (one per contract and period, kept for the life of
// the process) and saves them; the chart engine only points at the set of the
// chart it shows. The engine's painters write the screen fields of the items
// on every paint, and the mouse handling moves the points, using the saved
// copies it takes at a press.
//
// Texts are UTF-8 and hold at most `kToolTextMaxChars` characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas/canvas.h"

// Longest text of a label or a remark, in characters (code points).
inline constexpr std::size_t kToolTextMaxChars = 199;

// Whether `text` is well-formed UTF-8 of at most kToolTextMaxChars characters.
bool ToolTextFits(std::string_view text);
// Sets `field` to `utf8` when it fits; a longer text is refused and the field
// keeps its text.
bool SetToolText(std::string& field, std::string_view utf8);

// The style block that ends every item. New items copy the style chosen in
// the tool box.
struct ToolStyle {
  gdi::COLORREF color = 0xFFFFFF;
  int width = 1;             // pen width in pixels
  int penStyle = gdi::PS_SOLID;
  gdi::Font font;            // text labels
  int border = 0;            // a text label is framed when not 0
  bool operator==(const ToolStyle&) const = default;
};

// One point of an item: bar time (seconds) and price.
struct ToolPoint {
  double time = 0;
  double price = 0;
  bool operator==(const ToolPoint&) const = default;
};

// Signal kinds: the tool box's signal buttons choose the kind of the next
// signal click.
enum ToolSignalKind : int {
  kSignalLongOpen = 100,        // 做多信号, up arrow
  kSignalLongClose = 101,       // 平多信号, down arrow with two bars
  kSignalShortOpen = 102,       // 做空信号, down arrow
  kSignalShortClose = 103,      // 平空信号, up arrow with two bars
  kSignalLongToShort = 104,     // 平多做空信号, down arrow
  kSignalShortToLong = 105,     // 平空做多信号, up arrow
};

struct ToolSignalItem {
  double time = 0;
  double price = 0;
  int kind = kSignalLongOpen;
  // The arrow outline as the last paint drew it (read by the hit test);
  // cleared for a new item.
  std::array<gdi::POINT, 7> polygon{};
  ToolPoint saved;  // the point at the press that started a move
};

// One-point item kinds.
enum ToolPointKind : int { kPointHorizontalLine = 0, kPointVerticalLine = 1, kPointTextLabel = 2 };

struct ToolPointItem {
  ToolPoint anchor;
  // Text box of a label: its time is -1.0 (at most 0) until the first paint
  // places the box relative to the anchor.
  ToolPoint box{-1.0, 0};
  // Screen fields written by each paint.
  gdi::POINT ptAnchor;
  gdi::POINT ptBox;
  gdi::POINT ptLeader;  // start of the leader line from the box to the anchor
  gdi::SIZE boxSize;
  int kind = kPointHorizontalLine;
  ToolStyle style;
  std::string text;  // labels only; set through SetText
  // Copies of the anchor and the box taken at a press.
  ToolPoint savedAnchor;
  ToolPoint savedBox;

  bool SetText(std::string_view utf8) { return SetToolText(text, utf8); }
};

struct ToolTwoPointItem {
  std::array<ToolPoint, 2> points{};
  std::array<gdi::POINT, 2> screen{};  // written by each paint
  int kind = 0;                        // 0..14, by tool
  ToolStyle style;
  std::array<ToolPoint, 2> saved{};    // taken at a press
};

// Three-point item kinds.
enum ToolThreePointKind : int { kThreePointChannel = 0, kThreePointTriangle = 1, kThreePointWaveRuler = 2 };

struct ToolThreePointItem {
  std::array<ToolPoint, 3> points{};
  std::array<gdi::POINT, 3> screen{};
  int kind = kThreePointChannel;
  ToolStyle style;
  std::array<ToolPoint, 3> saved{};
};

// A text remark: the page window fills the text, the font and the flag; no
// chart routine draws it, the hit test only finds it.
struct ToolTextRemark {
  ToolPoint point;
  std::string text;
  gdi::Font font;
  std::uint8_t flag = 0;

  bool SetText(std::string_view utf8) { return SetToolText(text, utf8); }
};

// The drawn items of one contract and period.
struct ToolDataSet {
  std::string code;
  // The period in seconds is nCycleVal × nCycleUnit; a new set stores 1 and
  // the period.
  int nCycleVal = 1;
  int nCycleUnit = 0;
  std::vector<ToolSignalItem> arrySignal;
  std::vector<ToolThreePointItem> arryTra;
  std::vector<ToolTwoPointItem> arryLine;
  std::vector<ToolPointItem> arryPoint;
  std::vector<ToolTextRemark> arryTextRemark;

  ToolDataSet() = default;
  ToolDataSet(std::string contractCode, int periodSeconds)
      : code(std::move(contractCode)), nCycleVal(1), nCycleUnit(periodSeconds) {}

  long long Period() const { return static_cast<long long>(nCycleVal) * nCycleUnit; }
  // A set answers for a contract and period when the code is equal and its
  // two ints multiply to the period.
  bool Matches(std::string_view contractCode, long long periodSeconds) const {
    return code == contractCode && Period() == periodSeconds;
  }
  // Empties all five lists.
  void Clear();
};

// Statistics of the bars between the two corners of a range selection,
// handed to the owner of the chart.
struct SelRectStat {
  int nDot = 0;              // price decimals
  double startTime = 0;      // first bar of the range
  double endTime = 0;        // last bar of the range
  int barCount = 0;
  int risingCount = 0;       // close > open
  int fallingCount = 0;      // close < open
  int flatCount = 0;         // |close - open| < 0.00001
  double firstOpen = 0;
  double lastClose = 0;
  double highest = 0;
  double lowest = 0;
  double volumeSum = 0;
  double firstInterest = 0;
  double lastInterest = 0;
  double averageClose = 0;
};

// The range being selected with the zoom or statistics tool: two corners in
// time and value, with their screen points from the last paint.
struct ChartSelection {
  std::array<ToolPoint, 2> corners{};
  std::array<gdi::POINT, 2> screen{};
};
