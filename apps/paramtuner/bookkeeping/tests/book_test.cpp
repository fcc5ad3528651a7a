// The layer's records, code tables and order book.
#include <gtest/gtest.h>

#include <ctime>

#include "bk_fixture.h"

using namespace bookkeeping;
using bktest::Book;

// Pins the starting values and code tables that other code compares by number, so a renumbered
// constant or changed text shows up here.
TEST(BkBook, FreshRecordsAndTables) {
  const TradeListClass o;
  EXPECT_EQ(o.strGuid.size(), 32u);
  EXPECT_EQ(o.orderRef, -1);
  EXPECT_EQ(o.bOpenedToday, 1);
  EXPECT_EQ(o.bCloseToday, 1);
  EXPECT_EQ(o.nCancelState, 0);
  // Each new record draws its own id; two alike would make lookups by id ambiguous.
  EXPECT_NE(TradeListClass().strGuid, o.strGuid);

  const TradeVar v = MakeTradeVar();
  EXPECT_EQ(v.conditionType, 13);
  EXPECT_EQ(v.trade_price_type, 2);
  EXPECT_EQ(v.drawOrderType, 9);
  EXPECT_EQ(v.orderRef, -1);
  EXPECT_TRUE(v.bIsValid);
  // Creation time is the current time in seconds; the tolerance of 5 allows for a slow run.
  EXPECT_NEAR(v.createTime, static_cast<double>(std::time(nullptr)), 5);

  // Result texts: the refusals have their texts, 13 (accepted) is empty and
  // writing it empties the memo.
  const struct { int code; const char* text; } results[] = {
      {0, "没有足够的持仓单"}, {2, "交易环境错误,没有此环境"}, {3, "下单手数为0或小于0,请确认."},
      {7, "开仓资金不足,请确认!"}, {12, "风控限制,不允许开仓,请联系管理员!"}, {13, ""}, {14, ""}, {-1, ""}};
  for (const auto& r : results) EXPECT_STREQ(TradeResultText(r.code), r.text) << r.code;
  TradeVar memo;
  memo.strMemo = "old";
  // SetResult returns the code it was given and overwrites the memo, here with the empty text of
  // an accepted order.
  EXPECT_EQ(SetResult(memo, BK_OK), 13);
  EXPECT_TRUE(memo.strMemo.empty());

  EXPECT_STREQ(DirectionName(1), "开空");
  EXPECT_STREQ(DirectionName(4), "平多");
  EXPECT_STREQ(DirectionName(7), "");
  EXPECT_STREQ(ConditionKindName(11), "反手条件单");
  EXPECT_STREQ(ConditionKindName(13), "");
  EXPECT_STREQ(ConditionKindName(14), "无效");

  // "反手" and "反手女" share 11; 12 has no name.
  EXPECT_EQ(OrderSoundIndex("反手"), 11);
  EXPECT_EQ(OrderSoundIndex("反手女"), 11);
  EXPECT_EQ(OrderSoundIndex("做多"), 13);
  EXPECT_EQ(OrderSoundIndex("挂单"), 2);
  EXPECT_EQ(OrderSoundIndex("无此声音"), -1);
  for (const char* name : {"下单", "下单错误", "挂单", "成交", "止损", "止盈", "开多", "开空", "平多", "平空", "反手男",
                           "反手女", "做多", "做空", "反手"})
    EXPECT_NE(OrderSoundIndex(name), 12) << name;
}

