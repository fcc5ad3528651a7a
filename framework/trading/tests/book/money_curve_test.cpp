// The daily money curve: points and days, the broker account, the stored
// curve of the web server, the upload queue, and the call-back's and the local
// matcher's hooks. Times are exchange time (UTC+8): 1717380000 is
// 2024-06-03 10:00, whose midnight is 1717344000.
#include <ctime>
#include <string>
#include <vector>

#include "trading/callback.h"
#include "trading/money_curve.h"
#include "trading/trade_sim.h"
#include "trading_fixture.h"

namespace {

// Checks how closed profit turns into points of a money curve, first on a TradeMoneyClass of the
// test's own and then on the trading manager's shared one. A point needs three things in order: a
// seed in the curve, a mark left by a closing fill, and an account update, which consumes the mark
// and stores base money plus closed profit less commission. Points are then read raw, folded into
// one value per day, or sent from the queue one per call. A fixed clock and a scripted fetch
// function stand in for system time and the web server, so exact times and request paths can be
// compared.
constexpr double kJune3 = 1717344000;  // 2024-06-03 00:00 +08:00
constexpr double kDay = 86400;
// Falls on 2024-06-02, the day before the first fills: a seed that counted as a day would show up
// as an extra first entry in the daily curve.
constexpr std::time_t kNow = 1717300000;

// The balance does not follow from profit and commission here, so a test that wants the two to
// agree in an upload record passes it itself.
TradeAccountInfo Account(double closeProfit, double commission, double time, double balance = 1000000) {
  TradeAccountInfo a;
  a.AccountID = "acct1";
  a.CloseProfit = closeProfit;
  a.Commission = commission;
  a.nUpdateTime = static_cast<std::int32_t>(time);
  a.Balance = balance;
  return a;
}

// Runs in the environment where points are both added and queued for upload. The fetch function
// logs each path and answers with whatever reply holds at that moment, so a test sets reply before
// the call.
class MoneyCurve : public ::testing::Test {
 protected:
  void SetUp() override {
    tradeEnv = ENV_REAL_SIM;
    money.SetClock([] { return kNow; });
    money.SetFetch([this](const std::string& path, std::string& answer) {
      paths.push_back(path);
      answer = reply;
    });
  }
  // tradeEnv is global, so it must not leak into the tests that run afterwards.
  void TearDown() override { tradeEnv = ENV_HIS_SIM; }
  // Plain pairs compare with == and are printed by gtest when a check fails. Money comes first,
  // then time.
  static std::vector<std::pair<double, double>> Pairs(const std::vector<MoneyPoint>& points) {
    std::vector<std::pair<double, double>> out;
    for (const MoneyPoint& p : points) out.emplace_back(p.money, p.time);
    return out;
  }
  using Pts = std::vector<std::pair<double, double>>;

  TradeMoneyClass money;
  std::string reply;
  std::vector<std::string> paths;
};

}  // namespace

// With base 0 a point is closed profit less commission: 500 - 20 = 480, 800 - 30 = 770, 900 - 40 =
// 860. Each point is a level taken from the account, not an increment on the point before.
TEST_F(MoneyCurve, TheFirstUpdateSeedsThenEachClosingFillAddsAPointAndTheDayKeepsTheLater) {
  money.AddMoneyPoint(Account(100, 5, 1717380000), true);  // empty curve: the seed only
  EXPECT_EQ(Pairs(money.Points()), (Pts{{0, kNow}}));
  money.MarkChanged();
  money.AddMoneyPoint(Account(500, 20, 1717380000, 1000480), true);
  money.AddMoneyPoint(Account(600, 20, 1717381000), true);  // no closing fill since: no point
  money.MarkChanged();
  money.AddMoneyPoint(Account(800, 30, 1717390000, 1000770), true);
  money.MarkChanged();
  money.AddMoneyPoint(Account(900, 40, 1717390000 + kDay), false);  // next day, not uploaded
  EXPECT_FALSE(money.Changed());
  EXPECT_EQ(Pairs(money.Points()),
            (Pts{{0, kNow}, {480, 1717380000}, {770, 1717390000}, {860, 1717390000 + kDay}}));
  std::vector<MoneyPoint> days;
  money.GetMoneyCurve(days);
  // The fills at 1717380000 and 1717390000 share one midnight, so 770 replaces 480 there. The seed
  // of June 2 makes no day.
  EXPECT_EQ(Pairs(days), (Pts{{770, kJune3}, {860, kJune3 + kDay}}));
  // After the time come money, the balance twice, and money again. The 860 point is absent because
  // its update passed false.
  EXPECT_EQ(money.QueuedUploads(),
            (std::vector<std::string>{"acct1|4|2|1717380000.00|480.000|1000480.000|1000480.000|480.000",
                                      "acct1|4|2|1717390000.00|770.000|1000770.000|1000770.000|770.000"}));
}

