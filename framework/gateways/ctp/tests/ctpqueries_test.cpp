// The CTP gateway's queries against simfront: what each answer series
// delivers, in which order, and what the requests carry.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ctp_connection.h"
#include "ctpapi/trader_fields.h"
#include "foundation/timeutil.h"
#include "marketdata/instrumentconfig.h"

namespace {

// Copies of what the query answers point at, taken while they are valid.
class Answers {
 public:
  void Take(const TradeRspMsg& m) {
    std::lock_guard lock(m_lock);
    switch (m.rspMsgType) {
      case MSG_QRY_ACCOUNT:
        account = *static_cast<const TradeAccountInfo*>(m.pData);
        break;
      case MSG_QRY_POSITION:
        details = *static_cast<const std::vector<PositionDetailRecord>*>(m.pData);
        break;
      case MSG_QRY_CODE_POSITION_INFO:
        positions = *static_cast<const std::vector<CThostFtdcInvestorPositionField>*>(m.pData);
        break;
      case MSG_QRY_ENTRUST:
        working = *static_cast<const std::vector<EntrustData>*>(m.pData);
        all = *static_cast<const std::vector<EntrustData>*>(m.pData2);
        break;
      case MSG_QRY_TODAY_TRADES:
        trades = *static_cast<const std::vector<TradeRspMsg>*>(m.pData);
        break;
      case MSG_QRY_COMMISION:
      case MSG_QRY_MARGIN:
        rates.push_back(*static_cast<const InstrumentRateInfo*>(m.pData));
        break;
      case MSG_CTP_USER_LOGIN_SUCCESS:
        instrumentLists.push_back(*static_cast<const std::vector<BrokerInstrumentInfo>*>(m.pData));
        break;
      default:
        break;
    }
  }

  TradeAccountInfo account;
  std::vector<PositionDetailRecord> details;
  std::vector<CThostFtdcInvestorPositionField> positions;
  std::vector<EntrustData> working, all;
  std::vector<TradeRspMsg> trades;
  std::vector<InstrumentRateInfo> rates;
  std::vector<std::vector<BrokerInstrumentInfo>> instrumentLists;

 private:
  std::mutex m_lock;
};

// Two contracts (a rate series has two records), record-less settlement and
// notice texts, the trading day 2025-05-16.
suitetest::SimFront::Options Front() {
  suitetest::SimFront::Options o;
  o.extraArgs = {"--trading-day", "20250516"};
  o.files["instruments.json"] = R"({"instruments":[
    {"code":"rb2505","exchange":"SHFE","name":"螺纹钢2505","product":"rb","multiple":10,"tick":1,
     "preSettlement":3500,"upperLimit":3745,"lowerLimit":3255,"longMargin":0.1,"shortMargin":0.11,
     "expireDate":"20250515","commission":{"openByMoney":0.0001,"closeByMoney":0.0001,"closeTodayByMoney":0.0001}},
    {"code":"m2509","exchange":"DCE","name":"豆粕2509","product":"m","multiple":10,"tick":1,
     "preSettlement":2900,"longMargin":0.08,"shortMargin":0.08,"expireDate":"20250914",
     "commission":{"openByVolume":1.5,"closeByVolume":1.25,"closeTodayByVolume":0}}]})";
  o.files["quotes.json"] = R"({"quotes":[{"code":"rb2505","last":3500,"bid":3499,"ask":3500},
    {"code":"m2509","last":2905,"bid":2904,"ask":2905}]})";
  o.files["settlement.txt"] = "";
  o.files["notice.txt"] = "";
  return o;
}

struct QueryConnection : Connection {
  QueryConnection() : Connection(Front()) {
    messages.SetHook([this](const TradeRspMsg& m) { answers.Take(m); });
    LogIn();
  }
  // Send a query and wait for its `count`-th answer of type `answer`.
  bool Ask(const TradeCommand& query, int answer, std::size_t count = 1) {
    EXPECT_EQ(gateway.SendCommand(query), 1);
    return messages.WaitCount(answer, count);
  }
  // Place an order and wait until it fills.
  void Fill(int direction, const std::string& code, const std::string& exchange, int vol, double price, int ref,
            bool closeToday = false) {
    TradeCommand order = Command(direction, code, exchange, vol, price, ref);
    order.bCloseToday = closeToday;
    ASSERT_EQ(gateway.SendCommand(order), ref);
    ASSERT_TRUE(messages.WaitCount(MSG_TRADER, 1, ref));
  }
  Json::Value LastRequest(const std::string& name) const { return Parse(front.Requests(name).back())["f"]; }

