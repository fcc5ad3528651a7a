// ToolbarNav: the toolbar's buttons, images and tool tips; the navigation
// bar's layout, branding and button actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QMenu>
#include <QToolButton>

#include <string>
#include <vector>

#include "controls/public_dlg.h"
#include "shell/toolbar_nav.h"
#include "testing/gui_test.h"

namespace {

// The ids have gaps, and an id without a button, such as 3002, yields a null pointer. The 43
// buttons need 1378 pixels, so the 1500 wide bar shows them all.
TEST(ToolbarNav, TheToolbarHasItsButtonsInOrderAndSendsTheirIds) {
  const std::vector<int> expected = {3001, 3003, 3004, 3005, 3006, 3007, 3008, 3010, 3011, 3013, 3014,
                                     3015, 3016, 3017, 3018, 3019, 3020, 3021, 3022, 3023, 3024, 3025,
                                     3026, 3027, 3028, 3029, 3030, 3031, 3032, 3033, 3034, 3035, 3038,
                                     3040, 3042, 3043, 3044, 3045, 3046, 3047, 3048, 3049, 3054};
  EXPECT_EQ(Toolbar_ButtonIds(), expected);
  std::vector<int> sent;
  QWidget frame;
  frame.resize(1500, 40);
  // The bar reports a click by calling this function with the button's id. The list is declared
  // before the bar and so outlives it.
  CMyMFCToolBar bar(&frame, [&sent](int id) { sent.push_back(id); });
  bar.setGeometry(0, 4, 1500, 32);
  frame.show();
  for (const int id : {3001, 3019, 3054}) bar.Button(id)->click();
  EXPECT_EQ(sent, (std::vector<int>{3001, 3019, 3054}));
  EXPECT_EQ(bar.Button(3002), nullptr);
  // Every button fits in a wide strip, in order from the left.
  int lastX = -1;
  for (const int id : expected) {
    QToolButton* button = bar.Button(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(button->isVisible()) << id;
    EXPECT_GT(button->x(), lastX) << id;
    lastX = button->x();
  }
  // -1 means that no user image has been set. Each button keeps its own number, and a number that
  // is not a user image leaves the old one in place.
  EXPECT_EQ(bar.UserImage(3034), -1);
  bar.SetUserImage(3034, 0);
  bar.SetUserImage(3035, 2);
  EXPECT_EQ(bar.UserImage(3034), 0);
  EXPECT_EQ(bar.UserImage(3035), 2);
  bar.SetUserImage(3035, 7);  // not a user image: kept
  EXPECT_EQ(bar.UserImage(3035), 2);
  suitetest::SaveScreenshot("toolbar", frame);
}

// First the arithmetic of Toolbar_Fit alone, then the same rule on a real bar that is made narrow
// and wide again.
TEST(ToolbarNav, ARowTooLongForTheStripFoldsItsLastButtonsIntoMore) {
  const struct {
    int count, width;
    // The number of buttons left on the strip and the left edge of "»", which is -1 when nothing
    // is folded.
    ToolbarRow row;
  } cases[] = {
      {43, 1599, {43, -1}},       // 2 + 43 * 32 = 1378: all of them
      {43, 1378, {43, -1}},       // the last ends at the edge
      {43, 1377, {42, 2 + 42 * 32}},  // 42 buttons and "»" end at 1366
      {43, 1364, {41, 2 + 41 * 32}},  // a 1366 window's strip: 42 would end at 1366 with "»"
      {43, 10, {0, 2}},           // no room at all: everything in the menu
      {0, 100, {0, -1}},
  };
  for (const auto& c : cases) {
    // Buttons are 32 wide after a margin of 2, and "»" takes 20. Room for "»" is needed only when
    // something folds: at 1377 the 43rd button misses by one pixel, so 42 stay and "»" lies from
    // 1346 to 1366. At 1364 that end is too far, so 41 stay and "»" starts at 1314.
    const ToolbarRow row = Toolbar_Fit(c.count, 32, 20, c.width);
    EXPECT_EQ(row.shown, c.row.shown) << c.width;
    EXPECT_EQ(row.moreX, c.row.moreX) << c.width;
  }

  // On a laptop's strip the buttons and "»" lie inside it; its menu holds the
  // rest, 系统设置 among them, and sends their ids.
  std::vector<int> sent;
  QWidget frame;
  frame.resize(1366, 40);
  CMyMFCToolBar bar(&frame, [&sent](int id) { sent.push_back(id); });
  bar.setGeometry(1, 4, 1364, 37);
  frame.show();
  QToolButton* more = bar.MoreButton();
  ASSERT_TRUE(more->isVisible());
  const std::vector<int>& ids = Toolbar_ButtonIds();
  // With 41 buttons on the strip, indexes 41 and 42 are folded, ids 3049 and 3054.
  const std::vector<int> folded(ids.begin() + 41, ids.end());
  EXPECT_EQ(bar.FoldedIds(), folded);
  EXPECT_TRUE(bar.Button(ids[40])->isVisible());
  EXPECT_FALSE(bar.Button(ids[41])->isVisible());
  EXPECT_LE(bar.Button(ids[40])->geometry().right(), more->x());
  // QRect's right() is x + width - 1, the last pixel inside, hence the comparison with width() -
  // 1.
  EXPECT_LE(more->geometry().right(), bar.width() - 1);
  QMenu* menu = more->menu();
  ASSERT_NE(menu, nullptr);
  // The menu is not popped up in the test, so the signal that comes before its display is sent by
  // hand and the entries are read after it.
  emit menu->aboutToShow();
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), static_cast<int>(folded.size()));
  for (std::size_t i = 0; i < folded.size(); ++i)
    EXPECT_EQ(actions[static_cast<int>(i)]->text().toStdString(), Toolbar_TooltipText(folded[i]));
  // A folded command must send the same id as its button would; the last entry stands for 3054.
  actions.back()->trigger();
  EXPECT_EQ(sent, (std::vector<int>{ids.back()}));
  suitetest::SaveScreenshot("toolbar_laptop", frame);
  // Wide again: every button on the strip, no "»".
  bar.setGeometry(1, 4, 1599, 37);
  // A new geometry alone must bring the folded buttons back; nothing else is called in between.
  EXPECT_FALSE(more->isVisible());
  EXPECT_TRUE(bar.Button(ids.back())->isVisible());
  EXPECT_TRUE(bar.FoldedIds().empty());
}

