// The Sharp Point gateway against simfront's Sharp-Point-shaped side, through
// our library installed beside the program: login, orders with their
// references, fills reported with their trade, cancels and queries.
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "gateways/sp/sp_trader.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"

namespace fs = std::filesystem;

namespace {

// Tests the gateway in two ways. The rule tests build an SPTrader in an empty installation folder
// and call its report handlers directly, so the messages arrive on the test's own thread. The
// connection tests use SpConnection, which installs the library, starts a simulated front and
// records messages that may arrive on the library's thread, so they wait for a message or log line
// before checking. What went out is read back from the front's requests, and what came in from
// Received.
const char* const kPassword = "Sp-pw7!k";

// One account holding 2 lots of rb2505 from earlier days, bought at 3480.
suitetest::SimFront::Options Front(std::vector<std::string> scenarios = {}) {
  suitetest::SimFront::Options o;
  o.scenarios = std::move(scenarios);
  o.files["accounts.json"] = std::string(R"({"accounts":[{"broker":"9999","user":"u1","password":")") + kPassword +
                             R"(","name":"SP客户","preBalance":100000,
      "positions":[{"code":"rb2505","direction":"long","volume":2,"openPrice":3480}]}]})";
  o.files["quotes.json"] = R"({"quotes":[{"code":"rb2505","last":3500,"bid":3499,"ask":3501}]})";
  return o;
}

// A line that is not valid JSON makes the stream operator throw, which fails the test at that
// point.
Json::Value Parse(const std::string& line) {
  Json::Value v;
  std::istringstream in(line);
  in >> v;
  return v;
}

// Every message of the gateway, with copies of the query lists.
class Received {
 public:
  TradeMsgCallBack Receiver() {
    // The lambda holds a pointer to this object, so the object must outlive the gateway that calls
    // it.
    return [this](const TradeRspMsg* m) {
      std::lock_guard lock(m_lock);
      m_list.push_back(*m);
      // The lists behind pData live only during the call-back, so they are copied here. This
      // happens under the same lock as the push, so a test that has seen the message through Of
      // also finds its list complete.
      if (m->rspMsgType == MSG_QRY_ACCOUNT) account = *static_cast<const TradeAccountInfo*>(m->pData);
      if (m->rspMsgType == MSG_QRY_POSITION) {
        positions = *static_cast<const std::vector<PositionDetailRecord>*>(m->pData);
        closed = *static_cast<const std::vector<SpClosedProfit>*>(m->pData2);
      }
      if (m->rspMsgType == MSG_QRY_ENTRUST) orders = *static_cast<const std::vector<EntrustData>*>(m->pData);
    };
  }
  // Returns copies in order of arrival, so index 0 is the oldest message of that type.
  std::vector<TradeRspMsg> Of(int type) const {
    std::lock_guard lock(m_lock);
    std::vector<TradeRspMsg> out;
    for (const auto& m : m_list)
      if (m.rspMsgType == type) out.push_back(m);
    return out;
  }
  // Counts from the start of the connection, not from the call. A test that expects a second
  // message of a type must therefore ask for n = 2.
  bool Wait(int type, std::size_t n = 1) const {
    return suitetest::WaitUntil([&] { return Of(type).size() >= n; });
  }

  TradeAccountInfo account;
  std::vector<PositionDetailRecord> positions;
  std::vector<SpClosedProfit> closed;
  std::vector<EntrustData> orders;

 private:
  mutable std::mutex m_lock;
  std::vector<TradeRspMsg> m_list;
};

