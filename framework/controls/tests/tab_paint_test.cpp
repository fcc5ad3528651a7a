// The tab strips and the soft button through the recording canvas (text
// measured by its fixed rule: a CJK character is the font height wide, a
// blank half of it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/recording_canvas.h"
#include "controls/tab_paint.h"

using namespace gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDark = RGB(77, 77, 77);

std::vector<TabPaintItem> ThreeTabs(int selected) {
  std::vector<TabPaintItem> items;
  const char* texts[] = {"中金所", "上期所", "自选"};
  for (int i = 0; i < 3; ++i) {
    TabPaintItem item;
    item.text = texts[i];
    item.rect = RectXYWH(10 + 60 * i, 0, 60, 24);
    item.pressed = i == selected;
    items.push_back(item);
  }
  return items;
}

// Vertical one-pixel lines of a colour, as (x, top, bottom).
std::vector<std::vector<int>> VerticalLines(const RecordingCanvas& dc, COLORREF color) {
  std::vector<std::vector<int>> out;
  for (const Primitive& p : dc.Of(Op::Line)) {
    if (p.pen.color == color && p.points[0].x == p.points[1].x) {
      out.push_back({p.points[0].x, p.points[0].y, p.points[1].y});
    }
  }
  return out;
}

}  // namespace

TEST(ReTabPainter, BackgroundOnlyWithoutTabs) {
  ReTabPainter strip;
  RecordingCanvas dc;
  strip.OnPaint(dc, RECT{0, 0, 300, 26}, {});
  ASSERT_EQ(dc.primitives().size(), 1u);
  EXPECT_EQ(dc.primitives()[0].op, Op::FillRect);
  EXPECT_EQ(dc.primitives()[0].rect, (RECT{0, 0, 300, 26}));
  EXPECT_EQ(dc.primitives()[0].color, kDark);

  // The dialog library's strip fills only its top 22 pixels.
  ReTabPainter dialog(ControlVariant::DialogKit);
  RecordingCanvas dk;
  dialog.OnPaint(dk, RECT{0, 0, 300, 60}, ThreeTabs(0));
  const auto fills = dk.Of(Op::FillRect);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].rect, (RECT{0, 0, 300, 22}));
  for (const Primitive& f : fills) EXPECT_LE(f.rect.bottom, 24) << "nothing below the tabs";
}

TEST(ReTabPainter, SelectedTabFilledWithoutSeparatorOnItsRight) {
  for (bool leading : {false, true}) {
    ReTabPainter strip;
    strip.m_bLeadingSeparator = leading;
    RecordingCanvas dc;
    strip.OnPaint(dc, RECT{0, 0, 300, 24}, ThreeTabs(1));

    const auto fills = dc.Of(Op::FillRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1].rect, (RECT{70 - 2, 0, 130, 24})) << "widened 2 pixels to the left";
    EXPECT_EQ(fills[1].color, kWhite);

    // Separators 2 below the top to 4 above the bottom: right of the other
    // tabs, and left of the first when asked.
    std::vector<std::vector<int>> expected;
    if (leading) expected.push_back({10, 2, 20});
    expected.push_back({70, 2, 20});
    expected.push_back({190, 2, 20});
    EXPECT_EQ(VerticalLines(dc, kWhite), expected) << "leading " << leading;

    // Text 3 below the top, centred: three CJK characters of 13 pixels in 60.
    const auto texts = dc.Of(Op::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rect, RectXYWH(10 + (60 - 39) / 2, 3, 39, 13));
    EXPECT_EQ(texts[0].textColor, kWhite);
    EXPECT_EQ(texts[1].textColor, kDark);
    EXPECT_EQ(texts[2].rect.left, 130 + (60 - 26) / 2);
    EXPECT_EQ(texts[0].font.height, 13);
    EXPECT_EQ(texts[0].font.face, "宋体");
  }
}

