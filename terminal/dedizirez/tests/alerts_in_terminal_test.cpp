// The alert windows in the running terminal, as a new user meets them: the
// real dedizirez off screen, logged in, its chart on 螺纹钢主连. The user
// right-clicks the chart and, under 预警处理, picks rb2505 and sets an upper
// price limit of 3450 (价格预警), changes it to 3460 and then deletes every
// alert (管理价格预警), and has the market radar watch two picked contracts for
// a rise of 3 % (市场雷达, 自设监控品种). And the triggered-alert list as it
// comes by itself: two alerts the user left in Warn_Set.json fire on the
// replayed quotes.
#include <gtest/gtest.h>

#include <QImage>
#include <json/json.h>

#include <filesystem>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

// A user settings file of the installation, parsed (null when absent).
Json::Value UserFile(const std::filesystem::path& install, const std::string& name) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(install)) {
    if (entry.path().filename() != name) continue;
    Json::Value root;
    if (Json::Reader().parse(plat::ReadWholeFile(entry.path()).value_or(""), root)) return root;
  }
  return Json::Value();
}

}  // namespace

TEST(AlertWindowsGui, ATraderSetsChangesAndDeletesAPriceAlertAndSetsTheRadarFromTheChartMenu) {
  terminaltest::TerminalInstall road;
  const std::string add = road.root.path() + "/add.png", manage = road.root.path() + "/manage.png",
                    radar = road.root.path() + "/radar.png";
  // The alert is a lower limit (价格下限1) of 3450, below the replayed prices
  // (about 3700-3800), so it stays set while it is changed: a one-time alert
  // that fires clears its condition, and an upper limit of 3450 would fire
  // at whichever quote came first, racing the steps that read it back.
  // The contract table the pickers list.
  std::filesystem::copy(std::filesystem::path(suitetest::BuiltSuiteDir()) / "update", road.install / "update",
                        std::filesystem::copy_options::recursive);
  const plat::ProgramRun run = road.Run("alerts", road.LoginSteps() +
                                        "wait-quotes StockGraph 3 60000\n"
                                        "right-click StockGraph\n"
                                        "menu 预警处理>价格预警\n"
                                        "wait-window CAddWarnCodeDlg\n"
                                        "press warnPick\n"
                                        "wait-window CSelectContractDlg\n"
                                        "type code rb2505\n"
                                        "key Down\n"
                                        "key Down\n"
                                        "press ok\n"
                                        "wait-text warnName 螺纹钢2505\n"
                                        "press warnBox1\n"
                                        "type warnEdit1 3450\n"
                                        "screenshot " + add + " CAddWarnCodeDlg\n"
                                        "press warnOk\n"
                                        "right-click StockGraph\n"
                                        "menu 预警处理>管理价格预警\n"
                                        "wait-window CWarnManageDlg\n"
                                        "wait-text warnGrid rb2505\n"
                                        "double-click warnGrid 0\n"
                                        "wait-window 修改预警合约\n"
                                        "wait-text warnEdit1 3450\n"
                                        "clear warnEdit1\n"
                                        "type warnEdit1 3460\n"
                                        "press warnOk\n"
                                        "screenshot " + manage + " CWarnManageDlg\n"
                                        "double-click warnGrid 0\n"
                                        "wait-text warnEdit1 3460\n"
                                        "press warnCancel\n"
                                        "press manageDeleteAll\n"
                                        "close CWarnManageDlg\n"
                                        "right-click StockGraph\n"
                                        "menu 预警处理>市场雷达\n"
                                        "wait-window CMarketRadarSetDlg\n"
                                        "press radarAdd\n"
                                        "wait-window CSelectContractDlg\n"
                                        "type code rb2505\n"
                                        "key Down\n"
                                        "key Down\n"
                                        "press ok\n"
                                        "clear code\n"
                                        "type code cu2505\n"
                                        "key Down\n"
                                        "key Down\n"
                                        "press ok\n"
                                        "press cancel\n"
                                        "press radarRange3\n"
                                        "press radarSwitch6\n"
                                        "choose radarNumber0 3\n"
                                        "screenshot " + radar + " CMarketRadarSetDlg\n"
                                        "press radarOk\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  suitetest::SaveScreenshotIn("alerts", "add_alert", QImage(QString::fromStdString(add)));
  suitetest::SaveScreenshotIn("alerts", "manage", QImage(QString::fromStdString(manage)));
  suitetest::SaveScreenshotIn("alerts", "radar_settings", QImage(QString::fromStdString(radar)));
  // Every alert deleted; the radar on, watching its own two contracts for 涨幅 3 %.
  const Json::Value alerts = UserFile(road.install, "Warn_Set.json");
  EXPECT_TRUE(alerts["data"].isArray() && alerts["data"].empty()) << alerts.toStyledString();
  const Json::Value radarSet = UserFile(road.install, "Radar_Set.json");
  EXPECT_EQ(radarSet["radarEnable"].asString(), "1");
  EXPECT_EQ(radarSet["selfBreed"].asString(), "rb2505/cu2505/");
  EXPECT_EQ(radarSet["radarSwitch"].asString().substr(0, 7), "1100001");
  EXPECT_EQ(radarSet["radarData"].asString().substr(0, 2), "3/");
  EXPECT_EQ(radarSet["monitorRange"].asString(), "0001");  // 自设监控品种
}

// Two one-time alerts whose upper limits lie below the replayed prices (about
// 3,500): the list window opens by itself at the first; the user looks at the
// radar tab and back, deletes one alert, clears the radar tab (the other
// price alert stays), and switches the radar off and on.
TEST(AlertListGui, TheListOpensAtTheFirstAlertAndTheUserWorksItsTabsAndButtons) {
  terminaltest::TerminalInstall road;
  // code, twelve conditions (the first: upper limit 1), limit up, limit down, mode 0 (once), the
  // contract's name as the add dialog keeps it, time.
  const auto alert = [](const std::string& code, const std::string& name) {
    return "\"" + code + "/3000" + std::string(12, '/') + "0/0/0/" + name + "/2026-12-27 09:30:00\"";
  };
  std::filesystem::create_directories(road.install / "user/demo");
  ASSERT_TRUE(plat::WriteFileAtomic(road.install / "user/demo/Warn_Set.json",
                                    "{\"data\": [" + alert("rb2505", "螺纹钢2505") + ", " + alert("cu2505", "沪铜2505") + "]}"));
  const std::string list = road.root.path() + "/list.png";
  const plat::ProgramRun run = road.Run("alertlist", road.LoginSteps() +
                                        "wait-window CAlertListDlg 60000\n"
                                        "wait-rows alertGrid 2 30000\n"
                                        "tab alertTabs 市场雷达\n"
                                        "wait-text alertRadar 关闭雷达\n"
                                        "tab alertTabs 价格预警\n"
                                        "wait-rows alertGrid 2\n"
                                        "wait-text alertGrid 螺纹钢2505\n"
                                        "screenshot " + list + " CAlertListDlg\n"
                                        "click alertGrid 0\n"
                                        "press alertDelete\n"
                                        "wait-rows alertGrid 1\n"
                                        "tab alertTabs 市场雷达\n"
                                        "press alertClear\n"
                                        "wait-rows alertGrid 0\n"
                                        "press alertRadar\n"
                                        "wait-text alertRadar 开启雷达\n"
                                        "press alertRadar\n"
                                        "wait-text alertRadar 关闭雷达\n"
                                        "tab alertTabs 价格预警\n"
                                        "wait-rows alertGrid 1\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  suitetest::SaveScreenshotIn("alerts", "terminal_alert_list", QImage(QString::fromStdString(list)));
  // The alerts fired once each: none is left in the user's file at the end.
  const Json::Value alerts = UserFile(road.install, "Warn_Set.json");
  EXPECT_TRUE(alerts["data"].isArray() && alerts["data"].empty()) << alerts.toStyledString();
  EXPECT_EQ(UserFile(road.install, "Radar_Set.json")["radarEnable"].asString(), "1");
}
