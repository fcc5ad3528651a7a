// QtCanvas in pixels: the canvas's GDI conventions as they land in a QImage.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include "canvas/qt_canvas.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

using namespace gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(200, 0, 0);

// Paints on a fresh white image and returns it.
QImage Paint(int w, int h, const std::function<void(Canvas&)>& draw) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter painter(&img);
  {
    QtCanvas dc(painter);
    draw(dc);
  }
  painter.end();
  return img;
}

COLORREF At(const QImage& img, int x, int y) { return FromQColor(img.pixelColor(x, y)); }

}  // namespace

TEST(QtCanvas, RectanglesAndLinesKeepTheirEndsOut) {
  const QImage img = Paint(40, 40, [](Canvas& dc) {
    dc.FillSolidRect(10, 10, 5, 5, kInk);
    dc.SelectPen(Pen::Solid(kInk));
    dc.MoveTo(0, 0);
    dc.LineTo(10, 0);
    dc.MoveTo(0, 30);
    dc.LineTo(0, 35);
    dc.SelectBrush(Brush::Null());
    dc.Rectangle(20, 20, 25, 24);
  });
  for (int x = 8; x <= 16; ++x) {
    EXPECT_EQ(At(img, x, 12), (x >= 10 && x <= 14) ? kInk : kWhite) << "fill x " << x;
  }
  EXPECT_EQ(At(img, 12, 9), kWhite);
  EXPECT_EQ(At(img, 12, 14), kInk);
  EXPECT_EQ(At(img, 12, 15), kWhite);
  for (int x = 0; x <= 11; ++x) EXPECT_EQ(At(img, x, 0), x <= 9 ? kInk : kWhite) << "line x " << x;
  EXPECT_EQ(At(img, 0, 34), kInk);
  EXPECT_EQ(At(img, 0, 35), kWhite);
  // The outline of Rectangle(20,20,25,24) lies on x 20 and 24, y 20 and 23.
  EXPECT_EQ(At(img, 20, 21), kInk);
  EXPECT_EQ(At(img, 24, 21), kInk);
  EXPECT_EQ(At(img, 25, 21), kWhite);
  EXPECT_EQ(At(img, 22, 23), kInk);
  EXPECT_EQ(At(img, 22, 24), kWhite);
  EXPECT_EQ(At(img, 22, 21), kWhite);  // null brush: the inside stays
}

TEST(QtCanvas, PenStylesAndDots) {
  const QImage img = Paint(40, 40, [](Canvas& dc) {
    dc.SelectPen(Pen{PS_DOT, 1, kInk});
    dc.MoveTo(0, 2);
    dc.LineTo(20, 2);
    dc.SelectPen(Pen::Solid(kInk, 5));
    dc.MoveTo(20, 20);
    dc.LineTo(20, 20);  // zero length: a round dot as wide as the pen
    dc.SelectPen(Pen::Solid(kInk, 1));
    dc.MoveTo(5, 30);
    dc.LineTo(5, 30);  // a one-pixel pen draws nothing here: its one pixel is the last
  });
  for (int x = 0; x < 20; ++x) EXPECT_EQ(At(img, x, 2), x % 2 == 0 ? kInk : kWhite) << "dot x " << x;
  for (const auto& [dx, dy] : {std::pair{0, 0}, {-2, 0}, {2, 0}, {0, -2}, {0, 2}, {1, 1}, {-1, -1}}) {
    EXPECT_EQ(At(img, 20 + dx, 20 + dy), kInk) << dx << "," << dy;
  }
  for (const auto& [dx, dy] : {std::pair{-2, -2}, {2, 2}, {-2, 2}, {2, -2}, {3, 0}}) {
    EXPECT_EQ(At(img, 20 + dx, 20 + dy), kWhite) << "corner " << dx << "," << dy;
  }
  EXPECT_EQ(At(img, 5, 30), kWhite);
}

TEST(QtCanvas, PolygonArcAndClip) {
  // A five-pointed star drawn in one stroke crosses itself: even-odd keeps its centre empty.
  std::vector<POINT> star;
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + k * 4 * M_PI / 5;
    star.push_back(POINT{50 + static_cast<int>(std::lround(40 * std::cos(a))),
                         50 + static_cast<int>(std::lround(40 * std::sin(a)))});
  }
  const QImage img = Paint(200, 120, [&](Canvas& dc) {
    dc.SelectPen(Pen::Null());
    dc.SelectBrush(Brush::Solid(kInk));
    dc.Polygon(star);
    dc.SelectPen(Pen::Solid(kInk));
    dc.SelectBrush(Brush::Null());
    dc.Arc(RECT{110, 10, 151, 51}, POINT{160, 30}, POINT{160, 30});  // same ray: the whole ellipse
    dc.Arc(RECT{110, 60, 151, 101}, POINT{170, 80}, POINT{100, 80});  // right to left, counter-clockwise: the upper half
    dc.SaveDC();
    dc.IntersectClipRect(RECT{160, 10, 170, 20});
    dc.FillSolidRect(150, 0, 50, 50, kInk);
    dc.RestoreDC(-1);
    dc.FillSolidRect(190, 100, 5, 5, kInk);  // the clip ended with the restore
  });
  EXPECT_EQ(At(img, 50, 50), kWhite);  // the hole
  EXPECT_EQ(At(img, 50, 15), kInk);    // inside the top point
  EXPECT_EQ(At(img, 130, 10), kInk);   // whole ellipse: top, bottom, left, right
  EXPECT_EQ(At(img, 130, 50), kInk);
  EXPECT_EQ(At(img, 110, 30), kInk);
  EXPECT_EQ(At(img, 150, 30), kInk);
  EXPECT_EQ(At(img, 130, 60), kInk);   // upper half drawn
  EXPECT_EQ(At(img, 130, 100), kWhite);  // lower half not
  EXPECT_EQ(At(img, 165, 15), kInk);
  EXPECT_EQ(At(img, 155, 15), kWhite);
  EXPECT_EQ(At(img, 165, 25), kWhite);
  EXPECT_EQ(At(img, 192, 102), kInk);
}

