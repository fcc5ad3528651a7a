// simfront seen through the trading library, call-back by call-back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client.h"
#include "ctpapi/wire.h"
#include "quotefeed/mosquitto_broker.h"
#include "platform/codepage.h"
#include "quotepub/quote_publisher.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace {

using simfronttest::Client;
using simfronttest::Event;
using suitetest::SimFront;

// Expected Chinese texts are written in this source as UTF-8, while the call-backs deliver theirs
// in GBK. Comparing without this conversion would fail on the bytes even where the characters
// agree.
std::string Gbk(const std::string& utf8) {
  return plat::ConvertCodePage(utf8, plat::kCodePageUtf8, plat::kCodePageGbk);
}

// A Json::Value starts out null, and a member it lacks reads as null, which asBool turns into
// false. A caller that tests "ok" therefore also fails when the reply holds no such member.
Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  reader->parse(text.data(), text.data() + text.size(), &v, nullptr);
  return v;
}

// Each entry is either a bare name such as "two-trades" or a setting such as "sessionId=100".
// Options not touched here keep their defaults.
SimFront::Options WithScenarios(std::vector<std::string> scenarios) {
  SimFront::Options o;
  o.scenarios = std::move(scenarios);
  return o;
}

// The front answers in order: once this query's answer is in, everything the
// front sent before it is in too.
void Sync(Client& c) {
  // Count the answers already received, so that the wait below is for a new one: after one earlier
  // query, before is 1 and the wait is for the second. Waiting for the first again would return at
  // once and prove nothing about what the front has sent since.
  const int before = static_cast<int>(c.Names({"OnRspQryTradingAccount"}).size());
  CThostFtdcQryTradingAccountField q{};
  ASSERT_EQ(c.api().ReqQryTradingAccount(&q, c.NextId()), 0);
  ASSERT_TRUE(c.Wait("OnRspQryTradingAccount", before + 1));
}

// Order states and trades in the order they came: "a", "3", "0", "T" (trade).
std::vector<std::string> OrderFlow(Client& c) {
  // The list covers every order the client has heard of since it was created, so a test with
  // several orders sees them run together. A trade carries its volume: a fill of two lots shows as
  // "T2".
  std::vector<std::string> flow;
  for (const auto& e : c.Events()) {
    if (e.name == "OnRtnOrder") flow.push_back(std::string(1, e.As<CThostFtdcOrderField>().OrderStatus));
    if (e.name == "OnRtnTrade") flow.push_back("T" + std::to_string(e.As<CThostFtdcTradeField>().Volume));
  }
  return flow;
}

// Sends the query and gathers one record per call-back until one is flagged last or the wait gives
// up. It returns a value, so it uses EXPECT where Sync can use ASSERT, which needs a void
// function. Counting starts from the earlier answers, so the function can be called repeatedly on
// one client.
std::vector<CThostFtdcInvestorPositionField> Positions(Client& c, const std::string& code) {
  const int before = static_cast<int>(c.Names({"OnRspQryInvestorPosition"}).size());
  CThostFtdcQryInvestorPositionField q{};
  simfronttest::Put(q.InstrumentID, code);
  EXPECT_EQ(c.api().ReqQryInvestorPosition(&q, c.NextId()), 0);
  std::vector<CThostFtdcInvestorPositionField> out;
  int n = before;
  for (;;) {
    const Event* e = c.Wait("OnRspQryInvestorPosition", ++n);
    if (!e) break;
    // Take the record before looking at the flag, since the last call-back of a series carries a
    // record too. A series without records is one flagged call-back with a null record, which
    // gives an empty list.
    if (e->record) out.push_back(e->As<CThostFtdcInvestorPositionField>());
    if (e->last) break;
  }
  return out;
}

// Finds a side's line by its date flag, or gives null if there is none, so callers check before
// use. The pointer points into the caller's vector and holds as long as that vector lives
// unchanged; a temporary must not be passed.
const CThostFtdcInvestorPositionField* Line(const std::vector<CThostFtdcInvestorPositionField>& lines,
                                            char direction, char date) {
  for (const auto& l : lines)
    if (l.PosiDirection == direction && l.PositionDate == date) return &l;
  return nullptr;
}

TEST(SimFront, LoginChainGivesEachSessionItsIdentifiers) {
  SimFront front(WithScenarios({"frontId=1", "sessionId=100", "maxOrderRef=12"}));
  Client first(front.front());
  ASSERT_TRUE(first.WaitLoggedIn());
  // Names keeps the order of arrival and drops names not asked for, so this checks the sequence of
  // the four steps and not merely that each took place.
  EXPECT_EQ(first.Names({"OnFrontConnected", "OnRspAuthenticate", "OnRspUserLogin",
                         "OnRspSettlementInfoConfirm"}),
            (std::vector<std::string>{"OnFrontConnected", "OnRspAuthenticate", "OnRspUserLogin",
                                      "OnRspSettlementInfoConfirm"}));
  const Event* login = first.Wait("OnRspUserLogin");
  ASSERT_TRUE(login && login->record);
  const auto& r = login->As<CThostFtdcRspUserLoginField>();
  EXPECT_EQ(r.FrontID, 1);
  EXPECT_EQ(r.SessionID, 100);
  EXPECT_STREQ(r.MaxOrderRef, "12");
  EXPECT_EQ(std::strlen(r.TradingDay), 8u);
  EXPECT_STREQ(first.api().GetTradingDay(), r.TradingDay);
  // A successful login has a message as well, so a text in errorMsg is no sign of failure; errorId
  // has to be consulted.
  EXPECT_EQ(login->errorMsg, Gbk("正确"));

  Client second(front.front());
  ASSERT_TRUE(second.WaitLoggedIn());
  // Session numbers count up from the configured one: the first client got 100, so the second gets
  // 101.
  EXPECT_EQ(second.sessionId(), 101);
}

