// Signals, one-point items (lines and text labels), selection marks, the
// text of several lines, the range-selection bounds and the deletion of the
// selected item, read from a recording canvas.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chart/chart_tools.h"
#include "tool_fixture.h"

using toolstest::DrawnText;
using toolstest::LinesIn;
using toolstest::MarkedPoints;
using toolstest::TextsOf;
using toolstest::ToolScene;
using Line = std::pair<gdi::POINT, gdi::POINT>;

namespace {

constexpr gdi::COLORREF kItem = gdi::RGB(200, 100, 50);

ToolPointItem PointItem(int kind, ToolPoint anchor, const std::string& text = "") {
  ToolPointItem item;
  item.kind = kind;
  item.anchor = anchor;
  item.style.color = kItem;
  item.SetText(text);
  return item;
}

ToolTwoPointItem TwoPointItem(int kind, ToolPoint a, ToolPoint b) {
  ToolTwoPointItem item;
  item.kind = kind;
  item.points = {a, b};
  item.style.color = kItem;
  return item;
}

ToolThreePointItem ThreePointItem(int kind, ToolPoint a, ToolPoint b, ToolPoint c) {
  ToolThreePointItem item;
  item.kind = kind;
  item.points = {a, b, c};
  item.style.color = kItem;
  return item;
}

}  // namespace

TEST(ChartTools, ALabelGoesAboveItsAnchorFromTheMiddleHeightDownAndBelowIt) {
  // The label's own font (12 pixels), two lines 3 pixels apart: 2 x 15 high,
  // 2 x 6 wide. Box x = anchor x - 15 lies on bar 28; its top 20 pixels plus
  // the text height away from the anchor.
  struct Case {
    double price;  // anchor at bar 30
    int boxTop;
    double boxPrice;
  };
  for (const Case& c : {Case{100, 120 - 30 - 20, 105}, Case{101, 110 + 30 + 20, 96}}) {
    SCOPED_TRACE(c.price);
    ToolScene s;
    s.set.arryPoint.push_back(PointItem(kPointTextLabel, ToolScene::At(30, c.price), "ab\ncd"));
    s.set.arryPoint[0].style.border = 1;
    gdi::RecordingCanvas dc;
    s.Paint(dc);

    const ToolPointItem& item = s.set.arryPoint[0];
    const gdi::POINT anchor{ToolScene::X(30), ToolScene::Y(c.price)};
    EXPECT_EQ(item.ptAnchor, anchor);
    EXPECT_DOUBLE_EQ(item.box.time, ToolScene::Time(28));
    EXPECT_NEAR(item.box.price, c.boxPrice, 1e-9);
    const gdi::POINT box{ToolScene::X(28), c.boxTop};
    EXPECT_EQ(item.ptBox, box);
    EXPECT_EQ(item.boxSize, (gdi::SIZE{12, 30}));
    EXPECT_EQ(TextsOf(dc), (std::vector<DrawnText>{{"ab", box}, {"cd", {box.x, box.y + 15}}}));
    for (const gdi::Primitive& p : dc.Of(gdi::Op::Text)) EXPECT_EQ(p.textColor, kItem);
    // The frame 5 pixels round the text, and the leader from the box's near
    // side to the anchor.
    int frame = 0;
    for (const gdi::Primitive& p : dc.Of(gdi::Op::FillRect)) {
      if (p.color == kItem && p.rect.left == box.x - 5 && p.rect.top == box.y - 5 && p.rect.Height() == 1) ++frame;
    }
    EXPECT_EQ(frame, 1);
    const gdi::POINT leader = box.y >= anchor.y ? gdi::POINT{box.x + 10, box.y - 5} : gdi::POINT{box.x + 10, box.y + 35};
    EXPECT_EQ(item.ptLeader, leader);
    EXPECT_EQ(LinesIn(dc, kItem), (std::vector<Line>{{leader, anchor}}));
  }
}

