// ToolbarNav: the toolbar's buttons, images and tool tips; the navigation
// bar's layout, branding and button actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QToolButton>

#include <string>
#include <vector>

#include "controls/public_dlg.h"
#include "shell/toolbar_nav.h"
#include "testing/gui_test.h"

namespace {

TEST(ToolbarNav, TheToolbarHasItsButtonsInOrderAndSendsTheirIds) {
  const std::vector<int> expected = {3001, 3003, 3004, 3005, 3006, 3007, 3008, 3010, 3011, 3013, 3014,
                                     3015, 3016, 3017, 3018, 3019, 3020, 3021, 3022, 3023, 3024, 3025,
                                     3026, 3027, 3028, 3029, 3030, 3031, 3032, 3033, 3034, 3035, 3038,
                                     3040, 3042, 3043, 3044, 3045, 3046, 3047, 3048, 3049, 3054};
  EXPECT_EQ(Toolbar_ButtonIds(), expected);
  std::vector<int> sent;
  QWidget frame;
  frame.resize(1500, 40);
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
  EXPECT_EQ(bar.UserImage(3034), -1);
  bar.SetUserImage(3034, 0);
  bar.SetUserImage(3035, 2);
  EXPECT_EQ(bar.UserImage(3034), 0);
  EXPECT_EQ(bar.UserImage(3035), 2);
  bar.SetUserImage(3035, 7);  // not a user image: kept
  EXPECT_EQ(bar.UserImage(3035), 2);
  suitetest::SaveScreenshot("toolbar", frame);
}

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
  auto places = NavBar_Layout(30, 100, false, 1.0);
  ASSERT_EQ(places.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(places[i].rect.top, tops[i]) << i;
    EXPECT_EQ(places[i].rect.bottom, bottoms[i]) << i;
    EXPECT_EQ(places[i].shown, i == 0) << i;
  }
  EXPECT_EQ(places[2].rect.left, 2);  // 26 wide in 30: centred
  EXPECT_EQ(places[0].rect.left, 3);
  places = NavBar_Layout(30, 563, false, 1.0);
  for (const auto& place : places) EXPECT_TRUE(place.shown) << place.id;
  places = NavBar_Layout(30, 562, false, 1.0);
  EXPECT_FALSE(places[5].shown);
  places = NavBar_Layout(30, 2000, true, 1.0);
  for (const auto& place : places) EXPECT_EQ(place.shown, place.id == 1240 || place.id == 1241) << place.id;
  // The scale multiplies the sizes.
  places = NavBar_Layout(60, 2000, false, 2.0);
  EXPECT_EQ(places[0].rect.Height(), 150);
  EXPECT_EQ(places[1].rect.top, 5 + 150 + 15);
}

class NavBarWidget : public ::testing::Test {
 protected:
  CDlgNavigationBar::Services Services(bool custom) {
    CDlgNavigationBar::Services s;
    s.onAccount = [this] { ++accountPresses; };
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

TEST_F(NavBarWidget, TheCustomBrandShowsOnlyAccountAndRanking) {
  QWidget frame;
  CDlgNavigationBar bar(&frame, Services(true));
  bar.setGeometry(0, 0, 30, 900);
  frame.show();
  for (const int id : {1240, 1241, 1010, 1243, 1242, 1009})
    EXPECT_EQ(bar.Button(id)->isVisible(), id == 1240 || id == 1241) << id;
}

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