// A gateway in an installation folder that holds our Sharp Point library,
// and its front.
struct SpConnection {
  explicit SpConnection(suitetest::SimFront::Options options = Front()) : front(std::move(options)) {
    // The library has to be in place before the gateway is built, because the constructor of
    // SPTrader opens it. The log path is set in between, so that the lines of the loading reach
    // the file too.
    fs::copy_file(suitetest::BuiltSuiteDir() + "/spapidllm32.so", install / "spapidllm32.so");
    File_SetLogFilePath("system/error/formula.txt");
    gateway = std::make_unique<SPTrader>();
    gateway->SetCallBack(received.Receiver());
  }
  ~SpConnection() {
    // The gateway goes first, while the front and the receiver still exist and the log still goes
    // to the file.
    gateway.reset();
    File_SetLogFilePath("");
  }
  void Login(const std::string& licence = "LIC APP", const std::string& password = kPassword) {
    TradeLoginInfo login;
    login.strFrontAddress = "127.0.0.1:" + std::to_string(front.spPort());
    // The licence text travels in the broker id field, as SPTrader::Init expects it.
    login.strBrokerId = licence;
    login.strUserId = "u1";
    login.strPassword = password;
    gateway->Init(login);
  }
  // ASSERT_TRUE leaves only this helper when it fails, so the calling test records the failure and
  // runs on.
  void LogIn() {
    Login();
    ASSERT_TRUE(received.Wait(MSG_LOGIN_SUCCESS));
  }
  // Returns the gateway's answer: the next reference for an order, 1 for a query and -1 for a
  // cancel. The defaults suit queries, which need neither lots nor price.
  int Send(int type, int orderRef = -1, int vol = 0, double price = 0, const std::string& orderSysId = "") {
    TradeCommand c;
    c.commandType = type;
    c.strCode = "rb2505";
    c.orderRef = orderRef;
    c.vol = vol;
    c.price = price;
    c.strOrderSysID = orderSysId;
    return gateway->SendCommand(c);
  }
  std::string Control(const std::string& command) const { return front.Control(command); }
  // Where a text first / last stands in the gateway's log (npos: nowhere).
  std::size_t LogFirst(const std::string& text) const { return install.read("system/error/formula.txt").find(text); }
  std::size_t LogLast(const std::string& text) const { return install.read("system/error/formula.txt").rfind(text); }
  // Reads the log file anew on each call, so it can be polled from WaitUntil while the gateway is
  // still writing.
  std::size_t LogCount(const std::string& text) const {
    const std::string log = install.read("system/error/formula.txt");
    std::size_t n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  // Members are destroyed in reverse order, so the gateway at the end goes before the receiver,
  // the front and the folder it depends on.
  suitetest::TempInstallDir install;
  suitetest::SimFront front;
  Received received;
  std::unique_ptr<SPTrader> gateway;
};

}  // namespace

// The split functions are static and need neither a gateway nor a library.
TEST(SharpPointRules, FrontAndLicenceSplitIntoTheirParts) {
  std::string host;
  int port = 0;
  EXPECT_TRUE(SPTrader::SplitFront("host:8080", host, port));
  EXPECT_EQ(host, "host");
  EXPECT_EQ(port, 8080);
  for (const char* bad : {"host", "host:8080:1", "", "tcp://host:8080"})
    EXPECT_FALSE(SPTrader::SplitFront(bad, host, port)) << bad;

  std::string licence, app;
  EXPECT_TRUE(SPTrader::SplitLicence("LIC APP", licence, app));
  EXPECT_EQ(licence, "LIC");
  EXPECT_EQ(app, "APP");
  for (const char* bad : {"LIC", "LIC ", "LIC APP X", ""})
    EXPECT_FALSE(SPTrader::SplitLicence(bad, licence, app)) << '"' << bad << '"';

  EXPECT_STREQ(SPTrader::StatusName(9), "traded");
  EXPECT_STREQ(SPTrader::StatusName(28), "partial traded & deleted");
  // An unknown code gives a placeholder and not a null pointer, as the result is printed with %s.
  EXPECT_STREQ(SPTrader::StatusName(11), "???");
}

TEST(SharpPointRules, WithoutItsLibraryTheGatewayRefusesEverything) {
  suitetest::TempInstallDir install;  // no spapidllm32.so
  SPTrader gateway;
  EXPECT_FALSE(gateway.HasLibrary());
  std::vector<TradeRspMsg> list;
  gateway.SetCallBack([&](const TradeRspMsg* m) { list.push_back(*m); });
  TradeLoginInfo login;
  login.strFrontAddress = "127.0.0.1:8080";
  login.strBrokerId = "LIC APP";
  gateway.Init(login);
  // The front and licence texts are well formed, so the login gets as far as the test for the
  // library. The failure is delivered before Init returns, and no waiting is needed.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].rspMsgType, MSG_LOGIN_FAIL);
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.orderRef = 7;
  EXPECT_EQ(gateway.SendCommand(order), kGatewayOrderFailed);
  order.commandType = COMMAND_CANCEL_ORDER;
  // A cancel answers -1 with or without a library, so only the order's answer shows the refusal.
  EXPECT_EQ(gateway.SendCommand(order), -1);
}