TEST(SimFront, ScenariosOfTheLoginChain) {
  struct Case {
    const char* what;
    std::vector<std::string> scenarios;
    std::string password;
    // The checks return void because ASSERT macros leave the function with a bare return. Such a
    // return ends the check alone, and the loop goes on with the next case.
    std::function<void(Client&)> check;
  };
  const Case cases[] = {
      {"a wrong password", {}, "wrong",
       [](Client& c) {
         const Event* e = c.Wait("OnRspUserLogin");
         ASSERT_TRUE(e);
         EXPECT_EQ(e->errorId, 3);
         EXPECT_EQ(e->errorMsg, Gbk("CTP:不合法的登录"));
         EXPECT_FALSE(e->record);
       }},
      {"login refused with error 3", {"login-error"}, "x",
       [](Client& c) {
         const Event* e = c.Wait("OnRspUserLogin");
         ASSERT_TRUE(e);
         EXPECT_EQ(e->errorId, 3);
       }},
      {"a notice with the login", {"loginNotice=请于本周内修改密码"}, "x",
       [](Client& c) {
         ASSERT_TRUE(c.WaitLoggedIn());
         // The notice takes the place of the usual success text in the login answer, and the chain
         // still runs through to the confirmation.
         EXPECT_EQ(c.Wait("OnRspUserLogin")->errorMsg, Gbk("请于本周内修改密码"));
       }},
      {"settlement confirmation refused", {"settlement-refused"}, "x",
       [](Client& c) {
         const Event* e = c.Wait("OnRspSettlementInfoConfirm");
         ASSERT_TRUE(e);
         EXPECT_EQ(e->errorId, 44);
         EXPECT_EQ(e->errorMsg, Gbk("CTP:结算单确认失败"));
         // Zero from a request says that it was sent, not that it was accepted. The front's
         // verdict arrives later as a call-back, which is why the refusal is looked for separately
         // here and in the order tests below.
         ASSERT_EQ(c.Order("rb2505", '0', '0', 1, 3500), 0);
         const Event* refused = c.Wait("OnRspOrderInsert");
         ASSERT_TRUE(refused);
         EXPECT_EQ(refused->errorId, 42) << "orders wait for the confirmation";
       }},
      {"disconnect after the confirmation", {"disconnect"}, "x",
       [](Client& c) {
         const Event* e = c.Wait("OnFrontDisconnected");
         ASSERT_TRUE(e);
         EXPECT_EQ(e->reason, 4097);
         // The second confirmation can come only from a second session, so waiting for it covers
         // the drop, the new connection and the repeated login chain. By then two connections are
         // expected, one for each confirmation.
         ASSERT_TRUE(c.Wait("OnRspSettlementInfoConfirm", 2)) << "the library came back, a new session";
         EXPECT_EQ(c.Names({"OnFrontConnected"}).size(), 2u);
       }},
      {"disconnect before the confirmation", {"disconnectAfter=login", "disconnectReason=8193"}, "x",
       [](Client& c) {
         const Event* e = c.Wait("OnFrontDisconnected");
         ASSERT_TRUE(e);
         EXPECT_EQ(e->reason, 8193);
         ASSERT_TRUE(c.Wait("OnRspSettlementInfoConfirm"));
         // The first session ends between login and confirmation, so the login appears twice in
         // this sequence and the confirmation once, after the second login.
         EXPECT_EQ(c.Names({"OnRspUserLogin", "OnFrontDisconnected", "OnRspSettlementInfoConfirm"}),
                   (std::vector<std::string>{"OnRspUserLogin", "OnFrontDisconnected", "OnRspUserLogin",
                                             "OnRspSettlementInfoConfirm"}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts its own front, so a scenario, a session number or a failed login can't
    // carry over into the next. The client is declared after the front and so is destroyed before
    // it.
    SimFront front(WithScenarios(c.scenarios));
    Client::Options options;
    options.password = c.password;
    Client client(front.front(), options);
    c.check(client);
  }
}

// The account asks for an application id and an authentication code. The test first fails on the
// code, then logs in with the right one, so that the log it searches afterwards holds both a
// refused and an accepted attempt.
TEST(SimFront, ClientAuthenticationAndSecretsStayOutOfTheLog) {
  SimFront::Options o;
  o.files["accounts.json"] = R"({"accounts":[{"broker":"9999","user":"u3","password":"Pw#Secret-731",
      "appId":"client_app_1.0","authCode":"AC#9f3e1d22b7c4","preBalance":100000}]})";
  SimFront front(o);
  Client::Options wrong;
  wrong.user = "u3";
  wrong.password = "Pw#Secret-731";
  wrong.appId = "client_app_1.0";
  wrong.authCode = "AC#wrong-code";
  {
    Client c(front.front(), wrong);
    const Event* e = c.Wait("OnRspAuthenticate");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->errorId, 63);
    // Logging in without passing the authentication is refused too.
    CThostFtdcReqUserLoginField f{};
    simfronttest::Put(f.BrokerID, "9999");
    simfronttest::Put(f.UserID, "u3");
    // The password is the right one here, so the refusal with error 64 can be due only to the
    // missing authentication and not to a failed password check, which gives error 3.
    simfronttest::Put(f.Password, "Pw#Secret-731");
    ASSERT_EQ(c.api().ReqUserLogin(&f, c.NextId()), 0);
    const Event* login = c.Wait("OnRspUserLogin");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->errorId, 64);
  }
  // Everything but the code is kept, so the code alone decides between refusal and login.
  Client::Options right = wrong;
  right.authCode = "AC#9f3e1d22b7c4";
  Client c(front.front(), right);
  ASSERT_TRUE(c.WaitLoggedIn());

  const auto log = front.LogLines();
  // Both requests must be present in the log before it is searched. A log without them would pass
  // the loop below without showing that the front masks anything.
  ASSERT_FALSE(front.Requests("ReqAuthenticate").empty());
  ASSERT_FALSE(front.Requests("ReqUserLogin").empty());
  for (const auto& line : log) {
    // The search is for a prefix, so a secret that was cut short in the log would still be found.
    // The next check uses the prefix shared by the right and the wrong code, and so covers both
    // attempts.
    EXPECT_EQ(line.find("Pw#Secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("AC#"), std::string::npos) << line;
  }
  // The field stays in the logged request with its value masked, so the log still shows that a
  // password was given.
  EXPECT_NE(front.Requests("ReqUserLogin")[0].find("\"Password\":\"***\""), std::string::npos);
}

TEST(SimFront, FilledOrderOnOneThreadOfTheLibrary) {
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3500), 0);
  // The trade is the last of the four notices for this order, so once it is in, the three order
  // states are in as well and the flow can be compared without a Sync.
  const Event* trade = c.Wait("OnRtnTrade");
  ASSERT_TRUE(trade);
  EXPECT_EQ(OrderFlow(c), (std::vector<std::string>{"a", "3", "0", "T1"}));

  const auto events = c.Events();
  std::vector<CThostFtdcOrderField> states;
  for (const auto& e : events)
    if (e.name == "OnRtnOrder") states.push_back(e.As<CThostFtdcOrderField>());
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].OrderSubmitStatus, THOST_FTDC_OSS_InsertSubmitted);
  EXPECT_EQ(std::string(states[0].StatusMsg), Gbk("报单已提交"));
  EXPECT_EQ(std::string(states[1].StatusMsg), Gbk("未成交"));
  EXPECT_EQ(std::string(states[2].StatusMsg), Gbk("全部成交"));
  // The order has its exchange number from the first state on, and the loop below checks that it
  // keeps it. The trade carries the same number and the same OrderRef, which is how a client ties
  // it to the order.
  EXPECT_NE(std::string(states[0].OrderSysID), "");
  for (const auto& s : states) {
    EXPECT_STREQ(s.OrderSysID, states[0].OrderSysID);
    EXPECT_EQ(s.FrontID, c.frontId());
    EXPECT_EQ(s.SessionID, c.sessionId());
    EXPECT_STREQ(s.ExchangeID, "SHFE");
  }
  EXPECT_EQ(states[2].VolumeTraded, 1);
  EXPECT_EQ(states[2].VolumeTotal, 0);
  const auto& t = trade->As<CThostFtdcTradeField>();
  EXPECT_DOUBLE_EQ(t.Price, 3500.0) << "a buy fills at the ask";
  EXPECT_STREQ(t.OrderRef, states[0].OrderRef);
  EXPECT_STREQ(t.OrderSysID, states[0].OrderSysID);
  EXPECT_EQ(t.OffsetFlag, THOST_FTDC_OF_Open);

  for (const auto& e : events) {
    // Every call-back must come on one and the same thread, and that thread is not the test's.
    // Code called from here therefore needs no lock against other call-backs, but does need one
    // for data it shares with the calling thread.
    EXPECT_EQ(e.thread, events[0].thread) << e.name;
    EXPECT_NE(e.thread, std::this_thread::get_id()) << e.name;
  }
}

