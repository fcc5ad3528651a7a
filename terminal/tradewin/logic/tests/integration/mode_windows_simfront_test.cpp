// The semi-automatic and automatic windows' orders at the broker account:
// the trading core in ENV_REAL logged in to simfront. A semi-automatic buy at
// the market goes to simfront at once and fills; an automatic sell at a
// limit waits as a condition order of kind 0 until a quote reaches the limit,
// then goes to simfront, fills and leaves the condition rows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "order_windows_road.h"
#include "logic/live_order_ports.h"
#include "logic/mode_window_order.h"
#include "logic/order_fakes.h"
#include "logic/order_route.h"
#include "trading/condition.h"
#include "trading/order_entry.h"

namespace {

using orderroad::FillsAt;
using orderroad::Market;

class ModeWindowsSimFront : public orderroad::OrderWindowsSimFrontTest {};

}  // namespace

TEST_F(ModeWindowsSimFront, ASemiAutomaticMarketBuyAndAnAutomaticLimitSellFillAtSimfront) {
  ASSERT_NO_FATAL_FAILURE(LogInAtFront());
  suitetest::SimFront& front = *this->front;

  LiveOrderTradePort trade;
  FakeOrderClockPort clock;
  OrderRoute route(trade, clock);
  ModeWindowInputs in;
  in.contract = ContractPair{"rb2505", "螺纹钢2505"};
  in.volumeText = "2";
  in.slippageText = "0";

  // The semi-automatic window at the market: a plain buy at the ask.
  bool withoutPrice = true;
  const double ask = OrderPanel_CounterPrice(trade.LastQuote("rb2505"), std::nullopt, 1, withoutPrice);
  ASSERT_FALSE(withoutPrice);
  const PanelClickResult bought = ModeWindowOrder::Place(route, in, 1, ask, withoutPrice, trade.LastQuote("rb2505").close);
  ASSERT_TRUE(bought.sent) << (bought.messages.empty() ? std::string() : bought.messages[0]) << Log();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 1; },
                                   std::chrono::seconds(30)));
  EXPECT_NE(front.Requests("ReqOrderInsert")[0].find("3501"), std::string::npos);
  ASSERT_TRUE(suitetest::WaitUntil([] { return FillsAt("3501") > 0; }, std::chrono::seconds(30))) << Log();

  // The automatic window at a limit above the market: it waits as kind 0.
  in.open = false;
  in.close = true;
  in.market = false;
  in.limitText = "3510";
  const double bid = OrderPanel_CounterPrice(trade.LastQuote("rb2505"), std::nullopt, 2, withoutPrice);
  const PanelClickResult filed = ModeWindowOrder::Place(route, in, 2, bid, withoutPrice, trade.LastQuote("rb2505").close);
  ASSERT_TRUE(filed.sent);
  std::vector<ConditionRowInfo> rows;
  Trade_GetConditionRows(rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(front.Requests("ReqOrderInsert").size(), 1u);

  // In session the price rises to the limit: the sell goes out, fills and leaves the rows.
  Md_SetClock([] { return std::time_t{1740967200}; });
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        Market(front, 3510, 3510, 3511);
        Trade_GetConditions().HandleConditionQueue();
        std::vector<TradeVar> left;
        Trade_GetConditions().GetAllConditions(left);
        return left.empty();
      },
      std::chrono::seconds(30)))
      << Log();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 2; },
                                   std::chrono::seconds(30)))
      << Log();
  const std::string sold = front.Requests("ReqOrderInsert")[1];
  EXPECT_NE(sold.find("\"Direction\":\"1\""), std::string::npos) << sold;
  EXPECT_NE(sold.find("\"VolumeTotalOriginal\":2"), std::string::npos) << sold;
  ASSERT_TRUE(suitetest::WaitUntil([] { return FillsAt("3510") > 0; }, std::chrono::seconds(30))) << Log();
  rows.clear();
  Trade_GetConditionRows(rows);
  EXPECT_TRUE(rows.empty());
}