TEST(SharpPointRules, OrderReportsByStatusAndTheTradeThatReleasesAFill) {
  suitetest::TempInstallDir install;
  SPTrader gateway;
  std::vector<TradeRspMsg> list;
  gateway.SetCallBack([&](const TradeRspMsg* m) { list.push_back(*m); });
  // Sends one order report and returns the messages it caused. The quantities stay fixed at 3 lots
  // with 1 traded and 2 open, so only the number, state, id and side vary.
  auto report = [&](std::int32_t orderNo, std::uint8_t status, const char* clientId, char side) {
    SpOrderRecord o{};
    o.orderNo = orderNo;
    o.status = status;
    o.buySell = side;
    o.price = 3500;
    o.totalQty = 3;
    o.tradedQty = 1;
    o.remainingQty = 2;
    std::snprintf(o.clientOrderId, sizeof o.clientOrderId, "%s", clientId);
    std::snprintf(o.product, sizeof o.product, "%s", "rb2505");
    list.clear();
    gateway.OnOrderReport(0, o);
    return list;
  };
  struct Case {
    std::int32_t orderNo;
    std::uint8_t status;
    int message;  // MSG_NO: nothing sent
  };
  // The state alone does not decide: 7 fails the submission only while the order has no number,
  // and 1 and 10 send a message only once it has one. States 8 and 9 stay silent because their
  // lots wait for the trade.
  const Case cases[] = {
      {5001, 1, MSG_ENTRUST},      {5001, 10, MSG_CANCEL_ORDER_SUCCESS}, {5001, 8, MSG_NO},
      {5001, 9, MSG_NO},           {5001, 7, MSG_NO},                    {0, 7, MSG_SUBMIT_FAIL},
      {0, 1, MSG_NO},              {0, 10, MSG_NO},
  };
  for (const Case& k : cases) {
    const auto sent = report(k.orderNo, k.status, "42", 'S');
    SCOPED_TRACE(std::to_string(k.orderNo) + "/" + std::to_string(k.status));
    if (k.message == MSG_NO) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rspMsgType, k.message);
    if (k.orderNo == 0) continue;
    EXPECT_EQ(sent[0].orderRef, 42);
    EXPECT_EQ(sent[0].direction, 1);  // 'S'
    EXPECT_EQ(sent[0].strReportNo, "5001");
    EXPECT_EQ(sent[0].orderVolume, 3);
    EXPECT_EQ(sent[0].tradedVolume, 1);
    EXPECT_EQ(sent[0].surplusVolume, 2);
  }

  // Traded orders wait for the trade of their client order id.
  report(6001, 9, "77", 'B');
  report(6002, 9, "78", 'B');
  SpTradeRecord t{};
  // The record has no lots and no price of its own, so the fill takes the 1 lot from the order
  // report and its price from the average.
  t.averagePrice = 3501.5;
  t.tradeNo = 0x1234567890ABCDEFLL;
  std::snprintf(t.clientOrderId, sizeof t.clientOrderId, "%s", "99");
  list.clear();
  gateway.OnTradeReport(0, t);
  EXPECT_TRUE(list.empty());  // no fill waits for 99
  std::snprintf(t.clientOrderId, sizeof t.clientOrderId, "%s", "78");
  gateway.OnTradeReport(0, t);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].rspMsgType, MSG_TRADER);
  EXPECT_EQ(list[0].orderRef, 78);
  EXPECT_EQ(list[0].direction, 3);  // 'B'
  EXPECT_EQ(list[0].strTradeNo, "12345678:90ABCDEF");
  EXPECT_EQ(list[0].tradePrice, 3501.5);
  // The first trade covered the one lot reported for a finished order, so its entry is gone and
  // the repeat finds nothing to release.
  gateway.OnTradeReport(0, t);  // released once
  EXPECT_EQ(list.size(), 1u);
  // A new number is needed: the earlier one is known as delivered and would be dropped for order
  // 77 too.
  t.tradeNo = 0xABC;
  std::snprintf(t.clientOrderId, sizeof t.clientOrderId, "%s", "77");
  gateway.OnTradeReport(0, t);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].strTradeNo, "ABC:");
  // ClearData forgets the fills that still wait.
  report(6003, 9, "79", 'S');
  // Also forgets the delivered trade numbers, so it is the missing fill that drops the next trade,
  // not its number, which was used before.
  gateway.ClearData();
  list.clear();
  std::snprintf(t.clientOrderId, sizeof t.clientOrderId, "%s", "79");
  gateway.OnTradeReport(0, t);
  EXPECT_TRUE(list.empty());
}

