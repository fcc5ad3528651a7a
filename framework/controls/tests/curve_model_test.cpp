// The equity-curve control's rules, painted into a recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "controls/curve_model.h"
#include "canvas/recording_canvas.h"

using namespace gdi;

namespace {

constexpr RECT kClient{0, 0, 800, 500};

// A model with the owners' sequence: "Curve" with its end mark, then values.
CurveModel Fed(const std::vector<double>& values, bool endMark = true) {
  CurveModel m;
  m.AddCurve("Curve", RGB(255, 0, 0));
  if (endMark) m.SetCurveMark("Curve");
  double t = 1700000000;
  for (double v : values) m.AddCurveData("Curve", v, t += 60);
  return m;
}

// What one paint drew.
struct Drawn {
  std::vector<Primitive> all;
  std::vector<Primitive> Of(Op op) const {
    std::vector<Primitive> out;
    for (const Primitive& p : all) {
      if (p.op == op) out.push_back(p);
    }
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Primitive& p : Of(Op::Text)) out.push_back(p.text);
    return out;
  }
};

Drawn Painted(CurveModel& m, RECT client = kClient) {
  RecordingCanvas dc;
  m.Paint(dc, client);
  return Drawn{dc.primitives()};
}

// Character width of the control's font on the recording canvas (every
// character below U+0100 is half the pixel height wide).
int CharWidth() { return CurveModel::LabelFont().height / 2; }

// The number labels under the plot, left to right.
std::vector<std::string> PointLabels(const Drawn& dc, const RECT& plot) {
  std::vector<std::string> out;
  for (const Primitive& p : dc.Of(Op::Text)) {
    if (p.rect.top > plot.bottom) out.push_back(p.text);
  }
  return out;
}

// A series whose pixels are given directly.
CCurve Pixels(const std::vector<POINT>& pixels) {
  CCurve c;
  int n = 0;
  for (POINT p : pixels) c.m_points.push_back(CurvePoint{n * 10.0, n * 100.0, p.x, p.y, n++});
  return c;
}

bool Near(double a, double b) { return std::abs(a - b) < 1e-9; }

}  // namespace

TEST(CurveModel, RangesOpenAroundTheFirstValueAndRefitAtEachNewExtreme) {
  struct Case {
    std::vector<double> values;
    double low, high;
  } cases[] = {
      {{0}, -10, 10},
      {{0, 5}, -0.625, 5.125},           // pad 0.125, low end lowered by 0.5
      {{100}, 70, 130},
      {{-50}, -65, -35},
      {{100, 110}, 99.75, 110.25},       // refit at the new high
      {{100, 110, 105}, 99.75, 110.25},  // inside the extent: kept
      {{100, 110, 105, 120}, 99.5, 120.5},
      {{100, 90}, 89.75, 100.25},         // a new low refits too
      {{-50, -40}, -50.25 - 0.5, -39.75},  // a low end below 0 goes down another 0.5
      {{0.000001}, -10, 10},             // near 0 counts as 0
  };
  for (const Case& c : cases) {
    const CurveModel m = Fed(c.values);
    EXPECT_TRUE(Near(m.Ranges().valueMin, c.low)) << c.values.size() << " values: " << m.Ranges().valueMin;
    EXPECT_TRUE(Near(m.Ranges().valueMax, c.high)) << c.values.size() << " values: " << m.Ranges().valueMax;
  }

  // An extent of one value: 30 % around it, or at least -10..10 around 0.
  struct Fit {
    double m, M, low, high;
  } fits[] = {{5, 5, 3.5, 6.5}, {0, 0, -10.5, 10}, {-20, -20, -26.5, -14}, {0, 40, -1.5, 41}};
  for (const Fit& f : fits) {
    const auto [low, high] = CurveModel::FitValueRange(f.m, f.M);
    EXPECT_TRUE(Near(low, f.low) && Near(high, f.high)) << f.m << ".." << f.M << " -> " << low << ".." << high;
  }
}

TEST(CurveModel, PointAxisSpansTheLargestNumberAndNeverLessThanEight) {
  std::vector<double> twelve(12, 1.0);
  EXPECT_EQ(Fed(twelve, true).Ranges().xMax, 12);   // end mark: one empty slot
  EXPECT_EQ(Fed(twelve, false).Ranges().xMax, 11);
  EXPECT_EQ(Fed({1, 2, 3}, true).Ranges().xMax, 8);
  EXPECT_EQ(Fed({}, true).Ranges().xMax, 8);
}