// The button that opens the draw-line order bar says so on its image; the
// drawing tool box has the pen.
TEST(ToolbarNav, TheDrawLineOrderButtonIsLabelledAsSuch) {
  EXPECT_EQ(Toolbar_ImageGlyph(3038), "画线\n下单");
  EXPECT_EQ(Toolbar_TooltipText(3038), "画线下单");
  EXPECT_EQ(Toolbar_ImageGlyph(3033), "✎");
  EXPECT_EQ(Toolbar_TooltipText(3033), "画线工具");
}

// A tip does not depend on a button: 3002 has one although the toolbar has no such button, while
// 3009 and 3055 give an empty text.
TEST(ToolbarNav, ToolTipsCarryTheShortcutsOfFourCommands) {
  const struct {
    int id;
    std::string tip;
  } table[] = {
      {3006, "保存(Ctrl+S)"}, {3010, "分时图(F5)"}, {3007, "下单窗口(F12)"}, {3002, "实盘登录(F2)"},
      {3008, "刷新"},         {3011, "蜡烛图"},     {3009, ""},               {3055, ""},
  };
  for (const auto& row : table) EXPECT_EQ(Toolbar_TooltipText(row.id), row.tip) << row.id;
  QWidget frame;
  CMyMFCToolBar bar(&frame, {});
  EXPECT_EQ(bar.ToolTipOf(3006), "保存(Ctrl+S)");
  EXPECT_EQ(bar.ToolTipOf(3008), "刷新");
}

TEST(ToolbarNav, TheNavigationBarShowsTheButtonsThatFitItsHeight) {
  // Tops by hand: 5, then 15 pixels below each bottom (75, 72, 72, 96, 96, 72 high).
  const int tops[] = {5, 95, 182, 269, 380, 491};
  const int bottoms[] = {80, 167, 254, 365, 476, 563};
  // Every place gets its rectangle, shown or not: at height 100 all six tops and bottoms are
  // checked, but only the first button, ending at 80, is shown.
  auto places = NavBar_Layout(30, 100, false, 1.0);
  ASSERT_EQ(places.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(places[i].rect.top, tops[i]) << i;
    EXPECT_EQ(places[i].rect.bottom, bottoms[i]) << i;
    EXPECT_EQ(places[i].shown, i == 0) << i;
  }
  EXPECT_EQ(places[2].rect.left, 2);  // 26 wide in 30: centred
  EXPECT_EQ(places[0].rect.left, 3);
  // A button whose bottom equals the bar's height still counts as fitting. The last one ends at
  // 563, so 563 shows it and 562 hides it.
  places = NavBar_Layout(30, 563, false, 1.0);
  for (const auto& place : places) EXPECT_TRUE(place.shown) << place.id;
  places = NavBar_Layout(30, 562, false, 1.0);
  EXPECT_FALSE(places[5].shown);
  // With a custom brand height is not the limit: even at 2000 only 1240 and 1241 are shown.
  places = NavBar_Layout(30, 2000, true, 1.0);
  for (const auto& place : places) EXPECT_EQ(place.shown, place.id == 1240 || place.id == 1241) << place.id;
  // The scale multiplies the sizes.
  places = NavBar_Layout(60, 2000, false, 2.0);
  EXPECT_EQ(places[0].rect.Height(), 150);
  // Only the button sizes grow with the scale. The top margin of 5 and the gap of 15 stay, so the
  // second button starts at 170.
  EXPECT_EQ(places[1].rect.top, 5 + 150 + 15);
}

