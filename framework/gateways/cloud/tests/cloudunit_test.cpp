// The cloud gateway's MQTT client and records (against a mosquitto broker),
// and the reply handling fed with reply texts as the server sends them.
#include <gtest/gtest.h>
#include <json/json.h>
#include <mosquitto.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "gateways/cloud/cloud_mqtt.h"
#include "gateways/cloud/simnew_trader.h"
#include "quotefeed/mosquitto_broker.h"
#include "platform/json.h"
#include "testing/suite_test.h"

#include "cloud_replies_fixture.h"

namespace {

using cloudtest::CloudLogged;
using cloudtest::Parse;
using Client = cloudtest::MqttClient;

}  // namespace

using CloudMqtt = CloudLogged;

TEST_F(CloudMqtt, AFrontWithOrWithoutTheSchemeConnectsTheSame) {
  mqtttest::MosquittoBroker broker;
  for (const std::string& front : {"tcp://127.0.0.1:" + std::to_string(broker.port()),
                                  "127.0.0.1:" + std::to_string(broker.port())}) {
    Client client;
    client.Connect(front);
    ASSERT_TRUE(suitetest::WaitUntil([&] { return client.mqtt.IsConnected(); })) << front;
    EXPECT_EQ(client.mqtt.Host(), "127.0.0.1");
    EXPECT_EQ(client.mqtt.Port(), broker.port());
    EXPECT_EQ(client.Texts().front(), "connect");
    // A message on a subscribed topic reaches the call-back as its payload.
    ASSERT_TRUE(client.mqtt.SubTopic("acct1"));
    ASSERT_TRUE(suitetest::WaitUntil([&] {
      client.mqtt.PublishTopic("acct1", "{\"rspMsgType\":43}");
      return client.Texts().size() > 1;
    }));
    EXPECT_EQ(client.Texts()[1], "{\"rspMsgType\":43}");
  }
  EXPECT_EQ(LogCount("分仓MQTT链接成功 front="), 2);
}

TEST_F(CloudMqtt, UnconnectedOrEmptyTopicsCallNoLibrary) {
  MqttTrade mqtt;
  int subscribes = 0, publishes = 0;
  mqtt.SetCalls({[&](mosqpp::mosquittopp&, const std::string&, const std::string&) { return ++publishes, 0; },
                 [&](mosqpp::mosquittopp&, const std::string&) { return ++subscribes, 0; }});
  // Not connected: nothing is sent and the publish is reported as not sent.
  EXPECT_FALSE(mqtt.SubTopic("acct1"));
  EXPECT_EQ(mqtt.PublishTopic("QrxSimTradeServer", "{}"), MOSQ_ERR_NO_CONN);
  EXPECT_EQ(LogCount("MQTT没有连接,不发送Publish消息"), 1);
  mqtt.on_connect(0);
  EXPECT_FALSE(mqtt.SubTopic(""));
  EXPECT_EQ(subscribes, 0);
  EXPECT_TRUE(mqtt.SubTopic("acct1"));
  EXPECT_EQ(subscribes, 1);
  EXPECT_EQ(mqtt.PublishTopic("QrxSimTradeServer", "{}"), 0);
  EXPECT_EQ(publishes, 1);
  mqtt.on_disconnect(7);
  EXPECT_FALSE(mqtt.IsConnected());
}

