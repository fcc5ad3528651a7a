// The drawing engine of one K-line chart: everything a paint needs (the
// chart's contract and period, the indicators whose results it draws, the
// host's drawn items and the order marks of its contract, the screen layout,
// the visible bars and value ranges, the mouse state, pen and picture caches).
//
// The chart control embeds one engine; the chart pane fills most members
// directly, and the engine's routines compute the rest during each paint and
// mouse event. Everything is used on the window thread, except the indicator
// results (written by strategy threads under the results lock the paint
// holds) and the tick list, which the thread that hands quotes to the charts
// changes under m_tickLock.
//
// The engine owns its maps, vectors, strings, pictures and pens. It never
// owns the indicator instances (the strategy host's), the drawn-items set
// (the chart workspace's), the order marks entry (the store's) or the bar
// series.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_bitmaps.h"
#include "chart/chart_host.h"
#include "chart/chart_variant.h"
#include "chart/order_marks.h"
#include "chart/tool_items.h"
#include "canvas/canvas.h"
#include "formula/public.h"
#include "marketdata/quote_record.h"

// The chart's contract block (the page JSON's "chief" object uses the same key names).
struct ChartInstrument {
  int unitDataSource = 1;             // kept and saved by the host
  std::string marketCode = "CFFEX";
  std::string marketName = "中金所";
  std::string contractCode = "rbZL";  // key of the order marks, history requests, indicator matching
  std::string contractName = "股指";  // shown in titles
  int nDot = 1;                       // price decimals of every price text
  double unitChange = 0.2;            // minimum price change
  double dRefPrice = 0;               // minute chart's reference price
  InstrumentDetailInfo detail;
  std::vector<IndicatorInfo*> arryIndicator;        // K-line, close-line, plain-curve charts; not owned
  std::vector<IndicatorInfo*> arryIndicatorMinute;  // minute chart; not owned
};

// Value range of one window.
struct ChartValueRange {
  double dMax = 0;
  double dMin = 0;
  bool operator==(const ChartValueRange&) const = default;
};