TEST(CurveModel, BadDataChangesNothing) {
  CurveModel m = Fed({100});
  const CurveRanges before = m.Ranges();
  EXPECT_FALSE(m.AddCurveData("Curve", std::numeric_limits<double>::quiet_NaN(), 1));
  EXPECT_FALSE(m.AddCurveData("Curve", std::numeric_limits<double>::infinity(), 1));
  EXPECT_FALSE(m.AddCurveData("Curve", -std::numeric_limits<double>::infinity(), 1));
  EXPECT_FALSE(m.AddCurveData("", 5, 1));
  EXPECT_FALSE(m.AddCurveData("Other", 5, 1));
  EXPECT_EQ(m.Curves()[0].m_points.size(), 1u);
  EXPECT_EQ(m.Ranges().valueMax, before.valueMax);
  EXPECT_EQ(m.Ranges().valueMin, before.valueMin);

  EXPECT_EQ(m.AddCurve("", RGB(1, 2, 3)), -1);
  EXPECT_EQ(m.AddCurve("Curve", RGB(1, 2, 3)), -1);
  EXPECT_EQ(m.AddCurve("Second", RGB(1, 2, 3), 5, 7, "B", true), 1);
  const CCurve& second = m.Curves()[1];
  EXPECT_EQ(second.m_nKind, 0);
  EXPECT_EQ(second.m_nWidth, 1);
  ASSERT_EQ(second.m_points.size(), 1u);  // the zero point
  EXPECT_EQ(second.m_points[0].value, 0.0);
  EXPECT_FALSE(m.SetCurveMark("Nobody"));
}

TEST(CurveModel, PointNumberLabelsThinOutOnLongAxes) {
  struct Case {
    int points;  // with the end mark the axis spans 0..points
    std::vector<std::string> labels;
  } cases[] = {
      {0, {"2", "4", "6", "8"}},
      {8, {"2", "4", "6", "8"}},
      {20, {"2", "6", "10", "14", "18"}},  // 10 steps: every other label
      {21, {"4", "8", "12", "16", "20"}},
      {28, {"4", "8", "12", "16", "20", "24", "28"}},  // 7 steps: all labels
      {30, {"4", "12", "20", "28"}},  // step 4, every other label
      {40, {"4", "12", "20", "28", "36"}},
      {41, {"5", "15", "25", "35"}},
      {80, {"5", "15", "25", "35", "45", "55", "65", "75"}},
      {81, {"18", "36", "54", "72"}},
      {100, {"20", "40", "60", "80", "100"}},
      {1000, {"110", "330", "550", "770", "990"}},
  };
  for (const Case& c : cases) {
    CurveModel m = Fed(std::vector<double>(c.points, 7.0));
    const Drawn dc = Painted(m);
    EXPECT_EQ(PointLabels(dc, m.PlotRect()), c.labels) << c.points << " points";
  }
}

TEST(CurveModel, ValueGridAndLeftMarginFollowTheLabels) {
  CurveModel m = Fed({100});  // 70..130
  Drawn dc = Painted(m);
  // "130" is the wider end label: three characters.
  EXPECT_EQ(m.Settings().marginLeft, 3 * CharWidth() + 3);
  EXPECT_EQ(m.PlotRect().left, 3 * CharWidth() + 3);
  // Labels every (130 - 70) / 10 = 6, from the bottom, ending at the plot's left edge.
  std::vector<std::string> values;
  for (const Primitive& p : dc.Of(Op::Text)) {
    if (p.rect.right == m.PlotRect().left) values.push_back(p.text);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"70", "76", "82", "88", "94", "100", "106", "112", "118", "124", "130"}));

  // Clearing keeps the margin until the range changes again.
  m.ClearAllCurves();
  Painted(m);
  EXPECT_EQ(m.PlotRect().left, 3 * CharWidth() + 3);
  EXPECT_EQ(m.Ranges().valueMax, 10);
  m.AddCurve("Curve", RGB(0, 0, 0));
  m.AddCurveData("Curve", -5000, 1);  // -6500..-3500
  Painted(m);
  EXPECT_EQ(m.PlotRect().left, 5 * CharWidth() + 3);
}