  Answers answers;
};

TEST(CtpQueries, PositionDetailsCostEarlierLotsAtTheLastSettlement) {
  QueryConnection c;
  c.front.Control(R"({"cmd":"quote","code":"rb2505","last":3510,"ask":3510})");
  c.Fill(3, "rb2505", "SHFE", 2, 3520, 1001);
  ASSERT_TRUE(c.Ask(Command(COMMAND_QRY_POSITION_DETAIL), MSG_QRY_POSITION));

  std::map<std::string, PositionDetailRecord> byKey;  // code + opened today
  for (const auto& d : c.answers.details) byKey[d.strCode + std::to_string(d.nOpenToday)] = d;
  ASSERT_EQ(byKey.size(), 3u);
  const PositionDetailRecord& earlier = byKey.at("rb25050");
  EXPECT_EQ(earlier.direction, 3);
  EXPECT_EQ(earlier.dCostPrice, 3500);  // the last settlement price
  EXPECT_EQ(earlier.dOpenPrice, 3480);
  EXPECT_EQ(earlier.vol, 2);
  EXPECT_EQ(earlier.strOpenTime, "2025-05-15 00:00:00");
  EXPECT_DOUBLE_EQ(earlier.dMargin, 3500 * 2 * 10 * 0.1);
  EXPECT_DOUBLE_EQ(earlier.dMarginRateByMoney, 0.1);
  const PositionDetailRecord& today = byKey.at("rb25051");
  EXPECT_EQ(today.dCostPrice, 3510);  // its own open price
  EXPECT_EQ(today.dOpenPrice, 3510);
  EXPECT_EQ(today.vol, 2);
  EXPECT_EQ(today.strOpenTime, "2025-05-16 00:00:00");
  EXPECT_FALSE(today.strTradeId.empty());
  EXPECT_DOUBLE_EQ(today.dExchMargin, 3510 * 2 * 10 * 0.1);
  EXPECT_EQ(byKey.at("m25090").dCostPrice, 2900);
  const TradeRspMsg answer = c.messages.All().back();
  EXPECT_EQ(answer.strUserId, "u1");
  EXPECT_EQ(answer.strMsg, "9999");
}

TEST(CtpQueries, OrdersListEveryOrderAndTheQueueingOnesApart) {
  QueryConnection c;
  c.front.Control(R"({"cmd":"clock","date":"20250516","time":"10:00:00"})");
  c.Fill(3, "rb2505", "SHFE", 2, 3520, 2001);
  TradeCommand closeEarlier = Command(4, "rb2505", "SHFE", 1, 3700, 2002);  // sell, offset '4': stays queueing
  ASSERT_EQ(c.gateway.SendCommand(closeEarlier), 2002);
  ASSERT_TRUE(c.messages.WaitCount(MSG_ENTRUST, 1, 2002));
  c.Fill(4, "rb2505", "SHFE", 1, 3400, 2003, true);  // sell, offset '3'
  ASSERT_TRUE(c.Ask(Command(COMMAND_QRY_ORDER), MSG_QRY_ENTRUST));

  std::map<int, EntrustData> byRef;
  for (const auto& e : c.answers.all) byRef[e.orderRef] = e;
  ASSERT_EQ(byRef.size(), 3u);
  const struct {
    int ref, direction, isCloseToday;
    double price;
    int orderVolume, traded, surplus;
    char status;  // the order's state code
  } cases[] = {{2001, 3, 0, 3520, 2, 2, 0, '0'}, {2002, 4, 0, 3700, 1, 0, 1, '3'}, {2003, 4, 1, 3400, 1, 1, 0, '0'}};
  for (const auto& want : cases) {
    const EntrustData& e = byRef.at(want.ref);
    EXPECT_EQ(e.strCode, "rb2505") << want.ref;
    EXPECT_EQ(e.direction, want.direction) << want.ref;
    EXPECT_EQ(e.isCloseToday, want.isCloseToday) << want.ref;
    EXPECT_EQ(e.price, want.price) << want.ref;
    EXPECT_EQ(e.orderVolume, want.orderVolume) << want.ref;
    EXPECT_EQ(e.tradedVolume, want.traded) << want.ref;
    EXPECT_EQ(e.surplusVolume, want.surplus) << want.ref;
    EXPECT_EQ(e.strOpenTime, "2025-05-16 10:00:00") << want.ref;
    EXPECT_EQ(e.openDate, Time_MakeLocal(2025, 5, 16, 10, 0, 0)) << want.ref;
    EXPECT_EQ(e.strStatusMsg, "SHFE") << want.ref;
    EXPECT_EQ(e.orderStatus, want.status) << want.ref;
    EXPECT_EQ(e.orderSubmitStatus, '3') << want.ref;  // accepted
    EXPECT_EQ(e.strReportNo, c.messages.Of(want.ref).front().strReportNo) << want.ref;
  }
  ASSERT_EQ(c.answers.working.size(), 1u);
  EXPECT_EQ(c.answers.working[0].orderRef, 2002);
  // The order query names the investor only.
  const Json::Value req = c.LastRequest("ReqQryOrder");
  EXPECT_EQ(req["InvestorID"].asString(), "u1");
  EXPECT_EQ(req.get("BrokerID", "").asString(), "");
}

