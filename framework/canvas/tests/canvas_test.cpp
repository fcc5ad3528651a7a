// The canvas's own rules, seen through the recording canvas: text measured by
// the fixed rule, DrawText's layout, state and its save/restore, the GDI
// conventions that do not need pixels.
#include <gtest/gtest.h>

#include "canvas/recording_canvas.h"

using namespace gdi;

namespace {

Font Px(int height) {
  Font f;
  f.height = height;
  return f;
}

}  // namespace

TEST(Canvas, FixedTextRuleAndPointFonts) {
  // Characters below U+0100 are half the pixel height wide (truncated), others the full height.
  EXPECT_EQ(NullCanvas::FixedTextExtent(Px(12), "Ab中"), (SIZE{6 + 6 + 12, 12}));
  EXPECT_EQ(NullCanvas::FixedTextExtent(Px(13), "é中文"), (SIZE{6 + 13 + 13, 13}));
  EXPECT_EQ(NullCanvas::FixedTextExtent(Px(13), ""), (SIZE{0, 13}));
  // Tenths of a point at 96 and 120 pixels per inch, rounded to the nearest pixel.
  const struct { int tenths, dpi, height; } cases[] = {
      {90, 96, 12}, {100, 96, 13}, {105, 96, 14}, {110, 96, 15}, {130, 96, 17}, {150, 96, 20}, {90, 120, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Font::Point(c.tenths, "宋体", c.dpi).height, c.height) << c.tenths << " at " << c.dpi;
  }
  EXPECT_EQ(MapFontFace("宋体"), "Noto Serif CJK SC");
  EXPECT_EQ(MapFontFace("微软雅黑"), "Noto Sans CJK SC");
  EXPECT_EQ(MapFontFace("Arial"), "Arial");
}

TEST(Canvas, DcColoursSaveRestoreAndClip) {
  RecordingCanvas dc;
  dc.SelectPen(Pen::Dc());
  dc.SetDCPenColor(RGB(255, 0, 0));
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  dc.SetDCPenColor(RGB(0, 0, 255));
  dc.LineTo(10, 10);
  dc.SelectBrush(Brush::Dc());
  dc.SetDCBrushColor(RGB(1, 2, 3));
  dc.Rectangle(0, 0, 5, 5);
  auto lines = dc.Of(Op::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen.color, RGB(255, 0, 0));
  EXPECT_EQ(lines[1].pen.color, RGB(0, 0, 255));
  EXPECT_EQ(lines[1].points, (std::vector<POINT>{{10, 0}, {10, 10}}));
  EXPECT_EQ(dc.Of(Op::Rectangle).at(0).brush.color, RGB(1, 2, 3));

  // Save, change everything, restore: all of it comes back, clip included.
  dc.SelectPen(Pen::Solid(RGB(9, 9, 9), 3));
  const int first = dc.SaveDC();
  dc.SelectPen(Pen::Solid(RGB(7, 7, 7)));
  dc.SetTextColor(RGB(0, 255, 0));
  dc.IntersectClipRect(RECT{0, 0, 50, 50});
  dc.IntersectClipRect(RECT{20, 20, 80, 80});
  EXPECT_EQ(dc.GetClipRect(), (RECT{20, 20, 50, 50}));
  EXPECT_EQ(dc.SaveDC(), first + 1);
  dc.SelectClipRect(std::nullopt);
  EXPECT_TRUE(dc.RestoreDC(-1));
  EXPECT_EQ(dc.GetClipRect(), (RECT{20, 20, 50, 50}));
  EXPECT_TRUE(dc.RestoreDC(first));
  EXPECT_EQ(dc.GetPen(), Pen::Solid(RGB(9, 9, 9), 3));
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
  EXPECT_FALSE(dc.GetClipRect().has_value());
  EXPECT_FALSE(dc.RestoreDC(-1));  // nothing saved any more
  EXPECT_FALSE(dc.RestoreDC(first));
}