TEST(CurveModel, MappingPutsPointsOnThePlot) {
  CurveModel m = Fed({0, 5});  // x 0..8 (end mark), values -0.625..5.125
  Painted(m);
  const RECT plot = m.PlotRect();
  const CCurve& c = m.Curves()[0];
  EXPECT_EQ(c.m_points[0].x, plot.left);
  EXPECT_EQ(c.m_points[1].x, plot.left + static_cast<int>((plot.right - plot.left) / 8.0 + 0.5));
  const double h = plot.bottom - plot.top;
  EXPECT_EQ(c.m_points[0].y, plot.bottom - static_cast<int>(h * 0.625 / 5.75 + 0.5));
  EXPECT_EQ(c.m_points[1].y, plot.bottom - static_cast<int>(h * 5.625 / 5.75 + 0.5));
  EXPECT_FALSE(m.ValueToPoint(-1, 1));
  EXPECT_FALSE(m.ValueToPoint(9, 1));
  EXPECT_FALSE(m.ValueToPoint(1, -0.7));
  EXPECT_TRUE(m.ValueToPoint(1, 99));  // above the range is not refused
}

TEST(CurveModel, SeriesDrawOnlyWithTwoPointsOrTheEndMark) {
  CurveModel m;
  m.Settings().highlight = RGB(0, 0, 255);
  m.AddCurve("Marked", RGB(255, 0, 0), 0, 1, "A");
  m.SetCurveMark("Marked");
  m.AddCurve("Single", RGB(0, 255, 0), 0, 1, "B");
  m.AddCurve("Empty", RGB(0, 0, 7), 0, 1, "C");
  m.AddCurveData("Marked", 50, 1);
  m.AddCurveData("Single", 50, 1);
  Drawn dc = Painted(m);
  const CurvePoint& p = m.Curves()[0].m_points[0];
  // A 2 x 2 square on the point and the legend; nothing of the others.
  bool square = false;
  for (const Primitive& f : dc.Of(Op::FillRect)) {
    square = square || (f.rect == RECT{p.x - 1, p.y - 1, p.x + 1, p.y + 1} && f.color == RGB(255, 0, 0));
  }
  EXPECT_TRUE(square);
  std::vector<std::string> legends;
  for (const Primitive& t : dc.Of(Op::Text)) {
    if (t.text == "A" || t.text == "B" || t.text == "C") legends.push_back(t.text);
  }
  EXPECT_EQ(legends, std::vector<std::string>{"A"});

  // Two points: one line, dots when asked for, the legend kept inside the plot.
  m.AddCurveData("Single", 60, 2);
  m.OnMenuCommand(CURVE_MENU_DOTS);
  dc = Painted(m);
  ASSERT_EQ(dc.Of(Op::Polyline).size(), 1u);
  EXPECT_EQ(dc.Of(Op::Polyline)[0].pen.color, RGB(0, 255, 0));
  EXPECT_EQ(dc.Of(Op::Ellipse).size(), 3u);  // one per point, highlight colour
  for (const Primitive& e : dc.Of(Op::Ellipse)) EXPECT_EQ(e.brush.color, RGB(0, 0, 255));
  for (const Primitive& t : dc.Of(Op::Text)) {
    if (t.text != "B") continue;
    const CurvePoint& last = m.Curves()[1].m_points.back();
    EXPECT_EQ(t.rect.left, last.x);  // room enough on the right
    // The top of the range is the point itself: moved down into the plot.
    EXPECT_EQ(t.rect.top, last.y < m.PlotRect().top ? m.PlotRect().top + 1 : last.y);
  }
}

TEST(CurveModel, LongSeriesDrawOneLineThroughEveryColumnsExtremes) {
  // 5,000 points over a plot about 650 px wide: several points per column.
  std::vector<double> values;
  for (int i = 0; i < 5000; ++i) values.push_back(1000 + 300 * std::sin(i * 0.05) + (i % 7) * 40);
  CurveModel m = Fed(values);
  const Drawn dc = Painted(m);
  const auto lines = dc.Of(Op::Polyline);
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<POINT>& line = lines[0].points;
  const auto& points = m.Curves()[0].m_points;
  EXPECT_LT(line.size(), points.size() / 2);
  EXPECT_EQ(line.front(), (POINT{points.front().x, points.front().y}));
  EXPECT_EQ(line.back(), (POINT{points.back().x, points.back().y}));
  // Every column's highest and lowest point is on the line, and the line
  // never leaves the column's span.
  std::map<int, std::pair<int, int>> columns;
  for (const CurvePoint& p : points) {
    auto [it, fresh] = columns.try_emplace(p.x, p.y, p.y);
    it->second = {std::min(it->second.first, p.y), std::max(it->second.second, p.y)};
  }
  std::map<int, std::pair<int, int>> drawn;
  for (const POINT& p : line) {
    auto [it, fresh] = drawn.try_emplace(p.x, p.y, p.y);
    it->second = {std::min(it->second.first, p.y), std::max(it->second.second, p.y)};
  }
  EXPECT_EQ(drawn, columns);
  for (std::size_t k = 1; k < line.size(); ++k) EXPECT_GE(line[k].x, line[k - 1].x);
}

