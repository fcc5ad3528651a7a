// The CTP gateway's query rules that need no front, against a library stand-in
// that records the requests: which queries leave, the one query of a kind at a
// time, and the account record taken field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "gateways/ctp/ctp_trader_spi.h"
#include "recording_api.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"

namespace {

// Leaves every field but the type and the contract code at its default, so in these tests the type
// and the state of the connection decide what leaves.
TradeCommand Query(int type) {
  TradeCommand c;
  c.commandType = type;
  c.strCode = "rb2505";
  return c;
}

// Joins one CTPTraderSpi to one RecordingApi. The receiver copies each message, and also the
// account record behind pData while the call-back is still running, so the tests read their own
// copy and not the sender's pointer.
struct QuerySpi {
  explicit QuerySpi(const std::string& broker = "9999", const std::string& investor = "u1")
      : spi([this](const TradeRspMsg* m) {
          messages.push_back(*m);
          if (m->rspMsgType == MSG_QRY_ACCOUNT && m->pData) account = *static_cast<const TradeAccountInfo*>(m->pData);
        }) {
    spi.SetApi(&api);
    spi.SetLoginValues({"tcp://x", broker, investor, "pw", "", "", ""});
  }
  // Runs before the members are destroyed, so the spi has already let go of the api when both go.
  // The api belongs to this struct and not to the spi.
  ~QuerySpi() { spi.SetApi(nullptr); }
  // The confirmed settlement is what opens the queries marked needsLogin below. Both pointers are
  // null: no record and no error, just the last answer.
  void LogIn() { spi.OnRspSettlementInfoConfirm(nullptr, nullptr, 1, true); }
  // Compares whole names, so "ReqQryInstrument" does not also count
  // "ReqQryInstrumentCommissionRate".
  int Count(const std::string& request) const {
    int n = 0;
    for (const auto& r : api.requests) n += r == request;
    return n;
  }

  // The order of these members matters. They are built from top to bottom and destroyed in
  // reverse, so the install folder exists before the spi is made, and the lists and the api
  // outlive it. The receiver writes into messages and account, so keep spi last.
  suitetest::TempInstallDir install;
  std::vector<TradeRspMsg> messages;
  TradeAccountInfo account;
  RecordingApi api;
  CTPTraderSpi spi;
};

}  // namespace

TEST(CtpQueryRules, EachCommandSendsItsRequestWhenItMay) {
  // The types are plain numbers and not the COMMAND_ names, so the test also fails if the
  // numbering of the commands shifts.
  const struct {
    int type;
    const char* request;
    bool needsLogin;
  } cases[] = {
      {6, "ReqQryTradingAccount", false},   {7, "ReqQryInvestorPosition", false},
      {8, "ReqQryInvestorPositionDetail", false}, {9, "ReqQryOrder", false},
      {10, "ReqQryTrade", false},           {11, "ReqQryInstrumentCommissionRate", true},
      {12, "ReqQryExchangeMarginRate", true}, {24, "ReqQryInstrument", false},
      {25, "ReqQrySettlementInfo", false},  {26, "ReqQryNotice", false},
      {28, "ReqQryInvestor", false},        {29, "ReqQryInvestorProductGroupMargin", true},
  };
  // A new pair for each case: a query still open from one case would otherwise hold back a later
  // one of its kind.
  for (const auto& c : cases) {
    QuerySpi before, after;
    after.LogIn();
    // The result is 1 even where the query is held for want of a login: type 11 before the login
    // returns 1 and sends nothing. The recorded requests, not the result, show whether a query
    // left.
    EXPECT_EQ(before.spi.QueryCommand(Query(c.type)), 1) << c.type;
    EXPECT_EQ(after.spi.QueryCommand(Query(c.type)), 1) << c.type;
    EXPECT_EQ(before.api.requests, c.needsLogin ? std::vector<std::string>{} : std::vector<std::string>{c.request})
        << c.type;
    EXPECT_EQ(after.api.requests, std::vector<std::string>{c.request}) << c.type;
  }
  // The account query needs both the broker and the investor.
  QuerySpi noBroker("", "u1");
  noBroker.spi.QueryCommand(Query(6));
  EXPECT_TRUE(noBroker.api.requests.empty());
}

