// The busy prompt off screen: its size, colours, font and text, and the
// text its owner sets. Screenshot build/screenshots/controls/busy_cue.png.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "controls/busy_cue.h"
#include "testing/gui_test.h"

TEST(BusyCue, YellowTextOnBlackThatItsOwnerCanChange) {
  CEsCueDlg cue;
  cue.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cue));
  EXPECT_EQ(cue.CueText(), "正在评测，请稍后查询评测结果");
  EXPECT_EQ(cue.size(), QSize(436, 34)) << "291 x 21 dialog units";
  EXPECT_EQ(cue.CueLabel()->font().pixelSize(), 25);
  EXPECT_EQ(cue.CueLabel()->alignment(), Qt::AlignCenter);
  const QImage shot = cue.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(Qt::black));
  // Some text pixels are yellow.
  bool yellow = false;
  for (int x = 0; x < shot.width() && !yellow; ++x)
    for (int y = 0; y < shot.height() && !yellow; ++y) yellow = QColor(shot.pixel(x, y)) == QColor(255, 255, 0);
  EXPECT_TRUE(yellow);
  suitetest::SaveScreenshotIn("controls", "busy_cue", cue);
  cue.SetCueText("正在优化，请稍后查询优化结果");
  EXPECT_EQ(cue.CueText(), "正在优化，请稍后查询优化结果");
}