TEST_F(CloudMqtt, APublishThatKeepsFailingLogsFiveNumberedLinesWithoutThePassword) {
  MqttTrade mqtt;
  int calls = 0;
  mqtt.SetCalls({[&](mosqpp::mosquittopp&, const std::string&, const std::string&) {
                   ++calls;
                   return calls < 5 ? MOSQ_ERR_NOMEM : MOSQ_ERR_PAYLOAD_SIZE;
                 },
                 {}});
  mqtt.SetRetryPauseMs(0);
  mqtt.on_connect(0);
  SimNewTraderInfo login;
  login.strCtpAccount = "acct1";
  login.strPassWord = "pw&9\"x";
  CloudTradeCommand envelope;
  envelope.cmd = CLOUD_CMD_LOGIN;
  envelope.strCmdContent = login.ToJsonString();
  EXPECT_EQ(mqtt.PublishTopic("QrxSimTradeServer", envelope.ToJsonString()), MOSQ_ERR_PAYLOAD_SIZE);
  EXPECT_EQ(calls, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LogCount(std::to_string(i) + "次 MQTT提交失败 strTopic=QrxSimTradeServer"), 1) << i;
  EXPECT_EQ(LogCount("5次 MQTT提交失败"), 0);
  EXPECT_EQ(Log().find("pw&9"), std::string::npos);
  EXPECT_EQ(LogCount("acct1"), 5);
}

TEST(CloudRecords, EmptyRecordsStillWriteEveryKey) {
  // Written by hand from the record tables: every key, its type, its default.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {CloudTradeCommand().ToJsonString(), R"({"cmd":0,"strClientName":"","strCmdContent":""})"},
      {SimNewTraderInfo().ToJsonString(),
       R"({"brokerID":"","linkMode":2,"strCtpAccount":"","strCtpExchange":"","strIp":"","strKey":"",)"
       R"("strPassWord":"","strQrxUserName":"","strServerName":""})"},
      {CloudOrderRecord().ToJsonString(),
       R"({"bCloseToday":false,"dTriggerPrice":0.0,"id":0,"nDirect":0,"orderRef":0,"priceType":"d",)"
       R"("strBroker":"","strCode":"","strDirect":"","strOrderSysID":"","strUserName":"","vol":0})"},
      {CloudQueryRecord().ToJsonString(),
       R"({"nQryCmd":0,"strBroker":"","strCode":"","strExchangeId":"","strReportNo":"","strUserName":""})"},
  };
  for (const auto& [written, expected] : cases) {
    const Json::Value got = Parse(written), want = Parse(expected);
    EXPECT_EQ(got, want) << written;
    // Types as the peer reads them.
    for (const auto& key : want.getMemberNames()) EXPECT_EQ(got[key].type(), want[key].type()) << key;
    // Keys in ascending order, one compact line.
    EXPECT_EQ(written.find('\n'), written.size() - 1);
  }
}

TEST(CloudRecords, PasswordsAreMaskedInTextsAndInNestedTexts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"strPassWord":"abc","x":1})", R"({"strPassWord":"******","x":1})"},
      {R"({"strPassWord":"a\"b","x":1})", R"({"strPassWord":"******","x":1})"},
      {R"({"cmd":1,"strCmdContent":"{\"brokerID\":\"0000\",\"strPassWord\":\"s3\\\"c\",\"strKey\":\"\"}"})",
       R"({"cmd":1,"strCmdContent":"{\"brokerID\":\"0000\",\"strPassWord\":\"******\",\"strKey\":\"\"}"})"},
      {R"({"strCode":"rb2505"})", R"({"strCode":"rb2505"})"},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(Cloud_MaskPassword(text), masked) << text;
}

// --- replies ---

using CloudReplies = cloudtest::RepliesFixture;

TEST_F(CloudReplies, PositionPartsKeepTheFirstOfEachRequestId) {
  LogIn();
  auto part = [&](const std::string& code, int requestId, int time, bool last) {
    Json::Value r = Msg(MSG_QRY_CODE_POSITION_INFO);
    Json::Value p;
    p["strCode"] = code;
    p["todayTotalPosition"] = 2;
    r["strMsg"] = Record(p);
    r["nRequsetId"] = requestId;
    r["tradeTime"] = time;
    r["bIsLast"] = last;
    Reply(r);
  };
  part("rb2505", 1, 100, false);
  part("cu2505", 2, 100, false);
  part("rb2505", 1, 100, false);  // repeated
  part("ag2506", 1, 101, true);   // delayed
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].positionCodes, (std::vector<std::string>{"rb2505", "cu2505"}));
  EXPECT_EQ(LogCount("数据重复了"), 1);
  EXPECT_EQ(LogCount("数据延时了了"), 1);
  // The list starts afresh with the next answer.
  part("au2506", 1, 200, true);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].positionCodes, (std::vector<std::string>{"au2506"}));
}

