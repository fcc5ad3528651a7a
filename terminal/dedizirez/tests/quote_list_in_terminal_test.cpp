// The quote list in the running terminal, as a new user meets it: the real
// dedizirez off screen, logged in to suitesrv with its quote replay. The user
// clicks the exchange tab 上期所: the page shows the SHFE contracts with live
// prices; a right-click on a row, 加入自选, and the tab 自选 lists it; a double
// click on a row opens its chart.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(QuoteListInTerminal, TheExchangeTabWatchListAndAChartFromARow) {
  terminaltest::TerminalInstall road;
  const std::string shfe = road.root.path() + "/shfe.png", watch = road.root.path() + "/watch.png",
                    chart = road.root.path() + "/chart.png";
  const plat::ProgramRun run = road.Run("quotes", road.LoginSteps() +
                                        "tab m_tabExchanges 上期所\n"
                                        // the replayed contracts show live prices, and so do
                                        // their 主连 rows (cuZL, rbZL)
                                        "wait-quotes quoteList 4 30000\n"
                                        "screenshot " + shfe + " CDedizirezDlg\n"
                                        "right-click quoteList 1\n"
                                        "menu 加入自选\n"
                                        "tab m_tabExchanges 自选\n"
                                        "wait-quotes quoteList 1 30000\n"
                                        "screenshot " + watch + " CDedizirezDlg\n"
                                        "double-click quoteList 0\n"
                                        "wait-quotes StockGraph 3 30000\n"
                                        "screenshot " + chart + " CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  QImage picture(QString::fromStdString(shfe));
  ASSERT_FALSE(picture.isNull());
  suitetest::SaveScreenshotIn("quote_list", "terminal_shfe", picture);
  suitetest::SaveScreenshotIn("quote_list", "terminal_watch", QImage(QString::fromStdString(watch)));
  suitetest::SaveScreenshotIn("quote_list", "terminal_chart", QImage(QString::fromStdString(chart)));
  // The row chosen went into the user's watch list.
  const std::string watched = plat::ReadWholeFile(road.install / "user/demo/userSel.json").value_or("");
  EXPECT_NE(watched.find("cu2505"), std::string::npos) << watched;
  EXPECT_EQ(watched.find("cuZL"), std::string::npos) << watched;
}