// Refusals are checked by exact code, since File folds the code into its return value as -code -
// 100.
TEST(BkBook, FilingRefusalsByEnvironmentFundsAndPosition) {
  Book book;
  EXPECT_EQ(book.File("rb2605", DIR_LONG_OPEN, 1, 3500), 1);
  EXPECT_EQ(book.File("rb2605", DIR_SHORT_OPEN, 1, 3500), 2);
  // Long and short orders draw from one counter, so two filings leave 3 as the next reference.
  EXPECT_EQ(book.manager.Totals(ENV_HIS_SIM).nextOrderRef, 3);

  // With no money an opening plain order is refused in the simulated
  // environments; the real account is not checked here.
  const struct { int env; int result; } funds[] = {{ENV_HIS_SIM, BK_NO_FUNDS}, {ENV_REAL_SIM, BK_NO_FUNDS}, {ENV_REAL, BK_OK}};
  for (const auto& f : funds) {
    Book poor(f.env);
    poor.manager.SetMoney(f.env, 0, 0, 0);
    // Built by hand instead of through File, because the memo written into the request is checked
    // too.
    TradeVar v = MakeTradeVar();
    v.strCode = "rb2605";
    v.tradeDirection = DIR_LONG_OPEN;
    v.vol = 1;
    v.price = 3500;
    EXPECT_EQ(poor.manager.AddData(v), f.result) << f.env;
    EXPECT_EQ(v.strMemo, TradeResultText(f.result)) << f.env;
    // A refused order must leave no trace in the list.
    EXPECT_EQ(poor.manager.Orders(f.env).size(), f.result == BK_OK ? 1u : 0u) << f.env;
  }
  // Money just above the margin (3500 x 10 x 0.1 = 3500) files; equal does not.
  {
    Book edge;
    edge.manager.SetMoney(ENV_HIS_SIM, 3500, 0, 0);
    EXPECT_EQ(edge.File("rb2605", DIR_LONG_OPEN, 1, 3500), -BK_NO_FUNDS - 100);
    edge.manager.SetMoney(ENV_HIS_SIM, 3500.01, 0, 0);
    // The reference is 1 although an order was refused just before: a refusal uses up no number.
    EXPECT_EQ(edge.File("rb2605", DIR_LONG_OPEN, 1, 3500), 1);
  }

  Book closing;
  // Nothing was ever opened, so there is no pair of sides at all. After the two lots below, the
  // pair exists and the refusal changes: closing 3 of 2 long lots, or 1 of 0 short lots, is a lack
  // of volume and not a missing position.
  EXPECT_EQ(closing.File("rb2605", DIR_LONG_CLOSE, 1, 3500), -BK_NO_POSITION - 100);
  closing.Trade("rb2605", DIR_LONG_OPEN, 2, 3500);
  EXPECT_EQ(closing.File("rb2605", DIR_LONG_CLOSE, 3, 3500), -BK_NO_ENOUGH_POSITION - 100);
  EXPECT_EQ(closing.File("rb2605", DIR_SHORT_CLOSE, 1, 3500), -BK_NO_ENOUGH_POSITION - 100);

  Book none(ENV_NONE);
  TradeVar v = MakeTradeVar();
  v.strCode = "rb2605";
  v.tradeDirection = DIR_LONG_OPEN;
  v.vol = 1;
  EXPECT_EQ(none.manager.AddData(v), BK_NO_ENV);
  EXPECT_EQ(v.strMemo, "交易环境错误,没有此环境");
}