TEST(SharpPointRules, EachTradeOfAPartlyTradedOrderGoesOutOnce) {
  // Reports of one 2-lot buy (client order id 61) and its trade reports, in
  // the order the library gives them; what goes out as fills.
  struct Step {
    char kind;  // 'R' an order report, 'T' a trade report
    int status = 0, traded = 0;  // R: state, traded lots
    int lots = 0;                // T: lots, price, average, number
    double price = 0, average = 0;
    std::int64_t tradeNo = 0;
  };
  struct Fill {
    int lots;
    double price;
    int traded;  // lots delivered so far
    int surplus;
    // Comparing the prices exactly is fine here, because the gateway passes them through without
    // arithmetic.
    bool operator==(const Fill&) const = default;
  };
  const auto R = [](int status, int traded) { return Step{'R', status, traded}; };
  // The average comes last so that it can be left out, so the order of the arguments differs from
  // that of the fields.
  const auto T = [](int lots, double price, std::int64_t no, double average = 0) {
    return Step{'T', 0, 0, lots, price, average, no};
  };
  // An example, "deleted before its trade came": the reports show 1 of 2 lots traded and then the
  // delete. Trade 1 goes out with 1 lot delivered and a surplus of 0, since the order is gone.
  // That settles the order, so trade 2 finds no entry and is dropped.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<Fill> fills;
  } cases[] = {
      {"partly traded, then the rest", {R(8, 1), T(1, 3500, 1), R(9, 2), T(1, 3510, 2)},
       {{1, 3500, 1, 1}, {1, 3510, 2, 0}}},
      {"trades after both reports", {R(8, 1), R(9, 2), T(1, 3500, 1), T(1, 3510, 2)},
       {{1, 3500, 1, 1}, {1, 3510, 2, 0}}},
      {"deleted after one lot", {R(8, 1), T(1, 3500, 1), R(10, 1), T(1, 3500, 2)}, {{1, 3500, 1, 1}}},
      {"deleted before its trade came", {R(8, 1), R(10, 1), T(1, 3500, 1), T(1, 3500, 2)}, {{1, 3500, 1, 0}}},
      {"deleted untraded", {R(10, 0), T(1, 3500, 1)}, {}},
      {"no report", {T(1, 3500, 1)}, {}},
      {"a trade twice", {R(8, 1), T(1, 3500, 1), T(1, 3500, 1), R(9, 2), T(1, 3500, 1), T(1, 3502, 2)},
       {{1, 3500, 1, 1}, {1, 3502, 2, 0}}},
      {"more lots than the order", {R(8, 1), T(3, 3500, 1), T(1, 3500, 2)}, {{1, 3500, 1, 1}}},
      {"no price: the average", {R(8, 1), T(1, 0, 1, 3501), T(1, std::nan(""), 2, 3502)},
       {{1, 3501, 1, 1}, {1, 3502, 2, 0}}},
      {"no price at all", {R(8, 1), T(1, 0, 1), T(1, -5, 2, std::numeric_limits<double>::infinity())}, {}},
      {"no lots: those reported", {R(8, 1), T(0, 3500, 1)}, {{1, 3500, 1, 1}}},
      {"no numbers", {R(8, 1), T(1, 3500, 0), R(9, 2), T(1, 3501, 0)}, {{1, 3500, 1, 1}, {1, 3501, 2, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    suitetest::TempInstallDir install;
    // A fresh gateway for each case, because waiting fills and delivered trade numbers would
    // otherwise carry over: the cases reuse the same order id and trade numbers.
    SPTrader gateway;
    std::vector<Fill> fills;
    gateway.SetCallBack([&](const TradeRspMsg* m) {
      // Delete reports also send their own message, which is not part of the expected fills.
      if (m->rspMsgType != MSG_TRADER) return;
      EXPECT_EQ(m->orderRef, 61);
      EXPECT_EQ(m->orderVolume, 2);
      EXPECT_EQ(m->strReportNo, "5001");
      fills.push_back({m->realTradeVolume, m->tradePrice, m->tradedVolume, m->surplusVolume});
    });
    for (const Step& step : k.steps) {
      if (step.kind == 'R') {
        SpOrderRecord o{};
        o.orderNo = 5001;
        o.status = static_cast<std::uint8_t>(step.status);
        o.buySell = 'B';
        // The order's price differs from the 3500 of most trades, so a fill that took the order's
        // price instead of the trade's would show up.
        o.price = 3510;
        o.totalQty = 2;
        o.tradedQty = step.traded;
        // Only a partly traded order that still works has open lots; a traded or deleted one
        // reports none.
        o.remainingQty = step.status == 8 ? 2 - step.traded : 0;
        std::snprintf(o.clientOrderId, sizeof o.clientOrderId, "%s", "61");
        std::snprintf(o.product, sizeof o.product, "%s", "rb2505");
        gateway.OnOrderReport(0, o);
      } else {
        SpTradeRecord t{};
        t.orderNo = 5001;
        t.qty = step.lots;
        t.price = step.price;
        t.averagePrice = step.average;
        t.tradeNo = step.tradeNo;
        t.buySell = 'B';
        std::snprintf(t.clientOrderId, sizeof t.clientOrderId, "%s", "61");
        std::snprintf(t.product, sizeof t.product, "%s", "rb2505");
        gateway.OnTradeReport(0, t);
      }
    }
    // Compares count, order and contents in one go, so a fill too many fails as well as a wrong
    // one.
    EXPECT_EQ(fills, k.fills);
  }
}

TEST(SharpPoint, BadLoginTextsFailBeforeTheLibraryIsAsked) {
  SpConnection c;
  // The refusal is delivered before Login returns, so the messages can be counted at once.
  c.Login("LIC");  // no application id
  auto failures = c.received.Of(MSG_LOGIN_FAIL);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].strMsg, "登录的licence错误");
  TradeLoginInfo noPort;
  noPort.strFrontAddress = "127.0.0.1";
  noPort.strBrokerId = "LIC APP";
  c.gateway->Init(noPort);
  failures = c.received.Of(MSG_LOGIN_FAIL);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[1].strMsg, "登录的域名错误");

  c.LogIn();
  const auto logins = c.front.Requests("login");
  // One request after three attempts proves that the two malformed ones never reached the front.
  ASSERT_EQ(logins.size(), 1u);
  const Json::Value f = Parse(logins[0])["f"];
  EXPECT_EQ(f["Licence"].asString(), "LIC");
  EXPECT_EQ(f["AppID"].asString(), "APP");
  EXPECT_EQ(f["UserID"].asString(), "u1");
  EXPECT_EQ(f["Password"].asString(), "***");  // it reached the front, masked in its log
}

