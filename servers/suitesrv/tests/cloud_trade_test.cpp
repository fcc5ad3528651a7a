// suitesrv's cloud trade server against a real mosquitto broker: malformed
// numbers are dropped and the server stays up, only a logged-in sender acts
// for an account, and a flood of envelopes from names that never logged in
// leaves a real login answered at once.
#include <gtest/gtest.h>

#include <httplib.h>
#include <json/json.h>
#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "quotefeed/mosquitto_broker.h"
#include "platform/json.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

using namespace std::chrono_literals;

const char* const kServerTopic = "QrxSimTradeServer";

// A test's own MQTT client: publishes, and keeps what arrives on the topics
// it subscribed, in order.
class Client {
 public:
  Client(int port, const std::vector<std::string>& topics) {
    mosquitto_lib_init();
    m_mosq = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(m_mosq, [](struct mosquitto*, void* self, const struct mosquitto_message* m) {
      auto* c = static_cast<Client*>(self);
      std::lock_guard lock(c->m_lock);
      c->m_messages.emplace_back(m->topic, std::string(static_cast<const char*>(m->payload),
                                                       static_cast<std::size_t>(m->payloadlen)));
      c->m_qos.insert(m->qos);
    });
    mosquitto_subscribe_callback_set(m_mosq, [](struct mosquitto*, void* self, int, int, const int*) {
      ++static_cast<Client*>(self)->m_subscribed;
    });
    mosquitto_publish_callback_set(m_mosq, [](struct mosquitto*, void* self, int) {
      ++static_cast<Client*>(self)->m_published;
    });
    m_ok = mosquitto_connect(m_mosq, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS;
    // QoS 2: a reply arrives at the QoS it was published with.
    for (const auto& t : topics) mosquitto_subscribe(m_mosq, nullptr, t.c_str(), 2);
    mosquitto_loop_start(m_mosq);
    m_ok = m_ok && suitetest::WaitUntil([&] { return m_subscribed == static_cast<int>(topics.size()); });
  }
  ~Client() {
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool ok() const { return m_ok; }
  void Publish(const std::string& text, int qos = 2) {
    mosquitto_publish(m_mosq, nullptr, kServerTopic, static_cast<int>(text.size()), text.data(), qos, false);
  }
  int published() const { return m_published; }
  // The QoS levels replies arrived at.
  std::set<int> qos() {
    std::lock_guard lock(m_lock);
    return m_qos;
  }
  // The replies on `topic` so far, parsed.
  std::vector<Json::Value> On(const std::string& topic) {
    std::lock_guard lock(m_lock);
    std::vector<Json::Value> out;
    for (const auto& [t, text] : m_messages) {
      Json::Value v;
      if (t == topic && plat::ParseJsonObject(text, v)) out.push_back(v);
    }
    return out;
  }
  // Waits until `topic` has had `n` replies; the last of them.
  Json::Value Await(const std::string& topic, std::size_t n, std::chrono::milliseconds limit = 10s) {
    if (!suitetest::WaitUntil([&] { return On(topic).size() >= n; }, limit)) return Json::Value();
    return On(topic)[n - 1];
  }

 private:
  struct mosquitto* m_mosq = nullptr;
  bool m_ok = false;
  std::atomic<int> m_subscribed{0};
  std::atomic<int> m_published{0};
  std::mutex m_lock;
  std::vector<std::pair<std::string, std::string>> m_messages;
  std::set<int> m_qos;
};

std::string Compact(const Json::Value& v) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  return Json::writeString(w, v);
}

std::string Envelope(int cmd, const std::string& client, const Json::Value& record) {
  Json::Value e(Json::objectValue);
  e["cmd"] = cmd;
  e["strClientName"] = client;
  e["strCmdContent"] = record.isString() ? record.asString() : Compact(record);
  return Compact(e);
}

Json::Value LoginRecord(const std::string& account, const std::string& password) {
  Json::Value r(Json::objectValue);
  r["brokerID"] = "0000";
  r["linkMode"] = 0;
  r["strCtpAccount"] = account;
  r["strCtpExchange"] = "Quarrix交易服务器";
  r["strIp"] = "tcp://127.0.0.1:1883";
  r["strKey"] = "";
  r["strPassWord"] = password;
  r["strQrxUserName"] = account;
  r["strServerName"] = "服务器一";
  return r;
}

// An order (direct 1-4) or a cancel (direct 5, of `sysId`).
Json::Value OrderRecord(const std::string& account, int direct, int vol, int orderRef, const std::string& sysId = "") {
  Json::Value r(Json::objectValue);
  r["bCloseToday"] = false;
  r["dTriggerPrice"] = 3512.0;
  r["id"] = 0;
  r["nDirect"] = direct;
  r["orderRef"] = orderRef;
  r["priceType"] = "d";
  r["strBroker"] = "0000";
  r["strCode"] = "rb2505";
  r["strDirect"] = "";
  r["strOrderSysID"] = sysId;
  r["strUserName"] = account;
  r["vol"] = vol;
  return r;
}

Json::Value QueryRecord(const std::string& account, int kind, int ref) {
  Json::Value r(Json::objectValue);
  r["nQryCmd"] = kind;
  r["strBroker"] = "0000";
  r["strCode"] = "";
  r["strExchangeId"] = std::to_string(ref);
  r["strReportNo"] = "";
  r["strUserName"] = account;
  return r;
}

// The orders of one multi-part answer 25 (the parts after `from`), read
// from their strMsg records.
std::vector<Json::Value> OrdersOf(const std::vector<Json::Value>& replies, std::size_t from = 0) {
  std::vector<Json::Value> out;
  for (std::size_t i = from; i < replies.size(); ++i) {
    if (replies[i]["rspMsgType"].asInt() != 25 || replies[i]["strMsg"].asString() == "无记录") continue;
    Json::Value o;
    if (plat::ParseJsonObject(replies[i]["strMsg"].asString(), o)) out.push_back(o);
  }
  return out;
}

class CloudTradeFixture : public ::testing::Test {
 protected:
  CloudTradeFixture() : srv(Options(broker)) {}

