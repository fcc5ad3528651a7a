// The strategy-model notice client: its request texts, its client id, and the
// notices a run-mode switch and a removed model send once a test connects it
// to a broker (the system itself never connects it).

#include <string>
#include <vector>

#include "foundation/tradehooks.h"
#include "gateways/cloud/model_notice.h"
#include "quotefeed/mosquitto_broker.h"
#include "quotefeed/topic_listener.h"
#include "strategyhost/modal.h"
#include "strategyhost/modallist.h"
#include "trading/trade_db.h"
#include "trading_fixture.h"

namespace {

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '|')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

}  // namespace

TEST(ModelNotice, RequestTexts) {
  struct Case {
    std::string made;
    std::string expected;
  };
  for (const Case& c : {
           Case{MqttTradeServer::CodeListRequest("a|b|c", 1717380000, "trader7", 0), "1507|1717380000|trader7|PC|0|3|a@b@c"},
           Case{MqttTradeServer::CodeListRequest("", 42, "u", 0), "1507|42|u|PC|0|3|"},
           Case{MqttTradeServer::CodeListRequest("x", -7, "u", 2), "1507|-7|u|PC|2|3|x"},
           Case{MqttTradeServer::OneRequest(42, "u", 0), "1505|42|u|PC|0|3|one"},
       })
    EXPECT_EQ(c.made, c.expected);
  // A request holds 999 bytes at most; a longer settings text is cut, never
  // inside a character.
  const std::string head = "1507|1|u|PC|0|3|";
  EXPECT_EQ(MqttTradeServer::CodeListRequest(std::string(2000, 'x'), 1, "u", 0), head + std::string(999 - head.size(), 'x'));
  std::string wide;
  while (wide.size() < 2000) wide += "资金";  // 3 bytes a character
  const std::string cut = MqttTradeServer::CodeListRequest(wide, 1, "u", 0);
  const std::size_t whole = (999 - head.size()) / 3 * 3;
  EXPECT_EQ(cut, head + wide.substr(0, whole));
}

TEST(ModelNotice, ClientIdIsOwnPerUserAndNeverTheSharedOne) {
  const std::string a = MqttTradeServer::ClientId("trader7");
  EXPECT_EQ(a, MqttTradeServer::ClientId("trader7"));  // one terminal, one user: one id
  EXPECT_NE(a, MqttTradeServer::ClientId("trader8"));
  EXPECT_NE(a.find("trader7"), std::string::npos);
  EXPECT_NE(a, "ClientID");
}

class ModelNoticeRoad : public ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    CFuturesInstrumentInfo::SetUserId("trader7", "", "1.0", 0, "");
    Modal_SetFirstModelNotice([](int, const std::string&) {});
  }
  void TearDown() override {
    Trade_GetModelNotice().Shutdown();
    Modal_SetCodeListPublisher(nullptr);
    ModelDbTest::TearDown();
    CFuturesInstrumentInfo::SetUserId("", "", "1.0", 0, "");
  }
  mqtttest::MosquittoBroker broker;
};

TEST_F(ModelNoticeRoad, UnconnectedNothingGoesOutConnectedASwitchAndARemovalAreNoticed) {
  mqtttest::TopicListener listener(broker.port(), kModelNoticeTopic);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return listener.subscribed.load(); }));
  AutoTradeParam model = DemoModel();
  ASSERT_EQ(Modal_CreatModal(model), 0);
  ASSERT_TRUE(Trade_SaveModalOption(Modal_GetAutoTradeParam(model.nPolicyId)));

  // Unconnected: refused, and the callers go on.
  MqttTradeServer& notice = Trade_GetModelNotice();
  EXPECT_EQ(notice.PublishOne(99), MOSQ_ERR_NO_CONN);
  Modal_ChangeModal(0, HIS_DATA, true);

  ASSERT_TRUE(notice.Connect("127.0.0.1", broker.port()));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return notice.IsConnected(); }));
  Modal_ChangeModal(0, REAL_DATA, false);  // no refresh: no notice
  Modal_ChangeModal(0, REAL_DATA, true);
  Modal_DelModal(0);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return listener.Texts().size() >= 2; }));
  const std::vector<std::string> texts = listener.Texts();
  // The first is the switch with refresh: the unconnected requests never went out.
  const std::vector<std::string> settings = Fields(texts[0]);
  ASSERT_EQ(settings.size(), 7u) << texts[0];
  EXPECT_EQ(settings[0] + "|" + settings[1] + "|" + settings[2] + "|" + settings[3] + "|" + settings[4] + "|" +
                settings[5],
            "1507|1717380000|trader7|PC|0|3");
  // The model's option text (environment 1, the key, ...) with "|" written "@".
  EXPECT_EQ(settings[6].rfind("1@1@1717380000@1@rb2505@", 0), 0u) << settings[6];
  EXPECT_EQ(texts[1], "1505|1717380000|trader7|PC|0|3|one");
}