TEST(CurveModel, ClickPicksTheNextPointRightOfTheCursorElseTheLastWithinReach) {
  const CCurve c = Pixels({{10, 50}, {20, 10}, {30, 90}});
  struct Case {
    POINT at;
    CurveHit::Kind kind;
    int index;
  } cases[] = {
      {{0, 400}, CurveHit::Point, 0},   // whatever the height
      {{15, 400}, CurveHit::Point, 1},
      {{20, 10}, CurveHit::Point, 2},   // on a point: the next one right of it
      {{29, -50}, CurveHit::Point, 2},
      {{32, 92}, CurveHit::Point, 2},   // right of the last: within 4 px
      {{34, 90}, CurveHit::None, -1},   // 4 px is out of reach
      {{33, 93}, CurveHit::None, -1},   // 4.24 px
      {{31, 200}, CurveHit::None, -1},
  };
  for (const Case& k : cases) {
    const CurveHit hit = c.HitTest(k.at.x, k.at.y, CurveHitMode::Click);
    EXPECT_EQ(hit.kind, k.kind) << k.at.x << "," << k.at.y;
    EXPECT_EQ(hit.index, k.index) << k.at.x << "," << k.at.y;
  }
  EXPECT_EQ(CCurve{}.HitTest(0, 0, CurveHitMode::Click).kind, CurveHit::None);
}

TEST(CurveModel, NearModeTakesPointsWithinReachOrTheSegmentBetween) {
  // A slanted segment 10..40 and a steep one 40..42.
  const CCurve c = Pixels({{10, 100}, {40, 70}, {42, 10}});
  struct Case {
    POINT at;
    CurveHit::Kind kind;
    int index;
  } cases[] = {
      {{8, 101}, CurveHit::Point, 0},   // left of the first point, within reach
      {{5, 100}, CurveHit::None, -1},   // left of it, out of reach
      {{13, 99}, CurveHit::Point, 0},   // the left point of the pair
      {{38, 71}, CurveHit::Point, 1},   // the right point of the pair
      {{25, 85}, CurveHit::Segment, -1},  // on the line between them
      {{25, 88}, CurveHit::Segment, -1},  // 3 px below it
      {{25, 89}, CurveHit::None, -1},     // 4 px below it
      {{41, 40}, CurveHit::Segment, -1},  // steep pair: between their heights
      {{41, 72}, CurveHit::Point, 1},
      {{41, 71 + 10}, CurveHit::None, -1},  // below both heights, out of reach
      {{45, 12}, CurveHit::Point, 2},     // right of the last, within reach
      {{47, 10}, CurveHit::None, -1},
  };
  for (const Case& k : cases) {
    const CurveHit hit = c.HitTest(k.at.x, k.at.y, CurveHitMode::Near);
    EXPECT_EQ(hit.kind, k.kind) << k.at.x << "," << k.at.y;
    EXPECT_EQ(hit.index, k.index) << k.at.x << "," << k.at.y;
  }
}