  static suitetest::SuiteServer::Options Options(const mqtttest::MosquittoBroker& broker) {
    suitetest::SuiteServer::Options o;
    o.extraArgs = {"--mqtt-host", "127.0.0.1", "--trade-mqtt-port", std::to_string(broker.port())};
    return o;
  }

  void SetUp() override {
    std::filesystem::create_directories(srv.dataDir() + "/cloud");
    std::ofstream(srv.dataDir() + "/cloud/accounts.json") << R"({"acct1":"pw1","acct2":"pw2"})";
    // The responder subscribes asynchronously: probe until it logs. Then
    // wait until every probe sent is logged, so that none is still on its
    // way when a test starts (a late one would be counted among its drops).
    Client probe(broker.port(), {});
    ASSERT_TRUE(probe.ok());
    int sent = 0;
    ASSERT_TRUE(suitetest::WaitUntil([&] {
      probe.Publish(R"({"cmd":0,"strClientName":"probe"})");
      ++sent;
      return Events("probe") > 0;
    }));
    ASSERT_TRUE(suitetest::WaitUntil([&] { return probe.published() == sent && Events("probe") == sent; }))
        << "probes sent " << sent << ", completed " << probe.published() << ", logged " << Events("probe");
  }

  // Cloud trade events of the request log holding `needle`.
  int Events(const std::string& needle) {
    int n = 0;
    for (const auto& line : srv.requestLines())
      if (line.find("\"service\":\"cloudtrade\"") != std::string::npos && line.find(needle) != std::string::npos) ++n;
    return n;
  }
  void Control(const std::string& path) {
    httplib::Client c("127.0.0.1", srv.port("web"));
    const auto res = c.Get(path.c_str());
    ASSERT_TRUE(res && res->status == 200) << path;
  }

