// The cloud gateway against a mosquitto broker and suitesrv (its cloud trade
// responder, account check, discovery services and snapshot files), with
// the keep-alive stepped on an injected clock.
#include <gtest/gtest.h>
#include <json/json.h>
#include <mosquitto.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "foundation/log.h"
#include "gateways/cloud/simnew_trader.h"
#include "quotefeed/mosquitto_broker.h"
#include "platform/json.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

#include "cloud_replies_fixture.h"

namespace {

// Relative to the installation folder: File_SetLogFilePath gets this string and install.read opens
// the same one, so the tests read the very file the gateway writes.
const char* const kLog = "system/error/formula.txt";
// Holds "&" and "%", both of which have a meaning in a URL query, so a login passes only if the
// password is escaped on its way to the web check. Two tests search logs for its first four
// characters as a literal; change those too when changing this.
const char* const kPassword = "x&pw%1";

// A copy of one delivered message together with the lists it pointed to. Only the members
// belonging to the message's type are filled, the others stay empty. The thread is the one the
// callback ran on.
struct Seen {
  TradeRspMsg msg;
  std::thread::id thread;
  std::vector<EntrustData> working, all;
  std::vector<std::string> positionCodes;
  std::vector<double> positionMargins;
  std::vector<TradeRspMsg> trades;
  std::vector<BankTransferRecord> transfers;
  TradeAccountInfo account;
};

class CloudFixture : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, not in the order of this list: the
  // broker has its port before srv is started with it, and srv is up before its static port goes
  // into the snapshot address.
  CloudFixture()
      : srv(SrvOptions(broker)),
        mqttFront("tcp://127.0.0.1:" + std::to_string(broker.port())),
        snapshotBase("http://127.0.0.1:" + std::to_string(srv.port("static")) + "/cloud/") {}

  // Static and given the broker, because it runs while the fixture is still being constructed.
  static suitetest::SuiteServer::Options SrvOptions(const mqtttest::MosquittoBroker& broker) {
    suitetest::SuiteServer::Options o;
    o.extraArgs = {"--mqtt-host", "127.0.0.1", "--trade-mqtt-port", std::to_string(broker.port())};
    return o;
  }