TEST(ChartTools, OnePointItemsOnAnEdgeOfTheMainWindowAreNotDrawn) {
  struct Case {
    int kind;
    ToolPoint anchor;
    bool drawn;
  };
  const Case cases[] = {
      {kPointHorizontalLine, ToolScene::At(30, 110), false},  // y = T
      {kPointHorizontalLine, ToolScene::At(30, 90), false},   // y = B
      {kPointHorizontalLine, ToolScene::At(30, 109.5), true},
      {kPointVerticalLine, ToolScene::At(1, 100), false},     // x = L
      {kPointVerticalLine, ToolScene::At(58, 100), false},    // x = R
      {kPointVerticalLine, ToolScene::At(2, 100), true},
      {kPointTextLabel, ToolScene::At(1, 100), false},
      {kPointTextLabel, ToolScene::At(58, 100), false},
      {kPointTextLabel, ToolScene::At(57, 100), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " price " << c.anchor.price);
    ToolScene s;
    s.set.arryPoint.push_back(PointItem(c.kind, c.anchor, "x"));
    gdi::RecordingCanvas dc;
    s.Paint(dc);
    EXPECT_EQ(!dc.primitives().empty(), c.drawn);
  }

  // What a horizontal and a vertical line draw: across the window, the
  // price right-aligned at the right edge 14 pixels above the line.
  ToolScene s;
  s.set.arryPoint = {PointItem(kPointHorizontalLine, ToolScene::At(30, 109.5)),
                     PointItem(kPointVerticalLine, ToolScene::At(2, 100))};
  gdi::RecordingCanvas dc;
  s.Paint(dc);
  EXPECT_EQ(LinesIn(dc, kItem), (std::vector<Line>{{{40, 25}, {610, 25}}, {{50, 20}, {50, 220}}}));
  EXPECT_EQ(TextsOf(dc), (std::vector<DrawnText>{{"109.5", {610 - 5 * 6, 25 - 14}}}));
  EXPECT_EQ(dc.Of(gdi::Op::Text)[0].textColor, Graph_Style().m_text1);
}

TEST(ChartTools, AHorizontalLineWhoseBarScrolledOutStillShowsItsPrice) {
  ToolScene s;
  s.g.m_nLastIndex = 59;  // bar 0 now lies left of the window
  s.set.arryPoint.push_back(PointItem(kPointHorizontalLine, ToolScene::At(0, 104)));
  gdi::RecordingCanvas dc;
  s.Paint(dc);
  ASSERT_EQ(dc.Of(gdi::Op::Text).size(), 1u);
  EXPECT_EQ(dc.Of(gdi::Op::Text)[0].text, "104.0");
}

TEST(ChartTools, ItemsOlderThanTheFirstLoadedBarAreSkipped) {
  const ToolPoint old{ToolScene::Time(0) - 60, 100};
  const ToolPoint inside = ToolScene::At(20, 100);
  const gdi::POINT unset{-7, -7};
  ToolScene s;
  s.set.arryPoint.push_back(PointItem(kPointVerticalLine, old));
  s.set.arryPoint[0].ptAnchor = unset;
  s.set.arryLine.push_back(TwoPointItem(0, inside, old));
  s.set.arryLine[0].screen = {unset, unset};
  s.set.arryTra.push_back(ThreePointItem(kThreePointTriangle, inside, inside, old));
  s.set.arryTra[0].screen = {unset, unset, unset};
  gdi::RecordingCanvas dc;
  s.Paint(dc);
  EXPECT_TRUE(dc.primitives().empty());
  EXPECT_EQ(s.set.arryPoint[0].ptAnchor, unset);
  EXPECT_EQ(s.set.arryLine[0].screen[0], unset);
  EXPECT_EQ(s.set.arryTra[0].screen[0], unset);

  // Once older bars are loaded they are drawn.
  s.g.m_dFirstBarTime = old.time;
  s.Paint(dc);
  EXPECT_FALSE(dc.primitives().empty());
}

TEST(ChartTools, ALabelsBoxIsPlacedOnceThenKeepsItsOwnTimeAndPrice) {
  ToolScene s;
  s.set.arryPoint.push_back(PointItem(kPointTextLabel, ToolScene::At(30, 101), "ab"));
  ToolPointItem& item = s.set.arryPoint[0];
  gdi::RecordingCanvas dc;
  s.Paint(dc);
  const ToolPoint placed = item.box;
  const gdi::POINT box = item.ptBox;
  ASSERT_GT(placed.time, 0);

  // The anchor moves; the box stays where it was placed.
  item.anchor = ToolScene::At(40, 95);
  s.Paint(dc);
  EXPECT_EQ(item.box, placed);
  EXPECT_EQ(item.ptBox, box);
  EXPECT_EQ(item.ptAnchor, (gdi::POINT{ToolScene::X(40), ToolScene::Y(95)}));
}

