// The account strip follows the broker: after an open, a partial close and
// the close at simfront, what the strip shows (可用资金, 保证金, 手续费,
// 平仓盈亏) equals the front's own account to the cent, read from the front's
// control port. The core's market clock stands on a Sunday, so the trading
// hours' timer asks nothing: only the fills and the open position make the
// core ask.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "broker_road.h"
#include "marketdata/contracts.h"
#include "marketdata/sessionclock.h"
#include "rb2505_core.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_window.h"

namespace {

// The market at the front and in the core.
QuoteRecord Market() { return brokerroad::Rb2505Quote(3500, 3499, 3501); }

// Sunday 2025-03-02 04:00 UTC: no session in any time zone of the world's day.
constexpr std::time_t kSunday = 1740888000;

// The four figures as the strip shows them, without the currency.
struct Figures {
  std::string available, margin, commission, closeProfit;
  bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Figures& f) {
  return out << "可用资金 " << f.available << " 保证金 " << f.margin << " 手续费 " << f.commission << " 平仓盈亏 "
             << f.closeProfit;
}

std::string Cents(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

class AccountAtFront : public ::testing::Test {
 protected:
  void SetUp() override {
    brokerroad::Rb2505Core("q1001", install, server, Market());
    Md_SetClock([] { return kSunday; });
    ASSERT_FALSE(Time_IsTradeTime());
    ASSERT_NO_FATAL_FAILURE(brokerroad::Rb2505LogInAtFront(front, Market()));
    ASSERT_TRUE(suitetest::WaitUntil([this] { return Strip() == Front(); }, std::chrono::seconds(30)))
        << "the login's account answer: " << Strip() << " / " << Front();
  }
  void TearDown() override { brokerroad::Rb2505CoreEnd(); }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  static Figures Strip() {
    AccountShowInfo info;
    Trade_GetAccountShowInfo(info);
    return {Trade_StripCurrency(info.strAvailable), Trade_StripCurrency(info.strMargin),
            Trade_StripCurrency(info.strCommission), Trade_StripCurrency(info.strCloseProfit)};
  }
  Figures Front() const {
    Json::Value reply;
    std::istringstream(front->Control(R"({"cmd":"account","broker":"9999","user":"u1"})")) >> reply;
    const Json::Value& a = reply["account"];
    return {Cents(a["Available"].asDouble()), Cents(a["CurrMargin"].asDouble()), Cents(a["Commission"].asDouble()),
            Cents(a["CloseProfit"].asDouble())};
  }
  // The long line's lots, when all of them are closable again (the position
  // answer after the fill has come); -1 before.
  static int SettledLongLots() {
    PositionData line;
    Trade_GetPolicyTrade().GetPosition("rb2505", 3, line);
    return line.canUseVol == line.vol ? line.vol : -1;
  }
  // An order as the order panel sends it (by hand), filled at once at the front.
  void Trade(int direction, int lots, double price, int longAfter) {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = direction;
    tv.vol = lots;
    tv.price = price;
    ASSERT_EQ(TradeOrder(tv), kOrderAccepted) << tv.strMemo;
    ASSERT_TRUE(suitetest::WaitUntil([&] { return SettledLongLots() == longAfter; }, std::chrono::seconds(30)))
        << Log();
    const std::size_t fills = static_cast<std::size_t>(trades + 1);
    ASSERT_TRUE(suitetest::WaitUntil([&] { return front->Requests("ReqOrderInsert").size() == fills; }));
    ++trades;
    // The front's account after the fill, and the strip catching up with it.
    ASSERT_TRUE(suitetest::WaitUntil([this] { return Strip() == Front(); }, std::chrono::seconds(30)))
        << Strip() << " / " << Front();
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::unique_ptr<suitetest::SimFront> front;
  int trades = 0;
};

}  // namespace

TEST_F(AccountAtFront, TheStripEqualsTheFrontsAccountAfterOpenPartialCloseAndClose) {
  const std::size_t atLogin = front->Requests("ReqQryTradingAccount").size();
  {
    SCOPED_TRACE("open 2");
    Trade(3, 2, 3501, 2);
    // 2 x 3501 x 10 x 0.1 of margin, 0.0001 of the turnover in fees.
    EXPECT_EQ(Strip().margin, "7002.00");
    EXPECT_EQ(Strip().commission, Cents(2 * 3501 * 10 * 0.0001));
  }
  {
    SCOPED_TRACE("close 1");
    Trade(4, 1, 3499, 1);
    EXPECT_EQ(Strip().margin, "3501.00");
    EXPECT_EQ(Strip().closeProfit, "-20.00");
  }
  {
    SCOPED_TRACE("close the last");
    Trade(4, 1, 3499, 0);
    EXPECT_EQ(Strip().margin, "0.00");
    EXPECT_EQ(Strip().closeProfit, "-40.00");
    EXPECT_EQ(Strip().commission, Cents((2 * 3501 + 2 * 3499) * 10 * 0.0001));
  }
  EXPECT_EQ(Strip(), Front());
  EXPECT_GT(front->Requests("ReqQryTradingAccount").size(), atLogin + 2) << "asked again after each fill";
}