  // The servers' data must be in place before a gateway reads it, and the responder must be
  // listening before a gateway talks to it, so the gateway is made last.
  void SetUp() override {
    File_SetLogFilePath(kLog);
    Write("cloud/accounts.json", std::string(R"({"acct1":")") + kPassword + R"("})");
    // The part before "|" is the MQTT front, the part after it the snapshot template. Its "%s" is
    // replaced by the account, which gives snapshotBase + "acct1".
    WriteList({mqttFront + "|" + snapshotBase + "%s"});
    // The responder subscribes asynchronously: probe until it logs.
    ASSERT_TRUE(suitetest::WaitUntil([&] {
      // Sent again at each poll, since a message published before the responder has subscribed
      // does not reach it. Several probes may therefore arrive; their kind 0 keeps them out of the
      // exact counts the tests make of logins, orders and keep-alives.
      Publish("QrxSimTradeServer", R"({"cmd":0,"strClientName":"probe"})");
      return !Envelopes(0).empty();
    }));
    gateway = MakeGateway();
  }
  // The gateway's callback and clock capture this fixture, so it is destroyed first, while the
  // message list, the lock and the servers still exist. The log path is cleared only after that.
  void TearDown() override {
    gateway.reset();
    File_SetLogFilePath("");
  }

  // Every gateway made here reads the same clock and records into the same list, so messages of a
  // second gateway would mix with those of the first. With the automatic keep-alive off, the
  // checks run when Step calls them.
  std::unique_ptr<SimNewTrader> MakeGateway() {
    auto g = std::make_unique<SimNewTrader>();
    CloudServerSettings s;
    s.webHost = "127.0.0.1";
    s.webPort = srv.port("web");
    s.staticAddress = "127.0.0.1:" + std::to_string(srv.port("static")) + "/staticfile";
    s.loginStatusPort = srv.port("loginstatus");
    s.loginCountHost = "127.0.0.1";
    g->SetServerSettings(s);
    g->SetSteadyClock([this] { return clock.load(); });
    g->SetAutoKeepAlive(false);
    g->SetCallBack([this](const TradeRspMsg* m) { Record(*m); });
    return g;
  }

  // Runs on whichever thread delivers the message. The message type decides what pData points to,
  // so each cast must match its type; an order answer carries two lists, working orders in pData
  // and all orders in pData2. The lists are copied here and the pointers cleared, so that no test
  // follows them after the callback. A null pData for trades or the account leaves the copy empty.
  void Record(const TradeRspMsg& m) {
    Seen s;
    s.msg = m;
    s.msg.pData = s.msg.pData2 = nullptr;
    s.thread = std::this_thread::get_id();
    if (m.rspMsgType == MSG_QRY_ENTRUST) {
      s.working = *static_cast<const std::vector<EntrustData>*>(m.pData);
      s.all = *static_cast<const std::vector<EntrustData>*>(m.pData2);
    } else if (m.rspMsgType == MSG_QRY_CODE_POSITION_INFO) {
      for (const auto& p : *static_cast<const std::vector<CThostFtdcInvestorPositionField>*>(m.pData)) {
        s.positionCodes.push_back(p.InstrumentID);
        s.positionMargins.push_back(p.UseMargin);
      }
    } else if (m.rspMsgType == MSG_QRY_TODAY_TRADES && m.pData) {
      s.trades = *static_cast<const std::vector<TradeRspMsg>*>(m.pData);
    } else if (m.rspMsgType == MSG_Qry_BF_Record) {
      s.transfers = *static_cast<const std::vector<BankTransferRecord>*>(m.pData);
    } else if (m.rspMsgType == MSG_QRY_ACCOUNT && m.pData) {
      s.account = *static_cast<const TradeAccountInfo*>(m.pData);
    }
    // Taken only for the append; the copying above works on a local value.
    std::lock_guard lock(seenLock);
    seen.push_back(s);
  }
  // Returns copies made under the lock, so a test may index them while the gateway's threads go on
  // appending. Nothing removes entries, so index 0 is always the first message of that type in the
  // whole test.
  std::vector<Seen> Messages(int type) {
    std::lock_guard lock(seenLock);
    std::vector<Seen> out;
    for (const auto& s : seen)
      if (s.msg.rspMsgType == type) out.push_back(s);
    return out;
  }
  // Satisfied by n or more messages, including ones that arrived before the call. To wait for a
  // further message of a type already seen, pass a higher n; to rule out extra ones, check the
  // size of Messages afterwards.
  bool WaitMessages(int type, std::size_t n = 1) {
    return suitetest::WaitUntil([&] { return Messages(type).size() >= n; });
  }

  // Writes below the servers' data folder, not the gateway's installation folder. Missing folders
  // are created and an existing file is replaced, so a test can change an answer between two
  // requests.
  void Write(const std::string& relative, const std::string& content) {
    const std::string path = srv.dataDir() + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  // The server list: the status host, then "front|template" lines.
  void WriteList(const std::vector<std::string>& lines) {
    std::string text = "127.0.0.1";
    for (const auto& l : lines) text += "\r\n" + l;
    Write("www/staticfile/update/simip.txt", text);
  }
  void Publish(const std::string& topic, const std::string& body) {
    // Goes through suitesrv's web port, so the fixture needs no MQTT client of its own. The topic
    // is put into the query string as it is and must hold no characters that need escaping. The
    // result is not looked at; callers wait for the effect.
    httplib::Client c("127.0.0.1", srv.port("web"));
    c.Post(("/_suitesrv/cloudtrade/publish?topic=" + topic).c_str(), body, "application/json");
  }
  // Used to mute the responder for the listed command kinds; an empty list ends the muting. A
  // failed ASSERT here marks the test as failed but returns only from this helper, so the test
  // body carries on.
  void Control(const std::string& path) {
    httplib::Client c("127.0.0.1", srv.port("web"));
    ASSERT_TRUE(c.Get(path.c_str()));
  }
  // The envelopes of one command kind the responder received, parsed.
  std::vector<Json::Value> Envelopes(int cmd) {
    // JSON is nested here: a request line is an object whose "body" is the envelope as text, and
    // the envelope's strCmdContent is text again, which callers parse or search themselves. Lines
    // that do not parse or belong to another service are skipped. The result covers the whole test
    // so far, in the order of the request lines.
    std::vector<Json::Value> out;
    for (const auto& line : srv.requestLines()) {
      Json::Value v;
      if (!plat::ParseJsonObject(line, v) || v["service"].asString() != "cloudtrade") continue;
      Json::Value envelope;
      if (v["cmd"].asInt() != cmd || !plat::ParseJsonObject(v["body"].asString(), envelope)) continue;
      out.push_back(envelope);
    }
    return out;
  }
  // Position queries share their command kind with other queries, such as Flush's marker, so the
  // inner nQryCmd has to be read to tell them apart.
  int PositionQueries() {
    int n = 0;
    for (const auto& e : Envelopes(CLOUD_CMD_QUERY)) {
      Json::Value q;
      if (plat::ParseJsonObject(e["strCmdContent"].asString(), q) && q["nQryCmd"].asInt() == 30) ++n;
    }
    return n;
  }
  // Everything the gateway published before this call has reached the
  // responder once the marker query (kind 99) has.
  void Flush() {
    // Counted over the whole test because Envelopes never forgets: the second Flush has to see two
    // markers, or it would be satisfied by the first one. Tests call this before asserting that
    // something was not sent, since without it the message might merely be still on its way. It
    // covers only what this fixture's gateway sent.
    ++markers;
    TradeCommand marker;
    marker.commandType = 99;
    gateway->SendCommand(marker);
    ASSERT_TRUE(suitetest::WaitUntil([&] {
      int n = 0;
      for (const auto& e : Envelopes(CLOUD_CMD_QUERY))
        if (e["strCmdContent"].asString().find("\"nQryCmd\":99") != std::string::npos) ++n;
      return n >= markers;
    }));
  }

  // Broker "0000" is the one the gateway logs in for; with "1234" Init does nothing, as a test
  // below checks.
  TradeLoginInfo Login(const std::string& password = kPassword) const {
    TradeLoginInfo login;
    login.strFrontAddress = mqttFront;
    login.strBrokerId = "0000";
    login.strUserId = "acct1";
    login.strPassword = password;
    return login;
  }
  // Init returns before the login is decided, hence the wait. It works for the first login of a
  // test only: later the earlier success message would satisfy it at once.
  void LogIn() {
    gateway->Init(Login());
    ASSERT_TRUE(WaitMessages(MSG_LOGIN_SUCCESS));
  }
  // The clock moves first, then one keep-alive check runs on the calling thread, so its direct
  // effects can be asserted right after the call. A negative step turns the clock back.
  void Step(std::int64_t ms) {
    clock += ms;
    gateway->KeepCmdToTradeServer();
  }

  // The order of these members matters. They are destroyed in reverse, so the gateway goes before
  // the message list, the lock and the clock its callbacks use, and before the servers it talks
  // to.
  suitetest::TempInstallDir install;
  mqtttest::MosquittoBroker broker;
  suitetest::SuiteServer srv;
  const std::string mqttFront;
  const std::string snapshotBase;
  // Milliseconds. Atomic because the gateway may read it from its own threads while Step changes
  // it. Only differences count, not the starting value.
  std::atomic<std::int64_t> clock{1000000};
  std::mutex seenLock;
  std::vector<Seen> seen;
  std::unique_ptr<SimNewTrader> gateway;
  int markers = 0;
};

}  // namespace

using CloudGateway = CloudFixture;

TEST_F(CloudGateway, LoginComesAsAMessageAndAnOrderIsFilledAtItsPrice) {
  gateway->Init(Login());
  ASSERT_TRUE(WaitMessages(MSG_LOGIN_SUCCESS));
  // The login ran on the gateway's threads, not the caller's.
  EXPECT_NE(Messages(MSG_LOGIN_SUCCESS)[0].thread, std::this_thread::get_id());
  EXPECT_EQ(Messages(MSG_LOGIN_SUCCESS)[0].msg.strMsg, "0000");
  EXPECT_TRUE(gateway->IsLogin());
  EXPECT_EQ(gateway->UrlPath(), snapshotBase + "acct1");
  const auto logins = Envelopes(CLOUD_CMD_LOGIN);
  ASSERT_EQ(logins.size(), 1u);
  Json::Value record;
  ASSERT_TRUE(plat::ParseJsonObject(logins[0]["strCmdContent"].asString(), record));
  EXPECT_EQ(record["strIp"].asString(), mqttFront);
  EXPECT_EQ(record["linkMode"].asInt(), 0);
  EXPECT_EQ(record["strServerName"].asString(), "服务器一");

  // Keep-alive: answered by 43.
  Step(0);  // the first check starts the period
  // The period has to be exceeded: at 30000 ms no keep-alive is sent yet, at 30001 ms one is.
  Step(30001);
  EXPECT_TRUE(suitetest::WaitUntil([&] { return Envelopes(CLOUD_CMD_KEEP_ALIVE).size() == 1; }));
  EXPECT_EQ(Envelopes(CLOUD_CMD_KEEP_ALIVE)[0]["strCmdContent"].asString(), std::to_string(gateway->SimOrderRef()));
  // A separate wait, because the responder records the request before its answer has travelled
  // back to the gateway.
  EXPECT_TRUE(suitetest::WaitUntil([&] { return !gateway->WaitingForServer(); }));

  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strAccountId = "acct1";
  order.strCode = "rb2505";
  order.vol = 2;
  order.price = 3512;
  order.orderRef = 7001;
  EXPECT_EQ(gateway->SendCommand(order), 1);
  ASSERT_TRUE(WaitMessages(MSG_TRADER));
  // Read without a wait of its own: the order's acceptance is expected to have been delivered
  // before its fill.
  const auto entrust = Messages(MSG_ENTRUST);
  ASSERT_EQ(entrust.size(), 1u);
  EXPECT_EQ(entrust[0].msg.orderRef, 7001);
  const TradeRspMsg fill = Messages(MSG_TRADER)[0].msg;
  EXPECT_EQ(fill.tradePrice, 3512.0);
  EXPECT_EQ(fill.tradedVolume, 2);
  EXPECT_EQ(fill.direction, 3);
  EXPECT_EQ(fill.strUserId, "acct1");
  EXPECT_EQ(fill.strReportNo, entrust[0].msg.strReportNo);

  // No log line of the gateway or the servers holds the password.
  gateway->Stop();
  EXPECT_TRUE(WaitMessages(MSG_LOGOUT));
  const std::string secret = "x&pw";
  EXPECT_EQ(install.read(kLog).find(secret), std::string::npos);
  for (const auto& line : srv.requestLines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(CloudGateway, WebAnswersDecideTheLogin) {
  // Only a bare "True" lets the account in, and the empty reason means success. "True,False"
  // counts as a refusal, and an empty or unknown answer as a network failure.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"True", ""},
      {"False", "密码或账号错误!"},
      {"Error", "交易所错误或不在交易时间内登陆!"},
      {"", "网络异常导致无法登陆"},
      {"<html>busy</html>", "网络异常导致无法登陆"},
      {"True,False", "密码或账号错误!"},
  };
  for (const auto& [answer, reason] : answers) {
    // While this file exists its content is the web check's answer, whatever the password. Once it
    // is removed below, the check goes by accounts.json again.
    Write("md/override/LoginSer.json", answer);
    EXPECT_EQ(gateway->LoginToQuarrix("acct1", kPassword), reason) << answer;
  }
  // The password reaches the server whole, as one value.
  std::filesystem::remove(srv.dataDir() + "/md/override/LoginSer.json");
  EXPECT_EQ(gateway->LoginToQuarrix("acct1", kPassword), "");
  // "x" is what would be left of "x&pw%1" if the query were cut at the "&". Its refusal shows that
  // the success above was not reached with a shortened password.
  EXPECT_EQ(gateway->LoginToQuarrix("acct1", "x"), "密码或账号错误!");

  // A refusal is a login failure with the reason.
  gateway->Init(Login("wrong"));
  ASSERT_TRUE(WaitMessages(MSG_LOGIN_FAIL));
  // A refusal by the web check is delivered as a fixed prefix followed by the reason
  // LoginToQuarrix returns.
  EXPECT_EQ(Messages(MSG_LOGIN_FAIL)[0].msg.strMsg, "登陆失败,密码或账号错误!");
  EXPECT_EQ(Messages(MSG_LOGIN_FAIL)[0].msg.strUserId, "acct1");
  // The web check comes before the login command, so after a refusal the responder has received
  // none.
  EXPECT_TRUE(Envelopes(CLOUD_CMD_LOGIN).empty());

  // Another broker: nothing is asked or sent.
  auto other = MakeGateway();
  // The calls above have already made such requests, so the comparison needs this starting count
  // and not zero.
  const int checks = srv.countRequests("/LoginSer.aspx");
  TradeLoginInfo login = Login();
  login.strBrokerId = "1234";
  other->Init(login);
  EXPECT_FALSE(other->WaitingForServer());
  EXPECT_EQ(srv.countRequests("/LoginSer.aspx"), checks);
}

TEST_F(CloudGateway, TheServerRefusesAWrongPassword) {
  // Forces the web check to pass, so the wrong password gets as far as the trade responder and the
  // refusal comes from there.
  Write("md/override/LoginSer.json", "True");
  gateway->Init(Login("not-it"));
  ASSERT_TRUE(WaitMessages(MSG_LOGIN_FAIL));
  // A successful login carries "0000" as well, so the message type, not this text, tells the two
  // apart.
  EXPECT_EQ(Messages(MSG_LOGIN_FAIL)[0].msg.strMsg, "0000");
  EXPECT_FALSE(gateway->IsLogin());
}

TEST_F(CloudGateway, DiscoveryChoosesTheFrontAndSnapshotAddress) {
  const std::string otherFront = "tcp://10.0.0.9:1883";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string status;  // the login-status answer ("" none)
    std::string front;
    std::string expectFront;
    std::string expectPath;
  };
  const std::vector<Case> cases = {
      {"first line holding the front", {otherFront + "|http://a/%s", mqttFront + "|http://b/%s", mqttFront + "|http://c/%s"},
       "", mqttFront, mqttFront, "http://b/acct1"},
      {"no line holds the front", {otherFront + "|http://a/%s"}, "", mqttFront, mqttFront, ""},
      {"line without a template", {mqttFront, mqttFront + "|http://d/%s"}, "", mqttFront, mqttFront, "http://d/acct1"},
      {"bound account", {mqttFront + "|http://b/%s", "tcp://10.0.0.7:2006|http://e/%s"},
       R"({"ip":"10.0.0.7@2006","status":"1"})", mqttFront, "tcp://10.0.0.7:2006", "http://e/acct1"},
      {"balance: the last count under 400",
       {"tcp://10.0.0.1:2006|http://f/%s", "tcp://10.0.0.2:2006|http://g/%s", "tcp://10.0.0.3:2006|http://h/%s"},
       R"({"ip":"","status":"0"})", "tcp://10.0.0.5:2006", "tcp://10.0.0.2:2006", "http://g/acct1"},
  };
  // Counts per front for the balance case: 10, 399 and 400. The second is chosen, which shows that
  // the limit excludes 400 itself and that the last front below it wins, not the one with the
  // lowest count.
  Write("cloud/ipcount.json", R"({"10.0.0.1@2006":10,"10.0.0.2@2006":399,"10.0.0.3@2006":400})");
  for (const auto& c : cases) {
    WriteList(c.lines);
    if (c.status.empty())
      std::filesystem::remove(srv.dataDir() + "/cloud/loginstatus/acct1.json");
    else
      Write("cloud/loginstatus/acct1.json", c.status);
    // Discover may replace the front it is given, so each case passes a copy. The same gateway
    // serves all cases: the empty path expected in the second one also shows that the path found
    // by the first is dropped.
    std::string front = c.front;
    gateway->Discover(front, "acct1");
    EXPECT_EQ(front, c.expectFront) << c.what;
    EXPECT_EQ(gateway->UrlPath(), c.expectPath) << c.what;
  }
}

TEST_F(CloudGateway, ReloginWhileLoggedInAsksForPositionsAndOrders) {
  Write("www/cloud/acct1/entrust.json", R"({"Entrust":[]})");
  LogIn();
  // Taken after the login, so that fetches made during it do not count.
  const int entrustFetches = srv.countRequests("/cloud/acct1/entrust.json");
  gateway->Relogin();
  EXPECT_TRUE(suitetest::WaitUntil([&] { return PositionQueries() == 1; }));
  EXPECT_EQ(srv.countRequests("/cloud/acct1/entrust.json"), entrustFetches + 1);
  // Still the one from the first login: while logged in, Relogin refreshes the data and sends no
  // new login command.
  EXPECT_EQ(Envelopes(CLOUD_CMD_LOGIN).size(), 1u);
  EXPECT_TRUE(WaitMessages(MSG_QRY_ENTRUST));
  EXPECT_TRUE(WaitMessages(MSG_QRY_CODE_POSITION_INFO));
}

TEST_F(CloudGateway, ASecondStartOnALiveConnectionLogsInAgain) {
  LogIn();
  ASSERT_EQ(Envelopes(CLOUD_CMD_LOGIN).size(), 1u);
  gateway->Init(Login());
  // Two are needed, as the success of the first login stays in the list.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Messages(MSG_LOGIN_SUCCESS).size() >= 2; }));
  EXPECT_EQ(Envelopes(CLOUD_CMD_LOGIN).size(), 2u);
  EXPECT_TRUE(gateway->IsLogin());
  Flush();  // the new connection carries commands
}

TEST_F(CloudGateway, ThreeUnansweredKeepAlivesEndTheLogin) {
  LogIn();
  // Kind 4 is the keep-alive. It is muted only after the login, so that the login itself runs
  // normally.
  Control("/_suitesrv/cloudtrade/mute?cmds=4");
  Step(0);
  // Each check first counts the previous keep-alive if it is unanswered, then sends the next. So
  // the first check sends with 0 misses, the second with 1, the third with 2. The fourth reaches 3
  // misses, ends the login and sends nothing.
  for (int n = 1; n <= 3; ++n) {
    Step(30001);
    ASSERT_TRUE(suitetest::WaitUntil([&] { return Envelopes(CLOUD_CMD_KEEP_ALIVE).size() == static_cast<size_t>(n); }))
        << n;
    EXPECT_EQ(gateway->KeepAliveMisses(), n - 1);
    EXPECT_TRUE(gateway->IsLogin());
  }
  Step(30001);
  EXPECT_EQ(gateway->KeepAliveMisses(), 3);
  EXPECT_FALSE(gateway->IsLogin());
  ASSERT_EQ(Messages(MSG_FRONT_DISCONNECTED).size(), 1u);
  EXPECT_EQ(Messages(MSG_FRONT_DISCONNECTED)[0].msg.strUserId, "acct1");
  // The marker still gets through, so the connection carries commands even after the login has
  // ended, and the count of keep-alives below is final.
  Flush();
  EXPECT_EQ(Envelopes(CLOUD_CMD_KEEP_ALIVE).size(), 3u);  // none at that check
  // Keep-alives of this gateway only: another one starts at 0.
  EXPECT_EQ(MakeGateway()->KeepAliveMisses(), 0);
}

TEST_F(CloudGateway, AnsweredKeepAlivesKeepTheCountAtZero) {
  LogIn();
  Step(0);
  // Not before 30 s have passed.
  Step(30000);
  Flush();
  EXPECT_TRUE(Envelopes(CLOUD_CMD_KEEP_ALIVE).empty());
  // Takes the 30000 ms back, so the first step of the loop ends 30001 ms after the start and not
  // 60001.
  Step(-30000);
  for (int n = 1; n <= 3; ++n) {
    Step(30001);
    // The answer must be in before the next step, or that check would count a miss.
    ASSERT_TRUE(suitetest::WaitUntil([&] { return !gateway->WaitingForServer(); })) << n;
    EXPECT_EQ(gateway->KeepAliveMisses(), 0);
  }
  EXPECT_EQ(Envelopes(CLOUD_CMD_KEEP_ALIVE).size(), 3u);
  EXPECT_TRUE(gateway->IsLogin());
}

TEST_F(CloudGateway, APositionQueryIsSentAgainEightSecondsLater) {
  LogIn();
  // The first position answer of the login.
  Step(0);
  TradeCommand query;
  query.commandType = COMMAND_QRY_POSITION;
  gateway->SendCommand(query);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return PositionQueries() == 1; }));
  // The clock stands still between the query and its answer, so the eight seconds come out the
  // same counted from either.
  ASSERT_TRUE(WaitMessages(MSG_QRY_CODE_POSITION_INFO));
  // Exactly 8000 ms is not enough; the next step makes it 8001. All steps together come to 16002
  // ms, below the keep-alive period, so no keep-alive mixes in.
  Step(8000);
  Flush();
  EXPECT_EQ(PositionQueries(), 1);
  Step(1);
  EXPECT_TRUE(suitetest::WaitUntil([&] { return PositionQueries() == 2; }));
  Step(8001);
  Flush();
  EXPECT_EQ(PositionQueries(), 2);  // once only
}

