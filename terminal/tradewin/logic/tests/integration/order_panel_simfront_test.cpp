// The order panel's road at the broker account: the trading core in
// ENV_REAL logged in to simfront, suitesrv behind it. A quote goes to the
// data step and to simfront; the panel's buy of 2 lots goes to the front at
// the ask and fills, and the core's lists show the fill; a limit order filed
// from the panel waits as a condition order until a later quote reaches it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "broker_road.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "orderlogic/live_order_ports.h"
#include "orderlogic/order_fakes.h"
#include "orderlogic/order_route.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/callback.h"
#include "trading/condition.h"
#include "trading/datastep.h"
#include "trading/fillupload.h"
#include "trading/orderentry.h"
#include "trading/policytrade.h"
#include "trading/tradeenv.h"
#include "trading/tradeinit.h"
#include "trading/traderecord.h"
#include "trading/tradewindow.h"

namespace {

const char* const kContracts =
    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n";
const char* const kGoods = R"json({
  "SHFE": {"name": "上海商品", "instrument": {
    "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "1",
           "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}
})json";

constexpr double kLast = 3500, kBid = 3499, kAsk = 3501, kFirstLimit = 3490, kSecondLimit = 3480;
constexpr int kLots = 2, kMultiple = 10;

QuoteRecord Quote(double last, double bid, double ask) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "%s", "rb2505");
  std::snprintf(q.exchangeCode, sizeof q.exchangeCode, "%s", "SHFE");
  q.tradeTime = 1741000000;
  q.close = last;
  q.bidPrice[0] = bid;
  q.askPrice[0] = ask;
  q.bidVolume[0] = q.askVolume[0] = 10;
  return q;
}

class OrderPanelSimFront : public ::testing::Test {
 protected:
  void SetUp() override {
    brokerroad::FreshCore("q1001");
    File_SetSystemType(0);
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
    install.write("config/sysset.json", R"({"UserDataServer":"127.0.0.1:)" + std::to_string(server.port("userdata")) +
                                            R"(","ClientIpServer":"127.0.0.1:)" +
                                            std::to_string(server.port("clientip")) + R"("})");
    install.write("config/InstrumentConfigSim.json", kContracts);
    g_pInstrumentClass->ReadInstrumentConfigSim();
    install.write("update/Instrument.json", kGoods);
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::SetGoodsReady(true);
    Trade_GetTradeRecord().InitRecord();
    Trade_GetTradeRecord().ClearFills();
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    trade.DelTradeObj();
    trade.ClearTradeData();
    trade.SetTradeType(GATEWAY_CTP);
    // Outside market hours, no latest-tick server: the last live quote is
    // all the core knows of rb2505.
    trade.SetValuationSources([](const std::string&, std::map<std::string, QuoteRecord>&) { return false; },
                              [](const std::string&) { return quotefeed::EmptyQuote(); }, [] { return false; });
    DataClass_Instance().SetTick(Quote(kLast, kBid, kAsk));
  }
  void TearDown() override {
    Md_SetClock(nullptr);
    Trade_CloseTrade();
    Trade_StopFillUploads();
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    trade.DelTradeObj();
    trade.SetValuationSources(nullptr, nullptr, nullptr);
    TradeSetEnv(ENV_REAL_SIM);
    tradeEnv = ENV_NONE;
    g_pInstrumentClass->Clear();
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
};
}  // namespace

TEST_F(OrderPanelSimFront, ThePanelsBuyFillsAtTheAskAndALimitWaitsForItsQuote) {
  suitetest::SimFront::Options options;
  options.files["accounts.json"] =
      R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
  suitetest::SimFront front(options);
  Trade_StartRealTrade(brokerroad::FrontLogin(front, "u1", "x"));
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();
  ASSERT_EQ(tradeEnv.load(), ENV_REAL);

  // The quote reaches the data step and the front.
  Logic_HandleQuote(Quote(kLast, kBid, kAsk));
  front.Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");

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