TEST(CtpQueryRules, NextQueryOfAKindWaitsForTheLastAnswerOfThePrevious) {
  QuerySpi q;
  q.LogIn();
  // The first call leaves and marks its kind as open; the second is turned away with
  // kGatewayQueryBusy and does not reach the library. Of the four instrument queries in this part
  // two are sent, which the count at its end checks.
  EXPECT_EQ(q.spi.QueryCommand(Query(COMMAND_QRY_ALL_INSTRUMENT)), 1);
  EXPECT_EQ(q.spi.QueryCommand(Query(COMMAND_QRY_ALL_INSTRUMENT)), kGatewayQueryBusy);
  EXPECT_EQ(q.spi.QueryCommand(Query(COMMAND_QRY_ORDER)), 1);  // another kind goes
  CThostFtdcInstrumentField instrument{};
  std::strcpy(instrument.InstrumentID, "rb2505");
  // An answer that is not the last one leaves the kind open, so the next query is still busy.
  q.spi.OnRspQryInstrument(&instrument, nullptr, 1, false);
  EXPECT_EQ(q.spi.QueryCommand(Query(COMMAND_QRY_ALL_INSTRUMENT)), kGatewayQueryBusy);
  // The last answer closes the kind, and the same query may leave again.
  q.spi.OnRspQryInstrument(&instrument, nullptr, 1, true);
  EXPECT_EQ(q.spi.QueryCommand(Query(COMMAND_QRY_ALL_INSTRUMENT)), 1);
  EXPECT_EQ(q.Count("ReqQryInstrument"), 2);

  // Rate queries collect no list: they are never held back.
  q.spi.QueryCommand(Query(COMMAND_QRY_COMMISION));
  q.spi.QueryCommand(Query(COMMAND_QRY_COMMISION));
  EXPECT_EQ(q.Count("ReqQryInstrumentCommissionRate"), 2);

  // A request the library refused brings no answer; a lost connection ends every answer.
  q.api.result = -3;
  // The result of -3 must undo the open mark at once, or the kind would stay busy with no answer
  // to end it. The next call, with the result back at 0, therefore has to return 1.
  q.spi.QueryCommand(Query(COMMAND_QRY_POSITION));
  q.api.result = 0;
  EXPECT_EQ(q.spi.QueryCommand(Query(COMMAND_QRY_POSITION)), 1);
  EXPECT_EQ(q.spi.QueryCommand(Query(COMMAND_QRY_POSITION)), kGatewayQueryBusy);
  q.spi.OnFrontDisconnected(4097);
  EXPECT_EQ(q.spi.QueryCommand(Query(COMMAND_QRY_POSITION)), 1);
  // Three requests reached the library: the refused one, which is recorded too, the accepted one,
  // and the one after the disconnection. The busy one was stopped before it.
  EXPECT_EQ(q.Count("ReqQryInvestorPosition"), 3);
}

TEST(CtpQueryRules, AccountAnswerCarriesEveryFieldOfTheSameName) {
  QuerySpi q;
  // Value initialisation sets every byte to 0, so text fields not filled here read as empty.
  CThostFtdcTradingAccountField r{};
  std::strcpy(r.AccountID, "u1");
  std::strcpy(r.TradingDay, "20250516");
  std::strcpy(r.CurrencyID, "USD");
  // Each figure gets a number of its own from 1 to 17, so two fields exchanged on the way show up
  // as two wrong numbers.
  r.PreDeposit = 1, r.PreBalance = 2, r.CurrMargin = 3, r.Commission = 4, r.CloseProfit = 5;
  r.PositionProfit = 6, r.Balance = 7, r.Available = 8, r.WithdrawQuota = 9, r.ExchangeMargin = 10;
  r.Deposit = 11, r.Withdraw = 12, r.CashIn = 13, r.FundMortgageIn = 14, r.FundMortgageOut = 15;
  r.MortgageableFund = 16, r.FrozenMargin = 17;
  // Only the last call-back of a series without error counts.
  q.spi.OnRspQryTradingAccount(&r, nullptr, 1, false);
  CThostFtdcRspInfoField error{};
  error.ErrorID = 9;
  // This call is the last of its series but carries error 9, and the one before it is not the
  // last. Neither may deliver anything, so the message list is still empty afterwards.
  q.spi.OnRspQryTradingAccount(&r, &error, 1, true);
  EXPECT_TRUE(q.messages.empty());
  // The update time comes from the clock during the call, so it is held between a reading before
  // and one after instead of being compared with a fixed value.
  const TimeValue before = Time_GetNow();
  q.spi.OnRspQryTradingAccount(&r, nullptr, 1, true);
  ASSERT_EQ(q.messages.size(), 1u);
  EXPECT_EQ(q.messages[0].rspMsgType, MSG_QRY_ACCOUNT);
  EXPECT_EQ(q.messages[0].strMsg, "9999");
  EXPECT_EQ(q.messages[0].strUserId, "u1");
  const TradeAccountInfo& a = q.account;
  EXPECT_GE(a.nUpdateTime, before);
  EXPECT_LE(a.nUpdateTime, Time_GetNow());
  EXPECT_EQ(a.AccountID, "u1");
  EXPECT_EQ(a.TradingDay, "20250516");
  EXPECT_EQ(a.CurrencyID, "USD");
  // Listed in the order in which the figures were assigned above; the loop depends on it. Index 6,
  // for example, is Balance and must be 7. A new figure needs its place in both lists and a larger
  // loop bound.
  const double figures[] = {a.PreDeposit,     a.PreBalance, a.CurrMargin,    a.Commission,     a.CloseProfit,
                            a.PositionProfit, a.Balance,    a.Available,     a.WithdrawQuota,  a.ExchangeMargin,
                            a.Deposit,        a.Withdraw,   a.CashIn,        a.FundMortgageIn, a.FundMortgageOut,
                            a.MortgageableFund, a.FrozenMargin};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(figures[i], i + 1) << i;
  // The two the broker does not report keep their defaults.
  EXPECT_EQ(a.MaxMargin, 0);
  EXPECT_EQ(a.strCtrlLevel, "0");
}

