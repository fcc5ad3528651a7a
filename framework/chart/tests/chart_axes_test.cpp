// Value grid and labels, time labels, indicator title lines and the
// cross-hair, read from a recording canvas. Text widths follow the recording
// canvas's fixed rule (13-pixel font: 6 pixels a Latin character, 13 a
// Chinese one); positions are worked out here by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"
#include "foundation/timeutil.h"

using charttest::Bar;
using charttest::StyleGuard;
using charttest::TestIndicator;
using charttest::TextsOf;
using Canvas = charttest::PaintCanvas;

namespace {

using namespace charttest;  // the test colours
constexpr gdi::COLORREF kGrid = kText3;

// Local time value of a date and time in exchange time (the tests run in it).
double Local(int year, int month, int day, int hour, int minute) {
  return static_cast<double>(Time_MakeLocal(year, month, day, hour, minute));
}

// Main window (10, 20)-(610, 220) showing 90..110, sub-window 1 (10, 230)-
// (610, 320) showing 0..10; plot area (10, 20)-(610, 320); bars at 10 pixels
// a slot, the newest 30 pixels from the right edge.
struct Scene {
  explicit Scene(ChartVariant variant = ChartVariant::Terminal) : g(Setup(variant)) {
    UseTestColours();
    LayOutTestWindows(g, 10, 230);
  }
  static ChartSetup Setup(ChartVariant variant) {
    ChartSetup s;
    s.variant = variant;
    return s;
  }
  // Slot x of bar i for the main window.
  int SlotX(int i) const { return static_cast<int>(std::trunc(610 - 30 - (g.m_nLastIndex - i) * g.m_dBarSpace)); }

  StyleGuard style;
  CStockGraph g;
};

void SetName(TestIndicator& ind, const char* name) {
  std::snprintf(ind.info.name, sizeof ind.info.name, "%s", name);
  std::snprintf(ind.info.chName, sizeof ind.info.chName, "%s", name);
}

}  // namespace

// --- value axes ---

TEST(ChartAxes, GridStepsDecimalsAndFirstValuesFollowTheRange) {
  struct Case {
    double min, max;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {100, 100.35, {"100.1", "100.2", "100.3"}},  // 0.35: step 0.1, one decimal
      {100, 100.4, {"100.2"}},                     // 0.4 is not below 0.4: step 0.2
      {100, 100.01, {}},                           // 0.01: step 0.1, no line inside
      {100.095, 100.105, {"100.1"}},               // ... or at most one
      {0.1234, 0.9, {"0.2", "0.4", "0.6", "0.8"}}, // 0.7766: step 0.2
      {3600, 3799, {"3650", "3700", "3750"}},      // below 200: step 50
      {3600, 3800, {"3700"}},                      // 200 is not below 200: step 100
      // A negative minimum: its whole part less its remainder toward zero
      // (-7 - (-2) = -5), one step above: 0; -350000 millionths - (-50000),
      // one step above: -0.2.
      {-7.5, 12, {"0", "5", "10"}},
      {-12, 7, {"-5", "0", "5"}},                  // step 5: -12 - (-2) + 5
      {-0.35, 0, {"-0.2", "-0.1"}},
      {-1000000, 2000000, {}},                     // 3,000,000: step 3,000,000; 0 + step is beyond the top
      {50, 50, {}},                                // no range
  };
  for (const Case& c : cases) {
    Scene s;
    Canvas dc;
    const gdi::RECT rc{10, 20, 610, 220};
    s.g.DrawValueAxis(dc, rc, true, true, c.min, c.max, false);
    std::vector<charttest::DrawnText> want;
    std::vector<std::pair<gdi::POINT, gdi::POINT>> lines;
    for (const std::string& label : c.labels) {
      const double v = std::stod(label);
      const int y = static_cast<int>(std::trunc(220 - (v - c.min) / (c.max - c.min) * 200));
      want.push_back({label, 610, y - 6, kUp});
      lines.push_back({{10, y}, {609, y}});
    }
    EXPECT_EQ(TextsOf(dc), want) << c.min << ".." << c.max;
    const auto drawn = dc.Of(gdi::Op::Line);
    ASSERT_EQ(drawn.size(), lines.size()) << c.min << ".." << c.max;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(drawn[i].points, (std::vector<gdi::POINT>{lines[i].first, lines[i].second}));
      EXPECT_EQ(drawn[i].pen, (gdi::Pen{gdi::PS_DOT, 1, kGrid, false}));
    }
  }
}

