// The triggered-alert list window: what a trader sees as alerts arrive, the
// buttons, and alerts added from several threads while the window refreshes.
#include "alerts/alert_list_dlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QObject>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <thread>

#include "controls/grid_bases.h"
#include "testing/gui_test.h"
#include "ui/window_bus.h"

namespace {

// The main window's part of the road: each list notice refreshes the window.
struct MainStandIn {
  QObject main;
  CAlertListDlg* dlg = nullptr;
  int notices = 0;
  std::vector<std::pair<std::string, std::string>> shown;

  MainStandIn() {
    WindowBus::Instance().Attach(&main, [this](const WindowMessage& m) -> std::intptr_t {
      if (m.message != WND_NOTIFY) return 0;
      if (m.code == kAlertListNotice && dlg) {
        ++notices;
        dlg->ShowAlerts(*m.Payload<int>());
      }
      if (m.code == kAlertShowContract) shown.push_back(*m.Payload<std::pair<std::string, std::string>>());
      return 1;
    });
    WindowBus::Instance().SetNamed("main", &main);
  }
  ~MainStandIn() { WindowBus::Instance().Detach(&main); }
};

QString Cell(CAlertListDlg& dlg, int row, int column) {
  QTableWidgetItem* item = dlg.Grid().item(row, column);
  return item ? item->text() : QString();
}

}  // namespace

TEST(AlertListDlg, AlertsArriveTheUserWorksTheListAndTheScreenshot) {
  AlertLists lists;
  KeptAlertSettings engine;
  engine.SetRadarEnabled(true);
  MainStandIn mainWindow;
  CAlertListDlg dlg(nullptr, lists, engine);
  mainWindow.dlg = &dlg;
  std::string prompted;
  dlg.SetPrompt([&](const std::string& text) { prompted = text; });
  dlg.show();
  const char* names[] = {"螺纹钢2505", "沪铜2505", "豆粕2509", "铁矿石2509", "沪金2506"};
  for (int i = 0; i < 10; ++i) {
    const std::string time = "09:3" + std::to_string(i) + ":0" + std::to_string(i);
    lists.Add({"c" + std::to_string(i), names[i % 5], time, "最新价35" + std::to_string(i) + "0.00超出价格1上限3450",
               i % 2 ? 2 : 1},
              1);
  }
  Warn_PostListNotice(1);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg.Grid().rowCount() == 10; }));
  EXPECT_EQ(Cell(dlg, 0, 1), "09:39:09");
  EXPECT_EQ(Cell(dlg, 9, 1), "09:30:00");
  EXPECT_EQ(dlg.Grid().item(0, 0)->foreground().color(), QColor(0, 129, 0));
  EXPECT_EQ(dlg.Grid().item(1, 0)->foreground().color(), QColor(255, 0, 0));
  EXPECT_TRUE(dlg.ManageButton().isVisible());
  EXPECT_FALSE(dlg.RadarButton().isVisible());
  // A selected record stays selected while a new one arrives on top.
  dlg.Grid().setCurrentCell(3, 0);
  lists.Add({"c10", "螺纹钢2505", "09:40:10", "速涨1.10超出速涨阈值1", 1}, 1);
  Warn_PostListNotice(1);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg.Grid().rowCount() == 11; }));
  EXPECT_EQ(dlg.Grid().currentRow(), 4);
  EXPECT_EQ(Cell(dlg, 4, 1), "09:36:06");
  dlg.resize(560, 330);
  QDir().mkpath(ALERT_SCREENSHOT_DIR);
  ASSERT_TRUE(dlg.grab().save(ALERT_SCREENSHOT_DIR "/alert_list.png"));
  // A radar event switches to the radar tab.
  lists.Add({"rb2505", "螺纹钢2505", "09:41:00", "创今日新高", 1}, 2);
  Warn_PostListNotice(2);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg.Tabs().currentIndex() == 1; }));
  EXPECT_EQ(Cell(dlg, 0, 2), "创今日新高");
  EXPECT_TRUE(dlg.RadarButton().isVisible());
  ASSERT_TRUE(dlg.grab().save(ALERT_SCREENSHOT_DIR "/alert_list_radar.png"));
  // 删除 without a selection, then the radar switch, then 清列表.
  dlg.Grid().setCurrentCell(-1, -1);
  dlg.View().Select(-1);
  QTest::mouseClick(&dlg.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(prompted, "请选择删除项！");
  QTest::mouseClick(&dlg.RadarButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.RadarButton().text(), "开启雷达");
  EXPECT_FALSE(engine.IsRadarEnabled());
  QTest::mouseClick(&dlg.RadarButton(), Qt::LeftButton);
  EXPECT_TRUE(engine.IsRadarEnabled());
  QTest::mouseClick(&dlg.ClearButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.Grid().rowCount(), 0);
  EXPECT_EQ(lists.Copy(1).size(), 11u);
  // The user goes back to the price tab and deletes one; a double click shows a contract.
  dlg.Tabs().setCurrentIndex(0);
  ASSERT_EQ(dlg.Grid().rowCount(), 11);
  dlg.Grid().setCurrentCell(1, 0);
  QTest::mouseClick(&dlg.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(lists.Copy(1).size(), 10u);
  EXPECT_EQ(Cell(dlg, 1, 1), "09:38:08");
  dlg.DoubleClickRow(0);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !mainWindow.shown.empty(); }));
  EXPECT_EQ(mainWindow.shown[0], (std::pair<std::string, std::string>{"螺纹钢2505", "c10"}));
  // The tab the user chose stays while radar alerts arrive.
  lists.Add({"cu2505", "沪铜2505", "09:42:00", "封涨停板", 1}, 2);
  Warn_PostListNotice(2);
  const int before = mainWindow.notices;
  ASSERT_TRUE(suitetest::WaitForGui([&] { return mainWindow.notices > before; }));
  EXPECT_EQ(dlg.Tabs().currentIndex(), 0);
}

TEST(AlertListDlg, AlertsFromFourThreadsWhileTheWindowRefreshes) {
  MainStandIn mainWindow;
  CAlertListDlg dlg;
  mainWindow.dlg = &dlg;
  dlg.show();
  const std::size_t before = AlertLists_Instance().Copy(1).size();
  std::vector<std::thread> threads;
  std::atomic<int> done{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &done] {
      for (int i = 0; i < 200; ++i) Warn_AddAlert("rb2505", "螺纹钢2505", "m" + std::to_string(t * 1000 + i), 1, 1);
      ++done;
    });
  // The window thread refreshes meanwhile.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return done == 4; }, 60000));
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(suitetest::WaitForGui(
      [&] { return dlg.Grid().rowCount() == static_cast<int>(before + 800); }, 60000));
}
