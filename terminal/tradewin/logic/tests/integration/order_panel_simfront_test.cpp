// The order panel's road at the broker account: the trading core in
// ENV_REAL logged in to simfront, suitesrv behind it. A quote goes to the
// data step and to simfront; the panel's buy of 2 lots goes to the front at
// the ask and fills, and the core's lists show the fill; a limit order filed
// from the panel waits as a condition order until a later quote reaches it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "order_windows_road.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "logic/live_order_ports.h"
#include "logic/order_fakes.h"
#include "logic/order_route.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/callback.h"
#include "trading/condition.h"
#include "trading/data_step.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"
#include "trading/trade_window.h"

namespace {

constexpr double kLast = 3500, kBid = 3499, kAsk = 3501, kFirstLimit = 3490, kSecondLimit = 3480;
constexpr int kLots = 2, kMultiple = 10;

QuoteRecord Quote(double last, double bid, double ask) { return brokerroad::Rb2505Quote(last, bid, ask); }

class OrderPanelSimFront : public orderroad::OrderWindowsSimFrontTest {};
}  // namespace

TEST_F(OrderPanelSimFront, ThePanelsBuyFillsAtTheAskAndALimitWaitsForItsQuote) {
  // The quote reaches the data step and the front.
  ASSERT_NO_FATAL_FAILURE(LogInAtFront());
  suitetest::SimFront& front = *this->front;

  LiveOrderTradePort trade;
  FakeOrderClockPort clock;
  OrderRoute route(trade, clock);
  PanelInputs in;
  in.contract = ContractPair{"rb2505", "螺纹钢2505"};
  in.volumeText = "2";
  in.slippageText = "0";
  bool withoutPrice = true;
  const double ask = OrderPanel_CounterPrice(trade.LastQuote("rb2505"), std::nullopt, 1, withoutPrice);
  ASSERT_EQ(ask, kAsk);
  ASSERT_FALSE(withoutPrice);
  const PanelClickResult bought = OrderPanel_PlaceOrder(route, trade, in, 1, ask, withoutPrice);
  ASSERT_TRUE(bought.sent) << (bought.messages.empty() ? std::string() : bought.messages[0]) << Log();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 1; },
                                   std::chrono::seconds(30)));
  const std::string insert = front.Requests("ReqOrderInsert")[0];
  EXPECT_NE(insert.find("3501"), std::string::npos) << insert;

  // The fill comes back: no working order, the fill in the trade table.
  ASSERT_TRUE(suitetest::WaitUntil(
      [] {
        TradeTable table;
        Trade_GetTradeTable(table);
        for (const auto& row : table)
          for (const auto& cell : row)
            if (cell.find("3501") != std::string::npos) return true;
        return false;
      },
      std::chrono::seconds(30)))
      << Log();
  std::vector<EntrustRowInfo> entrusts;
  Trade_GetEntrustRows(entrusts);
  EXPECT_TRUE(entrusts.empty());

  // A limit below the ask is filed as a condition order of kind 0.
  in.limitEnabled = true;
  in.limitText = "3495";
  const PanelClickResult filed = OrderPanel_PlaceOrder(route, trade, in, 1, ask, false);
  ASSERT_TRUE(filed.sent);
  std::vector<ConditionRowInfo> conditions;
  Trade_GetConditionRows(conditions);
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_EQ(front.Requests("ReqOrderInsert").size(), 1u);

  // A later quote reaches the limit in session (Monday 10:00 at the
  // exchange): the condition fires and goes to the front.
  Md_SetClock([] { return std::time_t{1740967200}; });
  front.Control(R"({"cmd":"quote","code":"rb2505","last":3494,"bid":3493,"ask":3494})");
  ASSERT_TRUE(suitetest::WaitUntil(
      [] {
        Logic_HandleQuote(Quote(3494, 3493, 3494));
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
  // It fills at the front's ask of then.
  ASSERT_TRUE(suitetest::WaitUntil(
      [] {
        TradeTable table;
        Trade_GetTradeTable(table);
        int fills = 0;
        for (const auto& row : table)
          for (const auto& cell : row)
            if (cell.find("3494") != std::string::npos) ++fills;
        return fills > 0;
      },
      std::chrono::seconds(30)))
      << Log();
}