// One trading-session segment of the minute chart, seconds.
struct MinuteSegment {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The plain pen the candle painter selected last.
struct ChartPenState {
  int style = 0;
  int width = 0;
  gdi::COLORREF color = 0;
};

// One big order of the quote side panel. Its colours are chosen when it is
// drawn (the quote push that finds it runs off the window thread).
struct BigOrderRecord {
  double dTime = 0;
  double dPrice = 0;
  bool bPriceUp = true;   // not below the previous settlement: rising colour
  int nVolume = 0;
  bool bVolumeUp = true;  // traded at the ask: rising colour
  int nInterestChange = 0;
  std::string strNature;  // trade-nature word
};

// Ticks a chart keeps for its side panel, and the volume step of a big order.
inline constexpr std::size_t kMaxTicks = 40;
inline constexpr double kBigOrderVolume = 50;

// The side panel's words and colours of a tick against the one before it:
// its trade nature ("多开", "空平", "双开", "多换", ...), whether a price is
// not below the previous settlement, whether the tick traded at the ask.
std::string TradeNature(const QuoteRecord& prev, const QuoteRecord& newest);
bool PriceUp(double price, double settlement);
bool BoughtAtAsk(const QuoteRecord& tick);
// A quote time as the side panel shows it: hh:mm:ss in China Standard Time.
std::string QuoteTimeText(double time);

// Minute chart: the line type that draws dots joined by a line; whether a
// bar at `time` starts a new day after the bar at `previousTime` (09:00 after
// 14:59, local time); the pen width of dots for the days shown.
inline constexpr int kLineTypeDotLine = 9;
bool IsMinuteSessionBreak(double previousTime, double time);
int MinuteDotWidth(int daysShown);

// The standard cursors the mouse handling chooses.
enum class ChartCursor { Arrow, SizeNS, SizeNWSE, SizeWE, Hand };

// What the program gives a chart at construction.
struct ChartSetup {
  ChartVariant variant = ChartVariant::Terminal;
  int dpi = 96;                             // pixels per inch of the screen the chart shows on
  ChartNoticeSink* window = nullptr;        // the chart's window; none: no repaints, no notices
  ChartResultsLock* resultsLock = nullptr;  // none: results read unlocked
  ChartImageLoader imageLoader;             // none: no pictures
  std::string installDir;                   // empty: the program's installation folder
  DRAWORDREALTIME* orderMarks = nullptr;    // null: the process's store
  std::function<std::time_t()> clock;       // seconds since 1970; none: the system clock
  // Milliseconds of a steady clock (the replay program's key-repeat limit); none: std::chrono::steady_clock.
  std::function<std::int64_t()> tickClock;
};

// A value a window's range and painters take: not NaN, not infinite and not
// the largest double (the invalid value of formulas).
bool IsChartValue(double v);

// The first target of an indicator when it is drawn in `style`, else null.
const IndicatorProperty* ChartFirstTarget(const IndicatorInfo* ind, DRAW_TYPE style);

// Longest text of a value (with its suffix) the chart writes.
inline constexpr std::size_t kMaxChartValueText = 16;
// A value written with `decimals` decimals and `suffix` ("%"), at most
// kMaxChartValueText characters: a value that does not fit is written in
// exponent form with one decimal (1e300 -> "1.0e+300"); a value that is not
// finite gives an empty text. Any thread; no errors.
std::string ChartValueText(double v, int decimals, std::string_view suffix = {});

// A computed coordinate truncated toward zero as a pixel; NaN gives 0 and
// values beyond the int range are held at its ends.
int ChartTrunc(double v);

// Index of the bar at `time` (within 0.01 s) by bisection, else of the nearer
// neighbour (the first or last bar beyond the ends); -1 without bars.
int FindBarAtTime(const std::vector<TickValue>& bars, double time);

// An indicator's name: its block's text up to the terminator.
std::string_view IndicatorName(const IndicatorInfo& indicator);
// The volume, volume-average and open-interest indicators ("Vol 成交量",
// "MV 均量线", "OPI 持仓量指标"), which some programs never turn upside down.
bool IsUprightIndicator(const IndicatorInfo& indicator);

// Searches of a formula's drawing records (sorted by time) among records
// start..count-1 for the whole-second time `time`: the first record of that
// time, and any record of that time; `start` when none has it.
int FindFirstRecordAtTime(const std::vector<DrawingRecord>& records, int start, int count, std::int64_t time);
int FindRecordAtTime(const std::vector<DrawingRecord>& records, int start, int count, std::int64_t time);

// One window as its painters see it: its rectangle, its value range and
// whether its values run upside down.
struct ChartPaintWindow {
  gdi::RECT rc;
  ChartValueRange range;
  bool invert = false;
};

// The latest close of one bar series as its window shows it at the value
// axis: a line at the close's height and the price over it.
struct ChartLastValueTag {
  unsigned window = 0;  // 0 the main window, n sub-window n
  int right = 0;        // the window's right edge, where the tag starts
  int y = 0;            // the close's height: the tag's line
  int top = 0;          // the top of the tag's text, 13 pixels above the line
  double close = 0;
  bool operator==(const ChartLastValueTag&) const = default;
};

// A price mark of a local high or low: which, its price and where its text goes.
struct ChartMark {
  bool high = true;
  double value = 0;
  gdi::RECT text;
  bool operator==(const ChartMark&) const = default;
};

// A piece of an indicator's title line as drawn: its text, box and colour.
struct ChartTitlePiece {
  std::string text;
  gdi::RECT rc;
  gdi::COLORREF colour = 0;
  bool operator==(const ChartTitlePiece&) const = default;
};

// The cross-hair the charts of the process share while the linked
// cross-hair is switched on (window thread only).
struct ChartCrossLink {
  bool linked = false;  // the switch
  bool shown = false;   // the focused chart shows its cross-hair
  double time = 0;      // bar time under the focused chart's cross-hair
};
ChartCrossLink& Graph_CrossLink();

// The upside-down switch that every chart of a program shares where its
// charts have one switch for all (the replay program); the control sets and
// reads it. Window thread only.
void Graph_SetUpsideDown(bool upsideDown);
bool Graph_IsUpsideDown();

// What a K-line frame's pixels follow besides the values of the bars it
// shows: its layout, the bars shown, the value ranges, the length of every
// series its indicators draw and the order marks of its contract. Between
// two frames of equal keys only the values of the newest bars can differ,
// which is all a quote changes (CStockGraph::QuoteDamage).
struct ChartFrameKey {
  gdi::RECT client;
  gdi::RECT main;
  std::vector<gdi::RECT> subs;
  int firstIndex = 0;
  int lastIndex = -1;
  double barSpace = 0;
  std::vector<ChartValueRange> ranges;
  std::vector<std::pair<const void*, std::size_t>> series;  // each target's series and its length
  std::vector<double> orderMarks;                           // volumes and prices of the contract's marks
  bool operator==(const ChartFrameKey&) const = default;
};

// The word of a period unit (seconds) on the title line ("分钟" for 60, ...);
// null for a unit not in the table.
const char* ChartPeriodWord(int unit);

// Most sub-windows a chart lays out.
inline constexpr unsigned kMaxChartSubWindows = 8;

class CStockGraph {
 public:
  CStockGraph() : CStockGraph(ChartSetup{}) {}
  explicit CStockGraph(ChartSetup setup);
  CStockGraph(const CStockGraph&) = delete;
  CStockGraph& operator=(const CStockGraph&) = delete;

  ChartVariant variant() const { return m_variant; }
  const ChartRules& rules() const { return ChartRulesOf(m_variant); }
  ChartResultsLock* resultsLock() const { return m_pResultsLock; }
  DRAWORDREALTIME& orderMarks() const { return *m_pOrderMarks; }

  // Repaint request to the chart window, and a notice posted through it
  // (both nothing without a window).
  void Invalidate() const;
  void PostNotice(NoticeTarget target, ChartNotice notice) const;

  // Pictures: see ChartBitmaps.
  int DrawGraphBmp(gdi::Canvas& dc, int id, int gap, int x, int y) const {
    return m_bitmaps.DrawGraphBmp(dc, id, gap, x, y);
  }
  bool DrawImageFile(gdi::Canvas& dc, const std::string& fileName, int x, int y) const {
    return m_bitmaps.DrawImageFile(dc, fileName, x, y);
  }

  // The display scale of a screen of `dpi` pixels per inch.
  static double ScaleForDpi(int dpi);

  // --- visible bars and value ranges (run by the paints after the layout) ---
  // Each scans the visible bars only, never the loaded history.
  void CalVisibleBars();                  // K-line and close-line charts
  void CalVisibleCurve();                 // plain-curve chart
  void CalMinuteData();                   // minute chart: bars shown, reference price
  void CalMinMaxPrice(bool closeLine);    // K-line (false) and close-line (true) charts
  void CalMinuteMinMax();                 // minute chart
  void CalCurveMinMax();                  // plain-curve chart

