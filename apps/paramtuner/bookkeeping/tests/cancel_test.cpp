// Cancels and re-sends of filed orders.
#include <gtest/gtest.h>

#include <json/json.h>

#include "bk_fixture.h"

using namespace bookkeeping;
using bktest::Desk;

namespace {

// Files a working order (entrusted, nothing traded) and returns its reference.
int WorkingOrder(Desk& desk, int direction, int vol, double price, int addPrice = 0) {
  // TradeOrder writes the new reference into the request itself, which is why v is a named
  // variable and v.orderRef is read only after the call. The slip ticks have to be set before it,
  // as they are part of what gets filed.
  TradeVar v = desk.Request("rb2605", direction, vol, price);
  v.addPrice = addPrice;
  // EXPECT rather than ASSERT, because this helper returns a value and the ASSERT macros can only
  // be used in functions returning void. The memo is streamed since a refusal leaves its reason
  // there.
  EXPECT_EQ(desk.layer.TradeOrder(v), BK_OK) << v.strMemo;
  // The system number is built from the reference, so reference 5 becomes "S5" and two orders of
  // one desk cannot share a number.
  desk.layer.Book().OnEntrust(v.orderRef, "S" + std::to_string(v.orderRef), "2026-03-02 09:01:00", direction, price);
  return v.orderRef;
}

}  // namespace

TEST(BkCancel, RealAccountCancels) {
  Desk desk(ENV_REAL);
  desk.Quote("rb2605", 3500, 3499, 3501);
  // Never reached the exchange: cancelled here, nothing sent.
  const int local = WorkingOrder(desk, DIR_LONG_OPEN, 1, 3500);
  // Filing on the real account queues a send command. It is drained here so that the empty check
  // after the cancel speaks about the cancel alone.
  desk.layer.TakeCommands();
  // The number passed to the cancel decides the path, not the order's status: this order is
  // entrusted just like the next one, but "无" (none) in place of a system number makes the layer
  // close it in its own book.
  EXPECT_EQ(desk.layer.Trade_OrderCancel(local, "无"), BK_OK);
  EXPECT_EQ(desk.layer.Book().GetTradeListObj(ENV_REAL, local, {})->tradeStatus, ST_CANCELLED);
  EXPECT_TRUE(desk.layer.TakeCommands().empty());

  // A working order: one cancel command; a second cancel is refused.
  const int working = WorkingOrder(desk, DIR_LONG_OPEN, 3, 3500);
  desk.layer.TakeCommands();
  EXPECT_EQ(desk.layer.Trade_OrderCancel(working, "0001"), BK_OK);
  EXPECT_EQ(desk.layer.Trade_OrderCancel(working, "0001"), BK_CANCEL_SENT);
  // One take covers both cancels, so a size of 1 also shows that the refused second cancel queued
  // nothing.
  const auto commands = desk.layer.TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].commandType, COMMAND_CANCEL_ORDER);
  EXPECT_EQ(commands[0].strOrderSysID, "0001");
  EXPECT_EQ(commands[0].orderRef, working);
  EXPECT_EQ(commands[0].strCode, "rb2605");
  EXPECT_EQ(commands[0].strExchangeId, "SHFE");
  const auto order = desk.layer.Book().GetTradeListObj(ENV_REAL, working, {});
  EXPECT_EQ(order->nCancelState, 2);
  // Nothing has traded, so the volume to cancel is the order's full 3 hands.
  EXPECT_EQ(order->CancelVolume, 3);
  EXPECT_EQ(order->tradeStatus, ST_ENTRUSTED);  // until the broker confirms

  // A traded order, or an unknown one: nothing is sent.
  const int traded = WorkingOrder(desk, DIR_LONG_OPEN, 1, 3500);
  // A fill of 1 hand completes this 1-hand order, which leaves nothing to cancel.
  desk.layer.Book().CreateTradeId(3500, traded, 1, "2026-03-02 09:02:00", "T", 3500);
  desk.layer.TakeCommands();
  // Both calls answer BK_OK although nothing goes out, so the result alone cannot tell a sent
  // cancel from one with nothing to do. The empty command queue does.
  EXPECT_EQ(desk.layer.Trade_OrderCancel(traded, "0002"), BK_OK);
  EXPECT_EQ(desk.layer.Trade_OrderCancel(999, "0003"), BK_OK);
  EXPECT_TRUE(desk.layer.TakeCommands().empty());
}

