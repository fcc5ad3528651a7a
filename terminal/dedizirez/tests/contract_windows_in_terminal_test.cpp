// The small contract windows in the running terminal, as a new user meets
// them: the real dedizirez off screen, logged in to suitesrv with its quote
// replay. The user presses 关注合约 on the toolbar, adds three contracts with
// 合约订阅, double-clicks one; right-clicks the chart for 交易品种计算 and
// computes 2 lots, then for 交易品种信息查询; opens the history playback panel
// (rb2505 remembered from an earlier playback) and picks a trading period.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(ContractWindowsGui, WatchedContractsContractInfoVarietyPageAndTradingPeriods) {
  terminaltest::TerminalInstall road;
  std::filesystem::create_directories(road.install / "user/demo");
  // The playback panel remembers rb2505 and the dates 2025-01-06 to 2025-03-03
  // (noon UTC) from an earlier playback.
  ASSERT_TRUE(plat::WriteFileAtomic(road.install / "user/demo/MarketPlayback.json",
                                    R"({"strCode":"rb2505","dStartTime":"1736164800.000000",)"
                                    R"("dEndTime":"1741003200.000000"})"));
  // A playback needs the real account logged out: the gateway login file names the quote broker only.
  road.QuoteBrokerOnly();
  const std::string dir = road.root.path();
  const plat::ProgramRun run = road.Run("contracts", road.LoginSteps() +
                                        "wait-quotes StockGraph 5 60000\n"
                                        "press toolbar_3005\n"
                                        "wait-window CDlgFloatSubContract\n"
                                        "press link1244\n"
                                        "wait-window CSelectHYDlg\n"
                                        "type hySearch rb2505\n"
                                        "press hyMoveIn\n"
                                        "type hySearch m2505\n"
                                        "press hyMoveIn\n"
                                        "type hySearch IF2503\n"
                                        "press hyMoveIn\n"
                                        "screenshot " + dir + "/ticker_picker.png CSelectHYDlg\n"
                                        "press hyOk\n"
                                        "screenshot " + dir + "/watched.png CDlgFloatSubContract\n"
                                        "double-click grid123 2\n"
                                        "wait-log 图表合约 m2505 20000\n"
                                        "right-click StockGraph\n"
                                        "menu 交易品种计算\n"
                                        "wait-window CCodeInfo\n"
                                        "type edit8713 2\n"
                                        "press button1172\n"
                                        "screenshot " + dir + "/contract_info.png CCodeInfo\n"
                                        "close CCodeInfo\n"
                                        "right-click StockGraph\n"
                                        "menu 交易品种信息查询\n"
                                        "wait-window CDlgQueryTradeInfo\n"
                                        "screenshot " + dir + "/variety_info.png CDlgQueryTradeInfo\n"
                                        "close CDlgQueryTradeInfo\n"
                                        "press toolbar_3042\n"
                                        "wait-window CMarketPlaybackDlg\n"
                                        "wait-text startDate 2025-01-06\n"
                                        "wait-text endDate 2025-03-03\n"
                                        "press button4338\n"
                                        "wait-window CCodeTimeSlotDlg\n"
                                        // The window fills its code box and grid a moment after it shows.
                                        "wait-text edit8481 rb2505\n"
                                        "wait-text grid11310 20240516\n"
                                        "screenshot " + dir + "/trading_periods.png CCodeTimeSlotDlg\n"
                                        // The double-clicked period becomes the playback's dates.
                                        "double-click grid11310 0\n"
                                        "wait-text startDate 2024-05-16\n"
                                        "wait-text endDate 2025-05-15\n"
                                        "screenshot " + dir + "/playback.png CMarketPlaybackDlg\n"
                                        "close CMarketPlaybackDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"ticker_picker", "watched", "contract_info", "variety_info", "trading_periods", "playback"})
    suitetest::SaveScreenshotIn("contract_windows", std::string("terminal_") + name,
                                QImage(QString::fromStdString(dir + "/" + name + ".png")));
  // The three contracts typed, and only they, are the user's tickers now (the
  // main contracts the first keys of each code found are not among them).
  const std::string tickers = plat::ReadWholeFile(road.install / "user/demo/SaveTopCode.json").value_or("");
  EXPECT_NE(tickers.find("\"rb2505|m2505|IF2503\""), std::string::npos) << tickers;
  // The variety page was asked for the chart's contract on the business web server.
  EXPECT_GE(road.server->countRequests("/HY/HyABC.aspx", "web"), 1);
}