  // --- coordinate mapping (reads the layout and ranges of the last paint) ---
  // The rectangle of window 0 (main) or n (sub-window n); null when not laid out.
  const gdi::RECT* WindowRect(int window) const;
  // Whether the chart shows its values upside down: m_bInvertY, or the
  // program's shared switch where its charts have one.
  bool UpsideDown() const;
  // Whether the value axis of window 0 (main) or n runs upside down; a
  // window may keep its axis upright (see ChartRules: the replay program's
  // sub-windows of volume, volume average and open interest), and then its
  // axis and PointToValue stay upright too.
  bool WindowUpsideDown(int window) const;
  // The y of value v in a window of rectangle rc and range r (upside down with UpsideDown()).
  int ValueToY(double v, const gdi::RECT& rc, const ChartValueRange& r) const;
  // The same with the direction given (some windows never turn over).
  int ValueToY(double v, const gdi::RECT& rc, const ChartValueRange& r, bool invert) const;
  // Slot edge of bar `barIndex` and y of `value` in the main window; (0, 0) before the first range.
  gdi::POINT BarToPoint(double value, int barIndex) const;
  // Slot centre of the bar at `time`; (0, 0) without drawn items, bars or ranges.
  gdi::POINT TimeToPoint(double time, double value) const;
  // Time of the bar under a point (of the cross-hair); -1.0 when no bar is there.
  double PointToBarTime(gdi::POINT point) const;
  double CursorBarTime() const { return PointToBarTime(m_ptCursor); }
  // Index of the bar at `time` (within 0.01 s, else the nearest); 0 before the
  // first bar, the last index after the last; -1 without bars.
  int TimeToBarIndex(double time) const;
  // 0 main window, n sub-window n, -1 outside every window.
  int PointToWindow(gdi::POINT point) const;
  // Value under a point; 0.0 without a range for its window, -999999.0 outside every window.
  double PointToValue(gdi::POINT point) const;
  // Seconds covered by the shown days of the minute chart.
  double CalMinuteSpan() const;
  // Position of a time along the minute axis, 0.0 to 1.0; -1.0 outside the shown segments.
  double MinuteTimeToRate(double time) const;
  gdi::POINT MinuteTimeToPoint(double time, double value) const;
  // Time under a point of the minute chart, snapped to the first shown bar not earlier.
  double MinutePointToTime(gdi::POINT point) const;
  // One more day on the minute chart, at most the days loaded.
  void AddMinuteDay();
  // Index of the first segment of the shown minute days; -1 without segments.
  int FirstShownMinuteSegment() const;

  // The bar series of the K-line list: the first K-line target in list order,
  // and the first K-line target of the last indicator that has one (the
  // chart's chief bars); the minute list's first main-window K-line target.
  const std::vector<TickValue>* FirstKlineSeries() const;
  const std::vector<TickValue>* ChiefKlineSeries() const;
  const std::vector<TickValue>* MinuteKlineSeries() const;

  // --- paints ---
  // Each chart type paints in two layers: the frame (everything that does not
  // follow the cross-hair) and the cross-hair layer over it (indicator
  // titles, cross-hair, data window). A full paint is both; a cross-hair move
  // repaints the layer alone over a kept copy of the frame.
  void DrawKLineChart(gdi::Canvas& dc, const gdi::RECT& client);       // type 0
  void DrawMinuteChart(gdi::Canvas& dc, const gdi::RECT& client);      // type 1
  void DrawCloseLineChart(gdi::Canvas& dc, const gdi::RECT& client);   // type 2
  void DrawPlainCurveChart(gdi::Canvas& dc, const gdi::RECT& client);  // type 3
  void DrawKLineFrame(gdi::Canvas& dc, const gdi::RECT& client);
  void DrawKLineCrossLayer(gdi::Canvas& dc);
  void DrawMinuteFrame(gdi::Canvas& dc, const gdi::RECT& client);
  void DrawMinuteCrossLayer(gdi::Canvas& dc);
  void DrawCloseLineFrame(gdi::Canvas& dc, const gdi::RECT& client);
  void DrawCloseLineCrossLayer(gdi::Canvas& dc);
  void DrawPlainCurveFrame(gdi::Canvas& dc, const gdi::RECT& client);
  // The paint of a chart type (0..3); other types paint nothing.
  void DrawChart(int chartType, gdi::Canvas& dc, const gdi::RECT& client);
  void DrawChartFrame(int chartType, gdi::Canvas& dc, const gdi::RECT& client);
  void DrawChartCrossLayer(int chartType, gdi::Canvas& dc);

  // --- the repaint of a quote ---
  // The layout, bars shown and value ranges of a K-line frame at `client`,
  // computed as its paint computes them but without drawing, and their key.
  // Under the results lock.
  ChartFrameKey LayOutKLineFrame(const gdi::RECT& client);
  // The key of the frame painted last (its paint's layout and ranges). Under the results lock.
  ChartFrameKey FrameKey() const;
  // Where the K-line frame painted last and its cross-hair layer differ
  // from the frame of the data now, when the two frames' keys are equal
  // (run LayOutKLineFrame first): in each window the slots of the last
  // three bars shown out to its right edge (candles, columns, the curves'
  // last segments), the marks that came, went or moved and the pieces of
  // the indicators' titles that changed or moved (their texts, `measure`
  // measuring; it draws nothing), the latest-close tags that moved with the
  // value labels beside them, the countdown and the quote panel when shown. Empty when
  // a quote needs the whole frame: a chart type other than 0, no bars shown,
  // the cross-hair shown (here or linked), or an indicator target that has
  // texts, icons, trades or pictures to draw. Under the results lock.
  std::vector<gdi::RECT> QuoteDamage(int chartType, gdi::Canvas& measure);