TEST(SimFront, OrderScenarios) {
  struct Case {
    const char* scenario;
    int volume;
    // What OrderFlow must give once the front has nothing more to send for the order. An empty
    // list means that the order was refused before it had any state.
    std::vector<std::string> flow;
  } cases[] = {
      {"trade-before-order", 1, {"a", "3", "T1", "0"}},
      {"two-trades", 3, {"a", "3", "0", "T1", "T2"}},
      {"reject-insert", 1, {}},
      {"reject-status", 1, {"5"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.scenario);
    SimFront front(WithScenarios({k.scenario}));
    Client c(front.front());
    ASSERT_TRUE(c.WaitLoggedIn());
    ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, k.volume, 3500), 0);
    if (std::string(k.scenario) == "reject-insert") {
      const Event* e = c.Wait("OnRspOrderInsert");
      ASSERT_TRUE(e);
      EXPECT_EQ(e->errorId, 15);
      EXPECT_EQ(e->errorMsg, Gbk("CTP:报单字段有误"));
      // This refusal hands back the order as it was entered, unlike a refused login, which has no
      // record. A client can use it to tell which order was meant.
      ASSERT_TRUE(e->record);
      EXPECT_EQ(e->As<CThostFtdcInputOrderField>().VolumeTotalOriginal, k.volume);
    } else if (std::string(k.scenario) == "reject-status") {
      // A refusal by the exchange shows up twice: as this error call-back and as an order state
      // "5" with the reason in its text. A refusal by the front, as in the branch above, gives no
      // order state at all.
      const Event* e = c.Wait("OnErrRtnOrderInsert");
      ASSERT_TRUE(e);
      const auto& o = c.Wait("OnRtnOrder")->As<CThostFtdcOrderField>();
      EXPECT_EQ(o.OrderSubmitStatus, THOST_FTDC_OSS_InsertRejected);
      EXPECT_STREQ(o.OrderSysID, "") << "the exchange gave it no number";
      EXPECT_EQ(std::string(o.StatusMsg), Gbk("交易所拒绝: 价格超出涨跌停板"));
    } else {
      // Both flows that come here hold three order states, so the rest of the entries are trades:
      // 4 - 3 = 1 for the trade that comes early, 5 - 3 = 2 for the order filled in two parts.
      ASSERT_TRUE(c.Wait("OnRtnTrade", static_cast<int>(k.flow.size()) - 3));
    }
    // Needed before the comparison: with the early trade, the state "0" is still to come when the
    // trade arrives, and for the refusals the point is that nothing further follows.
    Sync(c);
    EXPECT_EQ(OrderFlow(c), k.flow);
  }
}

TEST(SimFront, OrderRefIsUniqueWithinASession) {
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  // The limit of 3400 lies below the ask of 3500, so the accepted orders of this test wait in the
  // book and no trade mixes with the answers.
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3400, "500"), 0);
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3400, "500"), 0);
  const Event* e = c.Wait("OnRspOrderInsert");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->errorId, 22);
  EXPECT_EQ(e->errorMsg, Gbk("CTP:报单引用重复"));
  // A lower reference that was not used yet is the broker's to take.
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3400, "499"), 0);
  // Only after this can the count below show that reference "499" was accepted: a second refusal
  // would have arrived ahead of the query's answer, and the count would be 2.
  Sync(c);
  EXPECT_EQ(c.Names({"OnRspOrderInsert"}).size(), 1u);

  // Another session may use the same reference.
  Client other(front.front());
  ASSERT_TRUE(other.WaitLoggedIn());
  ASSERT_EQ(other.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3400, "500"), 0);
  Sync(other);
  EXPECT_TRUE(other.Names({"OnRspOrderInsert"}).empty());
}

TEST(SimFront, ShfeAndIneKeepTodayAndYesterdayApart) {
  // Each contract is held from yesterday and not from today.
  SimFront::Options o;
  o.files["accounts.json"] = R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000,
      "positions":[{"code":"rb2505","direction":"long","volume":2},{"code":"sc2506","direction":"long","volume":1}]}]})";
  SimFront front(o);
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  struct Case {
    const char* code;
    double bid;
  } cases[] = {{"rb2505", 3499}, {"sc2506", 521.2}};
  // Wait counts call-backs of a name from the client's start, so the counters run on across the
  // cases: the second contract waits for the second refusal and the second trade. Restarting at 1
  // would return the first contract's events again.
  int trades = 0, refusals = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    // Nothing was opened today, so closing today's lots is refused although yesterday's lots are
    // there. The same volume at the same price passes below once the flag names yesterday.
    ASSERT_EQ(c.Order(k.code, THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseToday, 1, k.bid), 0);
    const Event* refused = c.Wait("OnRspOrderInsert", ++refusals);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errorId, 30);
    EXPECT_EQ(refused->errorMsg, Gbk("CTP:平今仓位不足"));
    ASSERT_EQ(c.Order(k.code, THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseYesterday, 1, k.bid), 0);
    const Event* trade = c.Wait("OnRtnTrade", ++trades);
    ASSERT_TRUE(trade);
    EXPECT_DOUBLE_EQ(trade->As<CThostFtdcTradeField>().Price, k.bid) << "a sell fills at the bid";
    EXPECT_EQ(trade->As<CThostFtdcTradeField>().OffsetFlag, THOST_FTDC_OF_CloseYesterday);
  }
}