namespace {

TEST(CtpQueryRules, PositionLinesWithLotsOfAnyDayAreKept) {
  suitetest::TempInstallDir install;
  std::vector<std::string> kept;
  CTPTraderSpi spi([&](const TradeRspMsg* m) {
    // The type has to be checked before the cast, because pData is untyped and its meaning depends
    // on rspMsgType. For this type it points to a list of the library's own position fields.
    if (m->rspMsgType != MSG_QRY_CODE_POSITION_INFO || !m->pData) return;
    for (const auto& p : *static_cast<const std::vector<CThostFtdcInvestorPositionField>*>(m->pData))
      kept.push_back(p.InstrumentID);
  });
  // A line is kept when either count is above 0: 2 and 0 stays, 0 and 1 stays, 0 and 0 is dropped.
  const struct {
    const char* code;
    int yd, position;
  } lines[] = {
      {"yd-only", 2, 0},  // earlier lots all closed today: the line still counts
      {"today", 0, 1},
      {"both", 3, 4},
      {"empty", 0, 0},
  };
  for (const auto& l : lines) {
    CThostFtdcInvestorPositionField p{};
    std::strcpy(p.InstrumentID, l.code);
    p.YdPosition = l.yd;
    p.Position = l.position;
    spi.OnRspQryInvestorPosition(&p, nullptr, 1, false);
  }
  // The series ends here without a record. The lines gathered so far must still be delivered, and
  // the null pointer adds none.
  spi.OnRspQryInvestorPosition(nullptr, nullptr, 1, true);
  EXPECT_EQ(kept, (std::vector<std::string>{"yd-only", "today", "both"}));
}

TEST(CtpQueryRules, QueueingOrdersAreWorkingPartlyTradedOrNot) {
  suitetest::TempInstallDir install;
  std::vector<int> working, all;
  CTPTraderSpi spi([&](const TradeRspMsg* m) {
    if (m->rspMsgType != MSG_QRY_ENTRUST || !m->pData) return;
    // One message carries two lists: pData the orders still working, pData2 all orders of the
    // answer.
    for (const auto& e : *static_cast<const std::vector<EntrustData>*>(m->pData)) working.push_back(e.orderRef);
    for (const auto& e : *static_cast<const std::vector<EntrustData>*>(m->pData2)) all.push_back(e.orderRef);
  });
  // Order references named after their state.
  const struct {
    char status;
    int ref;
  } orders[] = {
      {THOST_FTDC_OST_AllTraded, 10},          {THOST_FTDC_OST_PartTradedQueueing, 11},
      {THOST_FTDC_OST_PartTradedNotQueueing, 12}, {THOST_FTDC_OST_NoTradeQueueing, 13},
      {THOST_FTDC_OST_NoTradeNotQueueing, 14}, {THOST_FTDC_OST_Canceled, 15},
      {THOST_FTDC_OST_Unknown, 16},
  };
  for (std::size_t i = 0; i < std::size(orders); ++i) {
    CThostFtdcOrderField o{};
    std::strcpy(o.InstrumentID, "rb2505");
    std::snprintf(o.OrderRef, sizeof o.OrderRef, "%d", orders[i].ref);
    o.OrderStatus = orders[i].status;
    // The seventh order is both a record and the end of the series, so it has to be added before
    // the lists are delivered. Reference 16 in the full list shows that it was.
    spi.OnRspQryOrder(&o, nullptr, 1, i + 1 == std::size(orders));
  }
  // Just the two queueing states count as working. Partly traded but no longer queueing (12) and
  // unknown (16) do not, and the order of the answer is kept.
  EXPECT_EQ(working, (std::vector<int>{11, 13}));
  EXPECT_EQ(all, (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
}

}  // namespace
