// The cloud trader over a real mosquitto broker, the test standing in for the
// cloud trade server: it reads the envelopes on "QrxServer" and publishes the
// replies on the user's topic.
#include <gtest/gtest.h>
#include <json/json.h>

#include <mutex>
#include <chrono>
#include <string>
#include <vector>

#include "brokerlink/engine/cloud_trader.h"
#include "platform/process.h"
#include "quotefeed/mosquitto_broker.h"
#include "quotefeed/topic_listener.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

using brokerlink::CloudTrader;
using std::chrono::seconds;

// The result of parse is dropped, so text that is not JSON shows up through the values a test
// compares. strCmdDetail is itself JSON text and needs a second call.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

// True at most every `gap` (a step a waiting loop repeats, not at every poll).
struct Pace {
  // The clock's zero point lies in the past, so the first call of Due is true.
  std::chrono::steady_clock::time_point next{};
  bool Due(std::chrono::milliseconds gap = std::chrono::milliseconds(100)) {
    const auto now = std::chrono::steady_clock::now();
    if (now < next) return false;
    // Counted from now and not from the previous deadline: after a late poll the next step still
    // waits a full gap. With 300 ms and a true answer at 1000, 1299 gives false and 1300 true.
    next = now + gap;
    return true;
  }
};

// Collects what the trader delivers. The callback may run while the test thread counts, hence the
// lock. It captures this, so a Delivered is declared before its trader and destroyed after it.
struct Delivered {
  std::mutex lock;
  std::vector<TradeRspMsg> messages;
  // The list sizes are taken inside the callback, because the copied message keeps just a pointer
  // to a list it does not own.
  std::vector<size_t> positionLists;
  TradeMsgCallBack CallBack() {
    return [this](const TradeRspMsg* m) {
      std::lock_guard guard(lock);
      messages.push_back(*m);
      if (m->rspMsgType == MSG_QRY_POSITION)
        positionLists.push_back(static_cast<const std::vector<PositionDetailRecord>*>(m->pData)->size());
    };
  }
  // Counts from the start of the test and is never reset, so a later wait has to ask for a higher
  // number.
  size_t Count(int type) {
    std::lock_guard guard(lock);
    size_t n = 0;
    for (const auto& m : messages) n += m.rspMsgType == type ? 1 : 0;
    return n;
  }
};

// The user id doubles as the reply topic: the tests publish their answers on \"acct1\".
TradeLoginInfo Login(int port) {
  TradeLoginInfo login;
  login.strFrontAddress = "tcp://127.0.0.1:" + std::to_string(port);
  login.strUserId = "acct1";
  login.strPassword = "secret1";
  return login;
}