TEST(CurveModel, DoubleClickNamesThePointOfTheFirstSeriesHit) {
  CurveModel m;
  m.AddCurve("A", RGB(255, 0, 0));
  m.AddCurve("B", RGB(0, 255, 0));
  m.AddCurveData("A", 0, 1000);
  m.AddCurveData("A", 1000, 1001);
  m.AddCurveData("A", 500, 1002);
  Painted(m);
  const auto& a = m.Curves()[0].m_points;
  // B's only point lies on A's steep first segment, 3 px right of A's first point.
  m.AddCurveData("B", 1000.0 * 3 / (a[1].x - a[0].x), 2000);
  Painted(m);
  const CurvePoint& b = m.Curves()[1].m_points[0];
  ASSERT_EQ(b.x, a[0].x);

  const auto onA = m.OnDoubleClick({a[1].x + 1, a[1].y + 1});
  ASSERT_TRUE(onA);
  EXPECT_EQ(onA->value, 1000);
  EXPECT_EQ(onA->time, 1001);
  const auto both = m.OnDoubleClick({a[0].x, a[0].y});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->time, 1000);  // the first series decides

  const POINT onSegment{a[0].x + 3, b.y};
  const double lineY = a[0].y + 3.0 * (a[1].y - a[0].y) / (a[1].x - a[0].x);
  ASSERT_LE(std::abs(lineY - b.y), 3.0);
  ASSERT_EQ(m.Curves()[1].HitTest(onSegment.x, onSegment.y, CurveHitMode::Near).kind, CurveHit::Point);
  EXPECT_FALSE(m.OnDoubleClick(onSegment));  // A's segment ends the search
  EXPECT_FALSE(m.OnDoubleClick({a[2].x - 20, a[2].y - 100}));
}

TEST(CurveModel, SelectionShowsOnceAndArrowKeysStepAlongTheFirstSeries) {
  CurveModel m = Fed({100, 120, 90, 110});
  m.Settings().highlight = RGB(0, 0, 250);
  Painted(m);
  const auto& pts = m.Curves()[0].m_points;
  m.OnLButtonDown({pts[1].x - 1, 0});
  ASSERT_TRUE(m.SelectionPending());
  EXPECT_EQ(m.Selected().value, 120);
  EXPECT_EQ(m.Latest().value, 110);

  Drawn dc = Painted(m);
  const auto texts = dc.Texts();
  const std::string selected = "选择数值：120\n选择时间：" + CurveModel::FormatTime(pts[1].time);
  const std::string latest = "最新数值：110\n最新时间：" + CurveModel::FormatTime(pts[3].time);
  bool sawSelected = false;
  bool sawLatest = false;
  for (const Primitive& t : dc.Of(Op::Text)) {
    // DrawText lays the two lines out one by one.
    sawSelected = sawSelected || t.text == "选择数值：120";
    sawLatest = sawLatest || t.text == "最新数值：110";
  }
  EXPECT_TRUE(sawSelected && sawLatest);
  bool circle = false;
  for (const Primitive& e : dc.Of(Op::Ellipse)) {
    circle = circle || (e.pen.color == RGB(0, 0, 250) && e.rect.Width() == 11 && e.rect.left == pts[1].x - 5);
  }
  EXPECT_TRUE(circle);
  EXPECT_FALSE(m.SelectionPending());
  EXPECT_TRUE(Painted(m).Of(Op::Ellipse).empty());  // gone on the next paint

  struct Step {
    CurveKey key;
    double value;
  } steps[] = {{CurveKey::Right, 90}, {CurveKey::Right, 110}, {CurveKey::Right, 110},
               {CurveKey::Left, 90},  {CurveKey::Left, 120},  {CurveKey::Left, 100}, {CurveKey::Left, 100}};
  for (const Step& s : steps) {
    ASSERT_TRUE(m.OnKeyDown(s.key));
    EXPECT_EQ(m.Selected().value, s.value);
    Painted(m);
  }

  // A new high moves every point: the arrows then start at the first point.
  m.OnKeyDown(CurveKey::Right);  // 120
  m.AddCurveData("Curve", 500, 1);
  Painted(m);
  ASSERT_TRUE(m.OnKeyDown(CurveKey::Right));
  EXPECT_EQ(m.Selected().value, 100);
  EXPECT_EQ(m.Latest().value, 500);

  CurveModel empty;
  EXPECT_FALSE(empty.OnKeyDown(CurveKey::Left));
}

