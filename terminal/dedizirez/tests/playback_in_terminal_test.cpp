// The history playback in the running terminal, as a trader works it: the
// real dedizirez off screen, logged in to suitesrv (which serves mdgen's
// sample week), no real account logged in. The trader puts the MaCross
// strategy on the chart from the strategy library, opens 历史回放 on the
// toolbar, picks rb2505, types the sample week's first and last days, pulls
// the speed bar to full speed, opens 设置 (the playback's strategy run set-up:
// 2 fixed lots and a capital of 500000) and starts with 策略自动交易 ticked.
// The playback page replays the week in the playback environment with that
// capital while MaCross trades it against the terminal's own matching with 2
// lots: its fills fill the note list's 成交记录. 重放 plays the week again from
// a fresh account; closing the panel brings the live simulation back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <tuple>

#include "platform/fileio.h"
#include "platform/process.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

namespace fs = std::filesystem;

// The sample MaCross script built once for the test program (scriptc with the
// installation's toolchain): the folder holding MaCross.so, or the error.
struct BuiltMaCross {
  suitetest::TempDir dir;
  std::string error;
  BuiltMaCross() {
    const plat::ProgramRun run =
        plat::RunProgramCaptured(SCRIPTC_PATH, {MACROSS_SCRIPT, "--class", "MaCross", "--out", dir.path(), "--build"});
    if (run.status != 0 || !fs::exists(dir.path() + "/MaCross.so")) error = run.out + run.err;
  }
};

const BuiltMaCross& MaCross() {
  static const BuiltMaCross built;
  return built;
}

// The user's own strategy MaCross, as the strategy road leaves it: the module
// in the user's formula folder and its row in the user's catalogue (made from
// the installation's template), a compiled strategy drawn on the price chart.
void InstallUserStrategy(const fs::path& install, const std::string& built) {
  const fs::path user = install / "system/user/demo";
  fs::create_directories(user);
  fs::copy_file(built + "/MaCross.so", user / "MaCross.so");
  if (fs::exists(built + "/MaCross.json")) fs::copy_file(built + "/MaCross.json", user / "MaCross.json");
  fs::copy_file(install / "resource/Template/userformula.db", user / "userformula.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((user / "userformula.db").c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db,
                              "insert into Function values('MaCross',3,'MaCross',1,'','',0,'MaCross','','','',5,1,'')",
                              nullptr, nullptr, &error);
  const std::string why = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why;
}