TEST(NewTabPainter, SelectedTabLastAndWiderFramesWithoutBottom) {
  NewTabPainter tabs;
  tabs.m_clrNormal = RGB(1, 1, 1);
  tabs.m_clrSelected = RGB(2, 2, 2);
  tabs.m_clrDisabled = RGB(3, 3, 3);
  tabs.m_clrText = RGB(4, 4, 4);
  RecordingCanvas dc;
  tabs.OnPaint(dc, ThreeTabs(1), 1);

  // Fills in drawing order: the last tab, the first, then the selected one.
  const auto fills = dc.Of(Op::FillRect);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].rect, (RECT{130, 1, 190, 24}));
  EXPECT_EQ(fills[0].color, RGB(1, 1, 1));
  EXPECT_EQ(fills[1].rect, (RECT{10, 1, 70, 24}));
  EXPECT_EQ(fills[2].rect, (RECT{69, 0, 131, 24}));
  EXPECT_EQ(fills[2].color, RGB(2, 2, 2));

  // Every tab framed left, top and right in light grey; no bottom edge.
  std::vector<std::vector<POINT>> lines;
  for (const Primitive& p : dc.Of(Op::Line)) {
    EXPECT_EQ(p.pen.color, RGB(200, 200, 200));
    lines.push_back(p.points);
  }
  const std::vector<std::vector<POINT>> expected = {
      {{130, 24}, {130, 1}}, {{130, 1}, {189, 1}}, {{189, 1}, {189, 24}},
      {{10, 24}, {10, 1}},   {{10, 1}, {69, 1}},   {{69, 1}, {69, 24}},
      {{69, 24}, {69, 0}},   {{69, 0}, {130, 0}},  {{130, 0}, {130, 24}},
  };
  EXPECT_EQ(lines, expected);

  // Text centred on one line below the edge (2 pixels) except on the selected tab.
  const auto texts = dc.Of(Op::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2].text, "上期所");
  EXPECT_EQ(texts[2].textColor, RGB(4, 4, 4));
  EXPECT_EQ(texts[2].rect, RectXYWH(69 + (62 - 36) / 2, 0 + (24 - 12) / 2, 36, 12));
  EXPECT_EQ(texts[0].rect.top, 3 + (21 - 12) / 2);

  RecordingCanvas none;
  tabs.OnPaint(none, {}, -1);
  EXPECT_TRUE(none.primitives().empty());
}

TEST(NewTabPainter, FillByStateAndPictureAfterABlank) {
  NewTabPainter tabs;
  const struct {
    unsigned state;
    COLORREF fill;
  } cases[] = {{0, tabs.m_clrNormal},
               {ODS_SELECTED, tabs.m_clrSelected},
               {ODS_GRAYED, tabs.m_clrDisabled},
               {ODS_DISABLED, tabs.m_clrDisabled},
               {ODS_SELECTED | ODS_DISABLED, tabs.m_clrSelected}};
  const Image picture(16, 16, 0xFF336699u);
  for (const auto& c : cases) {
    TabPaintItem item;
    item.text = "收益";
    item.image = &picture;
    DrawItemInfo info;
    info.itemState = c.state;
    info.rcItem = RECT{0, 0, 100, 24};
    RecordingCanvas dc;
    tabs.DrawItem(dc, info, item);
    EXPECT_EQ(dc.Of(Op::FillRect).at(0).color, c.fill) << c.state;
    const int top = (c.state & ODS_SELECTED) ? 0 : 2;
    const auto images = dc.Of(Op::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, RectXYWH(6, top + (24 - top - 16) / 2, 16, 16)) << "one blank (6) in";
    const auto text = dc.Of(Op::Text).at(0);
    EXPECT_EQ(text.rect.left, 22 + (78 - 24) / 2) << "centred right of the picture";
  }
}

