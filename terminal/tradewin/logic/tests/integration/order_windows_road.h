// What the order windows' simfront tests share: a fresh rb2505 trading core
// of user q1001 before each test and its release after, a quote to the data
// step and to simfront at once, and the fills of the trade table at a price.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "broker_road.h"
#include "rb2505_core.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/data_step.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"
#include "trading/trade_window.h"

namespace orderroad {

inline QuoteRecord Quote(double last, double bid, double ask) { return brokerroad::Rb2505Quote(last, bid, ask); }

// The same quote to the terminal's data step and to simfront's market.
inline void Market(suitetest::SimFront& front, double last, double bid, double ask) {
  Logic_HandleQuote(Quote(last, bid, ask));
  front.Control(R"({"cmd":"quote","code":"rb2505","last":)" + std::to_string(last) +
                R"(,"bid":)" + std::to_string(bid) + R"(,"ask":)" + std::to_string(ask) + "}");
}

// Fills of the trade table at a price.
inline int FillsAt(const char* price) {
  TradeTable table;
  Trade_GetTradeTable(table);
  int fills = 0;
  for (const auto& row : table)
    for (const auto& cell : row)
      if (cell.find(price) != std::string::npos) ++fills;
  return fills;
}

class OrderWindowsSimFrontTest : public ::testing::Test {
 protected:
  void SetUp() override { brokerroad::Rb2505Core("q1001", install, server, Quote(3500, 3499, 3501)); }
  void TearDown() override { brokerroad::Rb2505CoreEnd(); }
  std::string Log() const { return install.read("system/error/formula.txt"); }
  // simfront with account u1 and the broker login of the core to it, in the
  // broker account; then the first quote at the data step and at the front.
  void LogInAtFront() {
    suitetest::SimFront::Options options;
    options.files["accounts.json"] =
        R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
    front = std::make_unique<suitetest::SimFront>(options);
    Trade_StartRealTrade(brokerroad::FrontLogin(*front, "u1", "x"));
    ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();
    ASSERT_EQ(tradeEnv.load(), ENV_REAL);
    Market(*front, 3500, 3499, 3501);
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::unique_ptr<suitetest::SimFront> front;
};

}  // namespace orderroad