  mqtttest::MosquittoBroker broker;
  suitetest::SuiteServer srv;
};

using CloudNumbers = CloudTradeFixture;

TEST_F(CloudNumbers, ARunningServerDropsEachMalformedRecordAndTradesOn) {
  Client acct1(broker.port(), {"acct1"});
  ASSERT_TRUE(acct1.ok());
  acct1.Publish(Envelope(1, "acct1", LoginRecord("acct1", "pw1")));
  ASSERT_EQ(acct1.Await("acct1", 1)["rspMsgType"].asInt(), 1);

  // Each integer field of the envelope, the order and the query record with
  // each value that is no whole 32-bit number, from the logged-in sender.
  const std::vector<std::string> values = {"1e20", "3e9", "4294967296", "-1e300", "\"12\"", "true", "null"};
  const Json::Value order = OrderRecord("acct1", 3, 2, 7001);
  const Json::Value query = QueryRecord("acct1", 9, 1741000000);
  struct Field {
    int cmd;
    Json::Value record;
    const char* key;
    bool envelope;
  };
  const std::vector<Field> fields = {{2, order, "cmd", true},      {2, order, "nDirect", false},
                                     {2, order, "vol", false},     {2, order, "id", false},
                                     {2, order, "orderRef", false}, {3, query, "nQryCmd", false}};
  int sent = 0;
  for (const auto& f : fields) {
    for (const auto& v : values) {
      std::string text;
      if (f.envelope) {
        text = "{\"cmd\":" + v + ",\"strClientName\":\"acct1\",\"strCmdContent\":" +
               Compact(Json::Value(Compact(f.record))) + "}";
      } else {
        std::string record = Compact(f.record);
        const std::string key = std::string("\"") + f.key + "\":";
        const auto at = record.find(key) + key.size();
        record.replace(at, record.find_first_of(",}", at) - at, v);
        text = Envelope(f.cmd, "acct1", Json::Value(record));
      }
      acct1.Publish(text);
      ++sent;
    }
  }
  // Each is logged with its field named.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Events("\"error\":\"malformed field ") == sent; }))
      << Events("\"error\":\"malformed field ");
  for (const auto& f : fields)
    EXPECT_EQ(Events(std::string("\"error\":\"malformed field ") + f.key + "\""), static_cast<int>(values.size()))
        << f.key;

  // The server is up and trades as before; none of the dropped orders booked.
  acct1.Publish(Envelope(2, "acct1", OrderRecord("acct1", 3, 2, 7002)));
  const Json::Value fill = acct1.Await("acct1", 3);
  EXPECT_EQ(fill["rspMsgType"].asInt(), 9);
  EXPECT_EQ(fill["orderRef"].asInt(), 7002);
  EXPECT_EQ(fill["tradedVolume"].asInt(), 2);
  EXPECT_EQ(acct1.On("acct1")[1]["rspMsgType"].asInt(), 7);
  acct1.Publish(Envelope(3, "acct1", QueryRecord("acct1", 9, 1741000000)));
  ASSERT_TRUE(acct1.Await("acct1", 4)["bIsLast"].asBool());
  const auto orders = OrdersOf(acct1.On("acct1"));
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]["orderRef"].asInt(), 7002);
  // A login from a new connection is answered too.
  Client again(broker.port(), {"acct2"});
  again.Publish(Envelope(1, "acct2", LoginRecord("acct2", "pw2")));
  EXPECT_EQ(again.Await("acct2", 1)["rspMsgType"].asInt(), 1);
}

using CloudAccounts = CloudTradeFixture;

