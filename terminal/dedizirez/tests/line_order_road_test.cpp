// A line order's road in the running terminal, as a new user takes it: the
// real dedizirez off screen, logged in to suitesrv and to simfront's account
// from the gateway login file. The user right-clicks the chart, opens 画线下单,
// presses 买 and clicks the chart two price moves below the last price: the
// line becomes a condition order, comes back onto the chart through the
// draw-line worker, and the replayed quotes coming down through it send the
// buy to simfront, which fills it.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(LineOrderRoad, ABuyLineDrawnOnTheChartBecomesAConditionOrderThatSimfrontFills) {
  terminaltest::TerminalInstall road;
  // The server's clock says Monday 2025-03-03 10:00 in Shanghai: the terminal's
  // sessions follow it, so the condition order is watched whatever the
  // computer's own clock says.
  std::filesystem::create_directories(road.root.path() + "/serverdata/md/override");
  ASSERT_TRUE(plat::WriteFileAtomic(road.root.path() + "/serverdata/md/override/get_server_current_time.json",
                                    "1740967200"));
  // simfront's own market for matching until the replayed quotes reach it.
  road.front->Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");
  // The buy rests at the line's price until simfront's ask comes down to it. On
  // a slow machine the terminal sees the quotes late and the ask may have risen
  // again when the order arrives: no cancel after the default 6 s (and no
  // re-send), so the one order waits for the replay to come back.
  std::filesystem::create_directories(road.install / "user/demo");
  ASSERT_TRUE(plat::WriteFileAtomic(road.install / "user/demo/policyControlSetting.json", R"({"nCancelTime":0})"));
  const std::string panel = road.root.path() + "/panel.png", drawn = road.root.path() + "/drawn.png",
                    filled = road.root.path() + "/filled.png";
  const plat::ProgramRun run = road.Run("lineorder", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "wait-quotes StockGraph 5 60000\n"
                                        "right-click StockGraph\n"
                                        "menu 画线下单\n"
                                        "wait-window CDrawOrderDlg\n"
                                        "screenshot " + panel + " CDrawOrderDlg\n"
                                        "press button1046\n"
                                        "click-at StockGraph last-2\n"
                                        // the draw-line worker puts the line into the order marks
                                        "wait-log 加入条件单画线\n"
                                        "screenshot " + drawn + " CDedizirezDlg\n"
                                        // The replayed day loops: on a slow machine the price may
                                        // have passed the line before it was watched, and must come
                                        // back through it.
                                        "wait-log 单向限价开平条件触发 180000\n"
                                        "wait-log MSG_QRY_CODE_POSITION_INFO 60000\n"
                                        "wait-log 消息=MSG_TRADER 300000\n"
                                        "tab noteRightTabs 持仓明细\n"
                                        "wait-text noteRightList rb2505 30000\n"
                                        "screenshot " + filled + " CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  suitetest::SaveScreenshotIn("line_orders", "terminal_panel", QImage(QString::fromStdString(panel)));
  suitetest::SaveScreenshotIn("line_orders", "terminal_line", QImage(QString::fromStdString(drawn)));
  suitetest::SaveScreenshotIn("line_orders", "terminal_filled", QImage(QString::fromStdString(filled)));
  const std::string log = road.Log();
  ASSERT_EQ(run.status, 0) << run.err << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
  const std::vector<std::string> inserts = road.front->Requests("ReqOrderInsert");
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_NE(inserts[0].find("rb2505"), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[0].find("\"VolumeTotalOriginal\":1"), std::string::npos) << inserts[0];
}
