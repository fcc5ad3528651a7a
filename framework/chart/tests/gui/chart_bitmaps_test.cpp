// The chart's pictures as they land in a QImage: anchors, white keyed out,
// formula images blended by their alpha, names that leave the image folder
// refused, and the shipped pictures themselves (chart_bitmaps.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QImage>
#include <QPainter>

#include "chart/chart_bitmaps.h"
#include "chart/stock_graph.h"
#include "canvas/qt_canvas.h"
#include "canvas/recording_canvas.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

constexpr gdi::COLORREF kGround = gdi::RGB(0, 0, 255);

QImage Paint(int w, int h, gdi::COLORREF ground, const std::function<void(gdi::Canvas&)>& draw) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&img);
  {
    gdi::QtCanvas dc(painter);
    dc.FillSolidRect(0, 0, w, h, ground);
    draw(dc);
  }
  painter.end();
  return img;
}

gdi::COLORREF At(const QImage& img, int x, int y) { return gdi::FromQColor(img.pixelColor(x, y)); }

// The pictures as the build installs them.
ChartBitmaps Shipped() {
  ChartBitmaps bitmaps;
  bitmaps.Load(suitetest::BuiltSuiteDir(), gdi::LoadImageFile);
  return bitmaps;
}

// Where one DrawGraphBmp lands, read from a recording canvas.
std::optional<gdi::RECT> DrawnAt(const ChartBitmaps& bitmaps, int id, int gap, int x, int y, int* result) {
  gdi::RecordingCanvas dc;
  *result = bitmaps.DrawGraphBmp(dc, id, gap, x, y);
  const auto images = dc.Of(gdi::Op::Image);
  if (images.empty()) return std::nullopt;
  return images.front().rect;
}

}  // namespace

TEST(ChartBitmaps, AnchorsOfArrowsAndFaces) {
  const ChartBitmaps bitmaps = Shipped();
  for (const auto& [id, file] : ChartBitmaps::FileTable()) EXPECT_TRUE(bitmaps.IsLoaded(id)) << file;

  struct Case {
    int id;
    int gap;
    gdi::RECT at;  // 12 x 16 arrows, 20 x 20 faces
  };
  const Case cases[] = {
      {102, 5, {94, 179, 106, 195}},  // points down: stands above the anchor
      {101, 5, {94, 179, 106, 195}},
      {104, 0, {94, 184, 106, 200}},
      {100, 5, {94, 205, 106, 221}},  // points up: hangs below it
      {103, 5, {94, 205, 106, 221}},
      {105, 2, {94, 202, 106, 218}},
      {201, 5, {90, 190, 110, 210}},  // faces are centred, whatever the gap
      {204, 0, {90, 190, 110, 210}},
  };
  for (const auto& c : cases) {
    int result = -1;
    const auto rect = DrawnAt(bitmaps, c.id, c.gap, 100, 200, &result);
    EXPECT_EQ(result, 1) << c.id;
    ASSERT_TRUE(rect) << c.id;
    EXPECT_EQ(*rect, c.at) << c.id;
  }
  // Odd sizes: the half width is not rounded before the subtraction.
  EXPECT_EQ(ChartBitmaps::GraphBmpOrigin(200, 5, 7, 0, 100, 200), (gdi::POINT{97, 196}));
  EXPECT_EQ(ChartBitmaps::GraphBmpOrigin(102, 5, 7, 3, 100, 200), (gdi::POINT{97, 190}));
}

TEST(ChartBitmaps, AnIdNotLoadedDrawsNothing) {
  suitetest::TempInstallDir dir;
  fs::create_directories(dir / "resource/graphBmp");
  fs::copy_file(suitetest::BuiltSuiteDir() + "/resource/graphBmp/smile.bmp", dir / "resource/graphBmp/smile.bmp");
  dir.write("resource/graphBmp/cattle.bmp", "BM not a bitmap at all");  // unreadable; the others are missing
  ChartSetup setup;
  setup.imageLoader = gdi::LoadImageFile;  // the installation folder of this process
  const CStockGraph graph(setup);
  EXPECT_TRUE(graph.m_bitmaps.IsLoaded(kBmpSmile));
  for (const int id : {int{kBmpCattle}, int{kBmpBear}, int{kBmpRedUp}, 150}) {
    gdi::RecordingCanvas dc;
    EXPECT_EQ(graph.DrawGraphBmp(dc, id, 5, 100, 200), 0) << id;
    EXPECT_TRUE(dc.primitives().empty()) << id;
  }
  const CStockGraph noPictures;  // no loader: nothing at all
  gdi::RecordingCanvas dc;
  EXPECT_EQ(noPictures.DrawGraphBmp(dc, kBmpSmile, 0, 10, 10), 0);
  EXPECT_FALSE(noPictures.DrawImageFile(dc, "笑脸.bmp", 10, 10));
  EXPECT_TRUE(dc.primitives().empty());
}