TEST(ChartAxes, UpsideDownLabelsRunFromTheTop) {
  Scene s;
  Canvas dc;
  s.g.DrawValueAxis(dc, gdi::RECT{10, 20, 610, 220}, false, true, 3600, 3799, true);
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"3650", 610, 70 - 6, kUp},
                                          {"3700", 610, static_cast<int>(20 + 100 / 199.0 * 200) - 6, kUp},
                                          {"3750", 610, static_cast<int>(20 + 150 / 199.0 * 200) - 6, kUp}}));
  EXPECT_TRUE(dc.Of(gdi::Op::Line).empty());
}

TEST(ChartAxes, AValueLabelUnderTheLatestCloseTagIsLeftOut) {
  // Main window (10, 20)-(610, 220) showing 90..119: labels 100 (top 145)
  // and 110 (top 76), 13 pixels high; the tag's text starts 13 pixels above
  // the close's height and is as high.
  const auto tagTop = [](double close) { return static_cast<int>((119 - close) * 200 / 29 + 20) - 13; };
  struct Case {
    double close;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {100, {"110"}},         // tag top 138: 7 pixels from the 100
      {108, {"100"}},         // tag top 82: 6 pixels from the 110
      {104, {"100", "110"}},  // tag top 110: clear of both
      {106.5, {"100", "110"}},  // tag top 93: 17 pixels under the 110
  };
  for (const Case& c : cases) {
    Scene s;
    s.g.m_arryKbar[0] = ChartValueRange{119, 90};
    TestIndicator k, sub(1);
    k.AddBars({Bar(charttest::kT0, 100, 101, 99, c.close)});
    sub.AddBars({Bar(charttest::kT0, 5, 6, 4, 5)});  // a tag in sub-window 1 only
    s.g.m_instr.arryIndicator = {&k.info, &sub.info};
    Canvas dc;
    s.g.DrawValueAxes(dc, true, true);
    std::vector<std::string> labels;
    for (const charttest::DrawnText& t : TextsOf(dc)) {
      if (t.y < 220) labels.push_back(t.text);
    }
    EXPECT_EQ(labels, c.labels) << c.close << ", tag top " << tagTop(c.close);
    // The grid keeps both lines.
    EXPECT_EQ(dc.Of(gdi::Op::Line).size(), 3u) << c.close;
  }
  // Without tags (lines only, or no bars) every label stays.
  Scene s;
  s.g.m_arryKbar[0] = ChartValueRange{119, 90};
  Canvas dc;
  s.g.DrawValueAxes(dc, false, true);
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"100", "110", "5"}));
}

