// The run/stop cell on a grid off screen: the colour of each text, the
// raised and the pressed face (pixels of the drawn grid), no editor on a
// double-click or typing even in an editable grid, the ellipsis of a long
// text. Screenshot build/screenshots/mirrordesk/run_stop_cell.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "controls/grid_ctrl.h"
#include "grid_cell_button.h"
#include "testing/gui_test.h"

namespace {

// True when the picture holds a pixel of exactly that colour inside `rect`.
bool Holds(const QImage& image, const QRect& rect, const QColor& colour) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
  return false;
}

struct Grid {
  CGridCtrl grid;
  CGridCellButton* cells[3] = {};
  Grid() {
    grid.setColumnCount(1);
    grid.setRowCount(3);
    grid.setColumnWidth(0, 80);
    grid.verticalHeader()->hide();
    const char* texts[] = {"运行中", "已停止", ""};
    for (int r = 0; r < 3; ++r) {
      cells[r] = new CGridCellButton;
      cells[r]->setText(QString::fromUtf8(texts[r]));
      grid.setItem(r, 0, cells[r]);
    }
    grid.resize(120, 120);
    grid.show();
    QApplication::processEvents();
  }
  QRect CellRect(int row) const { return grid.visualItemRect(cells[row]); }
  QImage Picture() { return grid.viewport()->grab().toImage(); }
};

TEST(RunStopCell, TheTextColoursAndBothFaces) {
  EXPECT_EQ(CGridCellButton::TextColor(QString::fromUtf8("运行中")), QColor(255, 0, 0));
  EXPECT_EQ(CGridCellButton::TextColor(QString::fromUtf8("已停止")), QColor(0, 0, 255));
  EXPECT_EQ(CGridCellButton::TextColor(QString()), QApplication::palette().color(QPalette::ButtonText));
  EXPECT_EQ(CGridCellButton::TextColor(QString::fromUtf8("运行中 ")),
            QApplication::palette().color(QPalette::ButtonText));
  Grid g;
  QImage picture = g.Picture();
  const QColor raised(228, 184, 137), pressed(106, 181, 181);
  // The drawn text in its colour, on the raised face.
  EXPECT_TRUE(Holds(picture, g.CellRect(0), QColor(255, 0, 0)));
  EXPECT_TRUE(Holds(picture, g.CellRect(1), QColor(0, 0, 255)));
  EXPECT_FALSE(Holds(picture, g.CellRect(1), QColor(255, 0, 0)));
  for (int r = 0; r < 3; ++r) {
    EXPECT_TRUE(Holds(picture, g.CellRect(r), raised)) << r;
    EXPECT_FALSE(Holds(picture, g.CellRect(r), pressed)) << r;
  }
  // Held down: the pressed face; released: raised again.
  QTest::mousePress(g.grid.viewport(), Qt::LeftButton, {}, g.CellRect(1).center());
  QApplication::processEvents();
  EXPECT_TRUE(g.cells[1]->Pressed());
  picture = g.Picture();
  EXPECT_TRUE(Holds(picture, g.CellRect(1), pressed));
  EXPECT_FALSE(Holds(picture, g.CellRect(1), raised));
  EXPECT_TRUE(Holds(picture, g.CellRect(0), raised));
  suitetest::SaveScreenshotIn("mirrordesk", "run_stop_cell", g.grid);
  QTest::mouseRelease(g.grid.viewport(), Qt::LeftButton, {}, g.CellRect(1).center());
  QApplication::processEvents();
  EXPECT_FALSE(g.cells[1]->Pressed());
  picture = g.Picture();
  EXPECT_TRUE(Holds(picture, g.CellRect(1), raised));
  EXPECT_FALSE(Holds(picture, g.CellRect(1), pressed));
}

TEST(RunStopCell, NeverAnEditorEvenInAnEditableGrid) {
  Grid g;
  g.grid.SetEditable(true);
  EXPECT_FALSE(g.cells[0]->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(g.cells[0]->GetState() & Qt::ItemIsEditable);
  g.grid.setCurrentItem(g.cells[0]);
  QTest::mouseDClick(g.grid.viewport(), Qt::LeftButton, {}, g.CellRect(0).center());
  QApplication::processEvents();
  EXPECT_FALSE(g.grid.IsEditing());
  QTest::keyClick(&g.grid, Qt::Key_A);
  QTest::keyClick(&g.grid, Qt::Key_F2);
  QApplication::processEvents();
  EXPECT_FALSE(g.grid.IsEditing());
  EXPECT_EQ(g.cells[0]->text(), QString::fromUtf8("运行中"));
}

TEST(RunStopCell, ALongTextEndsInAnEllipsis) {
  const QFontMetrics metrics(QApplication::font());
  const QString text = QString::fromUtf8("运行中运行中运行中运行中");
  const QString shown = CGridCellButton::ShownText(text, metrics, 40);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(shown), 40);
  EXPECT_EQ(CGridCellButton::ShownText(QString::fromUtf8("已停止"), metrics, 200), QString::fromUtf8("已停止"));
}

}  // namespace