TEST(ChartBitmaps, WhiteLeavesTheBackground) {
  const ChartBitmaps bitmaps = Shipped();
  const QImage img = Paint(60, 60, kGround, [&](gdi::Canvas& dc) {
    EXPECT_EQ(bitmaps.DrawGraphBmp(dc, kBmpSmile, 0, 30, 30), 1);  // covers 20..39
    EXPECT_EQ(bitmaps.DrawGraphBmp(dc, kBmpRedUp, 0, 10, 5), 1);  // covers x 4..15, y 5..20
  });
  // The face's corners are white in the file: the ground shows through.
  EXPECT_EQ(At(img, 20, 20), kGround);
  EXPECT_EQ(At(img, 39, 39), kGround);
  EXPECT_NE(At(img, 30, 30), kGround);
  EXPECT_NE(At(img, 30, 30), gdi::RGB(255, 255, 255));
  EXPECT_EQ(At(img, 4, 20), kGround) << "beside the arrow's shaft";
  const gdi::COLORREF shaft = At(img, 10, 15);
  EXPECT_GT(gdi::GetRValue(shaft), 150) << "the red arrow is drawn";
  EXPECT_LT(gdi::GetBValue(shaft), 100);
}

TEST(ChartBitmaps, FormulaImagesBlendByAlphaAndStayInTheirFolder) {
  suitetest::TempInstallDir dir;
  fs::create_directories(dir / "resource/graphImage/sub");
  QImage half(4, 2, QImage::Format_ARGB32);
  half.fill(QColor(255, 0, 0, 128));  // straight alpha in the file
  for (const char* rel : {"resource/graphImage/half.png", "resource/graphImage/sub/half.png", "resource/half.png"}) {
    ASSERT_TRUE(half.save(QString::fromStdString(dir / rel), "PNG"));
  }
  ChartBitmaps bitmaps;
  bitmaps.Load(dir.path(), gdi::LoadImageFile);

  const QImage img = Paint(20, 20, kGround, [&](gdi::Canvas& dc) {
    EXPECT_TRUE(bitmaps.DrawImageFile(dc, "half.png", 10, 10));  // covers x 8..11, y 9..10
    EXPECT_FALSE(bitmaps.DrawImageFile(dc, "none.png", 10, 15));
    for (const char* name : {"../half.png", "sub/half.png", "sub\\half.png", "..", "a..png", "", "/etc/passwd"}) {
      EXPECT_FALSE(bitmaps.DrawImageFile(dc, name, 3, 3)) << name;
    }
  });
  // Red at half opacity over blue once: about (128, 0, 127); premultiplied
  // twice it would be about (64, 0, 127).
  const QColor blended = img.pixelColor(8, 9);
  EXPECT_NEAR(blended.red(), 128, 3);
  EXPECT_NEAR(blended.blue(), 127, 3);
  EXPECT_EQ(img.pixelColor(11, 10), blended);
  EXPECT_EQ(At(img, 7, 9), kGround);
  EXPECT_EQ(At(img, 8, 11), kGround);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      if (x >= 8 && x <= 11 && y >= 9 && y <= 10) continue;
      ASSERT_EQ(At(img, x, y), kGround) << "only the one image was drawn; " << x << "," << y;
    }
  }
}

TEST(ChartBitmaps, ShippedPictures) {
  const ChartBitmaps bitmaps = Shipped();
  // Every picture on the chart's default black and on a light ground, with
  // its anchor marked.
  const int cell = 44;
  const auto& table = ChartBitmaps::FileTable();
  const QImage img = Paint(cell * static_cast<int>(table.size()), cell * 2 + 22, 0, [&](gdi::Canvas& dc) {
    dc.FillSolidRect(0, cell, cell * static_cast<int>(table.size()), cell, gdi::RGB(230, 230, 230));
    dc.SetTextColor(gdi::RGB(200, 200, 200));
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SelectFont(gdi::Font::Point(90, "宋体"));
    int i = 0;
    for (const auto& [id, file] : table) {
      for (int row = 0; row < 2; ++row) {
        const int x = i * cell + cell / 2;
        const int y = row * cell + cell / 2;
        EXPECT_EQ(bitmaps.DrawGraphBmp(dc, id, 2, x, y), 1) << file;
        dc.SetPixel(x, y, gdi::RGB(0, 160, 255));
      }
      dc.TextOut(i * cell + 10, cell * 2 + 2, std::to_string(id));
      ++i;
    }
  });
  EXPECT_FALSE(suitetest::SaveScreenshot("chart_bitmaps", img).empty());
}