TEST(SharpPoint, TheLoginFileStartsItAndStopLogsOut) {
  SpConnection c;
  // Without a login section nothing is sent and no failure message is delivered; the return value
  // alone tells the caller.
  EXPECT_FALSE(c.gateway->StartFromConfig());  // no login file
  EXPECT_TRUE(c.front.Requests("login").empty());
  // The section of the CTP gateway: the IP entry is the front, the Port entry the licence text.
  c.install.write("Hq_Config.ini", "[CTP TRADE]\nIP=127.0.0.1:" + std::to_string(c.front.spPort()) +
                                       "\nPort=LIC APP\nUser=u1\nPassword=" + kPassword + "\n");
  EXPECT_TRUE(c.gateway->StartFromConfig());
  ASSERT_TRUE(c.received.Wait(MSG_LOGIN_SUCCESS));
  const Json::Value f = Parse(c.front.Requests("login").at(0))["f"];
  EXPECT_EQ(f["Licence"].asString(), "LIC");
  EXPECT_EQ(f["AppID"].asString(), "APP");
  EXPECT_EQ(f["UserID"].asString(), "u1");

  c.gateway->Stop();
  // The logout travels to the front on its own time, so the test waits for it even though Stop has
  // returned.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return c.front.Requests("logout").size() == 1; }));
  EXPECT_NE(c.LogFirst(" Logout Req[userid:u1], return:0"), std::string::npos);
  EXPECT_EQ(c.LogFirst(kPassword), std::string::npos);  // the password reached no log line
}

TEST(SharpPoint, OneLoginMessageAfterThreeConnectionsAndTheReplyInAnyOrder) {
  for (const int replyAt : {0, 1, 2, 3}) {
    SCOPED_TRACE(replyAt);
    // The scenario places the login reply before, between or after the three connections. At 0 the
    // last step is a connection, at 3 it is the reply.
    SpConnection c(Front({"spLoginReplyAt=" + std::to_string(replyAt)}));
    // The account is asked for the moment the login is reported, on the
    // library's thread: it is known by then, the answer comes at once.
    auto forward = c.received.Receiver();
    // Written on the library's thread and read on the test's, hence atomic.
    std::atomic<int> askedAtLogin{0};
    c.gateway->SetCallBack([&](const TradeRspMsg* m) {
      forward(m);
      if (m->rspMsgType == MSG_LOGIN_SUCCESS) askedAtLogin = c.Send(COMMAND_QRY_ACCOUNT);
    });
    c.LogIn();
    ASSERT_TRUE(c.received.Wait(MSG_QRY_ACCOUNT));
    // The account message is recorded inside Send, before its return value is stored. Seeing the
    // message is therefore not enough, and the value has to be waited for.
    EXPECT_TRUE(suitetest::WaitUntil([&] { return askedAtLogin == 1; }));
    EXPECT_EQ(c.received.account.PreBalance, 100000.0);
    const auto logins = c.received.Of(MSG_LOGIN_SUCCESS);
    // Four steps give one message, not one for each step after some threshold.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].strMsg, "SP登录成功");
    EXPECT_GT(logins[0].orderRef, 0);
    EXPECT_TRUE(c.gateway->IsLogin());
    // Only the fourth of the four events logs in.
    const std::size_t success = c.LogFirst("<SPTrader::LoginStep>:SP登录成功");
    // A text missing from the log gives npos, the largest position, so this comparison also fails
    // if the reply was never logged.
    EXPECT_LT(c.LogFirst("LoginReply: Ret code: 0"), success);
    EXPECT_LT(c.LogFirst("一般资讯连接"), success);
  }
}

