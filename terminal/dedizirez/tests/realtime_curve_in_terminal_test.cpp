// The real-time profit-and-loss window in the running terminal, as a new user
// meets it: the real dedizirez off screen, logged in to suitesrv and to
// simfront's account, whose stored money curve suitesrv serves
// ("LT/RankDetail.ashx"). The user presses 账户 in the navigation bar, opens
// the data list through 管理, lowers the window's transparency to 30 %, looks
// at the per-trade and the per-day curves, and closes the window.
#include <gtest/gtest.h>

#include <QImage>
#include <json/json.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

// Ten days of February 2025 with the money rising and falling.
std::string RankDetail() {
  std::string data;
  const double amounts[] = {1000000, 1004200, 1001800, 1009600, 1012400, 1007300, 1015800, 1021100, 1018900, 1026500};
  for (int day = 0; day < 10; ++day) {
    if (day) data += ",";
    data += "{\"time\":\"2025-02-" + std::string(day + 10 < 10 ? "0" : "") + std::to_string(day + 10) +
            "\",\"amount\":" + std::to_string(amounts[day]) + "}";
  }
  return "{\"data\":[" + data + "]}";
}

}  // namespace

TEST(RealTimeCurveGui, TheAccountButtonShowsTheFiguresTheCurvesTheDataListAndTheTransparency) {
  terminaltest::TerminalInstall road;
  for (const char* user : {"demo", "8001"}) {
    std::filesystem::create_directories(road.root.path() + "/serverdata/md/user/" + user);
    ASSERT_TRUE(plat::WriteFileAtomic(road.root.path() + "/serverdata/md/user/" + user + "/RankDetail.json", RankDetail()));
  }
  const std::string dir = road.root.path() + "/";
  const plat::ProgramRun run = road.Run("curve", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "press nav_1240\n"
                                        "wait-window RealTimeProfitAndLossCurveCtrl\n"
                                        // the account's figures as amounts, without the currency code
                                        "wait-text 8102 1000000.00 30000\n"
                                        "screenshot " + dir + "grid.png RealTimeProfitAndLossCurveCtrl\n"
                                        "press curveManage\n"
                                        "wait-window CPLCurveManageDlg\n"
                                        "wait-rows curveDataList 10 30000\n"
                                        "screenshot " + dir + "list.png CPLCurveManageDlg\n"
                                        "press curveTransparency\n"
                                        "wait-window CDlgRealTimeTransparentSetting\n"
                                        "click transparencySlider\n"
                                        "key Home\n"
                                        "screenshot " + dir + "transparency.png CDlgRealTimeTransparentSetting\n"
                                        "press transparencyOk\n"
                                        "tab curveTabs 按笔曲线\n"
                                        "screenshot " + dir + "trade.png RealTimeProfitAndLossCurveCtrl\n"
                                        "tab curveTabs 按日曲线\n"
                                        "screenshot " + dir + "day.png RealTimeProfitAndLossCurveCtrl\n"
                                        "press curveClose\n"
                                        "close CDedizirezDlg\n");
  const std::pair<const char*, const char*> pictures[] = {
      {"grid", "grid_mode"}, {"list", "data_list"}, {"transparency", "transparency"}, {"trade", "curve_mode"},
      {"day", "curve_mode_per_day"}};
  for (const auto& [file, name] : pictures)
    suitetest::SaveScreenshotIn("realtime_curve", name, QImage(QString::fromStdString(dir + file + ".png")));
  ASSERT_EQ(run.status, 0) << run.err;
  // The money curve came from suitesrv; the window kept the transparency and its last curve tab
  // (按日曲线 raises no tab change) when the terminal closed.
  EXPECT_GE(road.server->countRequests("/LT/RankDetail.ashx"), 1);
  Json::Value kept;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(road.install))
    if (entry.path().filename() == "ProfitLossCurveCfg.json")
      Json::Reader().parse(plat::ReadWholeFile(entry.path()).value_or(""), kept);
  EXPECT_EQ(kept["transparent"].asInt(), 30) << kept.toStyledString();
  EXPECT_EQ(kept["tab_sel"].asInt(), 1);
}