  // --- layout: plot area and windows ---
  // The margins around the plot area from the chart font as `dc` measures
  // it, for chart type `chartType` (the control does this when its type is
  // set): title height, left margin, value-axis width, time-axis height.
  // The plain-curve chart (3) keeps its margins.
  void MeasureMargins(gdi::Canvas& dc, int chartType);
  // The time axis at least as high as a date-and-time label in the K-line
  // font, 2 px either side (a host of fixed margins asks for it).
  void FitTimeAxisToLabels(gdi::Canvas& dc);
  void LayoutKline(const gdi::RECT& client);
  void LayoutMinute(const gdi::RECT& client);
  // The equal split, unless the stored ratios fit the sub-windows.
  void SplitWindows();
  // Places the main window and the sub-windows from the ratios.
  void ApplyRectRates();
  // The ratios of the current windows.
  void CalRectRates();
  void DrawFrames(gdi::Canvas& dc, const gdi::RECT& main, const std::vector<gdi::RECT>& subs);

  // --- indicators, bars and lines ---
  void DrawKlineIndicators(gdi::Canvas& dc, bool asCloseLine, bool mainWindow);
  void DrawPlainCurves(gdi::Canvas& dc);
  // The painters; each draws the visible bars of one target into a window.
  void DrawKLineBars(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars);
  // One candle whose slot's right edge is `xe`; the wicks with the selected
  // pen, the body filled or outlined in `colour`, outlined in `margin` when given.
  void DrawCandle(gdi::Canvas& dc, const ChartPaintWindow& win, double xe, double open, double close, double high,
                  double low, gdi::COLORREF colour, bool hollow, const gdi::COLORREF* margin);
  void DrawCloseLine(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars);
  void DrawCurveLine(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                     gdi::COLORREF colour, int lineType, int width, bool selected);
  void DrawThinColumns(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                       gdi::COLORREF colour, bool fixedColour);
  void DrawVolumeBars(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                      const std::vector<TickValue>* bars);
  void DrawDots(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points);

  // --- drawing records of formulas (candles, sticks, texts and pictures) ---
  void DrawKlineRecords(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars,
                        const std::vector<DrawingRecord>& records);
  void DrawStickRecords(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars,
                        const std::vector<DrawingRecord>& records, bool selected);
  void DrawTextImageRecords(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars,
                            const std::vector<DrawingRecord>& records);
  // Anchors of number marks: beside the bar at `time` at `price`, and beside
  // the high (above) or low of the icon's bar; (0, 0) without bars.
  gdi::POINT IconPointAtTime(double time, double price, const std::vector<TickValue>* bars) const;
  gdi::POINT IconPointAtBar(const std::vector<TickValue>* bars, const IconType& icon) const;

  // --- axes, indicator titles and the cross-hair ---
  // The value grid (dotted lines) and its labels of every window.
  void DrawValueAxes(gdi::Canvas& dc, bool drawLines, bool drawLabels);
  // One window's grid and labels for the range min..max; nothing when min >= max.
  // A label that would run into the text of a latest-close tag whose top is
  // one of `tagTops` is left out.
  void DrawValueAxis(gdi::Canvas& dc, const gdi::RECT& rect, bool drawLines, bool drawLabels, double min, double max,
                     bool upsideDown, std::span<const int> tagTops = {});
  // Date or time labels under the bars.
  void DrawTimeAxis(gdi::Canvas& dc);
  // The title line of each indicator in the main window or in the
  // sub-windows: name, parameters and the value of each curve at the bar
  // under the cross-hair (else the last); records m_mapTitleRect and selects
  // the indicator whose title holds m_ptClick.
  void DrawIndicatorTitles(gdi::Canvas& dc, bool mainWindow);
  // Cross-hair lines with the time box under the plot area and the value
  // box at its left edge; `storeTime` shares the bar time with linked charts.
  void DrawCross(gdi::Canvas& dc, bool storeTime);

  // --- title line, data window and price marks ---
  // Contract, period and the contract buttons along the top. A piece that
  // would pass `right` (the panel glyph, or the quote panel) is not written,
  // nor anything after it, and a selector or button not written is not hit.
  void DrawTitleLine(gdi::Canvas& dc, bool withoutPeriod, int right = std::numeric_limits<int>::max());
  // Time, prices, changes, volume and open interest of the bar under the
  // cross-hair, in a box over the value axis.
  void DrawKlineDataWindow(gdi::Canvas& dc);
  // The latest close of each bar series at the right edge of its window.
  void DrawLastValueLabels(gdi::Canvas& dc);
  // Where DrawLastValueLabels puts its tags, from the current ranges.
  std::vector<ChartLastValueTag> LastValueTags() const;
  // Prices of the local highs and lows (about 100 pixels each way).
  void DrawHighLowMarks(gdi::Canvas& dc);
  // The marks DrawHighLowMarks draws, their texts measured in `dc`'s font.
  std::vector<ChartMark> HighLowMarks(gdi::Canvas& dc);
  void DrawSplitterDragLine(gdi::Canvas& dc);
  // Whether a point lies on the period text of the title line.
  bool HitTestCycleSelector(int x, int y) const;
  // The indicator (index in the K-line list) whose title holds the point; -1 when none.
  int HitTestTitleRects(int x, int y) const;

