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
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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
#include "trading/trade_record.h"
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
  // The lots of the line of `side` (3 long, 1 short), when all of them are
  // closable again (the position answer after the fill has come); -1 before.
  static int SettledLots(int side) {
    PositionData line;
    Trade_GetPolicyTrade().GetPosition("rb2505", side, line);
    return line.canUseVol == line.vol ? line.vol : -1;
  }
  // An order as the order panel sends it (by hand), filled at once at the
  // front; `after` the lots of the order's side then.
  void Trade(int direction, int lots, double price, int after) {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = direction;
    tv.vol = lots;
    tv.price = price;
    ASSERT_EQ(TradeOrder(tv), kOrderAccepted) << tv.strMemo;
    const int side = direction == 1 || direction == 2 ? 1 : 3;
    ASSERT_TRUE(suitetest::WaitUntil([&] { return SettledLots(side) == after; }, std::chrono::seconds(30)))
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

TEST_F(AccountAtFront, ALogOutLeavesTheStripWithoutTheBrokersFigures) {
  Trade(3, 2, 3501, 2);
  AccountShowInfo shown;
  Trade_GetAccountShowInfo(shown);
  // The broker's account: its balance before the day, the open position's margin and fee.
  EXPECT_EQ(Trade_StripCurrency(shown.strStaticEquity), "1000000.00");
  EXPECT_EQ(Trade_StripCurrency(shown.strMargin), Cents(2 * 3501 * 10 * 0.1));
  // The menu bar's log-out: the session closed, the real-time simulation again.
  Trade_CloseTrade();
  TradeSetEnv(ENV_REAL_SIM);
  Trade_GetAccountShowInfo(shown);
  const std::string* const figures[] = {&shown.strAvailable,      &shown.strDynamicEquity, &shown.strStaticEquity,
                                        &shown.strTotalProfit,    &shown.strCloseProfit,   &shown.strPositionProfit,
                                        &shown.strMargin,         &shown.strCommission,    &shown.strPreBalance};
  for (const std::string* figure : figures) EXPECT_EQ(Trade_StripCurrency(*figure), "0.00");
  // No account answer comes after the log-out.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Trade_StripCurrency(Strip().available), "0.00");
}

TEST_F(AccountAtFront, AShortFillsMarginIsTheShortRatioAsAtTheFront) {
  // The core's contract table holds the front's own ratios of rb2505.
  Json::Value instruments;
  std::ifstream(front->dataDir() + "/instruments.json") >> instruments;
  double longRatio = 0, shortRatio = 0;
  for (const Json::Value& in : instruments["instruments"])
    if (in["code"].asString() == "rb2505") {
      longRatio = in["longMargin"].asDouble();
      shortRatio = in["shortMargin"].asDouble();
    }
  ASSERT_GT(shortRatio, 0);
  ASSERT_NE(longRatio, shortRatio) << "the sides' ratios must differ to tell them apart";
  char table[200];
  std::snprintf(table, sizeof table, "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,%g,%g,0\n",
                longRatio, shortRatio);
  install.write("config/InstrumentConfigSim.json", table);
  g_pInstrumentClass->Clear();
  g_pInstrumentClass->ReadInstrumentConfigSim();

  Trade(1, 2, 3499, 2);
  const std::string expected = Cents(2 * 3499 * 10 * shortRatio);
  EXPECT_EQ(Front().margin, expected);
  EXPECT_EQ(Strip().margin, expected);
  // The core books the front's fill into a short line of the front's margin.
  const std::vector<TradeFillRecord> fills = Trade_GetTradeRecord().GetFills();
  ASSERT_FALSE(fills.empty());
  const TradeFillRecord& fill = fills.back();
  ASSERT_EQ(fill.nDirection, 1);
  TradeRspMsg booked;
  booked.rspMsgType = MSG_TRADER;
  booked.strCode = "rb2505";
  booked.strExchangeId = "SHFE";
  booked.direction = fill.nDirection;
  booked.realTradeVolume = booked.tradedVolume = fill.nTradedVol;
  booked.tradePrice = fill.dTradePrice;
  booked.isCloseToday = true;
  CPolicyTradeClass book;
  book.UpdatePositionFromFill(booked);
  PositionData line;
  book.GetPosition("rb2505", 1, line);
  EXPECT_EQ(line.vol, 2);
  EXPECT_EQ(Cents(line.dMargin), expected);
}