TEST_F(CloudGateway, AResponderAnsweringForAnotherAccountBooksNothing) {
  LogIn();
  // Another client on the broker answers acct1's orders for acct2, on
  // acct1's reply topic; the cloud server itself keeps quiet about orders.
  Control("/_suitesrv/cloudtrade/mute?cmds=2");
  cloudtest::MqttClient other;
  other.Connect(mqttFront);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return other.mqtt.IsConnected(); }));
  ASSERT_TRUE(other.mqtt.SubTopic("QrxSimTradeServer"));
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strAccountId = "acct1";
  order.strCode = "rb2505";
  order.vol = 5;
  order.price = 3512;
  order.orderRef = 7101;
  auto heard = [&](const std::string& part) {
    for (const auto& e : other.Texts())
      if (e.find(part) != std::string::npos) return true;
    return false;
  };
  // The subscription takes effect asynchronously: probe until the client hears itself.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    // Carries its own client name, so it cannot be mistaken for the probes of SetUp.
    other.mqtt.PublishTopic("QrxSimTradeServer", R"({"cmd":0,"strClientName":"other"})");
    return heard("\"strClientName\":\"other\"");
  }));
  gateway->SendCommand(order);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return heard("\"cmd\":2"); }));
  // The server has taken the order too, and kept quiet.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Envelopes(CLOUD_CMD_ORDER).size() == 1; }));
  const std::string own = std::to_string(gateway->SimOrderRef());
  // The last two carry the gateway's own order reference and the first two that of the order just
  // sent, so the account is what sets them apart from genuine answers.
  const std::vector<std::string> forged = {
      R"({"rspMsgType":7,"strUserId":"acct2","strCode":"rb2505","direction":3,"orderVolume":5,"surplusVolume":5,)"
      R"("strReportNo":"900001","orderRef":7101})",
      R"({"rspMsgType":9,"strUserId":"acct2","strCode":"rb2505","direction":3,"orderVolume":5,"tradedVolume":5,)"
      R"("realTradeVolume":5,"tradePrice":3512.0,"strReportNo":"900001","strTradeNo":"800001","orderRef":7101})",
      R"({"rspMsgType":22,"strUserId":"acct2","orderRef":)" + own +
          R"(,"strMsg":"{\"AccountID\":\"acct2\",\"Balance\":1.0}"})",
      R"({"rspMsgType":3,"strUserId":"acct2","orderRef":)" + own + "}",
  };
  for (const auto& text : forged) ASSERT_EQ(other.mqtt.PublishTopic("acct1", text), 0);
  // Each dropped reply leaves one log line. Only when all four are logged has the gateway dealt
  // with them, and the empty lists below prove something.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    const std::string log = install.read(kLog);
    int n = 0;
    for (auto at = log.find("strUserId=acct2 不是本账户的回报"); at != std::string::npos;
         at = log.find("strUserId=acct2 不是本账户的回报", at + 1))
      ++n;
    return n == static_cast<int>(forged.size());
  }));
  EXPECT_TRUE(Messages(MSG_ENTRUST).empty());
  EXPECT_TRUE(Messages(MSG_TRADER).empty());
  EXPECT_TRUE(Messages(MSG_QRY_ACCOUNT).empty());
  EXPECT_TRUE(Messages(MSG_LOGOUT).empty());
  EXPECT_TRUE(gateway->IsLogin());

  // The server's own answers for acct1 are booked.
  Control("/_suitesrv/cloudtrade/mute?cmds=");
  // A new reference tells this fill from the forged ones for 7101.
  order.orderRef = 7102;
  gateway->SendCommand(order);
  ASSERT_TRUE(WaitMessages(MSG_TRADER));
  const auto fills = Messages(MSG_TRADER);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].msg.orderRef, 7102);
  EXPECT_EQ(fills[0].msg.strUserId, "acct1");
}