TEST(SimFront, OrdersTheFrontRefuses) {
  // u1: 1,000,000 of funds, rb2505 long 2 from yesterday; rb2505 may trade
  // between 3255 and 3745.
  struct Case {
    // Each row has one thing wrong with it and names the error expected. For example, the last row
    // sells 3 lots to close where 2 are held, which gives error 30, and a volume or a price of
    // zero gives error 15.
    const char* what;
    std::string code, exchange;
    char direction, offset;
    int volume;
    double price;
    int errorId;
  } cases[] = {
      {"unknown contract", "zz9999", "", '0', '0', 1, 100, 16},
      {"contract of another exchange", "rb2505", "DCE", '0', '0', 1, 3500, 16},
      {"no volume", "rb2505", "", '0', '0', 0, 3500, 15},
      {"no price", "rb2505", "", '0', '0', 1, 0, 15},
      {"more than the money", "IF2506", "", '0', '0', 300, 3812.6, 31},
      {"closing more than held", "rb2505", "", '1', '4', 3, 3499, 30},
  };
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(c.Order(k.code, k.direction, k.offset, k.volume, k.price, "", k.exchange), 0);
    const Event* e = c.Wait("OnRspOrderInsert", ++n);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->errorId, k.errorId);
  }
  // A price beyond the day's limit passes the front and is refused by the exchange.
  ASSERT_EQ(c.Order("rb2505", '0', '0', 1, 3746), 0);
  const Event* refused = c.Wait("OnRtnOrder");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->As<CThostFtdcOrderField>().OrderSubmitStatus, THOST_FTDC_OSS_InsertRejected);
  Sync(c);
  // A single "5" for the whole session also shows that none of the orders refused by the front
  // before this one left an order state behind.
  EXPECT_EQ(OrderFlow(c), (std::vector<std::string>{"5"}));
}

TEST(SimFront, TheExchangeRefusesALimitOffTheContractsTick) {
  // rb2505 moves by 1, sc2506 by 0.1 (the shipped instruments); every price lies within the day's limits.
  struct Case {
    std::string code;
    // In ticks, 3500.5 / 1 and 521.35 / 0.1 = 5213.5 fall between two steps, while 520.1 / 0.1 =
    // 5201 is whole. Neither 520.1 nor 0.1 has an exact binary form, so the last row also requires
    // the front's check to allow for rounding.
    double price;
    bool refused;
  } cases[] = {
      {"rb2505", 3500.5, true},
      {"rb2505", 3400, false},
      {"sc2506", 521.35, true},
      {"sc2506", 520.1, false},
  };
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  int orders = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code + " at " + std::to_string(k.price));
    ASSERT_EQ(c.Order(k.code, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, k.price), 0);
    // A refusal is one order state; an accepted order below the ask shows two and waits.
    orders += k.refused ? 1 : 2;
    // The total runs 1, 3, 4, 6 over the four rows, so this waits for the newest state of the
    // row's own order. One number too low would look at an earlier state or at the order before.
    ASSERT_TRUE(c.Wait("OnRtnOrder", orders));
    Sync(c);
    const auto& last = c.Wait("OnRtnOrder", orders)->As<CThostFtdcOrderField>();
    EXPECT_DOUBLE_EQ(last.LimitPrice, k.price);
    if (k.refused) {
      EXPECT_EQ(last.OrderSubmitStatus, THOST_FTDC_OSS_InsertRejected);
      EXPECT_EQ(last.OrderStatus, THOST_FTDC_OST_Canceled);
      EXPECT_STREQ(last.OrderSysID, "") << "the exchange gave it no number";
      EXPECT_EQ(std::string(last.StatusMsg), Gbk("交易所拒绝: 价格不是最小变动价位的整数倍"));
    } else {
      EXPECT_EQ(last.OrderStatus, THOST_FTDC_OST_NoTradeQueueing);
      EXPECT_STRNE(last.OrderSysID, "");
    }
  }
  // One error notice for each of the two refused rows; the two orders that were queued must add
  // none.
  EXPECT_EQ(c.Names({"OnErrRtnOrderInsert"}).size(), 2u);
  EXPECT_TRUE(c.Names({"OnRtnTrade"}).empty());
}

TEST(SimFront, FiveWrongPasswordsLockTheLogin) {
  SimFront front;
  Client::Options manual;
  // With the automatic login on, the client's own attempt would count among the answers and the
  // failures, and the numbering below would be off by one.
  manual.autoLogin = false;
  Client c(front.front(), manual);
  ASSERT_TRUE(c.Wait("OnFrontConnected"));
  auto login = [&](const char* password) {
    CThostFtdcReqUserLoginField f{};
    simfronttest::Put(f.BrokerID, "9999");
    simfronttest::Put(f.UserID, "u1");
    simfronttest::Put(f.Password, password);
    EXPECT_EQ(c.api().ReqUserLogin(&f, c.NextId()), 0);
  };
  for (int i = 1; i <= 5; ++i) {
    login("wrong");
    // Waiting for each answer before the next attempt ties the error to its attempt. The fifth
    // failure still reports the plain error 3; the lock shows from the sixth attempt on.
    const Event* e = c.Wait("OnRspUserLogin", i);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->errorId, 3);
  }
  // This is the right password, so the refusal comes from the lock and not from the password
  // check.
  login("x");
  const Event* locked = c.Wait("OnRspUserLogin", 6);
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->errorId, 75);
  EXPECT_EQ(locked->errorMsg, Gbk("CTP:连续登录失败次数超限，登录被禁止"));
}