TEST_F(CloudAccounts, OnlyTheSenderLoggedInToAnAccountActsForIt) {
  Client acct1(broker.port(), {"acct1"});
  Client evil(broker.port(), {"evil", "acct1"});  // also listens on acct1's topic
  Client acct2(broker.port(), {"acct2"});
  ASSERT_TRUE(acct1.ok() && evil.ok() && acct2.ok());
  Control("/_suitesrv/cloudtrade/fill?on=0");  // orders stay working
  acct1.Publish(Envelope(1, "acct1", LoginRecord("acct1", "pw1")));
  ASSERT_EQ(acct1.Await("acct1", 1)["rspMsgType"].asInt(), 1);
  acct1.Publish(Envelope(2, "acct1", OrderRecord("acct1", 3, 3, 8001)));
  const Json::Value entrust = acct1.Await("acct1", 2);
  ASSERT_EQ(entrust["rspMsgType"].asInt(), 7);
  const std::string reportNo = entrust["strReportNo"].asString();
  acct2.Publish(Envelope(1, "acct2", LoginRecord("acct2", "pw2")));
  ASSERT_EQ(acct2.Await("acct2", 1)["rspMsgType"].asInt(), 1);
  const std::size_t acct1Before = evil.On("acct1").size();

  // From a sender that never logged in, and from one logged in to another
  // account: each action on acct1's book is refused on the sender's topic.
  struct Action {
    const char* what;
    int cmd;
    Json::Value record;
    int refusal;  // the answer type
  };
  const std::vector<Action> actions = {
      {"query 9 of acct1's orders", 3, QueryRecord("acct1", 9, 1741000000), 20},
      {"cancel of acct1's order", 2, OrderRecord("acct1", 5, 0, 8001, reportNo), 12},
      {"5-lot order in acct1's book", 2, OrderRecord("acct1", 3, 5, 666), 21},
  };
  for (const auto& a : actions) {
    for (const std::string sender : {"evil", "acct2"}) {
      Client& client = sender == "evil" ? evil : acct2;
      const std::size_t before = client.On(sender).size();
      client.Publish(Envelope(a.cmd, sender, a.record));
      const Json::Value r = client.Await(sender, before + 1);
      EXPECT_EQ(r["rspMsgType"].asInt(), a.refusal) << a.what << " from " << sender;
      EXPECT_EQ(r["strMsg"].asString(), "账户未登录,请求被拒绝") << a.what << " from " << sender;
    }
  }
  // A wrong password binds nothing: the next order is refused as well.
  evil.Publish(Envelope(1, "evil", LoginRecord("acct1", "guess")));
  EXPECT_EQ(evil.Await("evil", 4)["rspMsgType"].asInt(), 2);
  evil.Publish(Envelope(2, "evil", OrderRecord("acct1", 3, 5, 667)));
  EXPECT_EQ(evil.Await("evil", 5)["rspMsgType"].asInt(), 21);
  // An order for an account nobody logged in to books nothing for it.
  evil.Publish(Envelope(2, "evil", OrderRecord("", 3, 5, 668)));  // the sender's own name
  EXPECT_EQ(evil.Await("evil", 6)["rspMsgType"].asInt(), 21);
  ASSERT_EQ(Events("\"refused\":"), 8);

  // acct1's book is unchanged: its one order, still working, and nothing
  // reached acct1's topic meanwhile.
  EXPECT_EQ(evil.On("acct1").size(), acct1Before);
  acct1.Publish(Envelope(3, "acct1", QueryRecord("acct1", 9, 1741000000)));
  ASSERT_TRUE(acct1.Await("acct1", 3)["bIsLast"].asBool());
  auto orders = OrdersOf(acct1.On("acct1"));
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]["strReportNo"].asString(), reportNo);
  EXPECT_EQ(orders[0]["orderVolume"].asInt(), 3);
  EXPECT_EQ(orders[0]["surplusVolume"].asInt(), 3);
  // acct2's own book holds nothing of what was sent in its name or by it.
  acct2.Publish(Envelope(3, "acct2", QueryRecord("acct2", 9, 1741000001)));
  EXPECT_EQ(acct2.Await("acct2", 5)["strMsg"].asString(), "无记录");

  // acct1's own actions work: the cancel, then a filled order.
  acct1.Publish(Envelope(2, "acct1", OrderRecord("acct1", 5, 0, 8001, reportNo)));
  EXPECT_EQ(acct1.Await("acct1", 4)["rspMsgType"].asInt(), 11);
  Control("/_suitesrv/cloudtrade/fill?on=1");
  acct1.Publish(Envelope(2, "acct1", OrderRecord("acct1", 3, 1, 8002)));
  EXPECT_EQ(acct1.Await("acct1", 6)["rspMsgType"].asInt(), 9);
  // Every reply went at QoS 1.
  EXPECT_EQ(acct1.qos(), std::set<int>{1});
  EXPECT_EQ(evil.qos(), std::set<int>{1});
}