TEST(ChartTools, ALabelsLeaderStartsAtTheBoxSideFacingTheAnchor) {
  // Box moved by hand to bar 28; the leader leaves the box's top when the
  // box lies level with or below the anchor, else its bottom.
  struct Case {
    double boxPrice;
    int leaderY;
  };
  // Anchor at (330, 120); the box is 15 high (one line).
  for (const Case& c : {Case{100, 120 - 5}, Case{99, 130 - 5}, Case{101, 110 + 15 + 5}}) {
    SCOPED_TRACE(c.boxPrice);
    ToolScene s;
    s.set.arryPoint.push_back(PointItem(kPointTextLabel, ToolScene::At(30, 100), "ab"));
    s.set.arryPoint[0].box = ToolScene::At(28, c.boxPrice);
    gdi::RecordingCanvas dc;
    s.Paint(dc);
    EXPECT_EQ(s.set.arryPoint[0].ptLeader, (gdi::POINT{ToolScene::X(28) + 10, c.leaderY}));
    EXPECT_EQ(LinesIn(dc, kItem), (std::vector<Line>{{{ToolScene::X(28) + 10, c.leaderY}, {330, 120}}}));
  }
}

TEST(ChartTools, ALabelsBoxOffTheBarsIsPlacedAgainOnEveryPaint) {
  // The view shows bars 0..20 at its right end: slots left of bar 0 hold no
  // bar, so the box of a label on bar 0 (15 pixels to its left) has no time.
  ToolScene s;
  s.g.m_nLastIndex = 20;
  s.set.arryPoint.push_back(PointItem(kPointTextLabel, ToolScene::At(0, 101), "ab"));
  ToolPointItem& item = s.set.arryPoint[0];
  gdi::RecordingCanvas dc;
  s.Paint(dc);
  EXPECT_EQ(item.box.time, -1.0);
  const int boxTop = item.ptBox.y;

  item.anchor.price = 102;  // 10 pixels higher
  s.Paint(dc);
  EXPECT_EQ(item.box.time, -1.0);
  EXPECT_EQ(item.ptBox.y, boxTop - 10);
}