// The update still consumes the mark, so no old fill is left over to make a point later.
TEST_F(MoneyCurve, TheBrokerAccountAddsNoPoint) {
  tradeEnv = ENV_REAL;
  money.MarkChanged();
  money.AddMoneyPoint(Account(500, 20, 1717380000), true);
  EXPECT_TRUE(money.Points().empty());
  EXPECT_FALSE(money.Changed());
  EXPECT_TRUE(money.QueuedUploads().empty());
}

TEST_F(MoneyCurve, TheStoredCurveGivesPointsAtMidnightAndTheLastDaysMoneyAsBase) {
  reply = R"({"data":[{"time":"2024-06-01","amount":1000},{"time":"2024-06-02","amount":1200.5},)"
          R"({"time":"2024-06-03","amount":900}]})";
  // Cleared first, so the check below proves that the call itself set both.
  bRefreshMoneyCurve = bRefreshTradeList = false;
  // The & in the account must be escaped, or it would end the AppKey value in the query.
  money.GetRankDetail("acct&1");
  EXPECT_EQ(paths, (std::vector<std::string>{"LT/RankDetail.ashx?AppKey=acct%261&typec=%E8%B5%84%E9%87%91"}));
  EXPECT_TRUE(bRefreshMoneyCurve && bRefreshTradeList);
  const Pts stored{{1000, kJune3 - 2 * kDay}, {1200.5, kJune3 - kDay}, {900, kJune3}};
  EXPECT_EQ(Pairs(money.Points()), stored);
  // The last entry counts, not the highest: 900, although June 2 had 1200.5.
  EXPECT_EQ(money.BaseMoney(), 900);
  std::vector<MoneyPoint> days;
  money.GetMoneyCurve(days);
  EXPECT_EQ(Pairs(days), stored);
  // The next closing fill builds on the base money.
  money.MarkChanged();
  money.AddMoneyPoint(Account(300, 10, 1717390000), true);
  // 900 + 300 - 10.
  EXPECT_EQ(money.Points().back().money, 1190);

  // Another account's curve replaces every day of this one.
  reply = R"({"data":[{"time":"2024-05-20","amount":50}]})";
  money.GetRankDetail("acct2");
  money.GetMoneyCurve(days);
  EXPECT_EQ(Pairs(days), (Pts{{50, kJune3 - 14 * kDay}}));

  // A reply that is no JSON: the seed only, base 0; the windows keep what they show.
  for (const char* broken : {"<html>busy</html>", "", R"({"data":"x"})"}) {
    reply = broken;
    money.GetRankDetail("acct1");
    EXPECT_EQ(Pairs(money.Points()), (Pts{{0, kNow}})) << broken;
    EXPECT_EQ(money.BaseMoney(), 0) << broken;
    // A value no curve here holds. It survives because GetMoneyCurve leaves the caller's vector
    // untouched when there is no day to give.
    std::vector<MoneyPoint> shown{{7, 7}};
    money.GetMoneyCurve(shown);
    EXPECT_EQ(Pairs(shown), (Pts{{7, 7}})) << broken;
  }
}

TEST_F(MoneyCurve, AResetForgetsPointsMarkAndUploadsAndAnEmptyClockIsTheSystems) {
  money.SetMoneyCurve({{1000, kJune3}});
  money.MarkChanged();
  money.AddMoneyPoint(Account(200, 10, 1717380000), true);
  // The update above consumed the first mark; without a new one the check of Changed() after Reset
  // would prove nothing.
  money.MarkChanged();
  ASSERT_EQ(money.QueuedUploads().size(), 1u);
  money.Reset();
  EXPECT_TRUE(money.Points().empty());
  EXPECT_EQ(money.BaseMoney(), 0);
  EXPECT_FALSE(money.Changed());
  EXPECT_TRUE(money.QueuedUploads().empty());
  std::vector<MoneyPoint> shown{{7, 7}};
  money.GetMoneyCurve(shown);  // no day left
  EXPECT_EQ(Pairs(shown), (Pts{{7, 7}}));
  money.AddMoneyPoint(Account(300, 10, 1717390000), true);  // seeds again at the test clock
  EXPECT_EQ(Pairs(money.Points()), (Pts{{0, kNow}}));

  // A null clock brings back system time. Reading the time before and after brackets the seed even
  // if a second ticks over in between.
  money.SetClock(nullptr);
  const auto before = std::time(nullptr);
  money.SetMoneyCurve({});
  const auto after = std::time(nullptr);
  ASSERT_EQ(money.Points().size(), 1u);
  EXPECT_GE(money.Points()[0].time, before);
  EXPECT_LE(money.Points()[0].time, after);
}