TEST_F(CloudReplies, NoRecordAnswersDeliverEmptyListsAndFinishedOrdersOnlyInTheAllList) {
  LogIn();
  for (int type : {MSG_QRY_POSITION, MSG_QRY_ENTRUST}) {
    Json::Value r = Msg(type);
    r["strMsg"] = kCloudNoRecord;
    r["bIsLast"] = true;
    Reply(r);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].details.empty());
  EXPECT_TRUE(seen[1].working.empty());
  EXPECT_TRUE(seen[1].all.empty());

  // Lists grow until the next query empties them.
  TradeCommand query;
  query.commandType = COMMAND_QRY_POSITION_DETAIL;
  gateway.SendCommand(query);
  Json::Value detail;
  detail["strCode"] = "rb2505";
  detail["direction"] = 3;
  detail["tradePrice"] = 3500.0;
  detail["openPrice"] = 3490.0;
  detail["realTradeVolume"] = 4;
  detail["strTradeNo"] = "T1";
  detail["strTradeTime"] = "2025-03-03 09:01:00";
  detail["isCloseToday"] = true;
  Json::Value r = Msg(MSG_QRY_POSITION);
  r["strMsg"] = Record(detail);
  r["bIsLast"] = true;
  Reply(r);
  ASSERT_EQ(seen.size(), 3u);
  ASSERT_EQ(seen[2].details.size(), 1u);
  const PositionDetailRecord& d = seen[2].details[0];
  EXPECT_EQ(d.strCode, "rb2505");
  EXPECT_EQ(d.direction, 3);
  EXPECT_EQ(d.dCostPrice, 3500.0);
  EXPECT_EQ(d.dOpenPrice, 3490.0);
  EXPECT_EQ(d.vol, 4);
  EXPECT_EQ(d.strTradeId, "T1");
  EXPECT_EQ(d.nOpenToday, 1);

  auto order = [&](const std::string& report, int surplus, bool last) {
    Json::Value e;
    e["strCode"] = "rb2505";
    e["orderVolume"] = 3;
    e["surplusVolume"] = surplus;
    e["strReportNo"] = report;
    e["openDate"] = "2025-03-03 09:00:00";
    Json::Value m = Msg(MSG_QRY_ENTRUST);
    m["strMsg"] = Record(e);
    m["bIsLast"] = last;
    Reply(m);
  };
  order("A", 0, false);
  order("B", 2, true);
  ASSERT_EQ(seen.size(), 4u);
  ASSERT_EQ(seen[3].working.size(), 1u);
  EXPECT_EQ(seen[3].working[0].strReportNo, "B");
  ASSERT_EQ(seen[3].all.size(), 2u);
  EXPECT_EQ(seen[3].all[0].strReportNo, "A");
  EXPECT_EQ(seen[3].all[0].strOpenTime, "2025-03-03 09:00:00");
  EXPECT_NE(seen[3].all[0].openDate, 0);
}

TEST_F(CloudReplies, LoginStateFollowsOnlyTheRepliesOfThisLogin) {
  // Type 2 before a login is delivered with the account.
  Reply(Msg(MSG_LOGIN_FAIL, false));
  ASSERT_EQ(seen.size(), 1u);
  LogIn();
  Reply(Msg(MSG_LOGIN_FAIL, false));  // after the login: ignored
  Json::Value older = Msg(MSG_LOGOUT, false);
  older["orderRef"] = gateway.SimOrderRef() - 1;  // an earlier login's logout
  Reply(older);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(gateway.IsLogin());
  Reply(Msg(MSG_LOGOUT));
  EXPECT_FALSE(gateway.IsLogin());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg.rspMsgType, MSG_LOGOUT);
}