TEST(ToolbarNav, TheButtonsAShortNavigationBarHidesGoIntoItsMoreMenu) {
  // Bottoms by hand as above: 80, 167, 254, 365, 476, 563; the "︾" button
  // is 24 wide (the narrowest button), 16 high, 2 below the lowest shown.
  const struct {
    int width, height;
    bool custom;
    double scale;
    bool shown;
    gdi::RECT rect;
    std::vector<int> folded;
  } cases[] = {
      {32, 426, false, 1.0, true, {4, 367, 28, 383}, {1242, 1009}},  // a 1366 x 768 window's bar
      {32, 558, false, 1.0, true, {4, 478, 28, 494}, {1009}},        // a 1600 x 900 window's bar
      {30, 100, false, 1.0, true, {3, 82, 27, 98}, {1241, 1010, 1243, 1242, 1009}},
      {30, 97, false, 1.0, false, {}, {}},                           // no room below 账户
      {30, 563, false, 1.0, false, {}, {}},                          // every button shown
      {30, 2000, true, 1.0, false, {}, {}},                          // the custom brand's two shown
      {30, 120, true, 1.0, true, {3, 82, 27, 98}, {1241}},
      {60, 200, false, 2.0, true, {6, 159, 54, 191}, {1241, 1010, 1243, 1242, 1009}},  // 155 + 4, 32 high
  };
  for (const auto& c : cases) {
    const auto places = NavBar_Layout(c.width, c.height, c.custom, c.scale);
    // Works on the places that NavBar_Layout made, so both calls must get the same size, brand and
    // scale. At height 426 the lowest shown button ends at 365, which puts "︾" from 367 to 383. At
    // 97 it would have to end at 98, so it is not shown and its list stays empty. A button hidden
    // by the brand is never listed: with the custom brand at 120 only 1241 is.
    const NavMorePlace more = NavBar_More(places, c.width, c.height, c.custom, c.scale);
    EXPECT_EQ(more.shown, c.shown) << c.height;
    EXPECT_EQ(more.folded, c.folded) << c.height;
    // The rectangle is checked only for a shown button; for a hidden one the table makes no
    // demand.
    if (c.shown) {
      EXPECT_EQ(more.rect, c.rect) << c.height;
    }
  }
  EXPECT_EQ(NavBar_Caption(1242), "线下活动");
  EXPECT_EQ(NavBar_Caption(1009), "资讯");
}

// Supplies a bar with services that record instead of opening windows or pages. They hold a
// pointer to the fixture, so a bar must not outlive it; the tests keep theirs as local variables.
class NavBarWidget : public ::testing::Test {
 protected:
  CDlgNavigationBar::Services Services(bool custom) {
    CDlgNavigationBar::Services s;
    s.onAccount = [this] { ++accountPresses; };
    // Title and address are joined by a blank, so a test can check the full title by looking for
    // it with the blank at the start.
    s.runBrowser = [this](const std::string& title, const std::string& url) { browsed.push_back(title + " " + url); };
    s.openAddress = [this](const std::string& url) { opened.push_back(url); };
    s.customBrand = [custom] { return custom; };
    return s;
  }
  int accountPresses = 0;
  std::vector<std::string> browsed, opened;
};