TEST_F(MoneyCurve, EachQueuedPointIsSentOnceWhateverTheReply) {
  // Only seeds the curve. Without it the first marked update below would be spent on the seed and
  // a single record would be queued.
  money.AddMoneyPoint(Account(0, 0, 0), true);
  for (double profit : {100.0, 200.0}) {
    money.MarkChanged();
    // Both points carry the same time and still get a record each.
    money.AddMoneyPoint(Account(profit, 0, 1717380000), true);
  }
  reply = "0";
  // Takes the oldest record off the queue and sends it; the separators are escaped as %7C in the
  // path.
  money.SendProfitLossToServer();
  reply = "1";
  money.SendProfitLossToServer();
  money.SendProfitLossToServer();  // nothing left
  EXPECT_EQ(paths,
            (std::vector<std::string>{
                "trade/RecOrderMA.ashx?data=acct1%7C4%7C2%7C1717380000.00%7C100.000%7C1000000.000%7C1000000.000%7C100.000",
                "trade/RecOrderMA.ashx?data=acct1%7C4%7C2%7C1717380000.00%7C200.000%7C1000000.000%7C1000000.000%7C200.000"}));
  EXPECT_TRUE(money.QueuedUploads().empty());
}

namespace {

// The trading manager's curve fed by the broker call-back and the local matcher.
class MoneyCurveHooks : public OrderTest {
 protected:
  // The clock comes before SetMoneyCurve({}), which writes the seed with the clock it finds.
  void SetUp() override {
    OrderTest::SetUp();
    tradeEnv = ENV_REAL_SIM;
    Curve().SetClock([] { return kNow; });
    Curve().SetMoneyCurve({});
    Trade_InstallLocalMatcher();
    Trade_GetTradeSim().SetMillisecondClock(nullptr);
    Trade_GetTradeSim().Reset(1000000);
  }
  // The manager and the matcher outlive the test, so capital, recorder and clock are taken back
  // here.
  void TearDown() override {
    Trade_GetTradeSim().Reset(0);
    Trade_GetTradeSim().SetAccountRecorder(nullptr);
    Curve().SetClock(nullptr);
    OrderTest::TearDown();
  }
  static TradeMoneyClass& Curve() { return Trade_GetPolicyTrade().Money(); }
  // Places a one-lot order, then a tick whose ask (for a buy) or bid (for a sell) equals the
  // limit. A failed ASSERT leaves only this helper, not the calling test.
  static void Fill(int direction, double price, double bid, double ask) {
    TradeVar order;
    order.strCode = "rb2505";
    order.tradeDirection = direction;
    order.vol = 1;
    order.price = price;
    order.dQuoteTime = 1717380000;
    ASSERT_TRUE(Trade_GetTradeSim().SimEntrust(order));
    // One minute after the order's quote time; the curve's point carries this tick's time, not the
    // order's.
    Trade_GetTradeSim().PushTick(MakeQuote("rb2505", 1717380060, price, bid, ask));
    ASSERT_FALSE(Trade_GetTradeSim().HasWaitingOrders("rb2505"));
  }
};

}  // namespace

TEST_F(MoneyCurveHooks, TheLocalMatchersClosingFillAddsAnUploadedPoint) {
  Fill(LONG_BUY, 3500, 3499, 3500);
  EXPECT_EQ(Curve().Points().size(), 1u);  // the seed: an opening adds none
  Fill(LONG_SELL, 3510, 3510, 3511);
  const auto points = Curve().Points();
  ASSERT_EQ(points.size(), 2u);
  const TradeAccountInfo account = Trade_GetTradeSim().GetAccount();
  EXPECT_EQ(account.CloseProfit, 100);  // 10 points of 10 tons
  EXPECT_DOUBLE_EQ(points[1].money, 100 - account.Commission);
  EXPECT_EQ(points[1].time, 1717380060);
  EXPECT_EQ(Curve().QueuedUploads().size(), 1u);
}