TEST(SimFront, PositionsAndFundsFollowTheFills) {
  // rb2505: multiple 10, pre-settlement 3500, margin 0.1 long, fee 0.0001 of
  // the value; quote 3499/3500, last 3500. m2509: 1 lot long from yesterday,
  // pre-settlement 2900, last 2905, margin 0.08.
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 2, 3500), 0);
  ASSERT_TRUE(c.Wait("OnRtnTrade", 1));
  // Sells one of yesterday's two lots at the bid of 3499. The two lots bought just before are
  // today's and must stay untouched, which the two position lines below confirm.
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseYesterday, 1, 3499), 0);
  ASSERT_TRUE(c.Wait("OnRtnTrade", 2));
  // A close order that waits holds one of yesterday's remaining lot.
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseYesterday, 1, 3600), 0);
  Sync(c);

  // For a SHFE contract the answer has separate lines for today's and yesterday's lots of one
  // side, hence two lines for a single long position.
  const auto lines = Positions(c, "rb2505");
  ASSERT_EQ(lines.size(), 2u);
  const auto* today = Line(lines, THOST_FTDC_PD_Long, THOST_FTDC_PSD_Today);
  const auto* earlier = Line(lines, THOST_FTDC_PD_Long, THOST_FTDC_PSD_History);
  ASSERT_TRUE(today && earlier);
  EXPECT_EQ(today->Position, 2);
  EXPECT_EQ(today->TodayPosition, 2);
  EXPECT_EQ(today->YdPosition, 0);
  EXPECT_EQ(today->OpenVolume, 2);
  EXPECT_DOUBLE_EQ(today->OpenCost, 3500.0 * 2 * 10);
  EXPECT_DOUBLE_EQ(today->UseMargin, 3500.0 * 2 * 10 * 0.1);
  // YdPosition stays at the number held when the day began, while Position falls with the closing:
  // 2 held, 1 closed, 1 left. A client that reads YdPosition as what can still be closed would
  // count the sold lot again.
  EXPECT_EQ(earlier->YdPosition, 2);
  EXPECT_EQ(earlier->Position, 1);
  EXPECT_EQ(earlier->TodayPosition, 0);
  EXPECT_EQ(earlier->CloseVolume, 1);
  // The waiting close order at 3600 ties up the remaining lot without reducing Position; that
  // happens with a fill.
  EXPECT_EQ(earlier->ShortFrozen, 1);
  // The profit on a lot from an earlier day is measured from the previous settlement price: (3499
  // - 3500) * 10 = -10.
  EXPECT_DOUBLE_EQ(earlier->CloseProfit, (3499.0 - 3500.0) * 10);

  const Event* account = nullptr;
  {
    CThostFtdcQryTradingAccountField q{};
    ASSERT_EQ(c.api().ReqQryTradingAccount(&q, c.NextId()), 0);
    account = c.Wait("OnRspQryTradingAccount");
  }
  ASSERT_TRUE(account && account->record && account->last);
  const auto& a = account->As<CThostFtdcTradingAccountField>();
  // Fees arise with fills: 7.00 for the two lots opened plus 3.499 for the one closed, 10.499
  // together. The close order that still waits adds nothing.
  const double commission = 3500.0 * 2 * 10 * 0.0001 + 3499.0 * 1 * 10 * 0.0001;
  const double closeProfit = -10.0;
  const double positionProfit = (2905.0 - 2900.0) * 10;  // rb is marked at 3500 = its basis
  // Today's two rb2505 lots take 7000, yesterday's remaining lot 3500 and the m2509 lot 2320,
  // together 12820. Yesterday's lots count at the previous settlement price. The frozen lot keeps
  // its margin until it is really closed.
  const double margin = 3500.0 * 2 * 10 * 0.1 + 3500.0 * 1 * 10 * 0.1 + 2900.0 * 10 * 0.08;
  // 1000000 - 10 + 50 - 10.499 = 1000029.501. Margin is not a cost and stays in the balance; it is
  // taken off for the available funds, which leaves 987209.501.
  const double balance = 1000000 + closeProfit + positionProfit - commission;
  EXPECT_NEAR(a.Commission, commission, 1e-9);
  EXPECT_NEAR(a.CloseProfit, closeProfit, 1e-9);
  EXPECT_NEAR(a.PositionProfit, positionProfit, 1e-9);
  EXPECT_NEAR(a.CurrMargin, margin, 1e-9);
  EXPECT_NEAR(a.Balance, balance, 1e-6);
  EXPECT_NEAR(a.Available, balance - margin, 1e-6);
  EXPECT_STREQ(a.AccountID, "u1");
}

TEST(SimFront, OtherExchangesCloseYesterdaysLotsFirst) {
  // m2509 (DCE): 1 lot long from yesterday; buy 3 today, close 2.
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  ASSERT_EQ(c.Order("m2509", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 3, 2905), 0);
  ASSERT_TRUE(c.Wait("OnRtnTrade", 1));
  // The order asks for today's lots, but off SHFE and INE the flag doesn't choose them: the first
  // of the two lots closed is yesterday's, the second one of today's.
  ASSERT_EQ(c.Order("m2509", THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseToday, 2, 2904), 0);
  ASSERT_TRUE(c.Wait("OnRtnTrade", 2));
  const auto lines = Positions(c, "m2509");
  ASSERT_EQ(lines.size(), 1u) << "one line per side off SHFE and INE";
  EXPECT_EQ(lines[0].PositionDate, THOST_FTDC_PSD_Today);
  // Again the number at the start of the day, although that lot has been closed. Position is 1 + 3
  // - 2 = 2, and TodayPosition is 3 - 1 = 2 because one of today's lots went too.
  EXPECT_EQ(lines[0].YdPosition, 1);
  EXPECT_EQ(lines[0].Position, 2);
  EXPECT_EQ(lines[0].TodayPosition, 2);
  // Fees per lot: 1.5 to open, 1.5 to close an earlier lot, nothing to close today's.
  EXPECT_DOUBLE_EQ(lines[0].Commission, 3 * 1.5 + 1 * 1.5 + 1 * 0.0);
}