TEST(SharpPoint, ARefusedLoginDoesNotCountTowardsTheNext) {
  SpConnection c;
  // The refused attempt still reports its three connections and so leaves three steps counted. If
  // Login did not reset them, the first connection of the next attempt would make four and report
  // success ahead of its reply.
  c.Login("LIC APP", "wrong");
  ASSERT_TRUE(c.received.Wait(MSG_LOGIN_FAIL));
  EXPECT_EQ(c.received.Of(MSG_LOGIN_FAIL)[0].strMsg, "用户名或密码错误");
  EXPECT_EQ(c.LogCount("[88][2]一般资讯连接"), 1u);  // its connections were reported
  c.LogIn();
  // The last accepted reply must stand before the first success line, which shows that the second
  // login waited for its own reply.
  EXPECT_LT(c.LogLast("LoginReply: Ret code: 0"), c.LogFirst("<SPTrader::LoginStep>:SP登录成功"));
}

TEST(SharpPoint, ALoginFromTheFailureCallBackReplacesTheRefusedOne) {
  SpConnection c;
  std::atomic<bool> retried{false};
  auto forward = c.received.Receiver();
  c.gateway->SetCallBack([&](const TradeRspMsg* m) {
    // The exchange lets only the first failure start a new login, so a second refusal could not
    // lead to an endless chain.
    forward(m);
    // On the library's thread: log in again at once with the right password.
    if (m->rspMsgType == MSG_LOGIN_FAIL && !retried.exchange(true)) c.Login("LIC APP", kPassword);
  });
  c.Login("LIC APP", "wrong");
  ASSERT_TRUE(c.received.Wait(MSG_LOGIN_SUCCESS));
  // Shows that the replacing login can really trade. The limit of 3300 lies below the ask, so the
  // order stays working and is reported as such.
  ASSERT_EQ(c.Send(COMMAND_LONG_BUY, 40, 1, 3300), 41);
  ASSERT_TRUE(c.received.Wait(MSG_ENTRUST));
  // The refused connection ended quietly: no closed-connection reports, one
  // connection logged in.
  EXPECT_EQ(c.LogCount("[80][3]"), 0u);
  // Both attempts reached the front, yet only the second may report success.
  EXPECT_EQ(c.front.Requests("login").size(), 2u);
  EXPECT_EQ(c.received.Of(MSG_LOGIN_SUCCESS).size(), 1u);
}

TEST(SharpPoint, OrderTakesItsReferenceAndItsFillWaitsForTheTrade) {
  // Without automatic matching the order rests until the spFill command trades it, so the test
  // decides when each lot trades and at what price.
  SpConnection c(Front({"autoMatch=false"}));
  c.LogIn();
  // The return value is the next reference; the order itself carries 500, as the client order id
  // below confirms.
  EXPECT_EQ(c.Send(COMMAND_LONG_BUY, 500, 2, 3505), 501);
  ASSERT_TRUE(c.received.Wait(MSG_ENTRUST));
  const auto adds = c.front.Requests("addOrder");
  ASSERT_EQ(adds.size(), 1u);
  const Json::Value f = Parse(adds[0])["f"];
  EXPECT_EQ(f["ClOrderId"].asString(), "500");
  EXPECT_EQ(f["BuySell"].asString(), "B");
  EXPECT_EQ(f["Qty"].asInt(), 2);
  EXPECT_EQ(f["Price"].asDouble(), 3505.0);
  EXPECT_EQ(f["Ref"].asString(), "@开多买入");
  EXPECT_EQ(f["Ref2"].asString(), "RUDODAZID");
  EXPECT_EQ(f["AccNo"].asString(), "u1");

  const TradeRspMsg working = c.received.Of(MSG_ENTRUST)[0];
  EXPECT_EQ(working.orderRef, 500);
  EXPECT_EQ(working.direction, 3);
  // The front assigns this number, and the fill commands below name the order by it.
  const std::string orderNo = working.strReportNo;

  // A partial fill: its trade goes out with its own lot and price.
  Json::Value reply = Parse(c.Control(R"({"cmd":"spFill","orderNo":)" + orderNo + R"(,"volume":1,"price":3500})"));
  ASSERT_TRUE(reply["ok"].asBool()) << reply;
  ASSERT_TRUE(c.received.Wait(MSG_TRADER));
  const TradeRspMsg first = c.received.Of(MSG_TRADER)[0];
  EXPECT_EQ(first.orderRef, 500);
  EXPECT_EQ(first.realTradeVolume, 1);
  EXPECT_EQ(first.tradedVolume, 1);
  // 1 of the 2 lots is delivered, so 2 - 1 = 1 stays open.
  EXPECT_EQ(first.surplusVolume, 1);
  EXPECT_EQ(first.orderVolume, 2);
  EXPECT_EQ(first.tradePrice, 3500.0);
  // The front numbers its trades from 0x5A17C0DE00000001.
  EXPECT_EQ(first.strTradeNo, "5A17C0DE:00000001");
  EXPECT_EQ(first.strReportNo, orderNo);
  // The rest at another price, its trade held back by the front: the
  // traded report alone sends nothing.
  c.Control(R"({"cmd":"scenario","set":{"spHoldTrades":true}})");
  c.Control(R"({"cmd":"spFill","orderNo":)" + orderNo + R"(,"volume":1,"price":3510})");
  // Waits until the gateway has logged the traded report. Counting the fills earlier would prove
  // nothing, as the report might still be on its way.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return c.LogCount("Status:traded[9]") == 1; }));
  EXPECT_EQ(c.received.Of(MSG_TRADER).size(), 1u);

  c.Control(R"({"cmd":"spTrades"})");
  ASSERT_TRUE(c.received.Wait(MSG_TRADER, 2));
  const TradeRspMsg second = c.received.Of(MSG_TRADER)[1];
  EXPECT_EQ(second.orderRef, 500);
  EXPECT_EQ(second.realTradeVolume, 1);
  // The entry kept its delivered count between the two reports: 1 + 1 = 2 lots, which leaves a
  // surplus of 0.
  EXPECT_EQ(second.tradedVolume, 2);
  EXPECT_EQ(second.surplusVolume, 0);
  EXPECT_EQ(second.orderVolume, 2);
  EXPECT_EQ(second.tradePrice, 3510.0);
  EXPECT_EQ(second.strTradeNo, "5A17C0DE:00000002");
  EXPECT_EQ(second.strReportNo, orderNo);
}

