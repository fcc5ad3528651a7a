// The split-account gateway against a mosquitto broker and suitesrv: the MOM
// lookup of the business web server decides the front, the command topic and
// the snapshot base; the cloud trade responder also takes the MOM server's
// topic (here the address 127.0.0.1).
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "foundation/log.h"
#include "gateways/cloud/fencang_trader.h"
#include "quotefeed/mosquitto_broker.h"
#include "platform/json.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

const char* const kLog = "system/error/formula.txt";
const char* const kAccount = "fc12345678";  // MOM key "Ac12345"
const char* const kMom = "127.0.0.1";
const char* const kDefaultFront = "tcp://127.0.0.1:1885";
const char* const kUserFront = "tcp://10.200.3.4:7001";

class SplitFixture : public ::testing::Test {
 protected:
  SplitFixture() : srv(SrvOptions(broker)) {}

  static suitetest::SuiteServer::Options SrvOptions(const mqtttest::MosquittoBroker& broker) {
    suitetest::SuiteServer::Options o;
    o.extraArgs = {"--mqtt-host", "127.0.0.1", "--trade-mqtt-port", std::to_string(broker.port()), "--trade-topic",
                   kMom};
    return o;
  }

  void SetUp() override {
    File_SetLogFilePath(kLog);
    Write("cloud/accounts.json", std::string(R"({")") + kAccount + R"(":"pw","fb1":"pw","fb2":"pw","fb3":"pw",)" +
                                     R"("fb4":"pw","fb5":"pw","acct1":"pw"})");
    // A page may end its answer with a line break.
    Write("cloud/mom/Ac12345.txt", std::string(kMom) + "\r\n");
    // The responder subscribes asynchronously: wait until it answers on the MOM topic.
    ASSERT_TRUE(suitetest::WaitUntil([&] {
      Publish(kMom, R"({"cmd":0,"strClientName":"probe"})");
      return !Envelopes(kMom, 0).empty();
    }));
  }
  void TearDown() override { File_SetLogFilePath(""); }

  template <class Gateway>
  std::unique_ptr<Gateway> Make() {
    auto g = std::make_unique<Gateway>();
    CloudServerSettings s;
    s.webHost = "127.0.0.1";
    s.webPort = srv.port("web");
    s.staticAddress = "127.0.0.1:" + std::to_string(srv.port("static")) + "/staticfile";
    s.loginStatusPort = srv.port("loginstatus");
    s.loginCountHost = "127.0.0.1";
    s.splitDefaultFront = kDefaultFront;
    s.momTradePort = broker.port();
    s.momSnapshotPort = srv.port("static");
    g->SetServerSettings(s);
    g->SetSteadyClock([this] { return clock.load(); });
    g->SetAutoKeepAlive(false);
    g->SetCallBack([this](const TradeRspMsg* m) {
      std::lock_guard lock(seenLock);
      seen.push_back(m->rspMsgType);
    });
    return g;
  }

  int Seen(int type) {
    std::lock_guard lock(seenLock);
    int n = 0;
    for (int t : seen) n += t == type;
    return n;
  }
  void Write(const std::string& relative, const std::string& content) {
    const std::string path = srv.dataDir() + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  void Publish(const std::string& topic, const std::string& body) {
    httplib::Client c("127.0.0.1", srv.port("web"));
    c.Post(("/_suitesrv/cloudtrade/publish?topic=" + topic).c_str(), body, "application/json");
  }
  // The envelopes of one command kind the responder took on a topic.
  std::vector<Json::Value> Envelopes(const std::string& topic, int cmd) {
    std::vector<Json::Value> out;
    for (const auto& line : srv.requestLines()) {
      Json::Value v, envelope;
      if (!plat::ParseJsonObject(line, v) || v["service"].asString() != "cloudtrade") continue;
      if (v["topic"].asString() != topic || v["cmd"].asInt() != cmd) continue;
      if (plat::ParseJsonObject(v["body"].asString(), envelope)) out.push_back(envelope);
    }
    return out;
  }
  int Lookups(const std::string& appKey) {
    int n = 0;
    for (const auto& line : srv.requestLines()) {
      Json::Value v;
      if (plat::ParseJsonObject(line, v) && v["path"].asString() == "/API/readnormaldata.ashx" &&
          v["query"].toStyledString().find(appKey) != std::string::npos)
        ++n;
    }
    return n;
  }
  static TradeLoginInfo Login(const std::string& account, const std::string& broker = "9998",
                              const std::string& front = kUserFront) {
    TradeLoginInfo login;
    login.strFrontAddress = front;
    login.strBrokerId = broker;
    login.strUserId = account;
    login.strPassword = "pw";
    return login;
  }
  int LogLines(const std::string& part) {
    const std::string log = install.read(kLog);
    int n = 0;
    for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
  }

  suitetest::TempInstallDir install;
  mqtttest::MosquittoBroker broker;
  suitetest::SuiteServer srv;
  std::atomic<std::int64_t> clock{1000000};
  std::mutex seenLock;
  std::vector<int> seen;
};

}  // namespace

using SplitAccount = SplitFixture;

TEST_F(SplitAccount, TheMomServerBecomesFrontTopicAndSnapshotBase) {
  auto gateway = Make<FenCangTrader>();
  gateway->Init(Login(kAccount));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Seen(MSG_LOGIN_SUCCESS) == 1; }));
  const std::string momFront = "tcp://127.0.0.1:" + std::to_string(broker.port());
  EXPECT_EQ(gateway->Front(), momFront);
  EXPECT_EQ(gateway->ServerTopic(), kMom);
  EXPECT_EQ(gateway->UrlPath(), "127.0.0.1:" + std::to_string(srv.port("static")) + "/" + kAccount);
  EXPECT_EQ(Lookups("Ac12345|MOM|SERVER"), 1);
  // The login started from the default front, never from the user's.
  EXPECT_EQ(LogLines(std::string("front=") + kDefaultFront + " broker=9998"), 1);
  EXPECT_EQ(LogLines(kUserFront), 0);
  const auto logins = Envelopes(kMom, CLOUD_CMD_LOGIN);
  ASSERT_EQ(logins.size(), 1u);
  Json::Value record;
  ASSERT_TRUE(plat::ParseJsonObject(logins[0]["strCmdContent"].asString(), record));
  EXPECT_EQ(record["strIp"].asString(), momFront);
  EXPECT_EQ(record["brokerID"].asString(), "9998");

  // Keep-alive, order and query go to the MOM server's topic.
  gateway->KeepCmdToTradeServer();
  clock += 30001;
  gateway->KeepCmdToTradeServer();
  EXPECT_TRUE(suitetest::WaitUntil([&] { return Envelopes(kMom, CLOUD_CMD_KEEP_ALIVE).size() == 1; }));
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strAccountId = kAccount;
  order.strCode = "rb2505";
  order.vol = 1;
  order.price = 3500;
  order.orderRef = 9001;
  gateway->SendCommand(order);
  EXPECT_TRUE(suitetest::WaitUntil([&] { return Seen(MSG_TRADER) == 1; }));
  TradeCommand query;
  query.commandType = COMMAND_QRY_POSITION;
  query.strAccountId = kAccount;
  gateway->SendCommand(query);
  EXPECT_TRUE(suitetest::WaitUntil([&] { return !Envelopes(kMom, CLOUD_CMD_QUERY).empty(); }));
  EXPECT_EQ(Envelopes(kMom, CLOUD_CMD_ORDER).size(), 1u);
  for (const char* other : {"QrxFenCangTradeServer", "QrxSimTradeServer"})
    for (int cmd : {CLOUD_CMD_LOGIN, CLOUD_CMD_ORDER, CLOUD_CMD_QUERY, CLOUD_CMD_KEEP_ALIVE})
      EXPECT_TRUE(Envelopes(other, cmd).empty()) << other << " " << cmd;

  // The snapshot files come from the MOM server's base.
  Write(std::string("www/") + kAccount + "/account.json",
        std::string(R"({"AccountID":")") + kAccount + R"(","Balance":204800.0,"Available":1.0})");
  TradeCommand account;
  account.commandType = COMMAND_QRY_ACCOUNT;
  account.strAccountId = kAccount;
  gateway->SendCommand(account);
  EXPECT_EQ(Seen(MSG_QRY_ACCOUNT), 1);

  // Every later login of the object asks again: here the heartbeat's login
  // after the server logged the account out.
  const std::string own = std::to_string(gateway->SimOrderRef());
  Publish(kAccount, std::string(R"({"rspMsgType":3,"strUserId":")") + kAccount + R"(","orderRef":)" + own + "}");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !gateway->IsLogin(); }));
  Publish(kAccount, std::string(R"({"rspMsgType":43,"strUserId":")") + kAccount + R"(","orderRef":)" + own + "}");
  EXPECT_TRUE(suitetest::WaitUntil([&] { return Seen(MSG_LOGIN_SUCCESS) == 2; }));
  EXPECT_EQ(Lookups("Ac12345|MOM|SERVER"), 2);
  EXPECT_EQ(Envelopes(kMom, CLOUD_CMD_LOGIN).size(), 2u);
}