TEST(ChartAxes, EveryWindowGetsItsAxisAndTheReplayProgramSharesOneUpsideDownSwitch) {
  // Main window 90..112 (labels 100, 110), sub-window 1 holding volume and
  // sub-window 2 holding another indicator, both 0..8 (label 5).
  struct Case {
    ChartVariant variant;
    bool ownSwitch;     // m_bInvertY
    bool sharedSwitch;  // the program's switch
    bool mainDown, volumeDown, otherDown;
  };
  const Case cases[] = {
      {ChartVariant::Terminal, true, false, true, true, true},
      {ChartVariant::Terminal, false, true, false, false, false},
      {ChartVariant::Replay, true, false, false, false, false},
      {ChartVariant::Replay, false, true, true, false, true},
  };
  for (const Case& c : cases) {
    Scene s(c.variant);
    s.g.m_arrSubRect.push_back(gdi::RECT{10, 320, 610, 420});
    s.g.m_arryKbar = {ChartValueRange{112, 90}, ChartValueRange{8, 0}, ChartValueRange{8, 0}};
    TestIndicator vol(1), other(2);
    SetName(vol, "Vol 成交量");
    SetName(other, "MACD");
    s.g.m_instr.arryIndicator = {&vol.info, &other.info};
    s.g.m_bInvertY = c.ownSwitch;
    Graph_SetUpsideDown(c.sharedSwitch);
    Canvas dc;
    const gdi::Pen before{gdi::PS_SOLID, 3, gdi::RGB(1, 1, 1), false};
    dc.SelectPen(before);
    s.g.DrawValueAxes(dc, true, true);
    // The value under a point follows its window's axis.
    const double volumeValue = s.g.PointToValue({100, 239});
    Graph_SetUpsideDown(false);
    EXPECT_EQ(dc.GetPen(), before);
    const auto labelY = [](int top, int bottom, bool down, double share) {
      return static_cast<int>(down ? top + share * (bottom - top) : bottom - share * (bottom - top)) - 6;
    };
    std::vector<int> ys;
    for (const charttest::DrawnText& t : TextsOf(dc)) {
      if (t.text == "100" || t.text == "5") ys.push_back(t.y);
    }
    EXPECT_EQ(ys, (std::vector<int>{labelY(20, 220, c.mainDown, 10 / 22.0), labelY(230, 320, c.volumeDown, 0.625),
                                    labelY(320, 420, c.otherDown, 0.625)}))
        << static_cast<int>(c.variant) << c.ownSwitch << c.sharedSwitch;
    EXPECT_NEAR(volumeValue, c.volumeDown ? 0.8 : 7.2, 1e-9);
  }
}

// --- time axis ---

namespace {

// A scene whose bars are `times`, all shown, at `w` pixels a slot.
struct TimeScene : Scene {
  TimeScene(const std::vector<double>& times, double w, int periodSeconds) {
    std::vector<TickValue> bars;
    for (const double t : times) bars.push_back(Bar(t, 100, 101, 99, 100));
    k.AddBars(bars);
    g.m_instr.arryIndicator = {&k.info};
    g.m_dBarSpace = w;
    g.m_nLastIndex = static_cast<int>(times.size()) - 1;
    g.m_nCycleValue = 1;
    g.m_nCycleUnit = periodSeconds;
    g.m_rcMain = gdi::RECT{10, 20, 4010, 220};
  }
  // Label x of bar j: the left edge of its slot.
  int LabelX(int j) const {
    return static_cast<int>(std::trunc(4010 - 30 - (g.m_nLastIndex - j) * g.m_dBarSpace - g.m_dBarSpace));
  }
  TestIndicator k;
};

std::vector<double> Minutes(double start, int count, int step = 60) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) out.push_back(start + step * i);
  return out;
}

}  // namespace

TEST(ChartAxes, MinuteBarsAreLabelledOnWholeHoursAtLeastAHundredPixelsApart) {
  // 08:31 to 13:30; at one pixel a bar the labels keep 100 bars apart:
  // 09:00 (bar 29), 11:00 (149), 13:00 (269).
  TimeScene s(Minutes(Local(2024, 3, 5, 8, 31), 300), 1, 60);
  Canvas dc;
  s.g.DrawTimeAxis(dc);
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"03/05 09:00", s.LabelX(29), 322, kGrid},
                                          {"03/05 11:00", s.LabelX(149), 322, kGrid},
                                          {"03/05 13:00", s.LabelX(269), 322, kGrid}}));
  // At ten pixels every whole hour is far enough.
  TimeScene wide(Minutes(Local(2024, 3, 5, 8, 31), 300), 10, 60);
  Canvas all;
  wide.g.DrawTimeAxis(all);
  EXPECT_EQ(all.Texts(), (std::vector<std::string>{"03/05 09:00", "03/05 10:00", "03/05 11:00", "03/05 12:00",
                                                    "03/05 13:00"}));
}

