// The quick order box in the running terminal, as a new user meets it: the
// real dedizirez off screen, logged in to suitesrv and to simfront's account,
// which holds 3 lots of rb2505 long. The user presses 下单窗口 on the toolbar,
// then the space bar (the same box again), chooses 涨跌停价 in the price
// chooser, takes 3 lots from the volume chooser and presses 买多. The
// replayed quotes carry no limit prices, so the box refuses a price of 0 and
// returns to 对手价; 买多 again and simfront fills the buy. A double click on the position row under the charts hands
// its code and closable hands to the box.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(QuickOrderGui, ToolbarSpaceF12ChoosersBuyAndAPositionPick) {
  terminaltest::TerminalInstall road(R"([{"code":"rb2505","direction":"long","volume":3,"openPrice":3450}])");
  // simfront's own market: a buy at the replayed limit-up price crosses its ask.
  road.front->Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");
  const std::string box = road.root.path() + "/box.png", chooser = road.root.path() + "/chooser.png",
                    picked = road.root.path() + "/picked.png";
  const plat::ProgramRun run = road.Run("quickorder", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "wait-rows noteRightList 2 60000\n"
                                        "wait-quotes StockGraph 5 60000\n"
                                        "press toolbar_3007\n"
                                        "wait-window CThreeKeyDlg\n"
                                        // closed, F12 brings it back; closed again, the space bar
                                        "close CThreeKeyDlg\n"
                                        "key F12\n"
                                        "wait-window CThreeKeyDlg\n"
                                        "close CThreeKeyDlg\n"
                                        "key Space\n"
                                        "wait-window CThreeKeyDlg\n"
                                        "press priceChooserButton\n"
                                        "wait-window CThreeKeyDlg\n"
                                        "screenshot " + chooser + " CThreeKeyDlg\n"
                                        "press priceType2\n"
                                        "press volumeEdit\n"
                                        "press volume3\n"
                                        "screenshot " + box + " CThreeKeyDlg\n"
                                        // the replayed quotes carry no limit prices: refused, back to 对手价
                                        "press buyKey\n"
                                        "press buyKey\n"
                                        "wait-log 下单交易成功 60000\n"
                                        "press volumeReset\n"
                                        "double-click noteRightList 0\n"
                                        "screenshot " + picked + " CThreeKeyDlg\n"
                                        "close CThreeKeyDlg\n"
                                        "close CDedizirezDlg\n");
  // The pictures first: they show a failed step's state as well.
  for (const auto& [name, file] : {std::pair<const char*, const std::string*>{"terminal_box", &box},
                                   {"terminal_price_chooser", &chooser}, {"terminal_picked", &picked}})
    if (plat::ReadWholeFile(*file)) suitetest::SaveScreenshotIn("quick_order", name, QImage(QString::fromStdString(*file)));
  ASSERT_EQ(run.status, 0) << run.err << road.Log().substr(road.Log().size() > 6000 ? road.Log().size() - 6000 : 0);
  EXPECT_EQ(Count(run.err, "下单价格不能为0！"), 1) << run.err;
  const std::string log = road.Log();
  EXPECT_EQ(Count(log, "CThreeKeyDlg::DefaultSet>:xf----------SubContract 11"), 1)
      << "the toolbar, the space bar and F12 show one box";
  // One order reached simfront: 3 lots bought.
  const std::vector<std::string> inserts = road.front->Requests("ReqOrderInsert");
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_NE(inserts[0].find("rb2505"), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[0].find("\"VolumeTotalOriginal\":3"), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[0].find("\"Direction\":\"0\""), std::string::npos) << inserts[0];  // a buy
  // After 复位 (1 lot) the pick of the position row gave the box its closable hands (3 or, once the
  // buy is booked, 6), kept in the settings file.
  const std::string cfg = plat::ReadWholeFile(road.install / "user/demo/ThreeKeyCfg.json").value_or("");
  EXPECT_NE(cfg.find("\"strEngCode\" : \"rb2505\""), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("\"strPrice\" : \"对手价\""), std::string::npos) << cfg;
  EXPECT_TRUE(cfg.find("\"nVol\" : 3,") != std::string::npos || cfg.find("\"nVol\" : 6,") != std::string::npos) << cfg;
}

// 历史回放 (3042) with the quick order box open, not logged in to a broker
// (no trading section in the gateway login file): the playback panel opens and
// the box's contract input is switched off while the playback runs.
TEST(QuickOrderGui, TheHistoryPlaybackSwitchesTheBoxsContractInputOff) {
  terminaltest::TerminalInstall road;
  road.QuoteBrokerOnly();
  const std::string picture = road.root.path() + "/playback_box.png";
  const plat::ProgramRun run = road.Run("playbackbox", road.LoginSteps() +
                                        "press toolbar_3007\n"
                                        "wait-window CThreeKeyDlg 30000\n"
                                        "press contractEdit\n"  // the input takes a click while it is on
                                        "press toolbar_3042\n"
                                        "wait-window CMarketPlaybackDlg 30000\n"
                                        "wait-disabled contractEdit 30000\n"
                                        "screenshot " + picture + " CThreeKeyDlg\n"
                                        "close CMarketPlaybackDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  suitetest::SaveScreenshotIn("quick_order", "playback_box", QImage(QString::fromStdString(picture)));
}