TEST_F(SplitAccount, AnEmptyOrUnusableAnswerEndsTheLoginWithoutAConnection) {
  struct Case {
    const char* account;  // MOM key "Ab<digit>"
    const char* answer;   // nullptr: none stored (empty answer)
    const char* logged;
  };
  for (const Case& c : {Case{"fb1", nullptr, "获取MOM服务器地址错误"}, Case{"fb2", "  \r\n", "获取MOM服务器地址错误"},
                        Case{"fb3", "127.0.0.1:1883", "MOM服务器地址不是主机名或IP地址"},
                        Case{"fb4", "evil.example/x?y=1", "MOM服务器地址不是主机名或IP地址"},
                        Case{"fb5", "tcp://127.0.0.1", "MOM服务器地址不是主机名或IP地址"}}) {
    const std::string key = SimNewTrader::MomKey(c.account);
    if (c.answer) Write("cloud/mom/" + key + ".txt", c.answer);
    auto gateway = Make<FenCangTrader>();
    gateway->Init(Login(c.account));
    ASSERT_TRUE(suitetest::WaitUntil([&] { return LogLines(key + " ") > 0 && !gateway->WaitingForServer(); }))
        << c.account;
    EXPECT_EQ(LogLines(key + " " + c.logged), 1) << c.account;
    EXPECT_FALSE(gateway->Mqtt().HasFront()) << c.account;
    EXPECT_EQ(gateway->ServerTopic(), "QrxFenCangTradeServer") << c.account;
    EXPECT_EQ(gateway->UrlPath(), "") << c.account;
    EXPECT_EQ(Seen(MSG_LOGIN_SUCCESS) + Seen(MSG_LOGIN_FAIL), 0) << c.account;
  }
}

TEST_F(SplitAccount, TheSimulatedAccountNeverLooksUp) {
  const std::string front = "tcp://127.0.0.1:" + std::to_string(broker.port());
  Write("www/staticfile/update/simip.txt", "127.0.0.1\r\n" + front + "|http://127.0.0.1:" +
                                               std::to_string(srv.port("static")) + "/cloud/%s");
  auto gateway = Make<SimNewTrader>();
  gateway->Init(Login("acct1", "0000", front));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Seen(MSG_LOGIN_SUCCESS) == 1; }));
  EXPECT_EQ(gateway->ServerTopic(), "QrxSimTradeServer");
  EXPECT_EQ(Envelopes("QrxSimTradeServer", CLOUD_CMD_LOGIN).size(), 1u);
  EXPECT_EQ(Lookups("|MOM|SERVER"), 0);
}
