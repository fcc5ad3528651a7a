// The quote list in the running terminal, as a new user meets it: the real
// dedizirez off screen, logged in to suitesrv with its quote replay. The user
// clicks the exchange tab 上期所: the page shows the SHFE contracts with live
// prices; a right-click on a row, 加入自选, and the tab 自选 lists it; a double
// click on a row opens its chart.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <json/json.h>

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

namespace {

// The rectangle (window coordinates) of the column headed `header` of the
// quote list, from below the header row down to the list's bottom, in a
// layout the drive wrote; empty when the list or the column is not there.
QRect ColumnOfList(const std::string& layoutFile, const std::string& header) {
  Json::Value root;
  if (!Json::Reader().parse(plat::ReadWholeFile(layoutFile).value_or(""), root)) return {};
  QRect list;
  for (const Json::Value& widget : root["widgets"])
    if (widget["name"].asString() == "quoteList")
      list = QRect(widget["x"].asInt(), widget["y"].asInt(), widget["width"].asInt(), widget["height"].asInt());
  if (list.isEmpty()) return {};
  // The list's own header: the widest header row at the list's top left.
  for (const Json::Value& widget : root["widgets"]) {
    if (widget["class"].asString() != "QHeaderView" || widget["x"].asInt() != list.x() ||
        widget["y"].asInt() != list.y() || widget["width"].asInt() != list.width())
      continue;
    for (const Json::Value& part : widget["parts"])
      if (part["text"].asString() == header) {
        const int top = part["y"].asInt() + part["height"].asInt();
        return QRect(part["x"].asInt(), top, part["width"].asInt(), list.bottom() - top);
      }
  }
  return {};
}

}  // namespace

// The list is live: two of its refreshes a second and some quotes apart show
// other prices and volumes for the replayed contracts (更新时间 lies beyond the
// picture's width); the chosen exchange comes back after a restart.
TEST(QuoteListInTerminal, TheListFollowsTheQuotesAndTheExchangeTabComesBack) {
  terminaltest::TerminalInstall road;
  const std::string first = road.root.path() + "/first", second = road.root.path() + "/second";
  const plat::ProgramRun run = road.Run("live", road.LoginSteps() +
                                        "tab m_tabExchanges 上期所\n"
                                        // The quotes reach the list in passes (800 ms apart), each
                                        // of its four replayed rows (two contracts, their 主连) at
                                        // most once a pass: eight shown are two passes or more.
                                        "wait-quotes quoteList 8 30000\n"
                                        "screenshot " + first + ".png CDedizirezDlg\n"
                                        "layout " + first + ".json CDedizirezDlg\n"
                                        "pause 1000\n"
                                        // Passes more than the first picture can hold.
                                        "wait-quotes quoteList 24 30000\n"
                                        "screenshot " + second + ".png CDedizirezDlg\n"
                                        "layout " + second + ".json CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const QImage before(QString::fromStdString(first + ".png")), after(QString::fromStdString(second + ".png"));
  ASSERT_FALSE(before.isNull());
  ASSERT_FALSE(after.isNull());
  suitetest::SaveScreenshotIn("quote_list", "terminal_live_1", before);
  suitetest::SaveScreenshotIn("quote_list", "terminal_live_2", after);
  for (const char* header : {"最新", "成交量"}) {
    const QRect column = ColumnOfList(first + ".json", header);
    ASSERT_FALSE(column.isEmpty()) << header;
    EXPECT_EQ(ColumnOfList(second + ".json", header), column) << header;
    EXPECT_NE(before.copy(column), after.copy(column)) << header << ": the same a second later";
  }

  // A restart shows 上期所 again: its list takes quotes without a tab chosen.
  const std::string restarted = road.root.path() + "/restarted.png";
  const plat::ProgramRun again = road.Run("again", road.LoginSteps(false) +
                                          "wait-quotes quoteList 4 60000\n"
                                          "screenshot " + restarted + " CDedizirezDlg\n"
                                          "close CDedizirezDlg\n");
  ASSERT_EQ(again.status, 0) << again.err;
  suitetest::SaveScreenshotIn("quote_list", "terminal_restarted", QImage(QString::fromStdString(restarted)));
  Json::Value list;
  ASSERT_TRUE(Json::Reader().parse(
      plat::ReadWholeFile(road.install / "user/demo/workSpace/workSpaceList.jn").value_or(""), list));
  EXPECT_EQ(list["showingGroup"].asString(), "上期所") << list.toStyledString();
}