TEST_F(CloudReplies, UnknownTypesAreDeliveredAsTheyCame) {
  LogIn();
  for (int type : {8, 44}) {
    Json::Value r = Msg(type, false);
    r["strMsg"] = "原文";
    r["orderRef"] = 77;
    r["strCode"] = "rb2505";
    Reply(r);
  }
  ASSERT_EQ(seen.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(seen[i].msg.rspMsgType, i == 0 ? 8 : 44);
    EXPECT_EQ(seen[i].msg.strMsg, "原文");
    EXPECT_EQ(seen[i].msg.orderRef, 77);
    EXPECT_EQ(seen[i].msg.strCode, "rb2505");
  }
  EXPECT_EQ(LogCount("未知消息 rspMsg.rspMsgType id=8"), 1);
  // Not JSON: type 0, ignored.
  gateway.HandCloudCallBack("{broken");
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(CloudReplies, OrderRepliesAreTakenOnlyForOrdersThisLoginSent) {
  LogIn();
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strCode = "rb2505";
  order.vol = 2;
  order.price = 3500;
  order.orderRef = 41;
  gateway.SendCommand(order);
  ASSERT_EQ(published.size(), 1u);
  for (int ref : {41, 42}) {
    for (int type : {MSG_ENTRUST, MSG_TRADER}) {
      Json::Value r = Msg(type, false);
      r["orderRef"] = ref;
      Reply(r);
    }
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].msg.rspMsgType, MSG_ENTRUST);
  EXPECT_EQ(seen[1].msg.rspMsgType, MSG_TRADER);
  EXPECT_EQ(seen[1].msg.orderRef, 41);
  EXPECT_EQ(LogCount("orderRef=42 不是本次登录发出的委托"), 2);
  // The account reply carries no reference: taken, and logged.
  Json::Value a;
  a["AccountID"] = "ignored";
  a["Balance"] = 1000.5;
  Json::Value r = Msg(MSG_QRY_ACCOUNT, false);
  r["strMsg"] = Record(a);
  Reply(r);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].account.AccountID, "acct1");
  EXPECT_EQ(seen[2].account.Balance, 1000.5);
}

TEST_F(CloudReplies, OrdersRefusedBeforeTheServerGetAnOrderFailure) {
  LogIn();
  TradeCommand order;
  order.commandType = COMMAND_SHORT_BUY;
  order.strCode = "rb2505";
  order.vol = 0;
  order.orderRef = 5;
  gateway.SendCommand(order);
  // A cancel carries no volume and is sent.
  TradeCommand cancel;
  cancel.commandType = COMMAND_CANCEL_ORDER;
  cancel.strCode = "rb2505";
  cancel.strOrderSysID = "100001";
  gateway.SendCommand(cancel);
  ASSERT_EQ(published.size(), 1u);
  const Json::Value sent = Parse(published[0]);
  EXPECT_EQ(sent["cmd"].asInt(), CLOUD_CMD_ORDER);
  const Json::Value inner = Parse(sent["strCmdContent"].asString());
  EXPECT_EQ(inner["nDirect"].asInt(), 5);
  EXPECT_EQ(inner["vol"].asInt(), 0);
  EXPECT_EQ(inner["strOrderSysID"].asString(), "100001");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg.rspMsgType, MSG_ORDER_FAILE);
  EXPECT_EQ(seen[0].msg.orderRef, 5);
  // A publish that fails also refuses the order.
  gateway.Mqtt().on_disconnect(0);
  seen.clear();
  order.vol = 1;
  EXPECT_FALSE(gateway.SendOrderToServer(order));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().msg.rspMsgType, MSG_ORDER_FAILE);
}