// The first playback closes at (3520 - 3500) x 10 = 200 before commission. Any of that, or of its
// capital, left after the second reset would shift the exact figures below.
TEST_F(MoneyCurveHooks, AResetEmptiesTheCurveSoASecondPlaybackStartsAtItsOwnCapital) {
  tradeEnv = ENV_HIS_SIM;
  Trade_ResetPlaybackTrading(1000000);
  Fill(LONG_BUY, 3500, 3499, 3500);
  Fill(LONG_SELL, 3520, 3520, 3521);
  ASSERT_EQ(Curve().Points().size(), 2u);

  Trade_ResetPlaybackTrading(500000);
  const auto seed = Curve().Points();
  ASSERT_EQ(seed.size(), 1u) << "only the seed of the new account";
  EXPECT_EQ(seed[0].money, 0);
  EXPECT_EQ(seed[0].time, kNow);
  std::vector<MoneyPoint> days;
  Curve().GetMoneyCurve(days);
  EXPECT_TRUE(days.empty());
  EXPECT_DOUBLE_EQ(Trade_GetPolicyTrade().GetAccount().Balance, 500000);
  EXPECT_DOUBLE_EQ(Trade_GetPolicyTrade().GetAccount().PreBalance, 500000);

  // The second playback's points are its own: one lot closed 10 points down.
  Fill(LONG_BUY, 3500, 3499, 3500);
  Fill(LONG_SELL, 3490, 3490, 3491);
  const TradeAccountInfo account = Trade_GetTradeSim().GetAccount();
  EXPECT_DOUBLE_EQ(account.CloseProfit, -10 * 10);
  const auto points = Curve().Points();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[1].money, -10 * 10 - account.Commission);
  Curve().GetMoneyCurve(days);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_DOUBLE_EQ(days[0].money, -10 * 10 - account.Commission);
  EXPECT_DOUBLE_EQ(account.Balance, 500000 - 10 * 10 - account.Commission);
}

TEST_F(MoneyCurveHooks, AResetKeepsPointsQueuedForUpload) {
  Fill(LONG_BUY, 3500, 3499, 3500);
  Fill(LONG_SELL, 3510, 3510, 3511);  // the live simulated account: uploaded
  ASSERT_EQ(Curve().QueuedUploads().size(), 1u);
  // Resetting the matcher drops the closed point but keeps its record, whereas the curve's own
  // Reset() empties the queue too.
  Trade_GetTradeSim().Reset(1000000);
  EXPECT_EQ(Curve().QueuedUploads().size(), 1u);
  EXPECT_EQ(Curve().Points().size(), 1u);
}

// Buys open and sells close on both sides, so the last two cases mark the curve. The mark only
// waits: the point appears with the account reply that follows.
TEST_F(MoneyCurveHooks, AClosingFillReplyMarksTheCurveAndTheAccountReplyAddsThePoint) {
  Curve().AddMoneyPoint(Account(0, 0, 0), false);  // past the seed
  struct Case {
    int direction;
    bool marks;
  };
  for (const Case& c : {Case{LONG_BUY, false}, Case{SHORT_BUY, false}, Case{LONG_SELL, true}, Case{SHORT_SELL, true}}) {
    TradeRspMsg fill;
    fill.rspMsgType = MSG_TRADER;
    fill.strCode = "rb2505";
    fill.direction = c.direction;
    fill.tradedVolume = fill.realTradeVolume = 1;
    Trade_CallBack(fill);
    EXPECT_EQ(Curve().Changed(), c.marks) << c.direction;
    const std::size_t before = Curve().Points().size();
    TradeAccountInfo account = Account(200, 10, 1717380000);
    TradeRspMsg answer;
    answer.rspMsgType = MSG_QRY_ACCOUNT;
    // Points at the local above, which therefore has to live until the call-back returns.
    answer.pData = &account;
    Trade_CallBack(answer);
    EXPECT_EQ(Curve().Points().size(), before + (c.marks ? 1 : 0)) << c.direction;
    EXPECT_FALSE(Curve().Changed());
  }
  // 200 - 10 on base 0. The two closing cases give equal points, and both are kept and queued.
  EXPECT_EQ(Curve().Points().back().money, 190);
  EXPECT_EQ(Curve().QueuedUploads().size(), 2u);
}
