// The condition windows' orders at the broker account: the trading core in
// ENV_REAL logged in to simfront. A breakout (kind 2) is filed as its window
// builds it, and a two-sided exit (kind 4) on a long that filled first; later
// quotes that cross their prices go to the data step and to simfront; the
// breakout's opening buy and the exit's closing sell reach simfront and
// fill, and neither order is left among the condition rows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "order_windows_road.h"
#include "logic/condition_builders.h"
#include "logic/live_order_ports.h"
#include "logic/order_fakes.h"
#include "logic/order_route.h"
#include "trading/condition.h"
#include "trading/order_entry.h"

namespace {

using orderroad::FillsAt;
using orderroad::Market;

ConditionInputs Rb(const char* volume, std::array<std::string, 3> texts, int kind) {
  ConditionInputs in;
  in.contract = ContractPair{"rb2505", "螺纹钢2505"};
  in.volumeText = volume;
  in.slippageText = "0";
  in.texts = std::move(texts);
  in.comboSelection = kind;
  return in;
}

class ConditionWindowsSimFront : public orderroad::OrderWindowsSimFrontTest {
 protected:
  // The market the windows read at a click.
  ConditionMarket Now(LiveOrderTradePort& trade) {
    const TickValue q = trade.LastQuote("rb2505");
    ConditionMarket m;
    m.last = q.close;
    m.ask = q.sellPrice;
    m.bid = q.buyPrice;
    m.now = std::time(nullptr);
    return m;
  }
};

}  // namespace

TEST_F(ConditionWindowsSimFront, ABreakoutAndATwoSidedExitFireAtSimfrontAndLeaveTheConditionRows) {
  ASSERT_NO_FATAL_FAILURE(LogInAtFront());
  suitetest::SimFront& front = *this->front;

  LiveOrderTradePort trade;
  FakeOrderClockPort clock;
  OrderRoute route(trade, clock);

  // A long of two lots fills first, at the ask.
  TradeVar buy;
  buy.strCode = "rb2505";
  buy.strCodeChName = "螺纹钢2505";
  buy.tradeDirection = LONG_BUY;
  buy.vol = 2;
  buy.price = 3501;
  ASSERT_TRUE(route._TradeOrder(buy).accepted) << buy.strMemo << Log();
  ASSERT_TRUE(suitetest::WaitUntil([] { return FillsAt("3501") > 0; }, std::chrono::seconds(30))) << Log();

  // The breakout window: open long at 3510, short at 3490, one lot.
  ConditionOrder breakout = ConditionOrder_Build(2, Rb("1", {"3510", "3490", ""}, 2), 1, Now(trade));
  ASSERT_EQ(breakout.kind, ConditionOrder::Kind::Filed) << breakout.message;
  EXPECT_EQ(route._TradeConditionOrder(breakout.tv), "");
  // The two-sided exit of the long: sell at 3530 (profit) or 3480 (loss).
  ConditionOrder exit = ConditionOrder_Build(4, Rb("2", {"3530", "3480", ""}, 4), 2, Now(trade));
  ASSERT_EQ(exit.kind, ConditionOrder::Kind::Filed) << exit.message;
  EXPECT_EQ(route._TradeConditionOrder(exit.tv), "");
  std::vector<ConditionRowInfo> rows;
  Trade_GetConditionRows(rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(front.Requests("ReqOrderInsert").size(), 1u);

  // In session (Monday 10:00 at the exchange) the price rises to 3510: the
  // breakout buys at its price and leaves the rows.
  Md_SetClock([] { return std::time_t{1740967200}; });
  const auto conditionsLeft = [] {
    Trade_GetConditions().HandleConditionQueue();
    std::vector<TradeVar> left;
    Trade_GetConditions().GetAllConditions(left);
    return left.size();
  };
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        Market(front, 3510, 3509, 3510);
        return conditionsLeft() == 1;
      },
      std::chrono::seconds(30)))
      << Log();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 2; },
                                   std::chrono::seconds(30)))
      << Log();
  const std::string opened = front.Requests("ReqOrderInsert")[1];
  EXPECT_NE(opened.find("\"Direction\":\"0\""), std::string::npos) << opened;
  ASSERT_TRUE(suitetest::WaitUntil([] { return FillsAt("3510") > 0; }, std::chrono::seconds(30))) << Log();

  // On to 3530: the exit sells the two lots at its take-profit and goes.
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        Market(front, 3530, 3530, 3531);
        return conditionsLeft() == 0;
      },
      std::chrono::seconds(30)))
      << Log();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 3; },
                                   std::chrono::seconds(30)))
      << Log();
  const std::string closed = front.Requests("ReqOrderInsert")[2];
  EXPECT_NE(closed.find("\"Direction\":\"1\""), std::string::npos) << closed;
  EXPECT_NE(closed.find("\"VolumeTotalOriginal\":2"), std::string::npos) << closed;
  ASSERT_TRUE(suitetest::WaitUntil([] { return FillsAt("3530") > 0; }, std::chrono::seconds(30))) << Log();
  rows.clear();
  Trade_GetConditionRows(rows);
  EXPECT_TRUE(rows.empty());
}