TEST(ChartTools, SelectionMarksOnlyOnTheItemFoundOrDragged) {
  // One-point items 0 and 1, a two-point item 0 and a three-point item 0.
  const gdi::POINT h0{ToolScene::X(30), ToolScene::Y(105)};
  const gdi::POINT h1{ToolScene::X(30), ToolScene::Y(95)};
  const gdi::POINT a{ToolScene::X(10), ToolScene::Y(100)}, b{ToolScene::X(20), ToolScene::Y(102)};
  const gdi::POINT t1{ToolScene::X(40), ToolScene::Y(100)}, t2{ToolScene::X(44), ToolScene::Y(104)},
      t3{ToolScene::X(48), ToolScene::Y(99)};
  struct Case {
    int hitType;
    int hitItem;
    int dragMode;
    std::set<std::pair<int, int>> marked;
  };
  const Case cases[] = {
      {4, 1, 1, {{h1.x, h1.y}}},
      {4, 0, 1, {{h0.x, h0.y}}},
      {5, 0, 1, {{a.x, a.y}, {b.x, b.y}}},
      {6, 0, 1, {{t1.x, t1.y}, {t2.x, t2.y}, {t3.x, t3.y}}},
      {0, 0, 5, {{h0.x, h0.y}}},                              // moving a one-point item
      {0, 0, 7, {{h0.x, h0.y}}},                              // moving a label's box
      {0, 0, 8, {{a.x, a.y}, {b.x, b.y}}},                    // moving a whole two-point item
      {0, 0, 10, {{a.x, a.y}, {b.x, b.y}}},
      {0, 0, 11, {{t1.x, t1.y}, {t2.x, t2.y}, {t3.x, t3.y}}},
      {0, 0, 9, {{a.x, a.y}, {b.x, b.y}}},                    // moving a two-point item's first point
      {0, 0, 14, {{t1.x, t1.y}, {t2.x, t2.y}, {t3.x, t3.y}}}, // moving a three-point item's third point
      {3, 0, 4, {}},                                          // a signal has no marks
      {4, 2, 1, {}},                                          // no such item
      {0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hit " << c.hitType << " item " << c.hitItem << " drag " << c.dragMode);
    ToolScene s;
    s.set.arryPoint = {PointItem(kPointHorizontalLine, ToolScene::At(30, 105)),
                       PointItem(kPointHorizontalLine, ToolScene::At(30, 95))};
    s.set.arryLine = {TwoPointItem(3, ToolScene::At(10, 100), ToolScene::At(20, 102))};
    s.set.arryTra = {
        ThreePointItem(kThreePointTriangle, ToolScene::At(40, 100), ToolScene::At(44, 104), ToolScene::At(48, 99))};
    s.set.arrySignal.push_back(toolstest::Signal(ToolScene::Time(30), 100));
    s.g.m_nHitType = c.hitType;
    s.g.m_nHitItem = c.hitItem;
    s.g.m_nDragMode = c.dragMode;
    gdi::RecordingCanvas dc;
    s.Paint(dc);
    EXPECT_EQ(MarkedPoints(dc), c.marked);
  }
}

TEST(ChartTools, MultiLineTextSizes) {
  struct Case {
    std::string text;
    int gap;
    gdi::SIZE size;  // 13-pixel font: 6 per narrow character, 13 per wide one
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ab", 3, {12, 16}, {"ab"}},
      {"ab\n宋体字\n", 3, {39, 48}, {"ab", "宋体字"}},  // the empty last line still counts
      {"a\r\nbcd", 0, {18, 26}, {"a", "bcd"}},
      {"", 5, {0, 18}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    gdi::RecordingCanvas dc;
    dc.SelectFont(gdi::Font::Point(100, "宋体"));
    EXPECT_EQ(MeasureMultiLineText(dc, c.text, c.gap), c.size);
    EXPECT_TRUE(dc.primitives().empty());
    EXPECT_EQ(DrawMultiLineText(dc, 5, 7, c.text, c.gap), c.size);
    std::vector<DrawnText> expected;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      expected.push_back({c.lines[i], {5, 7 + static_cast<int>(i) * (13 + c.gap)}});
    }
    EXPECT_EQ(TextsOf(dc), expected);
  }
}

TEST(ChartTools, ASignalOutsideTheVisibleBarsIsNotDrawnAndKeepsNoOutline) {
  ToolScene s;
  for (const int bar : {1, 2, 55, 56}) s.set.arrySignal.push_back(toolstest::Signal(ToolScene::Time(bar), 100));
  for (ToolSignalItem& signal : s.set.arrySignal) signal.polygon[0] = {1, 1};  // left by an earlier paint
  gdi::RecordingCanvas dc;
  s.Paint(dc);
  const auto polygons = dc.Of(gdi::Op::Polygon);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].points[2], (gdi::POINT{ToolScene::X(2), 120}));  // the tip
  EXPECT_EQ(polygons[1].points[2], (gdi::POINT{ToolScene::X(55), 120}));
  EXPECT_EQ(s.set.arrySignal[0].polygon, (std::array<gdi::POINT, 7>{}));
  EXPECT_EQ(s.set.arrySignal[3].polygon, (std::array<gdi::POINT, 7>{}));
}

TEST(ChartTools, TheSixSignalArrows) {
  // A signal on bar 10 at price 100: point (130, 120), x0 = 124; down arrows
  // stand on y0 = 108, up arrows hang from y0 = 120.
  using Outline = std::array<gdi::POINT, 7>;
  const Outline up{{{127, 126}, {124, 126}, {130, 120}, {136, 126}, {133, 126}, {133, 134}, {127, 134}}};
  const Outline down{{{127, 116}, {124, 116}, {130, 122}, {136, 116}, {133, 116}, {133, 108}, {127, 108}}};
  ChartStyle& style = Graph_Style();
  const gdi::COLORREF bk = gdi::RGB(9, 9, 9);
  struct Case {
    int kind;
    gdi::COLORREF colour;
    const Outline& outline;
    std::vector<Line> bars;  // across the shaft, in the background colour
  };
  const gdi::COLORREF longC = gdi::RGB(250, 0, 0), shortC = gdi::RGB(0, 250, 0), turnC = gdi::RGB(250, 250, 0);
  const Case cases[] = {
      {100, longC, up, {}},
      {101, longC, down, {{{127, 110}, {134, 110}}, {{127, 113}, {134, 113}}}},
      {102, shortC, down, {}},
      {103, shortC, up, {{{127, 131}, {134, 131}}, {{127, 128}, {134, 128}}}},
      {104, turnC, down, {}},
      {105, turnC, up, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ToolScene s;
    style.m_up = longC;
    style.m_dowm = shortC;
    style.m_turn = turnC;
    style.m_bk = bk;
    s.set.arrySignal.push_back(toolstest::Signal(ToolScene::Time(10), 100, c.kind));
    gdi::RecordingCanvas dc;
    s.Paint(dc);
    const auto polygons = dc.Of(gdi::Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].points, std::vector<gdi::POINT>(c.outline.begin(), c.outline.end()));
    EXPECT_EQ(polygons[0].pen.color, c.colour);
    EXPECT_EQ(polygons[0].brush.color, c.colour);
    EXPECT_EQ(s.set.arrySignal[0].polygon, c.outline);
    EXPECT_EQ(LinesIn(dc, bk), c.bars);
  }
}

