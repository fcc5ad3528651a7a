// An order's road in the running terminal, as a new user takes it: the real
// dedizirez off screen, logged in to suitesrv and to simfront's account from
// the gateway login file. The user right-clicks the chart, opens 下单板, types
// 2 hands and presses 买入; simfront fills the order at its ask and the note
// list under the charts shows the position and the fill.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(OrderRoad, TheOrderPanelFromTheChartMenuBuysTwoLotsAtSimfront) {
  terminaltest::TerminalInstall road;
  // The server's clock says Monday 2025-03-03 10:00 in Shanghai: the account
  // is asked for every 2 seconds in trading hours only, whatever the
  // computer's own clock says.
  std::filesystem::create_directories(road.root.path() + "/serverdata/md/override");
  ASSERT_TRUE(plat::WriteFileAtomic(road.root.path() + "/serverdata/md/override/get_server_current_time.json",
                                    "1740967200"));
  // simfront's own market for matching: its ask lies below the replayed prices, so a buy crosses it.
  road.front->Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");
  const std::string panel = road.root.path() + "/panel.png", filled = road.root.path() + "/filled.png",
                    waiting = road.root.path() + "/waiting.png";
  const plat::ProgramRun run = road.Run("order", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "wait-quotes StockGraph 5 60000\n"
                                        "right-click StockGraph\n"
                                        "menu 下单板\n"
                                        "wait-window CPlaceAnOrderDlg\n"
                                        "press open6036\n"
                                        "type volume6019 2\n"
                                        "screenshot " + panel + " CPlaceAnOrderDlg\n"
                                        "press buy6026\n"
                                        "wait-log MSG_QRY_CODE_POSITION_INFO 60000\n"
                                        "tab noteRightTabs 成交记录\n"
                                        "tab noteRightTabs 持仓明细\n"
                                        // the account strip shows the broker's figures after the
                                        // fill once its next account answer came
                                        "wait-gone 9081 基本保证金：0.00 30000\n"
                                        "screenshot " + filled + " CDedizirezDlg\n"
                                        // a buy limited below the market waits as a condition order
                                        "press limit6014\n"
                                        "type limit6021 3300\n"
                                        "press buy6026\n"
                                        "tab noteLeftTabs 条件单\n"
                                        "screenshot " + waiting + " CDedizirezDlg\n"
                                        "close CPlaceAnOrderDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  suitetest::SaveScreenshotIn("order_windows", "terminal_panel", QImage(QString::fromStdString(panel)));
  suitetest::SaveScreenshotIn("note_list", "after_fill", QImage(QString::fromStdString(filled)));
  suitetest::SaveScreenshotIn("note_list", "condition_waiting", QImage(QString::fromStdString(waiting)));
  // One order of 2 lots of rb2505 reached simfront.
  const std::vector<std::string> inserts = road.front->Requests("ReqOrderInsert");
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_NE(inserts[0].find("rb2505"), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[0].find("\"VolumeTotalOriginal\":2"), std::string::npos) << inserts[0];
  // The limit order is kept as the account's condition order, not sent.
  const std::string conditions = plat::ReadWholeFile(road.install / "user/demo/conditionData.config").value_or("");
  EXPECT_NE(conditions.find("rb2505"), std::string::npos) << conditions;
  EXPECT_NE(conditions.find("3300"), std::string::npos) << conditions;
}