TEST(ChartAxes, IntradayBarsAreLabelledOnTheFirstBarOfEachDay) {
  // Five-minute bars of three trading days (day and night sessions) at 11
  // pixels: only the 09:00 bars of the second and third day.
  std::vector<double> times;
  std::vector<int> dayStarts;
  for (int day = 5; day <= 7; ++day) {
    dayStarts.push_back(static_cast<int>(times.size()));
    for (const auto& [h, m, n] : {std::tuple{9, 0, 15}, {10, 30, 12}, {13, 30, 18}, {21, 0, 24}}) {
      const auto more = Minutes(Local(2024, 3, day, h, m), n, 300);
      times.insert(times.end(), more.begin(), more.end());
    }
  }
  TimeScene s(times, 11, 300);
  Canvas dc;
  s.g.DrawTimeAxis(dc);
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"03/06", s.LabelX(dayStarts[1]), 322, kGrid},
                                          {"03/07", s.LabelX(dayStarts[2]), 322, kGrid}}));

  // A day of five bars: the next day's first bar is 5 bars after the label,
  // so its label waits until 9 bars (100 / 11) have passed.
  std::vector<double> crowded = Minutes(Local(2024, 3, 5, 9, 0), 20, 300);
  for (const int day : {6, 7}) {
    const auto more = Minutes(Local(2024, 3, day, 9, 0), day == 6 ? 5 : 20, 300);
    crowded.insert(crowded.end(), more.begin(), more.end());
  }
  TimeScene c(crowded, 11, 300);
  Canvas dc2;
  c.g.DrawTimeAxis(dc2);
  EXPECT_EQ(TextsOf(dc2), (std::vector<charttest::DrawnText>{{"03/06", c.LabelX(20), 322, kGrid}, {"03/07", c.LabelX(29), 322, kGrid}}));
}

TEST(ChartAxes, DailyBarsAreLabelledEveryHundredPixelsFromTheFirstShownBar) {
  struct Case {
    double w;
    int first;
    std::vector<int> labelled;
  };
  // 30 pixels: every 3rd bar; 150 pixels: every bar (never a step of 0).
  const Case cases[] = {{30, 2, {2, 5, 8}}, {150, 7, {7, 8, 9}}};
  for (const Case& c : cases) {
    TimeScene s(Minutes(Local(2024, 3, 1, 0, 0), 10, 86400), c.w, 86400);
    s.g.m_nFirstIndex = c.first;
    Canvas dc;
    s.g.DrawTimeAxis(dc);
    std::vector<charttest::DrawnText> want;
    for (const int j : c.labelled) {
      char day[16];
      std::snprintf(day, sizeof day, "03/%02d", 1 + j);
      want.push_back({day, s.LabelX(j), 322, kGrid});
    }
    EXPECT_EQ(TextsOf(dc), want) << c.w;
  }
}

// --- indicator titles ---

namespace {

// MA(5,10) in the main window with one curve MA1 (points 100, 101, NaN, 103).
struct TitleScene : Scene {
  explicit TitleScene(ChartVariant variant = ChartVariant::Terminal) : Scene(variant) {
    SetName(ma, "MA");
    ma.info.arryPar_push_back(Parameter{"N1", 5});
    ma.info.arryPar_push_back(Parameter{"N2", 10});
    IndicatorProperty& line = ma.AddCurveTarget({CurveType(0, 100, -1), CurveType(0, 101, -1),
                                                 CurveType(0, std::numeric_limits<double>::quiet_NaN(), -1),
                                                 CurveType(0, 103, -1)});
    std::snprintf(line.name, sizeof line.name, "MA1");
    line.lcolor = static_cast<long>(gdi::RGB(0, 0, 250));
    SetName(kline, "K线");
    kline.AddBars(charttest::FlatBars(4, 100));
    g.m_nLastIndex = 3;
    g.m_instr.arryIndicator = {&kline.info, &ma.info};
  }
  TestIndicator kline, ma;
};

}  // namespace

