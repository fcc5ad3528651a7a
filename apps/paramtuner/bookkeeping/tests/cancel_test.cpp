// Cancels and re-sends of filed orders.
#include <gtest/gtest.h>

#include "bk_fixture.h"

using namespace bookkeeping;
using bktest::Desk;

namespace {

// Files a working order (entrusted, nothing traded) and returns its reference.
int WorkingOrder(Desk& desk, int direction, int vol, double price, int addPrice = 0) {
  TradeVar v = desk.Request("rb2605", direction, vol, price);
  v.addPrice = addPrice;
  EXPECT_EQ(desk.layer.TradeOrder(v), BK_OK) << v.strMemo;
  desk.layer.Book().OnEntrust(v.orderRef, "S" + std::to_string(v.orderRef), "2026-03-02 09:01:00", direction, price);
  return v.orderRef;
}

}  // namespace

TEST(BkCancel, RealAccountCancels) {
  Desk desk(ENV_REAL);
  desk.Quote("rb2605", 3500, 3499, 3501);
  // Never reached the exchange: cancelled here, nothing sent.
  const int local = WorkingOrder(desk, DIR_LONG_OPEN, 1, 3500);
  desk.layer.TakeCommands();
  EXPECT_EQ(desk.layer.Trade_OrderCancel(local, "无"), BK_OK);
  EXPECT_EQ(desk.layer.Book().GetTradeListObj(ENV_REAL, local, {})->tradeStatus, ST_CANCELLED);
  EXPECT_TRUE(desk.layer.TakeCommands().empty());

  // A working order: one cancel command; a second cancel is refused.
  const int working = WorkingOrder(desk, DIR_LONG_OPEN, 3, 3500);
  desk.layer.TakeCommands();
  EXPECT_EQ(desk.layer.Trade_OrderCancel(working, "0001"), BK_OK);
  EXPECT_EQ(desk.layer.Trade_OrderCancel(working, "0001"), BK_CANCEL_SENT);
  const auto commands = desk.layer.TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].commandType, COMMAND_CANCEL_ORDER);
  EXPECT_EQ(commands[0].strOrderSysID, "0001");
  EXPECT_EQ(commands[0].orderRef, working);
  EXPECT_EQ(commands[0].strCode, "rb2605");
  EXPECT_EQ(commands[0].strExchangeId, "SHFE");
  const auto order = desk.layer.Book().GetTradeListObj(ENV_REAL, working, {});
  EXPECT_EQ(order->nCancelState, 2);
  EXPECT_EQ(order->CancelVolume, 3);
  EXPECT_EQ(order->tradeStatus, ST_ENTRUSTED);  // until the broker confirms

  // A traded order, or an unknown one: nothing is sent.
  const int traded = WorkingOrder(desk, DIR_LONG_OPEN, 1, 3500);
  desk.layer.Book().CreateTradeId(3500, traded, 1, "2026-03-02 09:02:00", "T", 3500);
  desk.layer.TakeCommands();
  EXPECT_EQ(desk.layer.Trade_OrderCancel(traded, "0002"), BK_OK);
  EXPECT_EQ(desk.layer.Trade_OrderCancel(999, "0003"), BK_OK);
  EXPECT_TRUE(desk.layer.TakeCommands().empty());
}

TEST(BkCancel, SimulatedCancelAndReSend) {
  Desk desk(ENV_REAL_SIM);
  desk.Quote("rb2605", 3500, 3500, 3501);
  // Re-sends start from the bid, moved by the order's ticks (3 when it had none).
  const struct { int direction; int addPrice; double expected; } cases[] = {
      {DIR_SHORT_OPEN, 0, 3497}, {DIR_LONG_OPEN, 2, 3502}, {DIR_LONG_OPEN, 0, 3503}};
  for (const auto& c : cases) {
    const int ref = WorkingOrder(desk, c.direction, 2, 3400, c.addPrice);
    TradeVar sent = desk.Request("rb2605", c.direction, 2, 3400);
    sent.orderRef = ref;
    desk.layer.VarManager(ENV_REAL_SIM).AddSentVar(sent);
    desk.layer.SetReSendMark(ref, 7);
    desk.layer.Book().SetCancelState(ref, 3);
    EXPECT_EQ(desk.layer.Trade_OrderCancel(ref, "X"), BK_OK);
    EXPECT_EQ(desk.layer.Book().GetTradeListObj(ENV_REAL_SIM, ref, {})->tradeStatus, ST_CANCELLED);
    const auto last = desk.layer.Book().Orders(ENV_REAL_SIM).back();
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
  desk.layer.Book().CreateTradeId(3400, done, 1, "2026-03-02 09:02:00", "T", 3400);
  EXPECT_EQ(desk.layer.Trade_ReOrder(done), 0);
  EXPECT_EQ(desk.layer.Trade_ReOrder(999), 0);
}