  // --- icons, number marks and trade markers ---
  // The run-time's IconType as read here: the colour in m_IconId, the above
  // flag in m_bFlag, the id (a bitmap id, a number 1..9, or -1 for none) in
  // m_nValue2.
  void DrawIconTargets(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars,
                       const std::vector<IconType>& icons);
  // Arrows of the trades on their bars in the main window, stacked per bar.
  void DrawTradeMarks(gdi::Canvas& dc, const std::vector<TradeType>& trades, const std::vector<TickValue>* bars);

  // --- painters of the other chart parts, called at their steps of the paints ---
  // The drawn items of m_pToolData, located on the bars at every paint (their
  // screen points stored for the hit tests). Arrowhead points above the
  // canvas are left to its clipping; a two-point item of length 0 has no
  // angle text; the slope text rounds half away from zero (also below zero);
  // the prices of ratio and level texts come from the items' own prices,
  // never from the pixel rows.
  void DrawToolItems(gdi::Canvas& dc);
  void DrawSelRectBounds(gdi::Canvas& dc);
  // Nothing is placed while the main window's range is empty: positions and
  // orders wait for one.
  void DrawOrderMarkers(gdi::Canvas& dc);
  // The quote side panel: title, ask and bid, the quote grid, the big orders
  // and the tick list with each tick's TradeNature. It copies the ticks and
  // big orders under m_tickLock and draws from the copy; row heights and
  // column widths are measured once per chart; the replay program's tabs
  // follow m_nPanelMode and leave their rectangles in m_rcPanelTabs.
  void DrawQuotePanel(gdi::Canvas& dc, const gdi::RECT& client);
  // The hour grid and the session lines; the days before the last one shaded.
  void DrawMinuteTimeGrid(gdi::Canvas& dc);
  // The value axis around the reference price with its percentages ("--"
  // without a reference price).
  void DrawMinuteValueAxis(gdi::Canvas& dc);
  // Price line, curves, columns, dots and line type 9 (kLineTypeDotLine);
  // "变色分时" and "传统分时" replace the price line (ChartRules). The colour
  // of "SP 日内均价线" is chosen while drawing; the host's record is never
  // written.
  void DrawMinuteIndicators(gdi::Canvas& dc);
  // The count-down text in the lower right corner of the main window; with
  // `secondsOnly` only what follows its first "分".
  void DrawCornerText(gdi::Canvas& dc, bool secondsOnly);
  // Where the K-line chart's countdown `text` goes: at the main window's lower
  // right, moved up above any price mark or latest-price tag it would meet,
  // so the two never overlap (never above the main window's top).
  gdi::RECT CountDownBox(gdi::Canvas& dc, const std::string& text, const std::vector<ChartMark>& marks,
                         const std::vector<ChartLastValueTag>& tags);
  void DrawMinuteCross(gdi::Canvas& dc);
  void DrawMinuteDataWindow(gdi::Canvas& dc);
  void DrawMinuteTitleLine(gdi::Canvas& dc, int right = std::numeric_limits<int>::max());

  // --- minute chart painters (the visible bars of one target into a window) ---
  // x of a time across a rectangle on the minute axis.
  int MinuteX(const gdi::RECT& rc, double time) const;
  void DrawMinutePriceLine(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars);
  void DrawMinuteCurve(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                       gdi::COLORREF colour, bool selected);
  // Columns from 0 to each value; in `colour`, or each point's colour unless `fixedColour`.
  void DrawMinuteColumns(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                         gdi::COLORREF colour, bool fixedColour);
  void DrawMinuteDots(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                      gdi::COLORREF colour, bool selected);
  void DrawMinuteDotLine(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                         gdi::COLORREF colour, bool selected);

  // --- cross-hair moves, zoom, notices and the tick list ---
  // K-line chart: the cross-hair to bar n (scrolling it into view), the mouse pointer with it.
  void MoveCrossToBar(int n);
  // Minute chart: Left (-1) and Right (+1); to the keyboard target bar.
  void MoveMinuteCrossByBars(int step);
  void MoveMinuteCrossToBar();
  // The cross-hair to the shown bar holding the linked charts' shared time
  // (the newest shown bar included; the pointer stays).
  void SyncCrossToTime();
  // Up (true) and Down (false): the bar space by 1.2 (within about 1..60) around the cross-hair.
  void ZoomAtCross(bool zoomIn);
  // Whether the cross-hair lies on its bar, between low and high (the double-click test).
  bool IsCursorOnBar() const;
  // Notice 17002 with the bar times under the cross-hair, to the main window and the chart window.
  void BroadcastCursorTime();
  // Notice 17005 with the chart's indicators, after a change and only with indicators.
  void BroadcastIndicatorList();
  // A quote of the chart's contract, from the thread that hands quotes to the
  // charts, under m_tickLock: kept in the tick list (a quote without a new
  // trade replaces the last one), and a big order recorded when a new trade
  // is one (the newest 1,000 kept; the replay program's threshold updated).
  void PushTick(const QuoteRecord& record);
  std::vector<double> GetRectRates() const;