using CloudSnapshots = CloudFixture;

TEST_F(CloudSnapshots, MalformedOrAnotherAccountsSnapshotDataIsDroppedAndTradingGoesOn) {
  LogIn();
  // One sound order among orders whose numbers no 32-bit field holds.
  Write("www/cloud/acct1/entrust.json",
        R"({"Entrust":[{"strCode":"rb2505","direction":3,"orderVolume":3e9,"surplusVolume":2,"strReportNo":"E2"},)"
        R"({"strCode":"rb2505","direction":3,"orderVolume":2,"surplusVolume":2,"strReportNo":"E1","orderRef":11},)"
        R"({"strCode":"rb2505","direction":3,"orderVolume":2,"surplusVolume":4294967296,"strReportNo":"E3"},)"
        R"({"strCode":"rb2505","direction":1e20,"orderVolume":2,"strReportNo":"E4"},)"
        R"({"strCode":"rb2505","direction":3,"orderVolume":2,"orderRef":"12","strReportNo":"E5"},)"
        R"(7]})");
  // The second row belongs to acct2, and the third has the volume 3e9, above the 32-bit maximum of
  // 2147483647. Only R1 is left.
  Write("www/cloud/acct1/todayVec.csv",
        "strTradeTime,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o\n"
        "2025-03-03 09:01:00,acct1,rb2505,开多,,3501,1,1,0,1,SHFE,上期所,x,y,R1,T1\n"
        "2025-03-03 09:02:00,acct2,cu2505,开多,,70000,2,2,0,2,SHFE,上期所,x,y,R2,T2\n"
        "2025-03-03 09:03:00,acct1,ag2506,开多,,5000,3e9,1,0,1,SHFE,上期所,x,y,R3,T3\n");
  // One JSON object per line, not an array. PosiDirection holds a single character, so the text
  // "12" does not fit and its line is dropped, as is the one with 3e9.
  Write("www/cloud/acct1/allposition.json",
        R"({"strCode":"rb2505","todayTotalPosition":2})" "\n"
        R"({"strCode":"cu2505","todayTotalPosition":3e9})" "\n"
        R"({"strCode":"ag2506","todayTotalPosition":1,"PosiDirection":"12"})" "\n");
  Write("www/cloud/acct1/account.json", R"({"AccountID":"acct1","Balance":"1.0","Available":1.0})");

  TradeCommand command;
  command.commandType = COMMAND_QRY_ORDER;
  gateway->SendCommand(command);
  // No wait is needed: queries served from the snapshot files are answered before SendCommand
  // returns. The checks below that no answer came rest on this too.
  const auto orders = Messages(MSG_QRY_ENTRUST);
  ASSERT_EQ(orders.size(), 1u);
  ASSERT_EQ(orders[0].working.size(), 1u);
  EXPECT_EQ(orders[0].working[0].strReportNo, "E1");
  ASSERT_EQ(orders[0].all.size(), 2u);  // E1 and acct1's one sound trade
  EXPECT_EQ(orders[0].all[1].strReportNo, "R1");
  command.commandType = COMMAND_QRY_TRADE;
  gateway->SendCommand(command);
  const auto trades = Messages(MSG_QRY_TODAY_TRADES);
  ASSERT_EQ(trades.size(), 1u);
  ASSERT_EQ(trades[0].trades.size(), 1u);
  EXPECT_EQ(trades[0].trades[0].strReportNo, "R1");
  gateway->RspAllPosition();
  const auto positions = Messages(MSG_QRY_CODE_POSITION_INFO);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].positionCodes, (std::vector<std::string>{"rb2505"}));
  command.commandType = COMMAND_QRY_ACCOUNT;
  gateway->SendCommand(command);
  EXPECT_TRUE(Messages(MSG_QRY_ACCOUNT).empty());  // a text for a number
  Write("www/cloud/acct1/account.json", R"({"AccountID":"acct2","Balance":1.0,"Available":1.0})");
  gateway->SendCommand(command);
  EXPECT_TRUE(Messages(MSG_QRY_ACCOUNT).empty());  // another account's funds

  const std::string log = install.read(kLog);
  // Five are dropped: E2, E3, E4, E5 and the bare 7. The field named is that of the first one
  // dropped, E2. The 4294967296 in E3 is 2^32, which would turn into 0 if it were cut to 32 bits.
  EXPECT_NE(log.find("entrust.json 丢弃 字段不合格的委托=5个(首个字段=orderVolume)"), std::string::npos);
  EXPECT_NE(log.find("todayVec.csv 丢弃 字段不合格=1行(首个字段=orderVolume) 不是本账户=1行"), std::string::npos);
  EXPECT_NE(log.find("allposition.json 丢弃 字段不合格=2行(首个字段=todayTotalPosition)"), std::string::npos);
  EXPECT_NE(log.find("账户数据字段不合格,不使用 字段=Balance"), std::string::npos);
  EXPECT_NE(log.find("账户数据不是本账户的,不使用 AccountID=acct2"), std::string::npos);

  // The process is up and trades.
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strAccountId = "acct1";
  order.strCode = "rb2505";
  order.vol = 1;
  order.price = 3500;
  order.orderRef = 7201;
  gateway->SendCommand(order);
  ASSERT_TRUE(WaitMessages(MSG_TRADER));
  EXPECT_EQ(Messages(MSG_TRADER)[0].msg.orderRef, 7201);
}