// Follows one long position of 4 lots through an opening, a cancelled close and a close filled in
// two parts; each step relies on the volumes left by the one before.
TEST(BkBook, OrderLifeAndClosableVolume) {
  Book book;
  book.switches.sound = true;
  // The first opening fill of a contract creates its pair of sides.
  const int open = book.Trade("rb2605", DIR_LONG_OPEN, 4, 3500);
  // With an empty id the order is looked up by its reference.
  auto order = book.manager.GetTradeListObj(ENV_HIS_SIM, open, {});
  ASSERT_TRUE(order);
  EXPECT_EQ(order->tradeStatus, ST_TRADED);
  EXPECT_EQ(order->m_tradeVar.strCodeChName, "名rb2605");
  EXPECT_EQ(book.sounds.played, (std::vector<int>{2, 3}));  // entrusted, traded
  ASSERT_EQ(book.saved.size(), 1u);
  EXPECT_EQ(book.saved[0].TradedVolume, 4);
  EXPECT_EQ(book.Side("rb2605", 0).canUseVol, 4);
  // The short side exists with its direction set, although no short order was filed.
  EXPECT_EQ(book.Side("rb2605", 1).direction, DIR_SHORT_OPEN);

  // A second fill report of a traded order changes nothing.
  EXPECT_TRUE(book.manager.CreateTradeId(3600, open, 4, "2026-03-02 09:02:00", "T9", 3600));
  EXPECT_EQ(book.manager.Fills(ENV_HIS_SIM).size(), 1u);
  EXPECT_EQ(book.manager.GetTradeListObj(ENV_HIS_SIM, open, {})->price, 3500);

  // A closing order takes its volume from the closable volume when filed and
  // gives it back when cancelled.
  const int close = book.File("rb2605", DIR_LONG_CLOSE, 3, 3510);
  // Filing alone reserves the lots: 4 held less 3 being closed leaves 1, before any fill.
  EXPECT_EQ(book.Side("rb2605", 0).canUseVol, 1);
  EXPECT_EQ(book.manager.QueryCodePositionData("rb2605", DIR_LONG_CLOSE), 1);
  book.manager.OrderCancel(close);
  EXPECT_EQ(book.Side("rb2605", 0).canUseVol, 4);
  book.manager.OrderCancel(close);  // no longer working: nothing changes
  // A second release would make 7 closable lots out of a position of 4.
  EXPECT_EQ(book.Side("rb2605", 0).canUseVol, 4);
  order = book.manager.GetTradeListObj(ENV_HIS_SIM, close, {});
  EXPECT_EQ(order->tradeStatus, ST_CANCELLED);
  EXPECT_EQ(order->CancelVolume, 3);

  // A partial fill leaves the order in status 2 with the rest working; the
  // last fill ends it in 3.
  const int part = book.File("rb2605", DIR_LONG_CLOSE, 3, 3510);
  book.manager.OnEntrust(part, "R", "2026-03-02 09:03:00", DIR_LONG_CLOSE, 3510);
  book.manager.CreateTradeId(3510, part, 1, "2026-03-02 09:03:01", "TA", 3510);
  order = book.manager.GetTradeListObj(ENV_HIS_SIM, part, {});
  EXPECT_EQ(order->tradeStatus, ST_PART_TRADED);
  // 3 lots ordered less 1 filled leaves 2 working.
  EXPECT_EQ(order->SurplusVolume, 2);
  book.manager.CreateTradeId(3510, part, 2, "2026-03-02 09:03:02", "TB", 3510);
  order = book.manager.GetTradeListObj(ENV_HIS_SIM, part, {});
  EXPECT_EQ(order->tradeStatus, ST_TRADED);
  EXPECT_EQ(order->TradedVolume, 3);
  // The position itself shrinks with the fills, 4 - 1 - 2 = 1, whereas the closable volume already
  // fell at filing.
  EXPECT_EQ(book.Side("rb2605", 0).vol, 1);

  // Reports for an unknown reference are refused.
  EXPECT_FALSE(book.manager.OnEntrust(99, "R", "", DIR_LONG_OPEN, 1));
  EXPECT_FALSE(book.manager.CreateTradeId(1, 99, 1, "", "", 1));
}