TEST(CtpQueries, TodaysTradesComeInTradingDayOrder) {
  QueryConnection c;
  int ref = 3001;
  for (const char* time : {"21:05:00", "09:10:00", "23:59:59", "16:00:00"}) {
    c.front.Control(std::string(R"({"cmd":"clock","date":"20250516","time":")") + time + "\"}");
    c.Fill(3, "m2509", "DCE", 1, 2910, ref++);
  }
  ASSERT_TRUE(c.Ask(Command(COMMAND_QRY_TRADE), MSG_QRY_TODAY_TRADES));
  std::vector<std::string> times;
  for (const auto& t : c.answers.trades) times.push_back(t.strTradeTime);
  // The night session first; 16:00:00 still belongs to the day session.
  EXPECT_EQ(times, (std::vector<std::string>{"21:05:00", "23:59:59", "09:10:00", "16:00:00"}));
  const TradeRspMsg& first = c.answers.trades.at(0);
  EXPECT_EQ(first.tradeTime, Time_MakeLocal(2025, 5, 16, 21, 5, 0));  // its date and time
  EXPECT_EQ(first.realTradeVolume, 1);
  EXPECT_EQ(first.strExchangeId, "DCE");
  EXPECT_EQ(first.orderRef, 3001);
  EXPECT_EQ(first.strCode, "m2509");
  EXPECT_EQ(first.direction, 3);
  EXPECT_EQ(first.strMsg, "投机");
  EXPECT_EQ(first.strUserId, "u1");
  EXPECT_EQ(first.tradePrice, 2905);
  EXPECT_EQ(first.tradedVolume, 1);
  EXPECT_FALSE(first.strTradeNo.empty());
  const TradeRspMsg answer = c.messages.All().back();
  EXPECT_EQ(answer.strMsg, "今日成交查询");
  EXPECT_EQ(answer.strUserId, "u1");
}

TEST(CtpQueries, RateSeriesDeliverTheirLastRecord) {
  QueryConnection c;
  TradeCommand all = Command(COMMAND_QRY_COMMISION);  // every contract: a series of two
  ASSERT_TRUE(c.Ask(all, MSG_QRY_COMMISION));
  ASSERT_TRUE(c.Ask(Command(COMMAND_QRY_MARGIN, "rb2505"), MSG_QRY_MARGIN));
  EXPECT_EQ(c.messages.Count(MSG_QRY_COMMISION), 1u);
  ASSERT_EQ(c.answers.rates.size(), 2u);
  const InstrumentRateInfo& commission = c.answers.rates[0];
  EXPECT_EQ(commission.strCode, "m2509");
  EXPECT_EQ(commission.OpenRatioByVolume, 1.5);
  EXPECT_EQ(commission.CloseRatioByVolume, 1.25);
  const InstrumentRateInfo& margin = c.answers.rates[1];
  EXPECT_EQ(margin.strCode, "rb2505");
  EXPECT_EQ(margin.LongMarginRatioByMoney, 0.1);
  EXPECT_EQ(margin.ShortMarginRatioByMoney, 0.11);
  EXPECT_EQ(c.messages.All().back().strMsg, "交易所保证金查询");
  EXPECT_EQ(c.LastRequest("ReqQryExchangeMarginRate")["HedgeFlag"].asString(), "1");
  EXPECT_EQ(c.LastRequest("ReqQryInstrumentCommissionRate")["InvestorID"].asString(), "u1");
}

