// The window helpers of the shared UI definitions: text measured on a window,
// one grid cell filled.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QTableWidget>
#include <QWidget>

#include "canvas/qt_canvas.h"
#include "ui/public_define.h"

// Checks text measurement against QFontMetrics built separately from the same face and pixel
// height, then checks the text, format and refusals of a filled grid cell. Both tests take their
// fonts from the one CPublicDefine instance, whose measuring result is also shared between calls.
TEST(PublicDefineGui, MeasureTextOnAWindow) {
  QWidget window;
  CPublicDefine& ui = CPublicDefine::GetInstance();
  const gdi::Font& font = ui.GetFont(110);
  // The expected font goes through the same face mapping as the code under test, so the widths
  // agree even where the requested face is replaced by another.
  QFont expectedFont(QString::fromStdString(gdi::MapFontFace("微软雅黑")));
  expectedFont.setPixelSize(font.height);
  const QFontMetrics expected(expectedFont, &window);
  // This binds a reference, not a copy, so the checks on the first text have to come before the
  // empty text is measured.
  const gdi::SIZE& measured = ui.MeasureText("合约 rb2505", font, &window);
  EXPECT_EQ(measured.cx, expected.horizontalAdvance(QString::fromUtf8("合约 rb2505")));
  EXPECT_EQ(measured.cy, expected.height());
  EXPECT_GT(measured.cx, 0);
  // The result lives in the object: the next measurement overwrites it.
  const gdi::SIZE& again = ui.MeasureText("", font, &window);
  EXPECT_EQ(&again, &measured);
  EXPECT_EQ(measured.cx, 0);
  EXPECT_EQ(UI_GetTextExtent("合约 rb2505", font, &window).cx, expected.horizontalAdvance(QString::fromUtf8("合约 rb2505")));
}

TEST(PublicDefineGui, GridCellCentredOnOneLineBlackOnWhite) {
  QTableWidget grid(3, 3);
  const gdi::Font& font = CPublicDefine::GetInstance().GetFont(105);
  // The line break is dropped with no space in its place, so the two lines join into one.
  ASSERT_TRUE(UI_SetGridCell("第一行\r\n第二行", 1, 2, &grid, font));
  const QTableWidgetItem* item = grid.item(1, 2);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "第一行第二行");
  EXPECT_EQ(item->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
  EXPECT_EQ(item->foreground().color(), QColor(Qt::black));
  EXPECT_EQ(item->background().color(), QColor(Qt::white));
  EXPECT_EQ(item->font().pixelSize(), font.height);
  EXPECT_EQ(item->font().family(), QString::fromStdString(gdi::MapFontFace("微软雅黑")));
  EXPECT_EQ(grid.textElideMode(), Qt::ElideRight);
  EXPECT_FALSE(grid.wordWrap());
  // A 3 by 3 grid has indices 0 to 2: row 3 is just past the end and column -1 just before the
  // start. Both are refused with false, as is a null grid.
  EXPECT_FALSE(UI_SetGridCell("x", 3, 0, &grid, font));
  EXPECT_FALSE(UI_SetGridCell("x", 0, -1, &grid, font));
  EXPECT_FALSE(UI_SetGridCell("x", 0, 0, nullptr, font));
}