TEST(ChartTitles, ATitleLineNamesTheIndicatorItsParametersAndEachCurvesValue) {
  TitleScene s;
  Canvas dc;
  s.g.DrawIndicatorTitles(dc, true);
  const gdi::COLORREF blue = gdi::RGB(0, 0, 250);
  // "MA" 6 pixels in; every further piece 1 pixel after the previous one;
  // the curve 15 pixels after the title, its value 5 after its name.
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"MA", 16, 23, kText1},
                                          {"(", 29, 23, kText1},
                                          {"5", 35, 23, kText1},
                                          {",", 41, 23, kText1},
                                          {"10", 47, 23, kText1},
                                          {")﹀", 59, 23, kText1},
                                          {"MA1", 93, 23, blue},
                                          {"103.00", 116, 23, blue}}));
  // "K线" has no title; MA's title spans its name and parameters.
  EXPECT_EQ(s.g.m_mapTitleRect, (std::map<int, gdi::RECT>{{1, gdi::RECT{10, 20, 77, 45}}}));
  EXPECT_EQ(s.g.HitTestTitleRects(40, 30), 1);
  EXPECT_EQ(s.g.HitTestTitleRects(80, 30), -1);

  // A second indicator of the window starts 20 pixels after the first one's
  // line; sub-window titles start at their own window's left edge.
  TestIndicator second, sub(1);
  SetName(second, "B");
  SetName(sub, "S");
  s.g.m_instr.arryIndicator.push_back(&second.info);
  s.g.m_instr.arryIndicator.push_back(&sub.info);
  Canvas again;
  s.g.DrawIndicatorTitles(again, true);
  EXPECT_EQ(TextsOf(again)[8], (charttest::DrawnText{"B", 10 + 141 + 20 + 6, 23, kText1}));
  Canvas subs;
  s.g.DrawIndicatorTitles(subs, false);
  EXPECT_EQ(TextsOf(subs), (std::vector<charttest::DrawnText>{{"S", 16, 233, kText1}, {"﹀", 23, 233, kText1}}));
}

TEST(ChartTitles, PiecesThatDoNotFitEndTheLineTheParametersOrTheTarget) {
  struct Case {
    int right;  // the main window's right edge
    std::vector<double> params;
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      {28, {5, 10}, {}},                                          // the name does not fit: nothing
      {29, {5, 10}, {"MA"}},                                      // "(" does not fit: the line ends
      {50, {5, 10}, {"MA", "(", "5", ","}},                       // "10" ends the list, ")﹀" does not fit either
      {88, {5, 1234567}, {"MA", "(", "5", ",", ")﹀"}},            // ")﹀" tried 20 pixels on, and fits
      {90, {5, 10}, {"MA", "(", "5", ",", "10", ")﹀"}},           // the curve's name does not fit
      {120, {5, 10}, {"MA", "(", "5", ",", "10", ")﹀", "MA1"}},   // its value does not
      {153, {5, 10}, {"MA", "(", "5", ",", "10", ")﹀", "MA1", "103.00"}},
  };
  for (const Case& c : cases) {
    TitleScene s;
    s.g.m_rcMain.right = c.right;
    s.ma.info.nArryParSize = 0;
    for (const double p : c.params) s.ma.info.arryPar_push_back(Parameter{"N", p});
    Canvas dc;
    s.g.DrawIndicatorTitles(dc, true);
    EXPECT_EQ(dc.Texts(), c.drawn) << c.right;
  }
  // Where ")﹀" went after the skipped parameter: 20 pixels after the ",".
  TitleScene s;
  s.g.m_rcMain.right = 88;
  s.ma.info.arryPar[1].par = 1234567;
  Canvas dc;
  s.g.DrawIndicatorTitles(dc, true);
  EXPECT_EQ(TextsOf(dc).back(), (charttest::DrawnText{")﹀", 10 + 36 + 20 + 1, 23, kText1}));
}

TEST(ChartTitles, TheValueShownIsThatOfTheBarUnderTheCrossHairElseTheLast) {
  struct Case {
    bool cross;
    int x;  // cursor x: bar = 3 - trunc((610 - x - 30) / 10)
    std::string value;
  };
  const Case cases[] = {{false, 560, "103.00"}, {true, 560, "101.00"}, {true, 570, "无"},
                        {true, 300, "103.00"},  // left of every point: the last
                        {true, 585, "103.00"}};
  for (const Case& c : cases) {
    TitleScene s;
    s.g.m_bShowCross = c.cross;
    s.g.m_ptCursor = {c.x, 100};
    Canvas dc;
    s.g.DrawIndicatorTitles(dc, true);
    EXPECT_EQ(dc.Texts().back(), c.value) << c.cross << " " << c.x;
  }
}