  // --- helpers of the painters ---
  // The window of an indicator (its rectangle, range and direction); false
  // when that window is not laid out.
  bool PaintWindowOf(const IndicatorInfo& indicator, ChartPaintWindow& win) const;
  // The y of value v in a window.
  int WindowY(const ChartPaintWindow& win, double v) const;
  // Right edge of bar i's slot in a window (not truncated).
  double SlotEdge(const gdi::RECT& rc, int i) const;
  // Centre of bar i's slot: the edge truncated, less half a slot, truncated.
  int SlotCentre(const gdi::RECT& rc, int i) const;
  // Selects the cached pen of a style word ("实线", "虚线", "点"), width and
  // colour, creating it on first use.
  void SelectCachedPen(gdi::Canvas& dc, const char* styleWord, int width, gdi::COLORREF colour);
  // Selects a plain pen; the last one is kept in m_penState.
  void SelectPlainPen(gdi::Canvas& dc, int style, int width, gdi::COLORREF colour);
  // The colour of rising candles and volume columns.
  gdi::COLORREF RisingColour() const;

  // --- indicator lists and sub-window numbering ---
  // Appends the indicator when `code` is the chart's contract code.
  void AddKlineIndicator(IndicatorInfo* indicator, const std::string& code);
  void AddMinuteIndicator(IndicatorInfo* indicator, const std::string& code);
  // 0 main window or none, n sub-window n.
  int HitSubWindow(int x, int y) const;
  // Close the gaps in the sub-window numbers of the K-line (also marks the
  // indicator list changed) and of the minute indicators; always true.
  bool ReLayoutSubGraphs();
  bool ReLayoutMinuteSubGraphs();

  // --- drawn items (m_pToolData) ---
  // Removes the item found last (m_nHitType 3 signal, 4 one-point, 5
  // two-point, 6 three-point; index m_nHitItem) and posts notice 17003;
  // false, with nothing posted, when there is no such item.
  bool DeleteSelectedToolItem();

  // --- hit tests of the mouse handling ---
  // Each takes a point of the chart window, reads the layout and the items'
  // screen points of the last paint, and on a hit records what it found;
  // a miss changes nothing.
  // The top edge of a sub-window: m_nSplitterY, m_nSplitterIndex.
  bool HitSplitter(int x, int y);
  // A curve of an indicator: m_nHitItem (its index in the list) and m_pHitIndicator.
  bool HitIndicatorCurve(int x, int y);
  // A signal arrow, a one-point item, a two-point or a three-point item: m_nHitItem.
  // The signal test is point-in-outline (even-odd, OutlineContains; no
  // region); a label is hit in its box and 5 pixels round it, or on its
  // leader from the anchor to the leader's start (ptLeader).
  bool HitArrowMark(int x, int y);
  bool HitOnePointTool(int x, int y);
  bool HitTwoPointTool(int x, int y);
  bool HitTestThreePointTools(int x, int y);
  // Start of the first minute-chart segment, seconds; 0.0 without segments.
  double GetFirstMinuteSegStart() const;

  // --- mouse and keyboard ---
  // K-line (also close-line and plain-curve) chart: what lies under the
  // mouse, the cursor, and what a press, a drag and a release do (m_nDragMode).
  // Hit order (m_nHitType): splitter 1, curve 2, arrow 3, two-point item 5,
  // one-point item 4, three-point item 6, order line 7, position line 8,
  // period text 10. Drag modes: 1 idle, 0 panning (a drag of one bar width
  // moves two bars, after 2 pixels sideways), 2 splitter (kept 5 pixels
  // inside its neighbours), 3 curve selected, 4 signal, 5..7 one-point item,
  // 8..10 two-point item, 11..14 three-point item (whole item or one point),
  // 15 order line, 16 position line. A moved point keeps its time where no
  // bar lies under the mouse; a whole item moves in time only while all its
  // points stay on the bars. The replay program's panel tabs take a press.
  void OnChartMouseMove(gdi::POINT point);
  void OnKlineLButtonDown(gdi::POINT point);
  void OnKlineLButtonUp(gdi::POINT point);
  // The minute chart's simpler variant (splitters and the panel edge).
  void OnMinuteMouseMove(gdi::POINT point);
  void OnMinuteLButtonDown(gdi::POINT point);
  void OnMinuteLButtonUp(gdi::POINT point);
  // Left (-1) and Right (+1) on the K-line chart: the cross-hair by bars,
  // switched on first when it is off.
  void MoveCrossByBars(int n);
  // The replay program lets a held arrow key move the cross-hair at most
  // once per 50 ms (one stamp for all charts); elsewhere always true.
  bool AcceptKeyMove() const;
  // Range selection (m_pSelRect while m_bSelRect): zoom the view onto its
  // bars (both corners on one bar: the widest slot, 50 pixels); the
  // statistics of its bars (all zero without a selection or bars).
  bool ZoomToSelRect();
  SelRectStat CalSelRectStat();

  // --- order and position markers ---
  // The positions, order lines and (replay program) working orders of the
  // chart's contract across the main window, and the preview line of a
  // draw-line order being placed.
  // y of a price in the main window, as PointToValue reads it back.
  int MarkerY(double price) const;
  // An order line within 3 pixels (m_nHitItem its index); a position line
  // (m_nHitItem 1 long, 2 short). Both take the order marks lock.
  bool HitTestConditionMarkers(int x, int y);
  bool HitTestPositionLines(int x, int y);

