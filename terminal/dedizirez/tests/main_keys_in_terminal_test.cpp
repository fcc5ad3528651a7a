// The main window's paging keys and its switch between chart and quote list
// in the running terminal, as a user presses them: the real dedizirez off
// screen, logged in to suitesrv with its quote replay. The exchange tab 上期所,
// then its product 螺纹钢: the list holds 螺纹钢's contracts only. A double
// click on a row opens its chart in the list's place; PageDown and PageUp page
// the chart through the exchange's contracts; Esc brings the list back and
// 返回 on the toolbar the chart again.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(MainKeysInTerminal, AProductTabPagingKeysAndTheSwitchBetweenChartAndList) {
  terminaltest::TerminalInstall road;
  const std::string dir = road.root.path();
  const plat::ProgramRun run = road.Run("keys", road.LoginSteps() +
                                        "tab m_tabExchanges 上期所\n"
                                        "wait-quotes quoteList 4 30000\n"
                                        "wait-text quoteList 沪铜2505(主) 10000\n"
                                        "tab m_tabProducts 螺纹钢\n"
                                        // 螺纹钢's rows only: its continuous contract and its months
                                        "wait-gone quoteList 沪铜2505(主) 10000\n"
                                        "wait-text quoteList 螺纹钢2510 10000\n"
                                        "wait-rows quoteList 4 10000\n"
                                        "wait-quotes quoteList 2 30000\n"
                                        "screenshot " + dir + "/product.png CDedizirezDlg\n"
                                        // 螺纹钢2505's row: a group chart of 上期所 in the list's pane
                                        "double-click quoteList 1\n"
                                        "wait-quotes StockGraph 2 30000\n"
                                        "key PageDown\n"
                                        "wait-log 图表合约 rb2510 10000\n"
                                        "key PageUp\n"
                                        "key PageUp\n"
                                        "wait-log 图表合约 rbZL 10000\n"
                                        // the replay's next quotes drawn on the paged chart
                                        "wait-quotes StockGraph 60 30000\n"
                                        "screenshot " + dir + "/paged.png CDedizirezDlg\n"
                                        "key Escape\n"
                                        "wait-text quoteList 螺纹钢2510 10000\n"
                                        "wait-rows quoteList 4 10000\n"
                                        "wait-quotes quoteList 2 30000\n"
                                        "screenshot " + dir + "/list_again.png CDedizirezDlg\n"
                                        "press toolbar_3001\n"
                                        "wait-quotes StockGraph 1 30000\n"
                                        "screenshot " + dir + "/chart_again.png CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"product", "paged", "list_again", "chart_again"})
    suitetest::SaveScreenshotIn("main_keys", std::string("terminal_") + name,
                                QImage(QString::fromStdString(dir + "/" + name + ".png")));
  // PageDown went one contract on from rb2505 in 上期所's list, the two PageUps two back.
  const std::string log = road.Log();
  const auto down = log.find("图表合约 rb2510"), up = log.find("图表合约 rbZL");
  ASSERT_NE(down, std::string::npos);
  ASSERT_NE(up, std::string::npos);
  EXPECT_LT(down, up);
  EXPECT_NE(log.find("图表合约 rb2505", down), std::string::npos);  // the first PageUp, between
}