// Plays the server by hand, in strict order: login, query, broker restart, query again, logout.
// The texts seen by the listener prove what the trader sent, the Delivered what it made of the
// answers.
TEST(BrokerlinkCloud, LogsInReadsPositionsAndComesBackAfterTheBrokerRestarts) {
  mqtttest::MosquittoBroker broker;
  mqtttest::TopicListener server(broker.port(), brokerlink::kCloudCommandTopic, "test-cloud-server");
  // The listener must be subscribed before the trader starts. The broker does not keep an ordinary
  // message for a later subscriber, so an early login would be lost and the wait for it would time
  // out.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return server.subscribed.load(); }, seconds(30)));
  // Published with QoS 1 and not retained: a retained reply would be handed out again when the
  // trader subscribes after the restart.
  const auto reply = [&](const std::string& payload) {
    server.publish(nullptr, "acct1", static_cast<int>(payload.size()), payload.data(), 1, false);
  };
  Delivered got;
  CloudTrader::Options options;
  options.logoutWait = std::chrono::milliseconds(100);
  CloudTrader trader(options);
  // Set before Init, so no message can come while there is no receiver.
  trader.SetCallBack(got.CallBack());
  trader.Init(Login(broker.port()));

  // The login: cmd 11, the user, the password in strCode.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !server.Texts().empty(); }, seconds(30)));
  const Json::Value envelope = Parse(server.Texts()[0]);
  EXPECT_EQ(envelope["cmd"].asInt(), 11);
  EXPECT_EQ(envelope["strSenderName"].asString(), "acct1");
  // The detail is a string inside the envelope and has to be parsed on its own.
  const Json::Value detail = Parse(envelope["strCmdDetail"].asString());
  EXPECT_EQ(detail["commandType"].asInt(), 22);
  EXPECT_EQ(detail["strUserName"].asString(), "acct1");
  EXPECT_EQ(detail["strCode"].asString(), "secret1");
  // Being connected and having sent the login is not being logged in; the reply of type 1 makes
  // the difference.
  EXPECT_FALSE(trader.IsLogin());
  reply(R"({"rspMsgType":1,"strUserId":"acct1"})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return trader.IsLogin(); }, seconds(30)));

  // A position query answered in three parts: one delivery of three.
  TradeCommand query;
  query.commandType = COMMAND_QRY_POSITION_DETAIL;
  EXPECT_EQ(trader.SendCommand(query), 1);
  // Exactly two texts, the login and this query: the trader has sent nothing else of its own
  // accord.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return server.Texts().size() == 2; }, seconds(30)));
  EXPECT_EQ(Parse(server.Texts()[1])["cmd"].asInt(), 9);
  // nRequsetId 0, 0, 1: the first two parts are held back and the third releases the list, so the
  // count below is 1 and the size 3.
  reply(R"({"rspMsgType":23,"strCode":"rb2505","strMsg":"3500","realTradeVolume":1,"nRequsetId":0})");
  reply(R"({"rspMsgType":23,"strCode":"rb2505","strMsg":"3501","realTradeVolume":2,"nRequsetId":0})");
  reply(R"({"rspMsgType":23,"strCode":"sc2506","strMsg":"520","realTradeVolume":3,"nRequsetId":1})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Count(MSG_QRY_POSITION) == 1; }, seconds(30)));
  {
    std::lock_guard guard(got.lock);
    EXPECT_EQ(got.positionLists, (std::vector<size_t>{3}));
  }

  // The broker goes and comes back: the client reconnects, subscribes again,
  // and commands and replies flow as before.
  broker.Restart();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return server.subscribed.load(); }, seconds(30)));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return trader.Connected(); }, seconds(60)));
  // Taken after both sides are back, so that the wait below ends on a new envelope and not on an
  // old one.
  const size_t before = server.Texts().size();
  Pace pace;
  // The query is repeated every 300 ms, because one sent while the subscriptions are still being
  // restored may reach nobody. SendCommand has to accept each of them.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    if (pace.Due(std::chrono::milliseconds(300))) EXPECT_EQ(trader.SendCommand(query), 1);
    return server.Texts().size() > before;
  }, seconds(60)));
  // The reply is repeated for the same reason. More than one can arrive, so the wait asks for at
  // least two deliveries, not exactly two.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    if (pace.Due(std::chrono::milliseconds(300))) reply(R"({"rspMsgType":23,"strMsg":"无记录","nRequsetId":1})");
    return got.Count(MSG_QRY_POSITION) >= 2;
  }, seconds(60)));
  {
    std::lock_guard guard(got.lock);
    // The first delivery after the restart is empty: the repeated query dropped the three earlier
    // positions.
    EXPECT_EQ(got.positionLists[1], 0u);
  }
  // Stopping sends the logout (commandType 19).
  trader.Stop();
  // Repeated queries may stand before the logout, so the last text is the one examined; the empty
  // check guards back().
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    const auto texts = server.Texts();
    return !texts.empty() && Parse(Parse(texts.back())["strCmdDetail"].asString())["commandType"].asInt() == 19;
  }, seconds(30)));
}

// The refusal comes out of Init itself: the count is checked straight after the call, with no
// waiting and no broker running.
TEST(BrokerlinkCloud, AFrontWithoutAPortIsRefusedWithAMessage) {
  Delivered got;
  CloudTrader trader;
  trader.SetCallBack(got.CallBack());
  // The port given here does not matter, as the next line replaces the whole address.
  TradeLoginInfo login = Login(1883);
  login.strFrontAddress = "tcp://127.0.0.1";
  trader.Init(login);
  // ASSERT, because the next line reads messages[0].
  ASSERT_EQ(got.Count(MSG_LOGIN_FAIL), 1u);
  EXPECT_EQ(got.messages[0].strMsg, CloudTrader::kBadFrontText);
  EXPECT_FALSE(trader.Connected());
  trader.Stop();  // nothing was started: nothing to stop
}