TEST(BkCancel, SimulatedCancelAndReSend) {
  Desk desk(ENV_REAL_SIM);
  // The bid is 3500 and the ask 3501, so the base price can be told apart: a buy moved by 2 ticks
  // gives 3502 from the bid but would give 3503 from the ask. The orders themselves are filed at
  // 3400, far from both.
  desk.Quote("rb2605", 3500, 3500, 3501);
  // Re-sends start from the bid, moved by the order's ticks (3 when it had none).
  const struct { int direction; int addPrice; double expected; } cases[] = {
      {DIR_SHORT_OPEN, 0, 3497}, {DIR_LONG_OPEN, 2, 3502}, {DIR_LONG_OPEN, 0, 3503}};
  for (const auto& c : cases) {
    const int ref = WorkingOrder(desk, c.direction, 2, 3400, c.addPrice);
    // This copy carries the old reference but not the case's ticks. The 2 ticks behind 3502
    // therefore have to come from the order that WorkingOrder filed.
    TradeVar sent = desk.Request("rb2605", c.direction, 2, 3400);
    sent.orderRef = ref;
    desk.layer.VarManager(ENV_REAL_SIM).AddSentVar(sent);
    // The mark is what turns the cancel into a re-send. The plain order further down has none, and
    // its cancel files nothing.
    desk.layer.SetReSendMark(ref, 7);
    desk.layer.Book().SetCancelState(ref, 3);
    EXPECT_EQ(desk.layer.Trade_OrderCancel(ref, "X"), BK_OK);
    EXPECT_EQ(desk.layer.Book().GetTradeListObj(ENV_REAL_SIM, ref, {})->tradeStatus, ST_CANCELLED);
    const auto last = desk.layer.Book().Orders(ENV_REAL_SIM).back();
    // A different reference at the end of the book means that a new order was filed. The checks
    // below describe that new order, so they make no sense if this one fails.
    ASSERT_NE(last.orderRef, ref) << c.expected;
    EXPECT_EQ(last.m_tradeVar.tradeDirection, c.direction);
    EXPECT_EQ(last.OrderVolume, 2);
    EXPECT_DOUBLE_EQ(last.m_tradeVar.price, c.expected);
  }
  // Without a re-send mark a cancel sends nothing new.
  const int plain = WorkingOrder(desk, DIR_LONG_OPEN, 1, 3400);
  const size_t before = desk.layer.Book().Orders(ENV_REAL_SIM).size();
  EXPECT_EQ(desk.layer.Trade_OrderCancel(plain, "X"), BK_OK);
  EXPECT_EQ(desk.layer.Book().Orders(ENV_REAL_SIM).size(), before);
  // Nothing left to re-send, or an unknown order: 0.
  const int done = WorkingOrder(desk, DIR_LONG_OPEN, 1, 3400);
  // Filled completely, so no volume remains for a new order and Trade_ReOrder answers 0.
  desk.layer.Book().CreateTradeId(3400, done, 1, "2026-03-02 09:02:00", "T", 3400);
  EXPECT_EQ(desk.layer.Trade_ReOrder(done), 0);
  EXPECT_EQ(desk.layer.Trade_ReOrder(999), 0);
}

TEST(BkCancel, SavingTrades) {
  Desk desk(ENV_REAL);
  // Captured by reference in the callback below, and declared before the layer so that it outlives
  // it.
  std::vector<std::string> stored;
  bookkeeping::EntryServices s = desk.EntryServices();
  s.dbSaveTrade = [&stored](const TradeListClass& f) {
    stored.push_back(f.strTradeNo);
    return true;
  };
  s.userId = [] { return std::string("u1"); };
  s.loginAccount = [] { return std::string("8001"); };
  // A second layer over the desk's book services, because the storing, user and account callbacks
  // have to be in place when it is built.
  Layer layer(desk.BookServices(), s);
  TradeListClass fill;
  fill.strCode = "rb2605";
  fill.m_tradeVar.tradeDirection = DIR_LONG_OPEN;
  fill.m_tradeVar.strMemo = "策略下单";
  fill.TradedVolume = 2;
  fill.price = 3500;
  fill.dCommision = 6;
  fill.strTradeNo = "T1";
  fill.strTradeTime = "2026-03-02 09:01:00";
  layer.Trade_SaveOneTradeRecord(fill);
  // From outside software (no memo): neither stored nor shown.
  TradeListClass outside = fill;
  outside.m_tradeVar.strMemo.clear();
  outside.strTradeNo = "T2";
  layer.Trade_SaveOneTradeRecord(outside);
  fill.strTradeNo = "T3";
  fill.price = 3510;
  layer.Trade_SaveOneTradeRecord(fill);
  EXPECT_EQ(stored, (std::vector<std::string>{"T1", "T3"}));
  const auto rows = layer.OrderList();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].strPrice, "3510.00");  // newest first
  EXPECT_EQ(rows[1].strOpenClose, "开多");
  const auto reports = layer.TakeReports();
  // Reports are taken oldest first, the reverse of the rows: reports[0] is the 3500 trade, while
  // rows[0] is the 3510 one.
  ASSERT_EQ(reports.size(), 2u);
  Json::Value report;
  ASSERT_TRUE(Json::Reader().parse(reports[0], report));
  EXPECT_EQ(report["strOp"].asString(), "策略下单");
  EXPECT_EQ(report["strCompany"].asString(), "");
  EXPECT_EQ(report["strQrxAccount"].asString(), "u1");
  EXPECT_EQ(report["strCtpAccount"].asString(), "8001");
  // Price and volume travel as text, the price with two decimals, but the direction stays an
  // integer.
  EXPECT_EQ(report["price"].asString(), "3500.00");
  EXPECT_EQ(report["vol"].asString(), "2");
  EXPECT_EQ(report["direct"].asInt(), DIR_LONG_OPEN);

  // Outside the real account nothing is shown or reported.
  desk.switches.env = ENV_REAL_SIM;
  // The layer follows the shared switch, so changing it on the desk is enough. The trade still
  // reaches the store callback, which makes three, while the rows stay at two and no report is
  // added.
  layer.Trade_SaveOneTradeRecord(fill);
  EXPECT_EQ(layer.OrderList().size(), 2u);
  EXPECT_TRUE(layer.TakeReports().empty());
  EXPECT_EQ(stored.size(), 3u);
}