TEST_F(CloudSnapshots, OrdersTradesPositionsAndTransfersFromTheFiles) {
  LogIn();
  ASSERT_EQ(gateway->UrlPath(), snapshotBase + "acct1");
  Write("www/cloud/acct1/entrust.json",
        R"({"Entrust":[{"strCode":"rb2505","direction":3,"tradePrice":3500.0,"orderVolume":2,"surplusVolume":2,)"
        R"("strReportNo":"E1","strTradeTime":"2025-03-03 09:00:00","strMsg":"未成交","orderRef":11}]})");
  // The two rows differ in layout: R1 and T1 stand at the end, behind the exchange, while R2 and
  // T2 stand before it. Both have to be read correctly, and the empty line between them skipped.
  Write("www/cloud/acct1/todayVec.csv",
        "strTradeTime,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o\n"
        "2025-03-03 09:01:00,acct1,rb2505,开多,,3501,1,1,0,1,SHFE,上期所,x,y,R1,T1\n"
        "\n"
        "2025-03-03 09:02:00,acct1,cu2505,平空,平今,70000,2,2,0,2,x,R2,T2,SHFE,上期所\n");
  Write("www/cloud/acct1/allposition.json",
        R"({"strCode":"rb2505","todayTotalPosition":2,"useMargin":-3.0})" "\n"
        R"({"strCode":"cu2505","todayTotalPosition":0,"useMargin":100.0})" "\n"
        R"({"strCode":"ag2506","todayTotalPosition":1,"useMargin":250.0})" "\n");
  // Lines end in a bare CR and the oldest comes first. The answer is turned round, so the
  // withdrawal of 100.00 is expected at index 0, its amount taken from the column that is not
  // zero.
  Write("www/cloud/acct1/DepositOrWithdraw.csv",
        "时间,x,y,入金金额,出金金额,余额\r2025-03-01 10:00:00,a,b,5000.00,0.00,105000.00\r"
        "2025-03-02 11:00:00,a,b,0.00,100.00,104900.00\r");
  Write("www/cloud/acct1/account.json", R"({"AccountID":"acct1","Balance":104900.0,"Available":90000.0})");

  TradeCommand command;
  command.commandType = COMMAND_QRY_ORDER;
  gateway->SendCommand(command);
  auto orders = Messages(MSG_QRY_ENTRUST);
  ASSERT_EQ(orders.size(), 1u);
  ASSERT_EQ(orders[0].working.size(), 1u);
  EXPECT_EQ(orders[0].working[0].strReportNo, "E1");
  EXPECT_EQ(orders[0].working[0].price, 3500.0);
  EXPECT_EQ(orders[0].working[0].strOpenTime, "2025-03-03 09:00:00");
  // The one order from entrust.json, followed by the two trades shown as fully filled orders.
  ASSERT_EQ(orders[0].all.size(), 3u);
  EXPECT_EQ(orders[0].all[0].strReportNo, "E1");
  EXPECT_EQ(orders[0].all[1].strReportNo, "R2");  // newest trade first
  EXPECT_EQ(orders[0].all[1].strStatusMsg, "全部成交");
  EXPECT_EQ(orders[0].all[2].strReportNo, "R1");
  EXPECT_EQ(orders[0].all[2].strOpenTime, "2025-03-03 09:01:00");

  command.commandType = COMMAND_QRY_TRADE;
  gateway->SendCommand(command);
  auto trades = Messages(MSG_QRY_TODAY_TRADES);
  ASSERT_EQ(trades.size(), 1u);
  ASSERT_EQ(trades[0].trades.size(), 2u);
  // The trade list keeps the order of the file, unlike the order list above, and its time has lost
  // the date.
  EXPECT_EQ(trades[0].trades[0].strTradeTime, "09:01:00");
  EXPECT_EQ(trades[0].trades[1].direction, 2);

  // Without the header naming "strTradeTime" there are no trades at all.
  Write("www/cloud/acct1/todayVec.csv", "time,a\n2025-03-03 09:01:00,acct1,rb2505,开多,,3501,1,1,0,1,S,上,x,y,R1,T1\n");
  gateway->SendCommand(command);
  trades = Messages(MSG_QRY_TODAY_TRADES);
  // The query is still answered, with an empty list.
  ASSERT_EQ(trades.size(), 2u);
  EXPECT_TRUE(trades[1].trades.empty());

  gateway->RspAllPosition();
  const auto positions = Messages(MSG_QRY_CODE_POSITION_INFO);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].positionCodes, (std::vector<std::string>{"rb2505", "ag2506"}));
  // The margin of -3.0 comes out as 0, and cu2505 is left out because its position is 0, in spite
  // of its margin of 100.
  EXPECT_EQ(positions[0].positionMargins, (std::vector<double>{0.0, 250.0}));

  command.commandType = COMMAND_QRY_TRANSFER_SERIAL;
  gateway->SendCommand(command);
  auto transfers = Messages(MSG_Qry_BF_Record);
  ASSERT_EQ(transfers.size(), 1u);
  ASSERT_EQ(transfers[0].transfers.size(), 2u);
  EXPECT_EQ(transfers[0].transfers[0].strDirection, "出金");
  EXPECT_EQ(transfers[0].transfers[0].dAmount, 100.0);
  // The web server says no transfers today: no answer.
  Write("cloud/getzj/acct1.txt", "0");
  gateway->SendCommand(command);
  EXPECT_EQ(Messages(MSG_Qry_BF_Record).size(), 1u);

  command.commandType = COMMAND_QRY_ACCOUNT;
  gateway->SendCommand(command);
  auto accounts = Messages(MSG_QRY_ACCOUNT);
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].account.Balance, 104900.0);
  EXPECT_EQ(accounts[0].msg.strMsg, "账户资金查询");
  // A missing file: no account answer.
  std::filesystem::remove(srv.dataDir() + "/www/cloud/acct1/account.json");
  gateway->SendCommand(command);
  EXPECT_EQ(Messages(MSG_QRY_ACCOUNT).size(), 1u);

  // Answered although no file was written for it.
  command.commandType = COMMAND_QRY_ACCOUNTREGISTER;
  gateway->SendCommand(command);
  EXPECT_EQ(Messages(MSG_Qry_Contract_Bank).size(), 1u);
}