// suitesrv's stand-in cloud trade server answers the library's command topic.
TEST(BrokerlinkCloud, SuitesrvsResponderAnswersTheLibrarysCommands) {
  mqtttest::MosquittoBroker broker;
  suitetest::SuiteServer::Options o;
  // Puts suitesrv on the test's own broker, so its responder and the trader meet on the same
  // topics.
  o.extraArgs = {"--mqtt-host", "127.0.0.1", "--trade-mqtt-port", std::to_string(broker.port())};
  suitetest::SuiteServer srv(o);
  Delivered got;
  // Guards the typed copies below. Delivered uses a lock of its own and has released it when base
  // returns, so the two are never held together.
  std::mutex lock;
  std::vector<std::vector<PositionDetailRecord>> lists;
  std::vector<std::vector<EntrustData>> orders;
  TradeAccountInfo account;
  InstrumentRateInfo margin;
  CloudTrader::Options options;
  options.logoutWait = std::chrono::milliseconds(100);
  CloudTrader trader(options);
  const auto base = got.CallBack();
  trader.SetCallBack([&](const TradeRspMsg* m) {
    base(m);
    std::lock_guard guard(lock);
    // The lists and records are copied here, since pData is not theirs to keep; the message type
    // selects the cast.
    if (m->rspMsgType == MSG_QRY_POSITION) lists.push_back(*static_cast<const std::vector<PositionDetailRecord>*>(m->pData));
    if (m->rspMsgType == MSG_QRY_ENTRUST) orders.push_back(*static_cast<const std::vector<EntrustData>*>(m->pData));
    if (m->rspMsgType == MSG_QRY_ACCOUNT) account = *static_cast<const TradeAccountInfo*>(m->pData);
    if (m->rspMsgType == MSG_QRY_MARGIN) margin = *static_cast<const InstrumentRateInfo*>(m->pData);
  });
  trader.Init(Login(broker.port()));
  // The responder may still be subscribing: the login is sent again until answered.
  Pace pace;
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    // Looks at the login first, so that no further login command goes out once one has been
    // answered.
    if (trader.IsLogin()) return true;
    if (trader.Connected() && pace.Due(std::chrono::milliseconds(500)))
      trader.SendCommand(brokerlink::Cloud_LoginCommand("acct1", "secret1"));
    return false;
  }, seconds(60)));
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strCode = "rb2505";
  order.vol = 2;
  order.price = 3500;
  order.orderRef = 5;
  trader.SendCommand(order);
  // The fill has to be in before the positions are asked for; a query sent earlier could be
  // answered with an empty list.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Count(MSG_TRADER) >= 1; }, seconds(30)));
  TradeCommand query;
  query.commandType = COMMAND_QRY_POSITION_DETAIL;
  trader.SendCommand(query);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Count(MSG_QRY_POSITION) == 1; }, seconds(30)));
  // The same command object is reused with another type. The three queries go out without waiting
  // in between, and the wait below accepts their answers in whatever order they come.
  query.commandType = COMMAND_QRY_ORDER;
  trader.SendCommand(query);
  query.commandType = COMMAND_QRY_ACCOUNT;
  trader.SendCommand(query);
  query.commandType = COMMAND_QRY_MARGIN;
  query.strCode = "rb2505";
  trader.SendCommand(query);
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    return got.Count(MSG_QRY_ENTRUST) == 1 && got.Count(MSG_QRY_ACCOUNT) == 1 && got.Count(MSG_QRY_MARGIN) == 1;
  }, seconds(30)));
  // Held to the end of the test. Locals are destroyed in reverse order, so the guard is released
  // before the trader goes and cannot block a callback made while it shuts down.
  std::lock_guard guard(lock);
  // ASSERT on the size before the index: one order makes one position, 2 lots at the order's price
  // of 3500.
  ASSERT_EQ(lists[0].size(), 1u);
  EXPECT_EQ(lists[0][0].strCode, "rb2505");
  EXPECT_EQ(lists[0][0].vol, 2);
  EXPECT_EQ(lists[0][0].dOpenPrice, 3500);
  ASSERT_EQ(orders[0].size(), 1u);
  EXPECT_EQ(orders[0][0].orderVolume, 2);
  // Traded equals ordered, so the order counts as completely filled.
  EXPECT_EQ(orders[0][0].tradedVolume, 2);
  EXPECT_EQ(account.AccountID, "acct1");
  EXPECT_EQ(margin.LongMarginRatioByMoney, 0.1);
}


// The broker's own login: a broker that takes no anonymous client lets the
// trader in only with the user and password of the settings.
TEST(BrokerlinkCloud, ABrokerWithItsOwnLoginTakesTheTraderOnlyWithIt) {
  suitetest::TempDir dir;
  const std::string passwords = dir.path() + "/passwd";
  std::string output;
  // -c creates the file and -b takes the password from the command line, so the program does not
  // stop to prompt. Its output is shown if the exit code is not 0.
  ASSERT_EQ(plat::RunProgram("/usr/bin/mosquitto_passwd", {"-c", "-b", passwords, "trader", "brokerpw"}, output, true),
            0)
      << output;
  mqtttest::MosquittoBroker::Options o;
  // One directive a line, as in a mosquitto configuration file.
  o.extraConfig = "allow_anonymous false\npassword_file " + passwords;
  mqtttest::MosquittoBroker broker(o);
  {
    CloudTrader anonymous;
    anonymous.Init(Login(broker.port()));
    // The result is ignored on purpose: the wait is expected to run its full 3 seconds, and the
    // next line checks that no connection was made in that time.
    suitetest::WaitUntil([&] { return anonymous.Connected(); }, seconds(3));
    EXPECT_FALSE(anonymous.Connected());
  }
  CloudTrader::Options options;
  options.logoutWait = std::chrono::milliseconds(100);
  // Two separate logins: trader/brokerpw opens the broker connection, while acct1/secret1 from
  // Login belongs to the trade account. No trade server answers here, so just the connection is
  // checked.
  options.broker.user = "trader";
  options.broker.password = "brokerpw";
  CloudTrader trader(options);
  trader.Init(Login(broker.port()));
  EXPECT_TRUE(suitetest::WaitUntil([&] { return trader.Connected(); }, seconds(30))) << broker.Log();
}

}  // namespace