TEST(CtpQueries, TextsContractsInvestorAccountAndPositions) {
  QueryConnection c;
  // A notice without records sends nothing; the settlement query behind it
  // answers after it, with an empty text.
  ASSERT_EQ(c.gateway.SendCommand(Command(COMMAND_QRY_NOTICE)), 1);
  TradeCommand settlement = Command(COMMAND_QRY_SETTLEMENT);
  settlement.strOrderSysID = "20250515";
  ASSERT_TRUE(c.Ask(settlement, MSG_QRY_SETTLEMENT_TEXT));
  EXPECT_EQ(c.messages.Count(MSG_QRY_NOTICE_TEXT), 0u);
  EXPECT_EQ(c.messages.All().back().strMsg, "");
  EXPECT_EQ(c.messages.All().back().strUserId, "u1");
  EXPECT_EQ(c.LastRequest("ReqQrySettlementInfo")["TradingDay"].asString(), "20250515");

  // Two contract queries: the whole list once each.
  ASSERT_TRUE(c.Ask(Command(COMMAND_QRY_ALL_INSTRUMENT), MSG_CTP_USER_LOGIN_SUCCESS, 1));
  ASSERT_TRUE(c.Ask(Command(COMMAND_QRY_ALL_INSTRUMENT), MSG_CTP_USER_LOGIN_SUCCESS, 2));
  ASSERT_EQ(c.answers.instrumentLists.size(), 2u);
  for (const auto& list : c.answers.instrumentLists) {
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].InstrumentID, "rb2505");
    EXPECT_EQ(list[0].InstrumentName, "螺纹钢2505");
    EXPECT_EQ(list[0].VolumeMultiple, 10);
    EXPECT_EQ(list[1].InstrumentID, "m2509");
  }

  ASSERT_EQ(c.gateway.SendCommand(Command(COMMAND_QRY_INVESTOR)), 1);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !c.gateway.GetAccountId().empty(); }));
  EXPECT_EQ(c.gateway.GetAccountId(),
            "模拟客户一|u1|13800000001|上海市浦东新区世纪大道1号|110101199001011234|20200106");

  // The account: 2 rb2505 and 1 m2509 held from before, valued at the last settlement.
  ASSERT_TRUE(c.Ask(Command(COMMAND_QRY_ACCOUNT), MSG_QRY_ACCOUNT));
  const TradeAccountInfo& a = c.answers.account;
  const double margin = 3500 * 2 * 10 * 0.1 + 2900 * 1 * 10 * 0.08;
  const double profit = (2905 - 2900) * 1 * 10;
  EXPECT_EQ(a.AccountID, "u1");
  EXPECT_EQ(a.TradingDay, "20250516");
  EXPECT_EQ(a.CurrencyID, "CNY");
  EXPECT_DOUBLE_EQ(a.PreBalance, 1000000);
  EXPECT_DOUBLE_EQ(a.CurrMargin, margin);
  EXPECT_DOUBLE_EQ(a.PositionProfit, profit);
  EXPECT_DOUBLE_EQ(a.Balance, 1000000 + profit);
  EXPECT_DOUBLE_EQ(a.Available, 1000000 + profit - margin);
  EXPECT_EQ(c.messages.All().back().strMsg, "9999");

  ASSERT_TRUE(c.Ask(Command(COMMAND_QRY_POSITION), MSG_QRY_CODE_POSITION_INFO));
  std::vector<std::string> held;
  for (const auto& p : c.answers.positions) held.push_back(std::string(p.InstrumentID) + ":" + p.PosiDirection);
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (std::vector<std::string>{"m2509:2", "rb2505:2"}));
}

}  // namespace