TEST_F(NavBarWidget, AShortStripHidesTheLowButtonsAndGrowingShowsThem) {
  QWidget frame;
  frame.resize(200, 700);
  frame.setAutoFillBackground(true);
  QPalette palette = frame.palette();
  palette.setColor(QPalette::Window, QColor(44, 44, 44));  // the main window's background
  frame.setPalette(palette);
  CDlgNavigationBar bar(&frame, Services(false));
  // At 200 the second button, ending at 167, still fits, and the third, ending at 254, does not.
  // At 600 all six fit, the last ending at 563, and at 100 only the first is left.
  bar.setGeometry(0, 0, 30, 200);
  frame.show();
  EXPECT_TRUE(bar.Button(1240)->isVisible());
  EXPECT_TRUE(bar.Button(1241)->isVisible());
  EXPECT_FALSE(bar.Button(1010)->isVisible());
  EXPECT_FALSE(bar.Button(1009)->isVisible());
  bar.resize(30, 600);
  for (const int id : {1240, 1241, 1010, 1243, 1242, 1009}) EXPECT_TRUE(bar.Button(id)->isVisible()) << id;
  suitetest::SaveScreenshotIn("ToolbarNav", "nav_bar", frame);
  bar.resize(30, 100);
  EXPECT_TRUE(bar.Button(1240)->isVisible());
  EXPECT_FALSE(bar.Button(1241)->isVisible());
}

TEST_F(NavBarWidget, ALaptopsBarOpensItsHiddenButtonsFromTheMoreMenu) {
  QWidget frame;
  frame.resize(200, 500);
  CDlgNavigationBar bar(&frame, Services(false));
  // The same size as the first row of the "more" table: four buttons end by 365, and 1242 and 1009
  // go into the menu in that order.
  bar.setGeometry(0, 0, 32, 426);
  frame.show();
  EXPECT_FALSE(bar.Button(1242)->isVisible());
  EXPECT_FALSE(bar.Button(1009)->isVisible());
  QToolButton* more = bar.MoreButton();
  ASSERT_TRUE(more->isVisible());
  EXPECT_GE(more->y(), bar.Button(1243)->geometry().bottom());
  EXPECT_LE(more->geometry().bottom(), bar.height() - 1);
  emit more->menu()->aboutToShow();
  const QList<QAction*> actions = more->menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), "线下活动");
  EXPECT_EQ(actions[1]->text(), "资讯");
  // The menu entry must take the same way as the button it replaces: 资讯 reaches runBrowser with
  // its title.
  actions[1]->trigger();
  ASSERT_EQ(browsed.size(), 1u);
  EXPECT_EQ(browsed[0].rfind("资讯 ", 0), 0u) << browsed[0];
  bar.resize(32, 600);
  EXPECT_FALSE(more->isVisible());
}

TEST_F(NavBarWidget, TheCustomBrandShowsOnlyAccountAndRanking) {
  QWidget frame;
  CDlgNavigationBar bar(&frame, Services(true));
  // 900 is high enough for all six buttons, so whatever is hidden here is hidden by the brand.
  bar.setGeometry(0, 0, 30, 900);
  frame.show();
  for (const int id : {1240, 1241, 1010, 1243, 1242, 1009})
    EXPECT_EQ(bar.Button(id)->isVisible(), id == 1240 || id == 1241) << id;
}

// Three ways out of the bar: 1240 calls onAccount at each click, 1241 and 1009 go to runBrowser
// with a title, and 1010, 1243 and 1242 go to openAddress with the address alone. Only parts of
// the addresses are compared, so host and key may vary.
TEST_F(NavBarWidget, TheButtonsOpenTheirWindowsAndPages) {
  QWidget frame;
  CDlgNavigationBar bar(&frame, Services(false));
  bar.setGeometry(0, 0, 30, 600);
  frame.show();
  bar.Button(1240)->click();
  bar.Button(1240)->click();
  EXPECT_EQ(accountPresses, 2);
  bar.Button(1241)->click();
  bar.Button(1009)->click();
  ASSERT_EQ(browsed.size(), 2u);
  EXPECT_EQ(browsed[0].rfind("龙虎榜 ", 0), 0u) << browsed[0];
  EXPECT_NE(browsed[0].find("/uilist/RankingList/index.html?AppKey="), std::string::npos) << browsed[0];
  EXPECT_EQ(browsed[1].rfind("资讯 ", 0), 0u) << browsed[1];
  EXPECT_NE(browsed[1].find("/uilist/News/news.html"), std::string::npos) << browsed[1];
  bar.Button(1010)->click();
  bar.Button(1243)->click();
  bar.Button(1242)->click();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_NE(opened[0].find("/uilist/Community/index.html"), std::string::npos);
  EXPECT_NE(opened[1].find("/video/indexSec.html"), std::string::npos);
  EXPECT_NE(opened[2].find("/video/Offline_activities.html"), std::string::npos);
}

}  // namespace