TEST(SimFront, CancelsAndPartialFills) {
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 2, 3400), 0);
  // The second state is the queued one; the first merely reports the order as submitted. The fill
  // then brings the third state and the cancel the fourth, which are the numbers waited for below.
  const Event* queued = c.Wait("OnRtnOrder", 2);
  ASSERT_TRUE(queued);
  // Kept as a copy because its OrderRef and OrderSysID identify the order in the fill and the
  // cancels that follow.
  const auto order = queued->As<CThostFtdcOrderField>();
  EXPECT_EQ(order.OrderStatus, THOST_FTDC_OST_NoTradeQueueing);

  // One lot filled by the test's hand, on the night session's clock.
  EXPECT_TRUE(ParseJson(front.Control(R"({"cmd":"clock","date":"20250515","time":"21:05:00"})"))["ok"].asBool());
  // The fill names the order by its exchange number and sets the price itself, so no quote has to
  // reach the limit of 3400. The trade is stamped with the date and time set by the clock command
  // just before.
  const Json::Value fill = ParseJson(front.Control(
      std::string(R"({"cmd":"fill","orderSysID":")") + order.OrderSysID + R"(","volume":1,"price":3400})"));
  EXPECT_TRUE(fill["ok"].asBool()) << fill.toStyledString();
  const Event* trade = c.Wait("OnRtnTrade");
  ASSERT_TRUE(trade);
  EXPECT_STREQ(trade->As<CThostFtdcTradeField>().TradeTime, "21:05:00");
  EXPECT_STREQ(trade->As<CThostFtdcTradeField>().TradeDate, "20250515");
  EXPECT_DOUBLE_EQ(trade->As<CThostFtdcTradeField>().Price, 3400.0);
  const auto& partly = c.Wait("OnRtnOrder", 3)->As<CThostFtdcOrderField>();
  EXPECT_EQ(partly.OrderStatus, THOST_FTDC_OST_PartTradedQueueing);
  EXPECT_EQ(partly.VolumeTraded, 1);
  EXPECT_EQ(partly.VolumeTotal, 1);

  // Cancelled by its session's reference, then again by its number.
  CThostFtdcInputOrderActionField action{};
  simfronttest::Put(action.BrokerID, "9999");
  simfronttest::Put(action.InvestorID, "u1");
  simfronttest::Put(action.UserID, "u1");
  // Within this request the reference needs FrontID and SessionID beside it, as another session
  // may use the same OrderRef for an order of its own.
  simfronttest::Put(action.OrderRef, order.OrderRef);
  action.FrontID = c.frontId();
  action.SessionID = c.sessionId();
  action.ActionFlag = THOST_FTDC_AF_Delete;
  ASSERT_EQ(c.api().ReqOrderAction(&action, c.NextId()), 0);
  const auto& cancelled = c.Wait("OnRtnOrder", 4)->As<CThostFtdcOrderField>();
  EXPECT_EQ(cancelled.OrderStatus, THOST_FTDC_OST_Canceled);
  EXPECT_EQ(std::string(cancelled.StatusMsg), Gbk("已撤单"));
  EXPECT_EQ(cancelled.VolumeTraded, 1);
  EXPECT_EQ(cancelled.VolumeTotal, 1) << "the lot the cancel took back";

  CThostFtdcInputOrderActionField again{};
  simfronttest::Put(again.InvestorID, "u1");
  simfronttest::Put(again.ExchangeID, "SHFE");
  simfronttest::Put(again.OrderSysID, order.OrderSysID);
  ASSERT_EQ(c.api().ReqOrderAction(&again, c.NextId()), 0);
  // An order that exists but is already cancelled is refused through this call-back with error 26.
  // A number that belongs to no order, tried next, comes back through OnRspOrderAction with error
  // 25, so a client has to handle both.
  const Event* late = c.Wait("OnErrRtnOrderAction");
  ASSERT_TRUE(late);
  EXPECT_EQ(late->errorId, 26);

  simfronttest::Put(again.OrderSysID, "999999");
  ASSERT_EQ(c.api().ReqOrderAction(&again, c.NextId()), 0);
  const Event* unknown = c.Wait("OnRspOrderAction");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->errorId, 25);
}

TEST(SimFront, OrdersOfOtherSoftwareReachTheInvestorsSessions) {
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  const Json::Value reply = ParseJson(front.Control(
      R"({"cmd":"order","broker":"9999","user":"u1","f":{"InstrumentID":"rb2505","OrderRef":"7",)"
      R"("Direction":"0","CombOffsetFlag":"0","CombHedgeFlag":"1","OrderPriceType":"2",)"
      R"("LimitPrice":3400,"VolumeTotalOriginal":1}})"));
  ASSERT_TRUE(reply["ok"].asBool()) << reply.toStyledString();
  const Event* e = c.Wait("OnRtnOrder");
  ASSERT_TRUE(e);
  const auto& o = e->As<CThostFtdcOrderField>();
  EXPECT_STREQ(o.OrderSysID, reply["OrderSysID"].asCString());
  // The notice reaches a session that did not send the order. A client that matched by OrderRef
  // alone could take it for its own, so front and session numbers have to be compared as well.
  EXPECT_NE(o.FrontID, c.frontId());
  EXPECT_NE(o.SessionID, c.sessionId());
}

TEST(SimFront, PrivateTopicRestartReplaysTheDay) {
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3500), 0);
  ASSERT_TRUE(c.Wait("OnRtnTrade"));

  Client::Options restart;
  restart.privateTopic = THOST_TERT_RESTART;
  Client late(front.front(), restart);
  ASSERT_TRUE(late.Wait("OnRtnTrade"));
  // The new session entered no order itself; the whole sequence is the first client's, replayed in
  // its first order with the trade at the end.
  EXPECT_EQ(OrderFlow(late), (std::vector<std::string>{"a", "3", "0", "T1"}));

  Client quick(front.front());
  ASSERT_TRUE(quick.WaitLoggedIn());
  // Without this, an empty flow could just mean that the notices had not arrived yet.
  Sync(quick);
  EXPECT_TRUE(OrderFlow(quick).empty());
}

TEST(SimFront, PrivateTopicResumeTakesUpWhereTheFlowFolderStopped) {
  SimFront front;
  // Declared ahead of the clients that use it, so the folder outlasts them, and both clients with
  // the resume options share it. The second can pick up from what the first left there only
  // because the folder is the same.
  suitetest::TempDir flow;
  Client::Options resume;
  resume.privateTopic = THOST_TERT_RESUME;
  resume.flowDir = flow.path();
  {
    Client first(front.front(), resume);
    ASSERT_TRUE(first.WaitLoggedIn());
    ASSERT_EQ(first.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3500), 0);
    ASSERT_TRUE(first.Wait("OnRtnTrade"));
  }  // released: the flow folder keeps what it saw
  Client other(front.front());
  ASSERT_TRUE(other.WaitLoggedIn());
  // Two lots instead of one, so that the trade's "T2" tells this order from the first, which would
  // show as "T1".
  ASSERT_EQ(other.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 2, 3500), 0);
  ASSERT_TRUE(other.Wait("OnRtnTrade"));

  Client again(front.front(), resume);
  ASSERT_TRUE(again.WaitLoggedIn());
  Sync(again);
  EXPECT_EQ(OrderFlow(again), (std::vector<std::string>{"a", "3", "0", "T2"})) << "only the order it had not seen";
}

