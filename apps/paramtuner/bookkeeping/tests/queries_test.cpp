// The formula host's query and handle call-backs.
#include <gtest/gtest.h>

#include "bk_fixture.h"
#include "testing/suite_test.h"

using namespace bookkeeping;
using bktest::Desk;

namespace {

// Builds a model record for rb2605 from volume and average price of the long side, then of the
// short side. The total is always the sum of the two volumes.
AutoTradeParam Model(int L, double AL, int S, double AS) {
  AutoTradeParam p;
  p.strCode = "rb2605";
  p.nModalLongPosition = L;
  p.dModalLongPositionAvgPrice = AL;
  p.nModalShortPosition = S;
  p.dModalShortPositionAvgPrice = AS;
  p.nModalTotalPosition = L + S;
  return p;
}

}  // namespace

TEST(BkQueries, ModelAndQuoteQueries) {
  // Profits are price difference times hands, without a contract multiplier: (3480 - 3500) * 2 =
  // -40, for the short side too. The percent and price gain queries do turn the sign for shorts:
  // with long at 100, short at 200 and last 110 they give 10 + 45 percent and 10 + 90.
  const struct { const char* what; AutoTradeParam model; double last; int type; double expected; } cases[] = {
      // The short side's profit has the long side's sign (kept as strategies know it).
      {"short profit", Model(0, 0, 2, 3500), 3480, SellProfitLoss, -40},
      {"long profit", Model(2, 3500, 0, 0), 3480, BuyProfitLoss, -40},
      {"both profits", Model(2, 3500, 2, 3500), 3480, PositionProfit, 0},
      {"held price falls back to short", Model(0, 0, 1, 3500), 3480, HeldAvgPrice, 3500},
      {"held price long", Model(1, 3400, 1, 3500), 3480, HeldAvgPrice, 3400},
      {"percent long", Model(1, 100, 0, 0), 110, PositionProfitPercent, 10},
      {"percent both", Model(1, 100, 1, 200), 110, PositionProfitPercent2, 10 + 45},
      {"percent skips a zero average", Model(1, 0, 1, 200), 110, PositionProfitPercent, 45},
      {"price gain", Model(1, 100, 1, 200), 110, PositionPriceGain, 10 + 90},
      {"no position no profit", Model(0, 3500, 0, 3500), 3480, BuyProfitLoss, 0},
      {"total", Model(2, 1, 3, 1), 1, TotalPosition, 5},
      {"long", Model(2, 1, 3, 1), 1, BuyPosition, 2},
      {"short", Model(2, 1, 3, 1), 1, SellPosition, 3},
      {"long average", Model(2, 3456, 3, 1), 1, BuyAvgPrice, 3456},
      {"short average", Model(2, 1, 3, 3457), 1, SellAvgPrice, 3457},
      {"last", Model(0, 0, 0, 0), 3480, Last, 3480},
      {"unknown kind", Model(0, 0, 0, 0), 3480, 99, -920},
  };
  for (const auto& c : cases) {
    // A fresh desk for each row keeps positions and quotes of one case out of the next.
    Desk desk(ENV_REAL_SIM);
    desk.params[5] = c.model;
    desk.Quote("rb2605", c.last, c.last - 1, c.last + 2);
    EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, c.type), c.expected) << c.what;
  }
  Desk desk(ENV_REAL_SIM);
  desk.Quote("rb2605", 3480, 3479, 3482);
  // The three volumes differ so that a mix-up shows. The ask volume comes from the quote's
  // sellVolume and the bid volume from its buyVolume.
  desk.quotes["rb2605"].sellVolume = 7;
  desk.quotes["rb2605"].buyVolume = 8;
  desk.quotes["rb2605"].volume = 9;
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, AskPrice), 3482);
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, BidPrice), 3479);
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, AskVol), 7);
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, BidVol), 8);
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, LastVol), 9);
  desk.switches.equity = 12345;
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, CurrentEquity), 12345);
  CodePositionSummary s;
  s.todayLong = 4;
  s.todayShort = 6;
  desk.layer.SetCodePosition("rb2605", s);
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, TodayBuyPosition), 4);
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, TodaySellPosition), 6);
  TradeAccountInfo account;
  account.Available = 777;
  // In this environment free margin is the Available figure of the account set here; the history
  // case below adds up two book amounts instead.
  desk.layer.Book().SetRealAccount(account);
  EXPECT_DOUBLE_EQ(desk.layer.Pm_TradeQuery("rb2605", 5, FreeMargin), 777);

  // History environment with the default model: the default record answers
  // whatever strategy asks; free margin from the book's own figures.
  Desk his(ENV_HIS_SIM);
  his.switches.defaultModel = 1;
  // The default record sits under key -1. It holds 3 long hands against 9 for strategy 5, so the
  // answer tells which record was read.
  his.params[-1] = Model(3, 1, 0, 0);
  his.params[5] = Model(9, 1, 0, 0);
  EXPECT_DOUBLE_EQ(his.layer.Pm_TradeQuery("rb2605", 5, BuyPosition), 3);
  his.layer.Book().SetMoney(ENV_HIS_SIM, 0, 1000, 50);
  // 1000 + 50; the first amount given to SetMoney was 0 and adds nothing.
  EXPECT_DOUBLE_EQ(his.layer.Pm_TradeQuery("rb2605", 5, FreeMargin), 1050);
}