using CloudTool = CloudFixture;

TEST_F(CloudTool, TradetoolLogsInKeepsAliveAndBooksAFilledOrder) {
  // The tool is a process of its own with its own installation folder, so it needs its own
  // instrument table, and its log is read from here and not from install. The fixture's gateway
  // never logs in, so every envelope counted below comes from the tool.
  suitetest::TempInstallDir tool;
  tool.write("config/InstrumentConfigSim.json",
             "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n");
  Write("www/cloud/acct1/entrust.json", R"({"Entrust":[]})");
  Write("www/cloud/acct1/account.json", R"({"AccountID":"acct1","Balance":1000000.0,"Available":1000000.0})");
  const plat::ProgramRun r = plat::RunProgramCaptured(
      suitetest::BuiltProgram("tradetool"),
      {"--dir", tool.path(), "login", "--broker", "0000", "--front", mqttFront, "--user", "acct1", "--password",
       kPassword, "--web", "127.0.0.1:" + std::to_string(srv.port("web")), "--static",
       "127.0.0.1:" + std::to_string(srv.port("static")), "--login-status-port", std::to_string(srv.port("loginstatus")),
       "--order", "rb2505,2,3512", "--timeout", "60"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("keep-alive answered\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("filled: buy rb2505 2 at 3512.00\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("account acct1 balance 1000000.00"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("position rb2505 long 2 "), std::string::npos) << r.out;
  // The server saw the login, the keep-alive and the order.
  EXPECT_EQ(Envelopes(CLOUD_CMD_LOGIN).size(), 1u);
  // Not an exact count: the injected clock does not reach another process, so the number of
  // keep-alives depends on how long the tool runs.
  EXPECT_GE(Envelopes(CLOUD_CMD_KEEP_ALIVE).size(), 1u);
  ASSERT_EQ(Envelopes(CLOUD_CMD_ORDER).size(), 1u);
  EXPECT_EQ(tool.read("system/error/formula.txt").find("x&pw"), std::string::npos);
}
