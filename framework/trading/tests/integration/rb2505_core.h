// The trading core of a broker-account road test on one contract, rb2505:
// a fresh core of the user, the business, user-data and client-address
// servers of a suitesrv, rb2505 in the simulation table and the goods file,
// the fill list empty, the CTP gateway kind, no latest-tick server (outside
// market hours the last live quote is all the core knows) and that quote.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "broker_road.h"
#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"

namespace brokerroad {

inline const char* const kRb2505Contracts =
    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n";
inline const char* const kRb2505Goods = R"json({
  "SHFE": {"name": "上海商品", "instrument": {
    "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "1",
           "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}
})json";

// A quote of rb2505 at 2025-03-03 19:06:40 with ten lots on each side.
inline QuoteRecord Rb2505Quote(double last, double bid, double ask) {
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

// The core as the file's comment says, its last quote `quote`.
inline void Rb2505Core(const std::string& user, const suitetest::TempInstallDir& install,
                       const suitetest::SuiteServer& server, const QuoteRecord& quote) {
  FreshCore(user);
  // These roads keep working orders as long as they need: the automatic cancel
  // (6 s by default) stays off, so a slow machine changes nothing at the front.
  PolicyControlConfig control;
  control.nCancelTime = 0;
  Trade_GetPolicyTrade().SavePolicyControlSetting(control);
  File_SetSystemType(0);
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
  install.write("config/sysset.json", R"({"UserDataServer":"127.0.0.1:)" + std::to_string(server.port("userdata")) +
                                          R"(","ClientIpServer":"127.0.0.1:)" +
                                          std::to_string(server.port("clientip")) + R"("})");
  install.write("config/InstrumentConfigSim.json", kRb2505Contracts);
  g_pInstrumentClass->ReadInstrumentConfigSim();
  install.write("update/Instrument.json", kRb2505Goods);
  CFuturesInstrumentInfo::GetAndResolveGoods();
  CFuturesInstrumentInfo::CalGoodsAndExchangeData();
  CFuturesInstrumentInfo::SetGoodsReady(true);
  Trade_GetTradeRecord().InitRecord();
  Trade_GetTradeRecord().ClearFills();
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  trade.DelTradeObj();
  trade.ClearTradeData();
  trade.SetTradeType(GATEWAY_CTP);
  trade.SetValuationSources([](const std::string&, std::map<std::string, QuoteRecord>&) { return false; },
                            [](const std::string&) { return quotefeed::EmptyQuote(); }, [] { return false; });
  DataClass_Instance().SetTick(quote);
}

// A simfront with account u1 of broker 9999 (password "x", 1,000,000, no
// positions) whose rb2505 market is `quote`'s, in `front`, and the core's
// broker login to it, complete.
inline void Rb2505LogInAtFront(std::unique_ptr<suitetest::SimFront>& front, const QuoteRecord& quote) {
  suitetest::SimFront::Options options;
  options.files["accounts.json"] =
      R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
  front = std::make_unique<suitetest::SimFront>(options);
  char market[160];
  std::snprintf(market, sizeof market, R"({"cmd":"quote","code":"rb2505","last":%.2f,"bid":%.2f,"ask":%.2f})",
                quote.close, quote.bidPrice[0], quote.askPrice[0]);
  front->Control(market);
  Trade_StartRealTrade(FrontLogin(*front, "u1", "x"));
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30)))
      << "no complete login at " << front->front();
}

// Undoes Rb2505Core after a road at the broker account: the session closed,
// the uploads stopped, the gateway and the valuation sources gone, the
// environments, contract tables and log file as before.
inline void Rb2505CoreEnd() {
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

}  // namespace brokerroad