TEST(ChartTitles, ACurvesColourIsItsPointsElseItsTargetsElseTheTitleLinesSecondColour) {
  struct Case {
    int pointColour;
    long targetColour;
    gdi::COLORREF shown;
  };
  const Case cases[] = {{static_cast<int>(gdi::RGB(9, 9, 9)), 255, gdi::RGB(9, 9, 9)},
                        {-1, 255, 255},
                        {-1, -1, kText2}};
  for (const Case& c : cases) {
    TitleScene s;
    s.ma.curves[0]->back().m_color = c.pointColour;
    s.ma.info.arryTarget[0].lcolor = c.targetColour;
    Canvas dc;
    s.g.DrawIndicatorTitles(dc, true);
    EXPECT_EQ(TextsOf(dc).back().colour, c.shown);
  }
}

TEST(ChartTitles, AClickOnATitleLineSelectsItsIndicator) {
  // The hit area: from the name's left edge (16) to the end of the line
  // before the last 20 pixels (10 + 141), one text height (13) from y 23.
  struct Case {
    gdi::POINT click;
    bool selected;
  };
  const Case cases[] = {{{16, 23}, true}, {{150, 35}, true}, {{15, 23}, false},
                        {{151, 23}, false}, {{100, 36}, false}, {{100, 22}, false}};
  for (const Case& c : cases) {
    TitleScene s;
    s.g.m_ptClick = c.click;
    Canvas dc;
    s.g.DrawIndicatorTitles(dc, true);
    EXPECT_EQ(s.g.m_nHitType == 2 && s.g.m_nDragMode == 3 && s.g.m_nHitIndex == 1 &&
                  s.g.m_pSelectedIndicator == &s.ma.info,
              c.selected)
        << c.click.x << "," << c.click.y;
    if (!c.selected) {
      EXPECT_EQ(s.g.m_pSelectedIndicator, nullptr);
    }
  }
}

TEST(ChartTitles, TheReplayProgramAlsoLeavesOutTheNineTurnTitle) {
  for (const ChartVariant variant : {ChartVariant::Terminal, ChartVariant::Replay}) {
    TitleScene s(variant);
    TestIndicator nine;
    SetName(nine, "NineTurn  神奇九转");
    s.g.m_instr.arryIndicator = {&nine.info};
    s.g.m_ptClick = {20, 25};
    Canvas dc;
    s.g.DrawIndicatorTitles(dc, true);
    const bool shown = variant == ChartVariant::Terminal;
    const std::vector<std::string> title = {"NineTurn  神奇九转", "﹀"};
    EXPECT_EQ(dc.Texts(), shown ? title : std::vector<std::string>());
    EXPECT_EQ(s.g.m_mapTitleRect.empty(), !shown);
    EXPECT_EQ(s.g.m_pSelectedIndicator != nullptr, shown);
  }
}

// --- cross-hair ---

namespace {

// Five one-minute bars from 2024-03-05 09:00, shown in the main window.
struct CrossScene : Scene {
  CrossScene() {
    k.AddBars(charttest::FlatBars(5, 100, Local(2024, 3, 5, 9, 0)));
    g.m_instr.arryIndicator = {&k.info};
  }
  TestIndicator k;
};

// Boxes of the recording canvas's 13-pixel font: "2020-00-00 00:00:00" is
// 114 pixels wide, "666.666" 42.
constexpr int kTimeWidth = 114;
constexpr int kValueWidth = 42;
constexpr int kTextHeight = 13;

}  // namespace