TEST_F(CloudAccounts, ALoggedOutAccountActsNoMoreAndItsBookGoesOnceItsOrdersEnd) {
  Client acct1(broker.port(), {"acct1"});
  Client acct2(broker.port(), {"acct2"});
  ASSERT_TRUE(acct1.ok() && acct2.ok());
  acct1.Publish(Envelope(1, "acct1", LoginRecord("acct1", "pw1")));
  acct2.Publish(Envelope(1, "acct2", LoginRecord("acct2", "pw2")));
  ASSERT_EQ(acct1.Await("acct1", 1)["rspMsgType"].asInt(), 1);
  ASSERT_EQ(acct2.Await("acct2", 1)["rspMsgType"].asInt(), 1);
  // acct1: a filled order (ended); acct2: a working one.
  acct1.Publish(Envelope(2, "acct1", OrderRecord("acct1", 3, 2, 9001)));
  ASSERT_EQ(acct1.Await("acct1", 3)["rspMsgType"].asInt(), 9);
  Control("/_suitesrv/cloudtrade/fill?on=0");
  acct2.Publish(Envelope(2, "acct2", OrderRecord("acct2", 3, 4, 9101)));
  ASSERT_EQ(acct2.Await("acct2", 2)["rspMsgType"].asInt(), 7);

  for (Client* c : {&acct1, &acct2}) {
    const std::string name = c == &acct1 ? "acct1" : "acct2";
    const std::size_t n = c->On(name).size();
    c->Publish(Envelope(3, name, QueryRecord(name, 19, 1741000000)));
    EXPECT_EQ(c->Await(name, n + 1)["rspMsgType"].asInt(), 3) << name;
    // Logged out: its next query is refused.
    c->Publish(Envelope(3, name, QueryRecord(name, 9, 1741000000)));
    EXPECT_EQ(c->Await(name, n + 2)["rspMsgType"].asInt(), 20) << name;
    c->Publish(Envelope(1, name, LoginRecord(name, name == "acct1" ? "pw1" : "pw2")));
    EXPECT_EQ(c->Await(name, n + 3)["rspMsgType"].asInt(), 1) << name;
    c->Publish(Envelope(3, name, QueryRecord(name, 9, 1741000000)));
    ASSERT_TRUE(c->Await(name, n + 4)["bIsLast"].asBool()) << name;
  }
  // acct1's book went with its logout; acct2's working order kept its book.
  EXPECT_EQ(acct1.On("acct1").back()["strMsg"].asString(), "无记录");
  const auto orders = OrdersOf(acct2.On("acct2"), acct2.On("acct2").size() - 1);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]["orderRef"].asInt(), 9101);
  EXPECT_EQ(orders[0]["surplusVolume"].asInt(), 4);

  // A failed login ends the sender's binding as well.
  const std::size_t n = acct2.On("acct2").size();
  acct2.Publish(Envelope(1, "acct2", LoginRecord("acct2", "not-it")));
  EXPECT_EQ(acct2.Await("acct2", n + 1)["rspMsgType"].asInt(), 2);
  acct2.Publish(Envelope(3, "acct2", QueryRecord("acct2", 9, 1741000000)));
  EXPECT_EQ(acct2.Await("acct2", n + 2)["rspMsgType"].asInt(), 20);
}

using CloudFlood = CloudTradeFixture;

TEST_F(CloudFlood, ARealLoginIsAnsweredWithinTwoSecondsAfter200000JunkEnvelopes) {
  constexpr int kJunk = 200000;
  Client junk(broker.port(), {});
  Client acct1(broker.port(), {"acct1"});
  ASSERT_TRUE(junk.ok() && acct1.ok());
  // Order envelopes naming accounts that never logged in, from 1,000 names.
  const auto floodStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kJunk; ++i) {
    const std::string name = "ghost" + std::to_string(i % 1000);
    junk.Publish(Envelope(2, name, OrderRecord("acct" + std::to_string(1000 + i), 3, 1, i)), 0);
  }
  ASSERT_TRUE(suitetest::WaitUntil([&] { return junk.published() == kJunk; }, 30s)) << junk.published();
  const auto loginSent = std::chrono::steady_clock::now();
  acct1.Publish(Envelope(1, "acct1", LoginRecord("acct1", "pw1")));
  const Json::Value login = acct1.Await("acct1", 1, 2s);
  const auto answered = std::chrono::steady_clock::now();
  EXPECT_EQ(login["rspMsgType"].asInt(), 1)
      << "no login answer within 2 s; the flood took "
      << std::chrono::duration_cast<std::chrono::milliseconds>(loginSent - floodStart).count() << " ms";
  EXPECT_LT(answered - loginSent, 2s);
  RecordProperty("floodMs", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(loginSent - floodStart).count()));
  RecordProperty("loginMs", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(answered - loginSent).count()));
  // It trades.
  acct1.Publish(Envelope(2, "acct1", OrderRecord("acct1", 3, 1, 42)));
  EXPECT_EQ(acct1.Await("acct1", 3, 5s)["rspMsgType"].asInt(), 9);

  // Every junk envelope that reached the server is accounted for in the
  // log: refused one by one, or counted among the dropped.
  long long refused = 0, dropped = 0;
  const bool settled = suitetest::WaitUntil(
      [&] {
        refused = dropped = 0;
        for (const auto& line : srv.requestLines()) {
          if (line.find("\"service\":\"cloudtrade\"") == std::string::npos) continue;
          if (line.find("\"refused\":") != std::string::npos) {
            ++refused;
          } else if (line.find("\"dropped\":") != std::string::npos) {
            Json::Value v;
            if (plat::ParseJsonObject(line, v)) dropped += v["dropped"].asInt64();
          }
        }
        return refused + dropped == kJunk;
      },
      20s);
  EXPECT_TRUE(settled) << "refused " << refused << " dropped " << dropped;
}

}  // namespace