TEST(BkQueries, CancelAndCloseThroughQueries) {
  // Cancel "-1": every working order of the strategy; "1": only the second.
  for (const char* which : {"-1", "1"}) {
    Desk desk(ENV_REAL_SIM);
    desk.Quote("rb2605", 3500, 3499, 3501);
    std::vector<int> refs;
    for (int i = 0; i < 3; ++i) {
      TradeVar v = desk.Request("rb2605", DIR_LONG_OPEN, 1, 3400);
      ASSERT_EQ(desk.layer.TradeOrder(v), BK_OK);
      desk.layer.Book().OnEntrust(v.orderRef, "S" + std::to_string(i), "", DIR_LONG_OPEN, 3400);
      // The acknowledgement puts the order into strategy 5's index, next to the entry OnEntrust
      // made in the book. Both carry the same "S" number and reference, so the two stay matched.
      TradeRspMsg ack;
      ack.strReportNo = "S" + std::to_string(i);
      ack.orderRef = v.orderRef;
      desk.layer.EntrustIndex().AddEntrust(5, ack);
      refs.push_back(v.orderRef);
    }
    // For this query the first argument is not a contract code but the choice of orders. Counting
    // starts at 0, so "1" is the second one.
    desk.layer.Pm_TradeQuery(which, 5, CancelWorkingOrders);
    std::vector<int> status;
    for (const int ref : refs) status.push_back(desk.layer.Book().GetTradeListObj(ENV_REAL_SIM, ref, {})->tradeStatus);
    if (std::string(which) == "-1") {
      EXPECT_EQ(status, (std::vector<int>{ST_CANCELLED, ST_CANCELLED, ST_CANCELLED}));
      EXPECT_EQ(desk.layer.Pm_TradeQuery("", 5, WorkingOrderCount), 0);
    } else {
      EXPECT_EQ(status, (std::vector<int>{ST_ENTRUSTED, ST_CANCELLED, ST_ENTRUSTED}));
      // Cancelled orders drop out of the count: 3 filed less 1 cancelled.
      EXPECT_EQ(desk.layer.Pm_TradeQuery("", 5, WorkingOrderCount), 2);
    }
  }

  // Closing the model's 2 long hands sells 3 ticks below the bid.
  Desk desk(ENV_REAL_SIM);
  desk.Quote("rb2605", 3500, 3500, 3501);
  // The model starts flat and is set to 2 long hands after the fill. Book and model then agree,
  // and the close is not cut down or refused for lack of a position.
  desk.params[5] = Model(0, 0, 0, 0);
  ASSERT_EQ(desk.layer.Trade_TradeOrder("rb2605", DIR_LONG_OPEN, 2, 3500, 5), 2);
  desk.layer.Book().OnEntrust(1, "R", "", DIR_LONG_OPEN, 3500);
  desk.layer.Book().CreateTradeId(3500, 1, 2, "2026-03-02 09:01:00", "T", 3500);
  desk.params[5] = Model(2, 3500, 0, 0);
  desk.layer.Pm_TradeQuery("rb2605", 5, CloseModelPosition);
  const auto last = desk.layer.Book().Orders(ENV_REAL_SIM).back();
  EXPECT_EQ(last.m_tradeVar.tradeDirection, DIR_LONG_CLOSE);
  EXPECT_EQ(last.OrderVolume, 2);
  // The bid 3500 less 3 ticks of 1 gives 3497. The bid lies one below the ask, so a price taken
  // from the ask would come out as 3498.
  EXPECT_DOUBLE_EQ(last.m_tradeVar.price, 3497);
}

TEST(BkQueries, HandleCallBacks) {
  Desk desk(ENV_HIS_SIM);
  desk.switches.sound = true;
  TradeHandleRecord r;
  // Known names map to their sound number, and a name that is not known falls back to 0.
  const struct { const char* name; int index; } sounds[] = {{"成交", 3}, {"反手", 11}, {"自定义", 0}};
  for (const auto& s : sounds) {
    r.text = s.name;
    EXPECT_EQ(desk.layer.Pm_TradeHandleFun(HANDLE_SOUND, r), 1);
    EXPECT_EQ(desk.sounds.played.back(), s.index) << s.name;
  }
  // A kind the layer has no action for is answered with 1 as well, so the result does not show
  // whether anything was done.
  EXPECT_EQ(desk.layer.Pm_TradeHandleFun(7, r), 1);

  // Log lines go through the strategy log writer and its name rule: written
  // at once in history playback, queued in the live environments.
  suitetest::TempInstallDir install;
  FormulaLogClass log;
  CommentaryClass commentary;
  bookkeeping::EntryServices s = desk.EntryServices();
  s.formulaLog = &log;
  s.commentary = &commentary;
  // The desk's own layer was built without these log objects, so a second one is made. It shares
  // the desk's switches, which is why the change of environment below reaches it.
  Layer layer(desk.BookServices(), s);
  // The folder steps in the name are dropped: the lines end up as bk_handle.log in the log folder,
  // not two levels above it.
  r.text = "../../bk_handle.log";
  r.text2 = "第一行";
  layer.Pm_TradeHandleFun(HANDLE_FILE_LINE, r);
  // The line was written at once, so nothing waits in the queue.
  EXPECT_EQ(log.QueuedCount(), 0u);
  desk.switches.env = ENV_REAL_SIM;
  r.text2 = "第二行";
  layer.Pm_TradeHandleFun(HANDLE_FILE_LINE, r);
  EXPECT_EQ(log.QueuedCount(), 1u);
  // Writes out the queued line. Closing the files afterwards makes sure that both lines are on
  // disk when the file is read, in the order they were logged.
  log.HandleLog();
  log.CloseAll();
  EXPECT_EQ(install.read("system/error/FormulaLog/bk_handle.log"), "第一行\n第二行\n");
}