TEST(Canvas, AClipScopeNarrowsTheClipAndPutsThePreviousOneBack) {
  RecordingCanvas dc;
  {
    ClipScope outer(dc, RECT{0, 0, 100, 60});
    {
      ClipScope inner(dc, RECT{50, 10, 200, 200});
      dc.MoveTo(0, 0);
      dc.LineTo(150, 150);
      EXPECT_EQ(dc.GetClipRect(), (RECT{50, 10, 100, 60}));  // inside the outer clip only
    }
    EXPECT_EQ(dc.GetClipRect(), (RECT{0, 0, 100, 60}));
  }
  EXPECT_FALSE(dc.GetClipRect().has_value());
  EXPECT_EQ(dc.Of(Op::Line).at(0).clip, (RECT{50, 10, 100, 60}));  // drawn under the inner clip
}

TEST(Canvas, RectanglesLinesAndFills) {
  RecordingCanvas dc;
  dc.FillSolidRect(10, 10, 5, 5, RGB(1, 1, 1));
  EXPECT_EQ(dc.GetBkColor(), RGB(1, 1, 1));  // the fill colour becomes the background colour
  dc.FillSolidRect(10, 10, -5, 5, RGB(2, 2, 2));  // a negative size counts leftwards
  dc.Draw3dRect(0, 0, 10, 6, RGB(3, 3, 3), RGB(4, 4, 4));
  std::vector<RECT> rects;
  for (const Primitive& p : dc.Of(Op::FillRect)) rects.push_back(p.rect);
  EXPECT_EQ(rects, (std::vector<RECT>{{10, 10, 15, 15}, {5, 10, 10, 15},
                                      {0, 0, 9, 1}, {0, 0, 1, 5}, {9, 0, 10, 6}, {0, 5, 10, 6}}));

  dc.Clear();
  dc.SelectPen(Pen::Null());
  dc.MoveTo(0, 0);
  dc.LineTo(5, 5);  // a null pen only moves
  EXPECT_EQ(dc.GetCurrentPosition(), (POINT{5, 5}));
  dc.SelectBrush(Brush::Solid(RGB(5, 5, 5)));
  dc.Rectangle(0, 0, 10, 10);  // without a pen the area is one pixel smaller
  ASSERT_EQ(dc.primitives().size(), 1u);
  EXPECT_EQ(dc.primitives()[0].op, Op::FillRect);
  EXPECT_EQ(dc.primitives()[0].rect, (RECT{0, 0, 9, 9}));
}

TEST(Canvas, DrawTextLayout) {
  // A 12-pixel font: narrow characters 6 wide, wide ones 12, lines 12 high.
  const RECT box{0, 0, 100, 20};
  struct Case {
    const char* text;
    RECT rect;
    unsigned format;
    std::vector<std::string> runs;
    std::vector<POINT> at;
  } cases[] = {
      {"abc", box, DT_SINGLELINE | DT_CENTER | DT_VCENTER, {"abc"}, {{41, 4}}},
      {"abc", box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {"abc"}, {{82, 8}}},
      {"abc", box, DT_VCENTER | DT_CENTER, {"abc"}, {{41, 0}}},  // centring in height needs one line
      {"ab\ncd", box, DT_LEFT, {"ab", "cd"}, {{0, 0}, {0, 12}}},
      {"ab\r\ncd", box, DT_SINGLELINE, {"abcd"}, {{0, 0}}},
      {"aa bb cc", RECT{0, 0, 36, 40}, DT_WORDBREAK, {"aa bb", "cc"}, {{0, 0}, {0, 12}}},
      {"中文字", RECT{0, 0, 30, 40}, DT_WORDBREAK | DT_CENTER, {"中文", "字"}, {{3, 0}, {9, 12}}},
      {"abcdefghij", RECT{0, 0, 30, 40}, DT_WORDBREAK, {"abcdefghij"}, {{0, 0}}},  // a word is not split
      {"abcdefgh", RECT{0, 0, 30, 12}, DT_SINGLELINE | DT_END_ELLIPSIS, {"ab..."}, {{0, 0}}},
      {"abcde", RECT{0, 0, 30, 12}, DT_SINGLELINE | DT_END_ELLIPSIS, {"abcde"}, {{0, 0}}},
      {"&Save && go", box, DT_SINGLELINE, {"Save & go"}, {{0, 0}}},
      {"&Save", box, DT_SINGLELINE | DT_NOPREFIX, {"&Save"}, {{0, 0}}},
  };
  for (const Case& c : cases) {
    RecordingCanvas dc;
    dc.SelectFont(Px(12));
    dc.SetBkMode(TRANSPARENT);
    RECT r = c.rect;
    const int height = dc.DrawText(c.text, r, c.format);
    EXPECT_EQ(dc.Texts(), c.runs) << c.text;
    EXPECT_EQ(height, 12 * static_cast<int>(c.runs.size())) << c.text;
    const auto texts = dc.Of(Op::Text);
    for (std::size_t k = 0; k < texts.size() && k < c.at.size(); ++k) {
      EXPECT_EQ((POINT{texts[k].rect.left, texts[k].rect.top}), c.at[k]) << c.text << " run " << k;
      EXPECT_EQ(texts[k].textClip, c.rect) << c.text;  // clipped to the rectangle without DT_NOCLIP
    }
  }
}