  // --- contract, period and data ---
  int m_nCycleValue = 1;   // page JSON "cycleValue"
  int m_nCycleUnit = 60;   // seconds; the bar period is m_nCycleValue × m_nCycleUnit
  ChartInstrument m_instr;
  std::string m_strTradingDay;   // "%Y%m%d": the trading day of the contract, set by the host
  ToolDataSet* m_pToolData = nullptr;        // drawn items of the contract and period
  OrderMarkEntry* m_pOrderData = nullptr;    // order marks of the contract, found by each paint
  const std::vector<TickValue>* m_pKbarData = nullptr;  // the bar series drawn last
  std::vector<QuoteRecord> m_arryTick;       // newest ticks, at most 40, under m_tickLock
  bool m_bTickBusy = false;
  mutable std::mutex m_tickLock;

  // --- layout (pixels) ---
  int m_nTitleHeight = 18;
  int m_nLeftMargin = 3;
  int m_nAxisWidth = 50;
  int m_nTimeAxisHeight = 15;
  int m_nPanelWidth = 0;
  int m_nRightGap = 5;
  int m_nRightBlank = 30;
  gdi::RECT m_rcClient;
  gdi::RECT m_rcGraph;
  gdi::RECT m_rcMain;
  std::vector<gdi::RECT> m_arrSubRect;   // element i is sub-window i + 1
  std::vector<double> m_vRectRate;       // page JSON "vRectRateArry"
  int m_nSplitterY = 0;
  int m_nSplitterIndex = 0;
  gdi::RECT m_rcCycleSel;
  gdi::RECT m_rcPrevContract;
  gdi::RECT m_rcNextContract;
  bool m_bShowContractButtons = true;
  std::map<int, gdi::RECT> m_mapTitleRect;  // indicator index -> its title's extent (window coordinates)
  bool m_bShowQuotation = false;            // page JSON "showQuotation"
  gdi::RECT m_rcPanelGlyph;
  gdi::RECT m_rcDataWindow;  // the data window's box as last drawn (empty before)
  bool m_bInvertY = false;
  bool m_bShowSignals = true;               // the signal marks are drawn (信号 switches it)
  bool m_bLinkWnd = false;                  // page JSON "LinkWnd"
  double m_dScale = 1.0;                    // from the screen's pixels per inch at construction

  // --- visible bars and value ranges ---
  double m_dBarSpace = 11.0;
  int m_nFirstIndex = 0;
  int m_nLastIndex = -1;
  int m_nEdgeIndex = 0;
  int m_nBarCount = 0;
  bool m_bFollowLast = true;
  double m_dFirstBarTime = 0;
  double m_dLastBarTime = 0;
  std::vector<ChartValueRange> m_arryKbar;  // element 0 the main window, n sub-window n
  int m_nMinuteDays = 1;
  std::vector<MinuteSegment> m_arryMinuteSeg;
  int m_nMinuteDayCount = 0;
  double m_dMinuteSpan = 0;

  // --- mouse and cursor ---
  gdi::POINT m_ptCursor;
  bool m_bShowCross = false;
  ChartCursor m_nCursorId = ChartCursor::Arrow;
  int m_nHitType = 0;
  int m_nHitItem = 0;    // index of the item found
  int m_nHitIndex = 0;   // index of the selected item
  const IndicatorInfo* m_pHitIndicator = nullptr;       // the indicator found under the mouse
  const IndicatorInfo* m_pSelectedIndicator = nullptr;  // the indicator selected
  int m_nDragMode = 0;
  bool m_bLButtonDown = false;
  gdi::POINT m_ptPress;
  gdi::POINT m_ptClick;
  int m_nPressLastIndex = 0;
  gdi::POINT m_ptDrawOrder;
  bool m_bDrawOrderPreview = false;
  ChartSelection* m_pSelRect = nullptr;
  bool m_bSelRect = false;
  CursorTimePair m_cursorTime;
  int m_nMinuteDataIndex = 0;   // the bar the minute data window found last
  int m_nMinuteTargetBar = 0;   // the minute chart's keyboard target bar
  int m_nLastHitType = 0;       // hit kind of the previous move (a change repaints)

  // --- texts, caches and notices ---
  std::string m_strCountDown;  // the current bar's countdown, under m_tickLock
  std::string m_strCountDownShown;
  gdi::RECT m_rcCountDown;     // where the K-line paint put the countdown last (empty: nowhere)
  std::string m_strHiddenTitle;  // an indicator that gets no title line (set at construction)
  gdi::COLORREF m_clrBk = 0;    // the style's background at construction
  ChartPenState m_penState;
  std::map<std::string, gdi::Pen> m_mapPen;
  std::string m_strPenKey;
  ChartBitmaps m_bitmaps;       // arrows, faces, formula images
  // Called with the name of each step of a paint as it runs (diagnosis, tests).
  std::function<void(const char* step)> m_paintTrace;
  ChartNoticeSink* m_pWnd = nullptr;
  IndicatorNotice m_indicatorNotice;
  bool m_bIndicatorsChanged = true;
  // Big orders of the contract m_strBigOrderCode, oldest first, at most 1,000
  // (under m_tickLock).
  std::string m_strBigOrderCode;
  std::vector<BigOrderRecord> m_arryBigOrder;
  // The replay program's big-order threshold: five times the average volume
  // per tick of the contract m_strThresholdCode (under m_tickLock).
  std::string m_strThresholdCode;
  int m_nBigOrderSum = 0;
  int m_nBigOrderCount = 0;
  int m_nBigOrderThreshold = 0;
  // The replay program's panel: its mode (0 明细, 1 分价, 2 分笔, 3 统计) and the tabs' click rectangles.
  int m_nPanelMode = 0;
  gdi::RECT m_rcPanelTabs[4];