TEST(SimFront, LongTextsComeInPiecesOfWholeCharacters) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "汉";
  SimFront::Options o;
  o.files["notice.txt"] = text;
  SimFront front(o);
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  CThostFtdcQryNoticeField q{};
  ASSERT_EQ(c.api().ReqQryNotice(&q, c.NextId()), 0);
  // Waiting for the second piece first means that the first is already in when it is fetched
  // below.
  const Event* second = c.Wait("OnRspQryNotice", 2);
  ASSERT_TRUE(second);
  const Event* first = c.Wait("OnRspQryNotice", 1);
  EXPECT_FALSE(first->last);
  EXPECT_TRUE(second->last);
  const std::string a = first->As<CThostFtdcNoticeField>().Content;
  const std::string b = second->As<CThostFtdcNoticeField>().Content;
  // Each of the 300 characters takes two bytes in GBK, 600 in all. The first piece holds 500
  // bytes, that is 250 whole characters, and the second the other 100 bytes. Joined, they must
  // give the text again without a byte lost or doubled.
  EXPECT_EQ(a.size(), 500u);
  EXPECT_EQ(a + b, Gbk(text));
}

TEST(SimFront, QuerySeriesFlagOnlyTheirLastCallBack) {
  SimFront::Options o;
  // Three instruments of the test's own make the length of the series known, so the third
  // call-back must be the flagged one whatever the shipped list contains.
  o.files["instruments.json"] = R"({"instruments":[
      {"code":"rb2505","exchange":"SHFE","name":"螺纹钢2505","multiple":10,"tick":1},
      {"code":"rb2510","exchange":"SHFE","name":"螺纹钢2510","multiple":10,"tick":1},
      {"code":"hc2510","exchange":"SHFE","name":"热卷2510","multiple":10,"tick":1}]})";
  o.files["accounts.json"] = R"({"accounts":[{"broker":"9999","user":"u1","password":"x"}]})";
  o.files["quotes.json"] = "{}";
  o.files["notice.txt"] = "";
  o.files["settlement.txt"] = "";
  SimFront front(o);
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  CThostFtdcQryInstrumentField all{};
  const int id = c.NextId();
  ASSERT_EQ(c.api().ReqQryInstrument(&all, id), 0);
  ASSERT_TRUE(c.Wait("OnRspQryInstrument", 3));
  std::vector<bool> lastFlags;
  for (const auto& e : c.Events())
    if (e.name == "OnRspQryInstrument") {
      // All call-backs of a series repeat the number of the request they answer, which lets a
      // client tell the answers of several queries apart.
      EXPECT_EQ(e.id, id);
      ASSERT_TRUE(e.record);
      lastFlags.push_back(e.last);
    }
  EXPECT_EQ(lastFlags, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(std::string(c.Wait("OnRspQryInstrument", 3)->As<CThostFtdcInstrumentField>().InstrumentName),
            Gbk("热卷2510"));

  // Nothing to answer: one call-back without a record, flagged last.
  CThostFtdcQryNoticeField notice{};
  ASSERT_EQ(c.api().ReqQryNotice(&notice, c.NextId()), 0);
  CThostFtdcQrySettlementInfoField settlement{};
  ASSERT_EQ(c.api().ReqQrySettlementInfo(&settlement, c.NextId()), 0);
  for (const char* name : {"OnRspQryNotice", "OnRspQrySettlementInfo"}) {
    const Event* e = c.Wait(name);
    ASSERT_TRUE(e) << name;
    EXPECT_TRUE(e->last) << name;
    EXPECT_FALSE(e->record) << name;
  }

  // A refused request gets its own call-back with the error: a password
  // change for nobody is one of another investor.
  CThostFtdcUserPasswordUpdateField pw{};
  ASSERT_EQ(c.api().ReqUserPasswordUpdate(&pw, c.NextId()), 0);
  const Event* refused = c.Wait("OnRspUserPasswordUpdate");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->errorId, 9);
}

TEST(SimFront, MalformedLineClosesOnlyItsConnection) {
  SimFront front;
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(front.port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Limits the receive below to ten seconds, so that a front which keeps the connection open fails
  // the test instead of hanging it.
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  // The line feed matters: the protocol goes line by line, and without it the front would have an
  // unfinished line and nothing to judge yet.
  const std::string garbage = "{\"req\": oops\n";
  ASSERT_EQ(::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL), static_cast<ssize_t>(garbage.size()));
  char buf[256];
  // Zero means that the other end closed the connection in order; running into the time limit
  // would give -1.
  EXPECT_EQ(::recv(fd, buf, sizeof buf, 0), 0) << "the front closed that connection";
  ::close(fd);

  Sync(c);  // the other session is still served
  bool logged = false;
  for (const auto& line : front.LogLines()) logged = logged || line.find("\"event\":\"malformed\"") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(SimFront, MatchesAgainstQuotesFromTheBroker) {
  // Started before the front, which needs the broker's port in its options.
  mqtttest::MosquittoBroker broker;
  SimFront::Options o;
  o.mqttPort = broker.port();
  SimFront front(o);
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  // A limit of 3490 lies below the front's own ask of 3500, so the order waits until the published
  // quote brings the ask down to it. A trade can therefore come only from that quote.
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3490), 0);
  ASSERT_TRUE(c.Wait("OnRtnOrder", 2));

  quotepub::QuotePublisher publisher;
  ASSERT_TRUE(publisher.Connect(broker.host(), broker.port()));
  publisher.SetRetain(true);  // simfront may subscribe after the quote left
  QuoteRecord q = quotefeed::EmptyQuote();
  std::strcpy(q.instrumentCode, "rb2505");
  std::strcpy(q.exchangeCode, "SHFE");
  q.close = 3490;
  q.bidPrice[0] = 3489;
  q.askPrice[0] = 3490;
  ASSERT_TRUE(publisher.Publish(q));
  const Event* trade = c.Wait("OnRtnTrade");
  ASSERT_TRUE(trade);
  EXPECT_DOUBLE_EQ(trade->As<CThostFtdcTradeField>().Price, 3490.0);
  publisher.Disconnect();
}

