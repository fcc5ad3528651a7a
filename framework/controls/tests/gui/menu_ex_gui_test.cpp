// The owner-drawn menu shown by the toolkit: sizes, frame, the check-mark
// picture from the installed icons, the chosen command (menu.png).
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "controls/menu_ex_popup.h"
#include "canvas/qt_canvas.h"
#include "platform/installdir.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

using namespace gdi;

namespace {

constexpr COLORREF kBack = RGB(240, 240, 240);
constexpr COLORREF kFrame = RGB(150, 150, 150);

COLORREF At(const QImage& img, int x, int y) { return FromQColor(img.pixelColor(x, y)); }

// The chart pane's context menu, with a sub-menu of periods.
struct ChartMenu {
  ChartMenu() : menu(MenuEx_ProgramIcons()), periods(MenuEx_ProgramIcons()) {
    periods.CreatePopupMenu();
    periods.AppendEx(MF_STRING, 3017u, "1分钟");
    periods.AppendEx(MF_CHECKED, 3019u, "5分钟");
    periods.AppendEx(MF_STRING, 3027u, "日线");
    menu.CreatePopupMenu();
    menu.AppendEx(MF_CHECKED, 101u, "显示盘口");
    menu.AppendEx(MF_STRING, 102u, "坐标反转");
    menu.AppendEx(MF_STRING, 103u, "十字光标");
    menu.AppendEx(MF_SEPARATOR, 0u, "");
    menu.AppendEx(MF_POPUP, periods, "周期切换");
    menu.AppendEx(MF_GRAYED, 104u, "删除画线");
    menu.AppendEx(MF_SEPARATOR, 0u, "");
    menu.AppendEx(MF_STRING, 105u, "刷新");
  }
  CMenuEx menu;
  CMenuEx periods;
};

class MenuExGui : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetProgramDirOverride(suitetest::BuiltSuiteDir()); }
  void TearDown() override { plat::SetProgramDirOverride(""); }
};

}  // namespace

TEST_F(MenuExGui, ShownFlatWithFrameAndCheckMark) {
  ChartMenu chart;
  ASSERT_TRUE(chart.menu.m_bHasIcons) << "the check-mark picture is installed";
  CMenuExPopup popup(chart.menu);
  QMenu& menu = popup.menu();
  menu.popup(QPoint(200, 150));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return menu.isVisible(); }));
  menu.setActiveAction(menu.actions().at(1));  // under the mouse

  // 180 wide; six items of 20 and two separators of 7.
  EXPECT_EQ(menu.width(), 180);
  EXPECT_EQ(menu.height(), 6 * 20 + 2 * 7);
  const QRect second = menu.actionGeometry(menu.actions().at(1));
  EXPECT_EQ(second, QRect(0, 20, 180, 20));
  EXPECT_EQ(menu.actionGeometry(menu.actions().at(3)), QRect(0, 60, 180, 7));

  const QImage img = menu.grab().toImage();
  ASSERT_FALSE(suitetest::SaveScreenshot("menu", img).empty());
  // Frame lines all round, drawn by the items.
  for (int y : {0, 10, 63, img.height() - 1}) {
    EXPECT_EQ(At(img, 0, y), kFrame) << y;
    EXPECT_EQ(At(img, 179, y), kFrame) << y;
  }
  EXPECT_EQ(At(img, 90, 0), kFrame);
  EXPECT_EQ(At(img, 90, img.height() - 1), kFrame);
  EXPECT_EQ(At(img, 90, 19), kBack) << "no line between items";
  // The selected item's background, the others' background.
  EXPECT_EQ(At(img, 170, 30), RGB(210, 210, 210));
  EXPECT_EQ(At(img, 170, 50), kBack);
  // The check mark in the icon column of the checked entry only: dark pixels.
  auto darkIn = [&](int top) {
    int dark = 0;
    for (int y = top + 2; y < top + 18; ++y)
      for (int x = 7; x < 23; ++x) dark += GetRValue(At(img, x, y)) < 120 ? 1 : 0;
    return dark;
  };
  EXPECT_GT(darkIn(0), 8);
  EXPECT_EQ(darkIn(40), 0);
  // The separator line: 5 pixels in at the middle of its 7.
  EXPECT_EQ(At(img, 4, 63), kBack);
  EXPECT_EQ(At(img, 5, 63), RGB(210, 210, 210));
  EXPECT_EQ(At(img, 174, 63), RGB(210, 210, 210));
  EXPECT_EQ(At(img, 175, 63), kBack);
  menu.hide();
}

TEST_F(MenuExGui, ExecReturnsTheChosenCommand) {
  ChartMenu chart;
  CMenuExPopup popup(chart.menu);
  QMenu& menu = popup.menu();
  bool driven = false;
  QTimer::singleShot(0, &menu, [&] {
    // Down twice from the top: "坐标反转"; Return chooses it.
    if (!suitetest::WaitForGui([&] { return menu.isVisible(); })) return;
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
    driven = true;
  });
  EXPECT_EQ(popup.Exec(QPoint(100, 100)), 102);
  EXPECT_TRUE(driven);

  // Dismissed: no command.
  QTimer::singleShot(0, &menu, [&] {
    if (suitetest::WaitForGui([&] { return menu.isVisible(); })) QTest::keyClick(&menu, Qt::Key_Escape);
  });
  EXPECT_EQ(popup.Exec(QPoint(100, 100)), 0);
}