 private:
  std::time_t Now() const;

  void Step(const char* name) const {
    if (m_paintTrace) m_paintTrace(name);
  }
  // The box sizes of a cross-hair, measured once per chart kind.
  struct CrossBoxes {
    bool measured = false;
    int timeWidth = 0;
    int height = 0;
    int valueWidth = 0;
  };

  gdi::Font PointFont(int tenths) const;
  // The K-line frame's font.
  gdi::Font KLineFont() const;
  // A price with the contract's decimals.
  std::string PriceText(double v) const;
  void DrawCrossHair(gdi::Canvas& dc, CrossBoxes& boxes, double time, gdi::COLORREF textColour);
  // The bars of the main window's data window (see DrawKlineDataWindow).
  const std::vector<TickValue>* DataWindowBars() const;
  void DrawDataWindow(gdi::Canvas& dc, const std::vector<TickValue>* bars, int c, bool minute);
  void LookUpOrderData(DRAWORDREALTIME::Held& held);
  void MovePointerTo(gdi::POINT point) const;
  int ScrollToBar(int n, int count);
  bool IsNewTrade(const QuoteRecord& last, const QuoteRecord& record) const;
  void UpdateBigOrderThreshold(const QuoteRecord& prev, const QuoteRecord& newest);
  void RecordBigOrder(const QuoteRecord& prev, const QuoteRecord& newest);
  void DrawMinuteLine(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                      gdi::COLORREF colour, bool switchColours, bool selected);
  // The list columns' edges of a panel whose left edge is x0 (widths measured once).
  std::vector<int> PanelColumnEdges(gdi::Canvas& dc, int x0);
  void DrawPanelTabs(gdi::Canvas& dc, int x0, int B);
  void EnsurePanelWidth(gdi::Canvas& dc);
  void DrawPanelGlyph(gdi::Canvas& dc, const gdi::RECT& client);
  // The glyph that shows or hides the quote panel, and where it goes.
  const char* PanelGlyphText() const;
  int PanelGlyphLeft(gdi::Canvas& dc, const gdi::RECT& client) const;
  // The quote panel's left edge when it is shown, else the client's right.
  int PanelLeft(const gdi::RECT& client) const;
  // Fills the four bands around the main window out to the client's edges.
  void FillBandsAroundMain(gdi::Canvas& dc, const gdi::RECT& client);
  void LayoutPlotArea(const gdi::RECT& client);
  // The windows of one indicator list in the plot area.
  void LayoutWindows(const std::vector<IndicatorInfo*>& list, bool renumber);
  void DrawTarget(gdi::Canvas& dc, const IndicatorInfo& ind, const IndicatorProperty& target,
                  const ChartPaintWindow& win, bool asCloseLine, const std::vector<TickValue>* chiefBars,
                  const std::vector<TickValue>* firstBars, bool& stop);

  CrossBoxes m_klineCrossBoxes;
  CrossBoxes m_minuteCrossBoxes;
  int m_nDataLineHeight = 0;  // text-height rows of the data window, measured once
  // The side panel's row heights and list column widths, measured once.
  int m_nPanelTitleHeight = 0;
  int m_nPanelQuoteHeight = 0;
  int m_nPanelRowHeight = 0;
  std::vector<int> m_panelColumnWidths;
  int m_nPanelTabWidth = 0;
  int m_nPanelTabHeight = 0;
  // High and low marks: positions in the sliding window (kept between paints).
  std::vector<int> m_markQueue;
  // What the last paint drew of what a quote changes: the marks, the
  // latest-close tags, the pieces of the indicators' titles.
  std::vector<ChartMark> m_paintedMarks;
  std::vector<ChartLastValueTag> m_paintedTags;
  std::vector<ChartTitlePiece> m_titlePieces;  // the indicators' titles, main window first

  ChartVariant m_variant;
  int m_nDpi;
  ChartResultsLock* m_pResultsLock;
  DRAWORDREALTIME* m_pOrderMarks;
  std::function<std::time_t()> m_clock;
  std::function<std::int64_t()> m_tickClock;

  // Mouse handling helpers.
  void HitTestUnderMouse(gdi::POINT p);
  void DragWithButton(gdi::POINT p);
  void ApplySplitter();
  bool PressOnPanelTabs(gdi::POINT p);
  int SavedBarMovedBy(double savedTime, int bars) const;
  // The chart's bar series for drawn items and selections; null without bars.
  const std::vector<TickValue>* ItemBars() const;
  void DrawMarkerLine(gdi::Canvas& dc, int y, const std::string& text);

  // Passes of DrawToolItems: signals and one-point items.
  void DrawToolSignals(gdi::Canvas& dc, const std::vector<TickValue>& bars);
  void DrawToolPoints(gdi::Canvas& dc, const std::vector<TickValue>& bars);
  void DrawToolLabel(gdi::Canvas& dc, ToolPointItem& item);
};