TEST(SharpPoint, EachOrderCommandSendsItsDirectionTextAndSide) {
  SpConnection c(Front({"autoMatch=false"}));
  c.LogIn();
  struct Case {
    int command;
    const char* text;
    const char* side;
  };
  const Case cases[] = {{COMMAND_SHORT_BUY, "@开空沽出", "S"},
                        {COMMAND_SHORT_SELL, "@平空买入", "B"},
                        {COMMAND_LONG_BUY, "@开多买入", "B"},
                        {COMMAND_LONG_SELL, "@平多沽出", "S"}};
  int ref = 100;
  for (const Case& k : cases) {
    TradeCommand order;
    order.commandType = k.command;
    order.strCode = "rb2505";
    order.orderRef = ref;
    order.vol = 3;
    order.price = 3400;
    order.nHedgeFlag = 1;
    order.bGatewayOption = 2;
    // References go up in steps of 100, so the one returned, such as 101, can never be mistaken
    // for that of the next order.
    EXPECT_EQ(c.gateway->SendCommand(order), ref + 1) << k.command;
    ref += 100;
  }
  ASSERT_TRUE(c.received.Wait(MSG_ENTRUST, 4));
  const auto adds = c.front.Requests("addOrder");
  ASSERT_EQ(adds.size(), 4u);
  for (std::size_t i = 0; i < adds.size(); ++i) {
    SCOPED_TRACE(i);
    const Json::Value f = Parse(adds[i])["f"];
    EXPECT_EQ(f["Ref"].asString(), cases[i].text);
    EXPECT_EQ(f["BuySell"].asString(), cases[i].side);
    EXPECT_EQ(f["ClOrderId"].asString(), std::to_string(100 * (i + 1)));
    EXPECT_EQ(f["Initiator"].asString(), "u1");
    EXPECT_EQ(f["ProdCode"].asString(), "rb2505");
    EXPECT_EQ(f["Options"].asInt(), 1);
    EXPECT_EQ(f["GatewayOption"].asInt(), 2);
  }
  // Working orders come back with the side as the direction: 'B' 3, 'S' 1.
  for (const auto& m : c.received.Of(MSG_ENTRUST)) {
    // Turns the reference back into the row of the table: 300 gives 300 / 100 - 1 = 2. The range
    // is checked before the row is used.
    const int i = m.orderRef / 100 - 1;
    ASSERT_TRUE(i >= 0 && i < 4) << m.orderRef;
    EXPECT_EQ(m.direction, std::string(cases[i].side) == "B" ? 3 : 1) << m.orderRef;
    // The text went out as the order's reference field and came back in the report, so this covers
    // the conversion in both directions.
    EXPECT_EQ(m.strMsg, cases[i].text);
  }
}

TEST(SharpPoint, ARefusedOrderKeepsItsReferenceAndReportsTheError) {
  SpConnection c(Front({"spRejectAdd=77"}));
  // Before the login the library takes no order: the reference stays.
  EXPECT_EQ(c.Send(COMMAND_LONG_BUY, 800, 1, 3500), -99999999);
  c.LogIn();
  EXPECT_EQ(c.Send(COMMAND_LONG_BUY, 900, 1, 3500), 901);  // sent: the refusal comes back as a report
  ASSERT_TRUE(c.received.Wait(MSG_SUBMIT_FAIL));
  EXPECT_EQ(c.received.Of(MSG_SUBMIT_FAIL)[0].strMsg, "委托被拒绝");
  EXPECT_TRUE(c.received.Of(MSG_ENTRUST).empty());
  // Just one order reached the front: the one from before the login was never sent.
  ASSERT_EQ(c.front.Requests("addOrder").size(), 1u);
  EXPECT_EQ(Parse(c.front.Requests("addOrder")[0])["f"]["ClOrderId"].asString(), "900");
}