TEST(ChartTools, TheRangeSelectionIsBoundedByTwoWhiteLinesAcrossAllWindows) {
  ToolScene s;
  ChartSelection selection;
  selection.corners = {ToolScene::At(20, 104), ToolScene::At(12, 96)};
  s.g.m_pSelRect = &selection;
  s.g.m_bSelRect = true;
  gdi::RecordingCanvas dc;
  s.g.DrawSelRectBounds(dc);
  EXPECT_EQ(LinesIn(dc, gdi::RGB(255, 255, 255)), (std::vector<Line>{{{230, 20}, {230, 300}}, {{150, 20}, {150, 300}}}));
  EXPECT_EQ(selection.screen[0], (gdi::POINT{230, ToolScene::Y(104)}));
  EXPECT_EQ(selection.screen[1], (gdi::POINT{150, ToolScene::Y(96)}));

  // A corner before the first loaded bar, or no selection in progress: nothing.
  selection.corners[1].time = ToolScene::Time(0) - 60;
  gdi::RecordingCanvas dc2;
  s.g.DrawSelRectBounds(dc2);
  EXPECT_TRUE(dc2.primitives().empty());
}

TEST(ChartTools, DeletingTheSelectedItemRemovesItAndPostsTheChange) {
  struct Case {
    int hitType;
    int hitItem;
    bool removed;
  };
  const Case cases[] = {{3, 1, true}, {4, 1, true}, {5, 1, true}, {6, 1, true},
                        {3, 3, false}, {6, 3, false}, {6, -1, false}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hit " << c.hitType << " item " << c.hitItem);
    ToolScene s;
    // Three of each, told apart by their price.
    for (int n = 0; n < 3; ++n) {
      s.set.arrySignal.push_back(toolstest::Signal(ToolScene::Time(10), 100.0 + n));
      s.set.arryPoint.push_back(PointItem(kPointHorizontalLine, ToolScene::At(10, 100.0 + n)));
      s.set.arryLine.push_back(TwoPointItem(0, ToolScene::At(10, 100.0 + n), ToolScene::At(12, 100)));
      s.set.arryTra.push_back(ThreePointItem(0, ToolScene::At(10, 100.0 + n), ToolScene::At(12, 100),
                                             ToolScene::At(14, 100)));
    }
    s.g.m_nHitType = c.hitType;
    s.g.m_nHitItem = c.hitItem;
    EXPECT_EQ(s.g.DeleteSelectedToolItem(), c.removed);

    const auto prices = [](const auto& list, auto price) {
      std::vector<double> out;
      for (const auto& item : list) out.push_back(price(item));
      return out;
    };
    const std::vector<double> all{100, 101, 102}, without1{100, 102};
    const auto expect = [&](int type) { return c.removed && c.hitType == type ? without1 : all; };
    EXPECT_EQ(prices(s.set.arrySignal, [](const ToolSignalItem& i) { return i.price; }), expect(3));
    EXPECT_EQ(prices(s.set.arryPoint, [](const ToolPointItem& i) { return i.anchor.price; }), expect(4));
    EXPECT_EQ(prices(s.set.arryLine, [](const ToolTwoPointItem& i) { return i.points[0].price; }), expect(5));
    EXPECT_EQ(prices(s.set.arryTra, [](const ToolThreePointItem& i) { return i.points[0].price; }), expect(6));
    if (c.removed) {
      ASSERT_EQ(s.sink.posted.size(), 1u);
      EXPECT_EQ(s.sink.posted[0].first, NoticeTarget::ChartWindow);
      EXPECT_EQ(s.sink.posted[0].second.code, kNoticeToolItems);
    } else {
      EXPECT_TRUE(s.sink.posted.empty());
    }
  }
  // Without a drawn-items set nothing can be deleted.
  ToolScene s;
  s.g.m_pToolData = nullptr;
  s.g.m_nHitType = 3;
  EXPECT_FALSE(s.g.DeleteSelectedToolItem());
}