TEST(QtCanvas, PicturesBlendOnce) {
  suitetest::TempDir dir;
  // A bitmap with white around a black centre, written and read back as a file.
  QImage bmp(3, 3, QImage::Format_RGB32);
  bmp.fill(Qt::white);
  bmp.setPixelColor(1, 1, Qt::black);
  const std::string bmpPath = dir.path() + "/pic.bmp";
  ASSERT_TRUE(bmp.save(QString::fromStdString(bmpPath), "BMP"));
  // A PNG of one red pixel at half opacity (straight alpha in the file).
  QImage png(1, 1, QImage::Format_ARGB32);
  png.setPixel(0, 0, qRgba(255, 0, 0, 128));
  const std::string pngPath = dir.path() + "/half.png";
  ASSERT_TRUE(png.save(QString::fromStdString(pngPath), "PNG"));

  Image keyed, half, missing;
  ASSERT_TRUE(LoadImageFile(bmpPath, keyed));
  keyed.KeyColor(kWhite);
  ASSERT_TRUE(LoadImageFile(pngPath, half));
  EXPECT_FALSE(LoadImageFile(dir.path() + "/none.png", missing));
  EXPECT_TRUE(missing.isNull());

  const COLORREF kGround = RGB(0, 0, 255);
  const QImage img = Paint(20, 10, [&](Canvas& dc) {
    dc.FillSolidRect(0, 0, 20, 10, kGround);
    dc.DrawImage(keyed, 2, 2);
    dc.DrawImage(half, 10, 2);
    dc.StretchImage(half, RECT{12, 2, 14, 4});
  });
  EXPECT_EQ(At(img, 2, 2), kGround);  // white of the bitmap leaves the background
  EXPECT_EQ(At(img, 3, 3), RGB(0, 0, 0));
  // Red at half opacity over blue once: about (128, 0, 127); twice would give about (64, 0, 191).
  const QColor blended = img.pixelColor(10, 2);
  EXPECT_NEAR(blended.red(), 128, 3);
  EXPECT_NEAR(blended.blue(), 127, 3);
  EXPECT_EQ(img.pixelColor(13, 3), blended);
}

TEST(QtCanvas, TextInTheMappedFaceWithBackground) {
  Font song = Font::Point(300, "宋体");  // 40 pixels
  EXPECT_TRUE(QFontInfo(ToQFont(song)).family().contains("CJK")) << QFontInfo(ToQFont(song)).family().toStdString();
  SIZE extent{};
  const QImage img = Paint(120, 60, [&](Canvas& dc) {
    dc.SelectFont(song);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(10, 5, "中");
    extent = dc.GetTextExtent("中");
    dc.SelectFont(Font::Point(90, "宋体"));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 128, 0));
    dc.TextOut(80, 40, "a");
  });
  // The glyph's ink: a missing-glyph box is hollow, 中 has its stroke through the middle.
  int left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 75; ++x) {
      if (img.pixelColor(x, y).red() < 100) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(right, left);
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  bool inkInMiddle = false;
  for (int dx = -2; dx <= 2; ++dx) inkInMiddle = inkInMiddle || img.pixelColor(cx + dx, cy).red() < 100;
  EXPECT_TRUE(inkInMiddle) << "ink box " << left << "," << top << " - " << right << "," << bottom;
  EXPECT_GE(extent.cx, 30);
  EXPECT_GE(extent.cy, 40);
  EXPECT_EQ(At(img, 80, 40), RGB(0, 128, 0));  // opaque background at the cell's corner
}

TEST(QtCanvas, AntialiasingSwitch) {
  auto greys = [](bool aa) {
    const QImage img = Paint(30, 30, [&](Canvas& dc) {
      dc.SetAntialias(aa);
      dc.SelectPen(Pen::Solid(RGB(0, 0, 0), 1));
      dc.MoveTo(0, 0);
      dc.LineTo(29, 11);
    });
    int n = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        const int r = img.pixelColor(x, y).red();
        n += r > 0 && r < 255;
      }
    }
    return n;
  };
  EXPECT_EQ(greys(false), 0);
  EXPECT_GT(greys(true), 0);
}

