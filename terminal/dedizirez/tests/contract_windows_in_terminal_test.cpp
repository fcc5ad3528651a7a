// The small contract windows in the running terminal, as a new user meets
// them: the real dedizirez off screen, logged in to suitesrv with its quote
// replay. The user presses 关注合约 on the toolbar (three tickers kept from an
// earlier day), double-clicks one; right-clicks the chart for 交易品种计算 and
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
  ASSERT_TRUE(plat::WriteFileAtomic(road.install / "user/demo/SaveTopCode.json",
                                    R"({"ContractCode":"rb2505|m2505|IF2503","ContractCodeZn":"螺纹钢2505|豆粕2505|沪深2503"})"));
  // The playback panel remembers rb2505 from an earlier playback.
  ASSERT_TRUE(plat::WriteFileAtomic(road.install / "user/demo/MarketPlayback.json", R"({"strCode":"rb2505"})"));
  const std::string dir = road.root.path();
  const plat::ProgramRun run = road.Run("contracts", road.LoginSteps() +
                                        "wait-quotes StockGraph 5 60000\n"
                                        "press toolbar_3005\n"
                                        "wait-window CDlgFloatSubContract\n"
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
                                        "press button4338\n"
                                        "wait-window CCodeTimeSlotDlg\n"
                                        "screenshot " + dir + "/trading_periods.png CCodeTimeSlotDlg\n"
                                        "double-click grid11310 0\n"
                                        "screenshot " + dir + "/playback.png CMarketPlaybackDlg\n"
                                        "close CMarketPlaybackDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"watched", "contract_info", "variety_info", "trading_periods", "playback"})
    suitetest::SaveScreenshotIn("contract_windows", std::string("terminal_") + name,
                                QImage(QString::fromStdString(dir + "/" + name + ".png")));
  // The variety page was asked for the chart's contract on the business web server.
  EXPECT_GE(road.server->countRequests("/HY/HyABC.aspx", "web"), 1);
}