TEST(Canvas, DrawTextMeasureAndBackground) {
  RecordingCanvas dc;
  dc.SelectFont(Px(12));
  RECT r{5, 5, 6, 6};
  EXPECT_EQ(dc.DrawText("ab\ncdef", r, DT_CALCRECT), 24);
  EXPECT_EQ(r, (RECT{5, 5, 5 + 24, 5 + 24}));
  RECT wrap{0, 0, 40, 0};
  dc.DrawText("aa bb cc", wrap, DT_CALCRECT | DT_WORDBREAK);  // keeps its width, grows downwards
  EXPECT_EQ(wrap, (RECT{0, 0, 40, 24}));
  EXPECT_TRUE(dc.primitives().empty());

  // Opaque: the run's cell is filled with the background colour first.
  dc.SetBkColor(RGB(0, 0, 128));
  dc.SetTextColor(RGB(255, 255, 0));
  dc.TextOut(3, 4, "中a");
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(3, 30, "b");
  ASSERT_EQ(dc.primitives().size(), 3u);
  EXPECT_EQ(dc.primitives()[0].op, Op::FillRect);
  EXPECT_EQ(dc.primitives()[0].rect, (RECT{3, 4, 3 + 18, 4 + 12}));
  EXPECT_EQ(dc.primitives()[0].color, RGB(0, 0, 128));
  EXPECT_EQ(dc.primitives()[1].op, Op::Text);
  EXPECT_EQ(dc.primitives()[1].textColor, RGB(255, 255, 0));
  EXPECT_FALSE(dc.primitives()[1].textClip.has_value());
  EXPECT_EQ(dc.primitives()[2].op, Op::Text);
}

TEST(Canvas, ImageKeying) {
  Image img(2, 1, ArgbOf(RGB(255, 255, 255)));
  img.setPixel(1, 0, ArgbOf(RGB(254, 255, 255)));
  img.KeyColor(RGB(255, 255, 255));
  EXPECT_EQ(img.pixel(0, 0), 0u);
  EXPECT_EQ(img.pixel(1, 0), 0xFFFEFFFFu);
  RecordingCanvas dc;
  dc.DrawImage(img, 7, 8, 128);
  dc.StretchImage(img, RECT{0, 0, 20, 10});
  const auto images = dc.Of(Op::Image);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].rect, (RECT{7, 8, 9, 9}));
  EXPECT_EQ(images[0].alpha, 128);
  EXPECT_EQ(images[1].imageSize, (SIZE{2, 1}));
}