TEST(SharpPoint, CancelReturnsMinusOneAndTheDeleteIsReported) {
  SpConnection c(Front({"autoMatch=false"}));
  c.LogIn();
  ASSERT_EQ(c.Send(COMMAND_SHORT_BUY, 700, 1, 3600), 701);
  ASSERT_TRUE(c.received.Wait(MSG_ENTRUST));
  const std::string orderNo = c.received.Of(MSG_ENTRUST)[0].strReportNo;
  // The number from the working report goes back as strOrderSysID. The -1 says nothing about
  // success, so the test waits for the message.
  EXPECT_EQ(c.Send(COMMAND_CANCEL_ORDER, 700, 0, 0, orderNo), -1);
  ASSERT_TRUE(c.received.Wait(MSG_CANCEL_ORDER_SUCCESS));
  const Json::Value f = Parse(c.front.Requests("deleteOrder").at(0))["f"];
  EXPECT_EQ(std::to_string(f["OrderNo"].asInt()), orderNo);
  EXPECT_EQ(f["ClOrderId"].asString(), "700");
  EXPECT_EQ(c.received.Of(MSG_CANCEL_ORDER_SUCCESS)[0].orderRef, 700);
  // Refused: the order is gone.
  EXPECT_EQ(c.Send(COMMAND_CANCEL_ORDER, 700, 0, 0, orderNo), -1);
  ASSERT_TRUE(c.received.Wait(MSG_SUBMIT_FAIL));
}

TEST(SharpPoint, QueriesAnswerFromWhatTheFrontPushed) {
  SpConnection c;
  c.LogIn();
  // Buy 1 at the ask 3501, sell 1 at the bid 3499, and a buy below the market that waits.
  ASSERT_EQ(c.Send(COMMAND_LONG_BUY, 10, 1, 3510), 11);
  ASSERT_EQ(c.Send(COMMAND_LONG_SELL, 20, 1, 3490), 21);
  ASSERT_EQ(c.Send(COMMAND_LONG_BUY, 30, 1, 3300), 31);
  ASSERT_TRUE(c.received.Wait(MSG_ENTRUST, 3));
  // Positions change with the trades, so both trade reports must be in before the query.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return c.LogCount("Trade Report") == 2; }));

  c.Send(COMMAND_QRY_POSITION_DETAIL);
  ASSERT_TRUE(c.received.Wait(MSG_QRY_POSITION));
  // Long: 2 earlier lots (6960) + 1 today (3501); short: 1 today (3499).
  ASSERT_EQ(c.received.positions.size(), 1u);
  const PositionDetailRecord& p = c.received.positions[0];
  EXPECT_EQ(p.strCode, "rb2505");
  EXPECT_EQ(p.direction, 3);
  EXPECT_EQ(p.vol, 2);
  // The short side is set against the long one: (10461 - 3499) / 2 = 3481 for the 2 lots that
  // remain.
  EXPECT_DOUBLE_EQ(p.dCostPrice, (6960.0 + 3501.0 - 3499.0) / 2);
  ASSERT_EQ(c.received.closed.size(), 1u);
  // One lot is closed at 3499 against the long average of 10461 / 3 = 3487, a profit of 12.
  EXPECT_DOUBLE_EQ(c.received.closed[0].dProfit, 1 * (3499.0 - (6960.0 + 3501.0) / 3));

  c.Send(COMMAND_QRY_ORDER);
  ASSERT_TRUE(c.received.Wait(MSG_QRY_ENTRUST));
  // The two traded orders are not in the list; only the buy at 3300 still waits.
  ASSERT_EQ(c.received.orders.size(), 1u);
  EXPECT_EQ(c.received.orders[0].orderRef, 30);
  EXPECT_EQ(c.received.orders[0].price, 3300.0);
  EXPECT_EQ(c.received.orders[0].strStatusMsg, "未成交");

  c.Send(COMMAND_QRY_ACCOUNT);
  ASSERT_TRUE(c.received.Wait(MSG_QRY_ACCOUNT));
  EXPECT_EQ(c.received.account.AccountID, "u1");
  EXPECT_EQ(c.received.account.strCtrlLevel, "正常");
  EXPECT_EQ(c.received.account.strAccountText2, "隔夜交易");
  EXPECT_EQ(c.received.account.PreBalance, 100000.0);
}