TEST(QtCanvas, Screenshot) {
  const QImage img = Paint(420, 160, [](Canvas& dc) {
    dc.FillSolidRect(0, 0, 420, 160, RGB(16, 16, 24));
    dc.Draw3dRect(4, 4, 412, 152, RGB(120, 120, 120), RGB(60, 60, 60));
    dc.SelectPen(Pen::Solid(RGB(255, 80, 80)));
    dc.MoveTo(10, 20);
    dc.LineTo(100, 20);
    dc.SelectPen(Pen{PS_DOT, 1, RGB(200, 200, 200)});
    dc.MoveTo(10, 30);
    dc.LineTo(100, 30);
    dc.SelectPen(Pen::Solid(RGB(80, 200, 80), 5));
    dc.MoveTo(20, 50);
    dc.LineTo(20, 50);
    dc.Polyline({{40, 60}, {60, 40}, {80, 60}, {100, 40}});
    dc.SelectPen(Pen::Solid(RGB(255, 255, 0)));
    dc.SelectBrush(Brush::Solid(RGB(0, 90, 200)));
    dc.Polygon({{150, 10}, {175, 80}, {115, 35}, {185, 35}, {125, 80}});
    dc.Ellipse(RECT{200, 10, 260, 60});
    dc.RoundRect(RECT{270, 10, 330, 60}, 12, 12);
    dc.SetAntialias(true);
    dc.Arc(RECT{340, 10, 400, 70}, POINT{400, 40}, POINT{340, 40});
    dc.SetAntialias(false);
    dc.SelectFont(Font::Point(100, "宋体"));
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText("宋体 10 点：中文与 ABC", RECT{10, 90, 410, 110}, DT_SINGLELINE | DT_VCENTER);
    dc.SelectFont(Font::Point(110, "微软雅黑"));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(120, 0, 0));
    dc.DrawText("微软雅黑 11 点，不透明背景，居中", RECT{10, 115, 410, 140}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  });
  EXPECT_FALSE(suitetest::SaveScreenshot("canvas_primitives", img).empty());
}

// A painter clipped to part of its picture: what lies wholly outside is not
// drawn, and inside the part the pixels are those of the whole paint, a
// polyline drawn in the pieces that can show included (solid, wide and
// dotted pens, an opaque text, fills, an antialiased wide line).
TEST(QtCanvas, ClippedPaintsTheSamePixelsInsideAndNothingOutside) {
  const auto paint = [](Canvas& dc) {
    std::vector<POINT> zigzag;
    for (int i = 0; i <= 40; ++i) zigzag.push_back({5 + 7 * i, 40 + (i % 3) * 17 - (i % 5) * 6});
    dc.FillSolidRect(RECT{0, 0, 300, 200}, RGB(10, 10, 30));
    for (const Pen& pen : {Pen::Solid(RGB(240, 40, 40)), Pen::Solid(RGB(40, 240, 40), 3), Pen{PS_DOT, 1, RGB(200, 200, 0), false}}) {
      dc.SelectPen(pen);
      dc.Polyline(zigzag);
      for (POINT& p : zigzag) p.y += 45;
    }
    dc.SetAntialias(true);
    dc.SelectPen(Pen::Solid(RGB(0, 160, 255), 4));
    dc.MoveTo(10, 190);
    dc.LineTo(290, 150);
    dc.SetAntialias(false);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(60, 0, 60));
    dc.SetTextColor(RGB(255, 255, 255));
    for (int x = 0; x < 300; x += 60) dc.TextOut(x, 5, "3801.5 量");
  };
  QImage whole(300, 200, QImage::Format_RGB32);
  {
    QPainter painter(&whole);
    QtCanvas dc(painter);
    paint(dc);
  }
  const QRegion part = QRegion(200, 0, 100, 200) + QRegion(0, 0, 300, 12) + QRegion(40, 120, 30, 30);
  QImage clipped(300, 200, QImage::Format_RGB32);
  clipped.fill(Qt::magenta);
  TextExtentCache extents;
  for (int round = 0; round < 2; ++round) {  // the second round measures from the cache
    QPainter painter(&clipped);
    painter.setClipRegion(part);
    QtCanvas dc(painter, &extents);
    paint(dc);
  }
  EXPECT_GT(extents.Size(), 0u);
  int inside = 0, outside = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (part.contains(QPoint(x, y))) {
        inside += clipped.pixel(x, y) == whole.pixel(x, y);
      } else {
        outside += clipped.pixel(x, y) == QColor(Qt::magenta).rgb();
      }
    }
  }
  long long area = 0;
  for (const QRect& r : part) area += static_cast<long long>(r.width()) * r.height();
  EXPECT_EQ(inside, area);
  EXPECT_EQ(outside, 300 * 200 - area);
}