TEST(ChartCross, LinesBoxesAndTextsOfTheCrossHair) {
  struct Case {
    gdi::POINT cursor;
    int boxLeft;
    std::string time;
  };
  const Case cases[] = {
      {{565, 100}, 492, "2024-03-5 09:03:00"},  // the box moves left at the right edge
      {{300, 100}, 300, ""},                    // left of the oldest bar: an empty box
      {{575, 250}, 492, "2024-03-5 09:04:00"},  // in the sub-window
  };
  for (const Case& c : cases) {
    CrossScene s;
    s.g.m_ptCursor = c.cursor;
    Canvas dc;
    s.g.DrawCross(dc, false);
    const auto lines = dc.Of(gdi::Op::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<gdi::POINT>{{c.cursor.x, 20}, {c.cursor.x, 320}}));
    EXPECT_EQ(lines[1].points, (std::vector<gdi::POINT>{{610, c.cursor.y}, {10, c.cursor.y}}));
    EXPECT_EQ(lines[0].pen.color, kCross);
    const gdi::RECT timeBox{c.boxLeft, 320, c.boxLeft + kTimeWidth + 4, 320 + kTextHeight + 2};
    const gdi::RECT valueBox{10, c.cursor.y, 10 + kValueWidth + 2, c.cursor.y + kTextHeight + 2};
    std::vector<gdi::RECT> filled;
    for (const auto& p : dc.Of(gdi::Op::FillRect)) {
      if (p.color == kBk) filled.push_back(p.rect);
    }
    EXPECT_EQ(filled, (std::vector<gdi::RECT>{timeBox, valueBox}));
    const double value = c.cursor.y < 220 ? 110 - 20 * (c.cursor.y - 20) / 200.0 : 10 - 10 * (c.cursor.y - 230) / 90.0;
    char valueText[16];
    std::snprintf(valueText, sizeof valueText, "%.1f", value);
    std::vector<charttest::DrawnText> want;
    if (!c.time.empty()) want.push_back({c.time, c.boxLeft + 2, 321, kCross});
    want.push_back({valueText, 12, c.cursor.y + 1, kCross});
    EXPECT_EQ(TextsOf(dc), want);
  }
}

TEST(ChartCross, NothingIsDrawnOutsideTheWindows) {
  for (const gdi::POINT p : {gdi::POINT{615, 100}, gdi::POINT{300, 225}, gdi::POINT{300, 10}}) {
    CrossScene s;
    s.g.m_ptCursor = p;
    Canvas dc;
    s.g.DrawCross(dc, false);
    s.g.DrawMinuteCross(dc);
    EXPECT_TRUE(dc.primitives().empty()) << p.x << "," << p.y;
  }
}

TEST(ChartCross, ATimeBefore1981IsNotWritten) {
  CrossScene s;
  for (TickValue& b : *s.k.bars[0]) b.tradeTime -= 1'400'000'000;  // 1979
  s.g.m_ptCursor = {575, 100};
  Canvas dc;
  s.g.DrawCross(dc, false);
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"102.0"}));
}

TEST(ChartCross, TheTimeIsWrittenFromTheFirstMomentOf1981) {
  struct Case {
    double barTime;  // of the bar under the cursor (the newest of five)
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {Local(1980, 12, 31, 23, 59), {"102.0"}},
      {Local(1981, 1, 1, 0, 0), {"1981-01-1 00:00:00", "102.0"}},
  };
  for (const Case& c : cases) {
    CrossScene s;
    std::vector<TickValue>& bars = *s.k.bars[0];
    for (std::size_t i = 0; i < bars.size(); ++i) bars[i].tradeTime = c.barTime - 60.0 * (bars.size() - 1 - i);
    s.g.m_ptCursor = {575, 100};
    Canvas dc;
    s.g.DrawCross(dc, false);
    EXPECT_EQ(dc.Texts(), c.texts) << c.barTime;
  }
}

TEST(ChartCross, TheFocusedChartSharesItsBarTime) {
  CrossScene s;
  s.g.m_ptCursor = {575, 100};
  Graph_CrossLink().time = 0;
  Canvas dc;
  s.g.DrawCross(dc, false);
  EXPECT_EQ(Graph_CrossLink().time, 0);
  s.g.DrawCross(dc, true);
  EXPECT_EQ(Graph_CrossLink().time, Local(2024, 3, 5, 9, 4));
  Graph_CrossLink().time = 0;
}

TEST(ChartCross, TheMinuteCrossHairUsesASolidPenAndTheFirstTextColour) {
  CrossScene s;
  s.g.m_ptCursor = {300, 100};
  Canvas dc;
  const gdi::Pen before = dc.GetPen();
  s.g.DrawMinuteCross(dc);
  EXPECT_EQ(dc.Of(gdi::Op::Line)[0].pen, gdi::Pen::Solid(kCross));
  EXPECT_EQ(dc.GetPen(), before);
  // No minute segments yet: no time; the value in the first text colour.
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"102.0", 12, 101, kText1}}));
}