TEST(CurveModel, MaximumDrawdownOfTheFirstSeries) {
  struct Case {
    std::vector<double> values;  // point i at time 1000 + i
    double drawdown;
    double start, end;
  } cases[] = {
      {{1, 2, 3, 4}, 0, 0, 0},                // rising only
      {{5}, 0, 0, 0},
      {{10, 5, 10, 3, 12}, 7, 1000, 1003},    // an equal peak does not end the fall
      {{10, 10, 4, 12}, 6, 1000, 1002},       // nor does an equal value start one
      {{10, 6, 11, 2}, 9, 1002, 1003},        // open at the end: closed there
      {{10, 6, 11, 9, 12}, 4, 1000, 1001},    // the larger of two falls
      {{10, 6, 7, 5, 11}, 5, 1000, 1003},     // a bounce inside one fall
  };
  for (const Case& c : cases) {
    std::vector<CurvePoint> points;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      points.push_back(CurvePoint{c.values[i], 1000.0 + i, -1, -1, static_cast<int>(i)});
    }
    const CurveDrawdown dd = CurveModel::CalcMaxDrawdown(points);
    EXPECT_EQ(dd.drawdown, c.drawdown) << c.values.size() << " values";
    EXPECT_EQ(dd.start, c.start) << c.values.size() << " values";
    EXPECT_EQ(dd.end, c.end) << c.values.size() << " values";
  }

  // The read-out names it only when there was a fall.
  auto readout = [](const std::vector<double>& values) {
    CurveModel m = Fed(values);
    Painted(m);
    m.OnLButtonDown({0, 0});
    std::string text;
    for (const std::string& t : Painted(m).Texts()) {
      if (t.rfind("最大回撤", 0) == 0 || t.rfind("开始时间", 0) == 0) text += t + "|";
    }
    return text;
  };
  EXPECT_EQ(readout({1, 2, 3}), "");
  CurveModel probe = Fed({100, 80, 90});
  const auto& pts = probe.Curves()[0].m_points;
  EXPECT_EQ(readout({100, 80, 90}), "最大回撤：20|开始时间：" + CurveModel::FormatTime(pts[0].time) +
                                        " 结束时间：" + CurveModel::FormatTime(pts[1].time) + "|");
}

TEST(CurveModel, MenuFollowsTheStateAndSwitchesTheScheme) {
  CurveModel m = Fed({1, 2});
  auto texts = [&] {
    std::vector<std::string> out;
    for (const CurveMenuItem& item : m.ContextMenu()) out.push_back(std::to_string(item.id) + item.text);
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"1显示盈亏数据点", "2经典黑"}));  // scheme not yet known

  m.OnMenuCommand(CURVE_MENU_DOTS);
  EXPECT_TRUE(m.ShowDots());
  m.OnMenuCommand(CURVE_MENU_SCHEME);  // unknown -> light
  EXPECT_EQ(texts(), (std::vector<std::string>{"1不显示盈亏数据点", "2经典黑"}));
  const CurveSettings& s = m.Settings();
  EXPECT_EQ(s.lightScheme, 1);
  EXPECT_EQ(s.background, RGB(236, 233, 217));
  EXPECT_EQ(s.grid, RGB(150, 150, 150));
  EXPECT_EQ(s.label, RGB(0, 0, 0));
  EXPECT_EQ(s.highlight, RGB(0, 0, 255));
  EXPECT_EQ(s.title, RGB(192, 192, 192));
  EXPECT_EQ(m.Curves()[0].m_clr, RGB(255, 0, 0));

  m.OnMenuCommand(CURVE_MENU_SCHEME);  // light -> dark
  EXPECT_EQ(texts(), (std::vector<std::string>{"1不显示盈亏数据点", "2时尚白"}));
  EXPECT_EQ(s.lightScheme, 0);
  EXPECT_EQ(s.background, RGB(0, 0, 0));
  EXPECT_EQ(s.grid, RGB(150, 150, 150));
  EXPECT_EQ(s.label, RGB(255, 255, 255));
  EXPECT_EQ(s.highlight, RGB(255, 255, 255));
  EXPECT_EQ(m.Curves()[0].m_clr, RGB(255, 255, 0));
}

TEST(CurveModel, SetColorsTellsTheSchemeByBrightness) {
  struct Case {
    COLORREF background;
    int light;
  } cases[] = {{RGB(130, 130, 130), 1}, {RGB(126, 126, 126), 0}, {RGB(0, 214, 0), 1},
               {RGB(0, 213, 0), 0},    {RGB(255, 0, 255), 0},   {RGB(255, 255, 255), 1}};
  for (const Case& c : cases) {
    CurveModel m;
    m.SetColors(c.background, RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3));
    EXPECT_EQ(m.Settings().lightScheme, c.light) << std::hex << c.background;
    EXPECT_EQ(m.Settings().title, RGB(192, 192, 192));
  }
}