TEST_F(CloudReplies, OrderAndQueryRecordsCarryTheCommand) {
  LogIn();
  TradeCommand order;
  order.commandType = COMMAND_LONG_SELL;
  order.strCode = "rb2505";
  order.vol = 3;
  order.price = 3512.5;
  order.orderRef = 9;
  order.bCloseToday = 1;
  order.nHedgeFlag = 1;
  gateway.SendCommand(order);
  TradeCommand transfer;
  transfer.commandType = COMMAND_REQ_FUTURE_TO_BANK;
  transfer.bank.dTradeAmount = 1234.5;
  gateway.SendCommand(transfer);
  TradeCommand position;
  position.commandType = COMMAND_QRY_POSITION;
  gateway.SendCommand(position);
  ASSERT_EQ(published.size(), 3u);
  const Json::Value o = Parse(Parse(published[0])["strCmdContent"].asString());
  EXPECT_EQ(o["nDirect"].asInt(), 4);
  EXPECT_EQ(o["vol"].asInt(), 3);
  EXPECT_EQ(o["dTriggerPrice"].asDouble(), 3512.5);
  EXPECT_TRUE(o["bCloseToday"].asBool());
  EXPECT_EQ(o["priceType"].asString(), "f");
  EXPECT_EQ(o["orderRef"].asInt(), 9);
  const Json::Value t = Parse(published[1]);
  EXPECT_EQ(t["cmd"].asInt(), CLOUD_CMD_QUERY);
  const Json::Value q = Parse(t["strCmdContent"].asString());
  EXPECT_EQ(q["nQryCmd"].asInt(), 17);
  EXPECT_EQ(q["strReportNo"].asString(), "1234.50");
  EXPECT_EQ(q["strExchangeId"].asString(), std::to_string(gateway.SimOrderRef()));
  EXPECT_EQ(Parse(Parse(published[2])["strCmdContent"].asString())["nQryCmd"].asInt(), 30);
}

TEST_F(CloudReplies, HeartbeatsLogInAgainAtMostThreeTimes) {
  // Not logged in: each own heartbeat answer sends the login again, three at most.
  for (int i = 0; i < 5; ++i) Reply(Msg(kCloudHeartbeatReply));
  EXPECT_EQ(LogCount("MSG_SERVER_HEARTBEAT  用户="), 3);
  // Another login's heartbeat does nothing; while logged in it only ends the wait.
  LogIn();
  Reply(Msg(kCloudHeartbeatReply, false));
  EXPECT_EQ(gateway.KeepAlivesAnswered(), 5);
  Reply(Msg(kCloudHeartbeatReply));
  EXPECT_EQ(gateway.KeepAlivesAnswered(), 6);
  EXPECT_FALSE(gateway.WaitingForServer());
  EXPECT_EQ(LogCount("MSG_SERVER_HEARTBEAT  用户="), 3);
}

TEST(CloudInstance, TheInstanceReferenceIsAPositiveNumberOfItsOwn) {
  SimNewTrader a, b;
  EXPECT_GT(a.SimOrderRef(), 0);
  EXPECT_GT(b.SimOrderRef(), 0);
  EXPECT_NE(a.SimOrderRef(), b.SimOrderRef());  // two gateways started in one second
}

// --- snapshot file lines ---