// One connection to the front that speaks the line protocol itself, below the
// library (which would drop what a front repeats).
class RawSession {
 public:
  // Opens its connection here and owns the descriptor until the destructor closes it. Failures are
  // reported with EXPECT, as ASSERT can't be used in a constructor.
  explicit RawSession(int port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    timeval limit{10, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawSession() { ::close(m_fd); }
  void Send(const Json::Value& message) {
    const std::string line = ctpwire::FormatMessage(message);
    EXPECT_EQ(::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
  }
  void Request(const std::string& name, Json::Value fields) {
    Json::Value m;
    m["req"] = name;
    m["id"] = ++m_id;
    m["f"] = std::move(fields);
    Send(m);
  }
  // Every message up to and with the first of call-back `cb` (nothing more is read).
  std::vector<Json::Value> Until(const std::string& cb, int count = 1) {
    std::vector<Json::Value> out;
    int seen = 0;
    while (seen < count) {
      bool tooLong = false;
      // Messages and received blocks don't line up: a block may end within a line or hold several.
      // Whole lines are taken from the buffer first, and the socket is read when none is left.
      // Lines after the wanted message stay buffered for the next call.
      auto line = m_in.NextLine(tooLong);
      if (!line) {
        char buf[4096];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        // Covers a connection closed by the front as well as an error or the time limit of ten
        // seconds. The failure is recorded and the messages so far are returned, so a caller may
        // get fewer than it asked for.
        if (n <= 0) {
          ADD_FAILURE() << "no " << cb << " (" << seen << " of " << count << ")";
          return out;
        }
        m_in.Append(buf, static_cast<std::size_t>(n));
        continue;
      }
      out.push_back(ParseJson(*line));
      seen += out.back()["cb"].asString() == cb;
    }
    return out;
  }
  // Opening, authentication, login and confirmation; the messages from the
  // login answer to the confirmation's.
  std::vector<Json::Value> LogIn(const std::string& privateMode) {
    Json::Value hello;
    hello["hello"]["private"] = privateMode;
    Send(hello);
    // With a count of 0 the loop is not entered and nothing is read. Anything the front sends
    // before the login answer is passed over by the next call.
    Until("", 0);
    Request("ReqAuthenticate", ParseJson(R"({"BrokerID":"9999","UserID":"u1"})"));
    Request("ReqUserLogin", ParseJson(R"({"BrokerID":"9999","UserID":"u1","Password":"x"})"));
    // Keeps just the login answer, so it is always at the front of the result, where the tests
    // read privateSeq. Trades replayed or republished ahead of the confirmation's answer follow it
    // in the list.
    std::vector<Json::Value> out{Until("OnRspUserLogin").back()};
    Request("ReqSettlementInfoConfirm", ParseJson(R"({"BrokerID":"9999","InvestorID":"u1"})"));
    for (auto& m : Until("OnRspSettlementInfoConfirm")) out.push_back(std::move(m));
    return out;
  }
  // At 3500 the order meets the ask and fills at once, so each call takes four numbers of the
  // private topic: three order states and one trade.
  void Buy() {
    Request("ReqOrderInsert", ParseJson(R"({"BrokerID":"9999","InvestorID":"u1","InstrumentID":"rb2505",)"
                                        R"("Direction":"0","CombOffsetFlag":"0","CombHedgeFlag":"1",)"
                                        R"("OrderPriceType":"2","LimitPrice":3500,"VolumeTotalOriginal":1})"));
  }

 private:
  int m_fd;
  int m_id = 0;
  ctpwire::LineBuffer m_in;
};

// (number, TradeID) of each trade notice among the messages.
std::vector<std::pair<long long, std::string>> TradeNotices(const std::vector<Json::Value>& messages) {
  // The pair shows the two kinds of repeat apart: an equal number and TradeID is the same message
  // again, while a new number with an old TradeID is the same trade in another message.
  std::vector<std::pair<long long, std::string>> out;
  for (const auto& m : messages)
    if (m["cb"].asString() == "OnRtnTrade") out.emplace_back(m["seq"].asInt64(), m["f"]["TradeID"].asString());
  return out;
}

TEST(SimFrontScenario, TradeNoticesRepeatedOrReplayedAsScripted) {
  SimFront front(WithScenarios({"maxOrderRef=9223372036854775807"}));
  RawSession first(front.port());
  const Json::Value login = first.LogIn("quick").front();
  // The largest signed 64-bit number, compared as text. It would lose its last digits if it passed
  // through a double on the way.
  EXPECT_EQ(login["f"]["MaxOrderRef"].asString(), "9223372036854775807");
  EXPECT_EQ(login["privateSeq"].asInt64(), 0);

  // "same": the notice twice under one number; "renumbered": again as the next message.
  front.Control(R"({"cmd":"scenario","set":{"repeatTrades":"same"}})");
  first.Buy();  // numbers 1-3 the order states, 4 the trade
  EXPECT_EQ(TradeNotices(first.Until("OnRtnTrade", 2)),
            (std::vector<std::pair<long long, std::string>>{{4, "1"}, {4, "1"}}));
  front.Control(R"({"cmd":"scenario","set":{"repeatTrades":"renumbered"}})");
  first.Buy();  // 5-7 the states, 8 and 9 the trade
  EXPECT_EQ(TradeNotices(first.Until("OnRtnTrade", 2)),
            (std::vector<std::pair<long long, std::string>>{{8, "2"}, {9, "2"}}));

  // A quick login hears where the topic stands; replayOnLogin sends the day again all the same.
  front.Control(R"({"cmd":"scenario","set":{"repeatTrades":"","replayOnLogin":true}})");
  RawSession second(front.port());
  const auto again = second.LogIn("quick");
  // The topic stands at 9 after four numbers for the first order and five for the second, whose
  // trade was sent under two numbers.
  EXPECT_EQ(again.front()["privateSeq"].asInt64(), 9);
  // A replay keeps the old numbers. The notice sent twice under number 4 comes back once, as it is
  // one message of the topic; the renumbered copy is a message of its own and so returns beside
  // number 8.
  EXPECT_EQ(TradeNotices(again), (std::vector<std::pair<long long, std::string>>{{4, "1"}, {8, "2"}, {9, "2"}}));

  // republishOnLogin: each trade of the day once more, under the topic's next numbers.
  front.Control(R"({"cmd":"scenario","set":{"replayOnLogin":false,"republishOnLogin":true}})");
  RawSession third(front.port());
  const auto renumbered = third.LogIn("quick");
  // Still 9: the earlier replay added no numbers, and the login answer gives the position before
  // the trades are republished.
  EXPECT_EQ(renumbered.front()["privateSeq"].asInt64(), 9);
  // Republishing goes by trade and not by notice: trade "2" stands in the topic under 8 and 9 but
  // comes once more, as 11. A client that drops what it has seen by number alone would count both
  // trades again, so it has to compare the TradeID.
  EXPECT_EQ(TradeNotices(renumbered), (std::vector<std::pair<long long, std::string>>{{10, "1"}, {11, "2"}}));
}

}  // namespace