TEST(ButtonExPainter, OneWordCentredTwoWordsOnTwoLines) {
  // An 80 x 30 button: fill inside the 2-pixel edge, (2, 2) - (78, 28),
  // centre (40, 15); the font 13 pixels high.
  const struct {
    std::string caption;
    unsigned state;
    std::vector<POINT> at;  // top left of each drawn text
  } cases[] = {
      {"卖出", 0, {{40 - 13, 15 - 6}}},
      {"卖出", ODS_SELECTED, {{40 - 13 + 1, 15 - 6 + 1}}},
      // "买入 开仓" is 58 wide: the first word centred in the upper half, the
      // second at the centre - 58 / 2 - 5, three quarters down.
      {"买入 开仓", 0, {{40 - 13, (15 - 6) / 2}, {40 - 29 - 5, (30 / 4) * 3 - 6}}},
      {"买入 开仓", ODS_SELECTED, {{40 - 13 + 1, (15 - 6) / 2 + 1}, {40 - 29 - 4, (30 / 4) * 3 - 6 + 1}}},
      {"买入 开仓 平今", 0, {{40 - 13, (15 - 6) / 2}, {40 - 45 - 5, (30 / 4) * 3 - 6}}},
  };
  for (const auto& c : cases) {
    ButtonExPainter button;
    DrawItemInfo info;
    info.itemState = c.state;
    info.rcItem = RECT{0, 0, 80, 30};
    RecordingCanvas dc;
    button.DrawItem(dc, info, c.caption);
    const auto texts = dc.Of(Op::Text);
    ASSERT_EQ(texts.size(), c.at.size()) << c.caption;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ((POINT{texts[i].rect.left, texts[i].rect.top}), c.at[i]) << c.caption << " part " << i;
      EXPECT_EQ(texts[i].textColor, RGB(0, 0, 0));
      EXPECT_EQ(texts[i].bkMode, TRANSPARENT);
    }
    // The outline 1 pixel inside with the black pen and no fill, then the soft fill.
    const auto outline = dc.Of(Op::Rectangle).at(0);
    EXPECT_EQ(outline.rect, (RECT{1, 1, 79, 29}));
    EXPECT_TRUE(outline.brush.null);
    EXPECT_EQ(outline.pen.color, RGB(0, 0, 0));
    EXPECT_EQ(dc.Of(Op::FillRect).at(0).rect, (RECT{2, 2, 78, 28}));
  }
}

TEST(ButtonExPainter, DisabledEmbossedHoverFillAndState) {
  ButtonExPainter button;
  DrawItemInfo info;
  info.itemState = ODS_DISABLED;
  info.rcItem = RECT{0, 0, 80, 30};
  RecordingCanvas dc;
  button.DrawItem(dc, info, "撤单");
  EXPECT_EQ(dc.Of(Op::FillRect).at(0).color, RGB(222, 223, 236)) << "keeps its fill";
  const auto texts = dc.Of(Op::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].textColor, RGB(255, 255, 255));
  EXPECT_EQ(texts[1].textColor, RGB(160, 160, 160));
  EXPECT_EQ(texts[0].rect.left, texts[1].rect.left + 1);
  EXPECT_EQ(texts[0].rect.top, texts[1].rect.top + 1);

  button.m_bHover = 1;
  info.itemState = ODS_FOCUS;
  RecordingCanvas hover;
  button.DrawItem(hover, info, "撤单");
  EXPECT_EQ(hover.Of(Op::FillRect).at(0).color, RGB(223, 222, 236));
  EXPECT_EQ(button.m_bFocus, 1);
  EXPECT_EQ(button.m_bHighlight, 1);
  info.itemState = ODS_DEFAULT;
  button.DrawItem(hover, info, "撤单");
  EXPECT_EQ(button.m_bFocus, 0);
  EXPECT_EQ(button.m_bHighlight, 1) << "the default button is highlighted";
  info.itemState = 0;
  button.DrawItem(hover, info, "撤单");
  EXPECT_EQ(button.m_bHighlight, 0);
}

TEST(ButtonExPainter, GradientLines) {
  // Shade i: a = 255 - i/4, b = 255 - i/5, c = 255 - i/3; with hover (a, a, c)
  // highlighted, else (a, a, b); without hover (c, c, a) or (c, c, b).
  auto shade = [](int i, bool hover, bool highlight) {
    const int a = 255 - i / 4, b = 255 - i / 5, c = 255 - i / 3;
    if (hover) return highlight ? RGB(a, a, c) : RGB(a, a, b);
    return highlight ? RGB(c, c, a) : RGB(c, c, b);
  };
  const int height = 40;
  for (int hover : {0, 1}) {
    for (int highlight : {0, 1}) {
      ButtonExPainter button;
      button.m_bHover = hover;
      button.m_bHighlight = highlight;
      RecordingCanvas dc;
      button.DrawGradient(dc, RECT{5, 10, 85, 10 + height});
      const auto lines = dc.Of(Op::FillRect);
      ASSERT_EQ(lines.size(), std::size_t(height + 1));
      for (int k = 0; k <= height; ++k) {
        EXPECT_EQ(lines[k].rect, (RECT{5, 10 + k, 85, 11 + k}));
        EXPECT_EQ(lines[k].color, shade(63 * k / height, hover, highlight)) << k;
      }
      EXPECT_EQ(lines.back().color, shade(63, hover, highlight)) << "the bottom line takes the last shade";
    }
  }
}