// Covers an order found by its own id until it is entrusted, then the volume queries and the
// readiness flags.
TEST(BkBook, UniqueIdOrdersDrawnOrdersAndQueries) {
  Book book;
  TradeVar v = MakeTradeVar();
  v.strCode = "rb2605";
  v.tradeDirection = DIR_LONG_OPEN;
  v.vol = 1;
  v.price = 3500;
  v.tradeListType = 1;
  v.drawOrderType = 1;
  v.conditionType = 1;
  ASSERT_EQ(book.manager.AddData(v), BK_OK);
  // Reference -1 makes the id the search key. The order already has a reference as well, which the
  // entrust report below needs.
  auto byId = book.manager.GetTradeListObj(ENV_HIS_SIM, -1, v.strGuid);
  ASSERT_TRUE(byId);
  EXPECT_EQ(byId->tradeStatus, ST_FILED_BY_ID);
  EXPECT_EQ(byId->orderRef, v.orderRef);
  EXPECT_EQ(book.manager.DrawOrders("rb2605", DIR_LONG_OPEN).count(v.strGuid), 1u);
  book.manager.OnEntrust(v.orderRef, "R1", "2026-03-02 09:00:00", DIR_LONG_OPEN, 3500);
  // Entrusting moves the order: the id no longer finds it and the reference does.
  EXPECT_FALSE(book.manager.GetTradeListObj(ENV_HIS_SIM, -1, v.strGuid));
  EXPECT_EQ(book.manager.GetTradeListObj(ENV_HIS_SIM, v.orderRef, {})->tradeStatus, ST_ENTRUSTED);

  // Closable volume of both sides together for direction 0.
  book.Trade("cu2605", DIR_LONG_OPEN, 2, 70000);
  book.Trade("cu2605", DIR_SHORT_OPEN, 3, 70000);
  // 2 long and 3 short lots are added, not netted, so the answer is 5 and not 1.
  EXPECT_EQ(book.manager.QueryCodePositionData("cu2605", 0), 5);
  EXPECT_EQ(book.manager.QueryCodePositionData("cu2605", DIR_SHORT_CLOSE), 3);
  // A contract the book does not know has 0 closable lots and is no error.
  EXPECT_EQ(book.manager.QueryCodePositionData("zn2605", 0), 0);

  EXPECT_FALSE(book.manager.IsPositionReady());
  book.manager.SetPositionReady(ENV_HIS_SIM, true);
  book.manager.SetPositionReady(ENV_REAL, true);
  EXPECT_TRUE(book.manager.IsPositionReady());
  book.manager.Reset();
  EXPECT_FALSE(book.manager.IsPositionReady());
  EXPECT_TRUE(book.manager.Orders(ENV_HIS_SIM).empty());
  // References start again at 1 after a reset. The opening order also passes the funds check, so
  // more than its margin of 3500 is still available.
  EXPECT_EQ(book.File("rb2605", DIR_LONG_OPEN, 1, 3500), 1);
}

// One book is traded in two environments by switching env between the trades, so anything cleared
// too widely would show in the second one.
TEST(BkBook, ClearingAnEnvironmentLeavesTheOthers) {
  Book real(ENV_REAL);
  real.Trade("rb2605", DIR_LONG_OPEN, 2, 3500);
  real.switches.env = ENV_HIS_SIM;
  real.Trade("rb2605", DIR_LONG_OPEN, 1, 3500);
  // The trades may have raised these flags already; zeroing them makes the checks below prove that
  // ClearEnvData set them.
  for (auto& flag : real.switches.changed) flag = 0;
  real.manager.ClearEnvData(ENV_REAL);
  EXPECT_TRUE(real.manager.Orders(ENV_REAL).empty());
  EXPECT_TRUE(real.manager.Fills(ENV_REAL).empty());
  EXPECT_TRUE(real.manager.Positions(ENV_REAL).empty());
  EXPECT_EQ(real.manager.Totals(ENV_REAL).nextOrderRef, 1);
  // The constructor had set 1e9 here, so clearing drops the money too, and an environment has to
  // be given money again before its funds are used.
  EXPECT_EQ(real.manager.Totals(ENV_REAL).totalMoney, 0);
  EXPECT_EQ(real.manager.Fills(ENV_HIS_SIM).size(), 1u);
  EXPECT_EQ(real.switches.changed[1], 1);
  EXPECT_EQ(real.switches.changed[3], 1);
  // A number outside the environments is ignored rather than used as an index.
  real.manager.ClearEnvData(7);  // no such environment: nothing
  EXPECT_EQ(real.manager.Fills(ENV_HIS_SIM).size(), 1u);
}