TEST(PlaybackRoad, MaCrossTradesTheReplayedWeekWithTheRunSetUpAndTheLiveSimulationComesBack) {
  ASSERT_TRUE(MaCross().error.empty()) << MaCross().error;
  terminaltest::TerminalInstall road;
  InstallUserStrategy(road.install, MaCross().dir.path());
  if (HasFatalFailure()) return;
  // A playback needs the real account logged out: the gateway login file names the quote broker only.
  road.QuoteBrokerOnly();
  const std::string dir = road.root.path() + "/";
  const plat::ProgramRun run = road.Run("playback", road.LoginSteps() +
                                        "wait-quotes StockGraph 3 60000\n"
                                        // MaCross onto the chart from the strategy library.
                                        "right-click StockGraph\n"
                                        "menu 策略管理库\n"
                                        "wait-window CPolicyManager2Dlg\n"
                                        "wait-text tree8251 MaCross\n"
                                        "double-item tree8251 MaCross\n"
                                        "wait-log strPolicyDll=system/user/demo/MaCross.so 30000\n"
                                        // 历史回放 on the toolbar: the contract and the sample week.
                                        "press toolbar_3042\n"
                                        "wait-window CMarketPlaybackDlg 30000\n"
                                        "press button4334\n"
                                        "wait-window CSelectContractDlg\n"
                                        "type code rb2505\n"
                                        "key Down\n"
                                        "key Down\n"
                                        "press ok\n"
                                        "wait-text contractBox rb2505\n"
                                        "type startDate 2025-03-03\n"
                                        "wait-text startDate 2025-03-03\n"
                                        "type endDate 2025-03-07\n"
                                        "wait-text endDate 2025-03-07\n"
                                        // Full speed: the bar clicked, then End.
                                        "press speedBar\n"
                                        "key End\n"
                                        "wait-text speedText 100%\n"
                                        // 设置: the playback's strategy run set-up.
                                        "press button4323\n"
                                        "wait-window CMpIntellSetDlg\n"
                                        "press radio8404\n"
                                        "type edit8406 2\n"
                                        "clear edit8408\n"
                                        "type edit8408 500000\n"
                                        "screenshot " + dir + "setup.png CMpIntellSetDlg\n"
                                        "press button8432\n"
                                        // 启动 with 策略自动交易 ticked (the panel's default): the inputs
                                        // are off while the week plays and on again at its end.
                                        "press button4321\n"
                                        "wait-disabled contractBox\n"
                                        "screenshot " + dir + "panel.png CMarketPlaybackDlg\n"
                                        // The week played to its end: the inputs on again.
                                        "wait-enabled contractBox 120000\n"
                                        "click contractBox\n"
                                        // MaCross's fills in 成交记录, the playback's capital in the account strip.
                                        "tab noteRightTabs 成交记录\n"
                                        "wait-text noteRightList 开多 30000\n"
                                        "wait-text noteRightList 平多 30000\n"
                                        "wait-text 9081 静态权益：500000.00\n"
                                        // The playback's 策略运行 row names the chart's strategy.
                                        "wait-text noteLeftList MaCross 10000\n"
                                        "screenshot " + dir + "page.png CDedizirezDlg\n"
                                        // 重放: the week once more from a fresh playback account.
                                        "press button4318\n"
                                        "wait-disabled contractBox\n"
                                        "wait-enabled contractBox 120000\n"
                                        "click contractBox\n"
                                        "wait-text noteRightList 开多 30000\n"
                                        "close CMarketPlaybackDlg\n"
                                        "wait-text 9081 静态权益：0.00 20000\n"
                                        "wait-quotes StockGraph 300 30000\n"
                                        "screenshot " + dir + "closed.png CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  for (const auto& [file, group, name] :
       {std::tuple{"setup", "strategy_setup", "terminal_playback_setup"},
        std::tuple{"panel", "playback", "terminal_panel_running"}, std::tuple{"page", "playback", "playback_page"},
        std::tuple{"closed", "playback", "terminal_after_close"}})
    suitetest::SaveScreenshotIn(group, name, QImage(QString::fromStdString(dir + file + ".png")));
  const std::string log = road.Log();
  ASSERT_EQ(run.status, 0) << run.err << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
  // The typed week went to the engine, with the set-up's capital.
  EXPECT_NE(log.find("startTime=20250303000000 endTime=20250307000000"), std::string::npos);
  // The start and 重放 each begin with a fresh account of that capital.
  std::size_t fresh = 0;
  for (std::size_t at = log.find("回放初始资金=500000.00"); at != std::string::npos;
       at = log.find("回放初始资金=500000.00", at + 1))
    ++fresh;
  EXPECT_EQ(fresh, 2u);
  // MaCross traded the replay with the set-up's 2 fixed lots, every order priced.
  EXPECT_NE(log.find("开仓量为tradeVar.vol=2 autoTradeParam.nBuyNum=2"), std::string::npos);
  EXPECT_EQ(log.find("价格为0,不成交"), std::string::npos);
  // Each trading day of the week was fetched and replayed (the next Monday's
  // night file does not exist on the server).
  for (const char* day : {"20250303", "20250304", "20250305", "20250306", "20250307"})
    EXPECT_EQ(log.find(std::string("rb2505-t-") + day + ".dat没有存入回放数据"), std::string::npos) << day;
  // Closing the panel ends the playback and the live simulation is back.
  EXPECT_NE(log.find("TradeSetEnv tradeEnv=1 当前环境=0"), std::string::npos);
}

// A trader's first playback: the panel offers the last two days the history
// holds (not today, which has none), takes a code typed in any case, and the
// playback page draws those two days only (screenshot playback/two_days.png).
TEST(PlaybackRoad, ThePanelOffersTheHistorysLastTwoDaysAndTakesATypedCode) {
  terminaltest::TerminalInstall road;
  road.QuoteBrokerOnly();
  const std::string dir = road.root.path() + "/";
  const plat::ProgramRun run = road.Run("playback2", road.LoginSteps() +
                                        "wait-quotes StockGraph 3 60000\n"
                                        "press toolbar_3042\n"
                                        "wait-window CMarketPlaybackDlg 30000\n"
                                        "wait-text startDate 2025-03-06\n"
                                        "wait-text endDate 2025-03-07\n"
                                        // 选 looked at and cancelled: the panel is the active window again.
                                        "press button4334\n"
                                        "wait-window CSelectContractDlg\n"
                                        "press cancel\n"
                                        // Full speed: the bar clicked, then End.
                                        "press speedBar\n"
                                        "key End\n"
                                        "wait-text speedText 100%\n"
                                        "clear contractBox\n"
                                        "type contractBox RB2505\n"
                                        "key Return\n"
                                        "wait-text contractBox rb2505\n"
                                        "screenshot " + dir + "panel.png CMarketPlaybackDlg\n"
                                        "press button4321\n"
                                        "wait-disabled contractBox\n"
                                        "wait-enabled contractBox 120000\n"
                                        "click contractBox\n"
                                        "screenshot " + dir + "page.png CDedizirezDlg\n"
                                        "close CMarketPlaybackDlg\n"
                                        "close CDedizirezDlg\n");
  suitetest::SaveScreenshotIn("playback", "panel_defaults", QImage(QString::fromStdString(dir + "panel.png")));
  suitetest::SaveScreenshotIn("playback", "two_days", QImage(QString::fromStdString(dir + "page.png")));
  const std::string log = road.Log();
  ASSERT_EQ(run.status, 0) << run.err << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
  EXPECT_NE(log.find("startTime=20250306000000 endTime=20250307000000"), std::string::npos);
}

}  // namespace