TEST(CloudSnapshotLines, TradeLinesByColumnCount) {
  TradeRspMsg t;
  ASSERT_TRUE(SimNewTrader::ParseTodayVecLine(
      "2025-03-03 09:01:02,acct1,rb2505,开多,平今,3500.5,3,3,0,3,SHFE,上期所,x,y,R16,T16", false, t));
  EXPECT_EQ(t.strTradeTime, "2025-03-03 09:01:02");
  EXPECT_EQ(t.strUserId, "acct1");
  EXPECT_EQ(t.direction, 3);
  EXPECT_TRUE(t.isCloseToday);
  EXPECT_EQ(t.tradePrice, 3500.5);
  EXPECT_EQ(t.orderVolume, 3);
  EXPECT_EQ(t.realTradeVolume, 3);
  EXPECT_EQ(t.strExchangeId, "SHFE,上期所");
  EXPECT_EQ(t.strReportNo, "R16");
  EXPECT_EQ(t.strTradeNo, "T16");
  EXPECT_EQ(t.strMsg, "全部成交");
  ASSERT_TRUE(SimNewTrader::ParseTodayVecLine(
      "2025-03-03 09:01:02,acct1,rb2505,平空,,3500,1,1,0,1,x,R15,T15,SHFE,上期所\r", true, t));
  EXPECT_EQ(t.strTradeTime, "09:01:02");
  EXPECT_EQ(t.direction, 2);
  EXPECT_FALSE(t.isCloseToday);
  EXPECT_EQ(t.strReportNo, "R15");
  EXPECT_EQ(t.strTradeNo, "T15");
  EXPECT_EQ(t.strExchangeId, "SHFE,上期所");
  EXPECT_EQ(t.strMsg, "投机");
  const std::vector<std::pair<std::string, int>> directions = {{"开多", 3}, {"平多", 4}, {"开空", 1}, {"平空", 2}, {"买", 0}};
  for (const auto& [text, direction] : directions) {
    ASSERT_TRUE(SimNewTrader::ParseTodayVecLine("t,a,c," + text + ",,1,1,1,0,1,x,R,T,E,F", false, t));
    EXPECT_EQ(t.direction, direction) << text;
  }
  EXPECT_FALSE(SimNewTrader::ParseTodayVecLine("t,a,c,开多,,1,1,1,0,1,x,R,T,E", false, t));  // 14 columns
}

TEST(CloudSnapshotLines, TransferLinesNewestFirst) {
  const std::string file =
      "时间,x,y,入金金额,出金金额,余额\r"
      "2025-03-01 10:00:00,a,b,5000.00,0.00,105000.00\r"
      "\r"
      "2025-03-02 11:00:00,a,b,0.00,1234.50,103765.50\r"
      "short,line\r";
  const auto records = SimNewTrader::ParseTransferFile(file);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].nSerial, 1);
  EXPECT_EQ(records[0].strTime, "2025-03-02 11:00:00");
  EXPECT_EQ(records[0].strDirection, "出金");
  EXPECT_EQ(records[0].dAmount, 1234.5);
  EXPECT_EQ(records[0].strErrorMsg, "出入金后金额103765.50");
  EXPECT_EQ(records[1].nSerial, 2);
  EXPECT_EQ(records[1].strDirection, "入金");
  EXPECT_EQ(records[1].dAmount, 5000.0);
  EXPECT_EQ(records[1].strBankName, "无");
  EXPECT_TRUE(SimNewTrader::ParseTransferFile("时间,x\r2025,a,b,1.00,0.00,2.00\r").empty());  // no "出金金额"
}

TEST(CloudSnapshotLines, PositionLinesClampNegativeValues) {
  const auto p = SimNewTrader::ParseAllPositionLine(
      R"({"strCode":"rb2505","PosiDirection":50,"todayTotalPosition":3,"todayPosition":-1,"useMargin":-5.5,)"
      R"("LongFrozen":-2,"openVolume":4.0,"positionCost":10500.0})");
  EXPECT_STREQ(p.InstrumentID, "rb2505");
  EXPECT_EQ(p.PosiDirection, '2');
  EXPECT_EQ(p.Position, 3);
  EXPECT_EQ(p.TodayPosition, 0);
  EXPECT_EQ(p.UseMargin, 0.0);
  EXPECT_EQ(p.LongFrozen, 0);
  EXPECT_EQ(p.OpenVolume, 4);
  EXPECT_EQ(p.PositionCost, 10500.0);
  EXPECT_EQ(p.HedgeFlag, '1');
  EXPECT_EQ(SimNewTrader::ParseAllPositionLine("not json").Position, 0);
}
