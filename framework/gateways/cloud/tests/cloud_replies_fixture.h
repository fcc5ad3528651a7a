// Fixtures of the cloud gateway's unit tests: a fresh installation folder
// with the gateway's log, and a gateway fed with reply texts as the server
// sends them.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "gateways/cloud/cloud_mqtt.h"
#include "gateways/cloud/simnew_trader.h"
#include "platform/json.h"
#include "testing/suite_test.h"

namespace cloudtest {

inline const char* const kLog = "system/error/formula.txt";

// Every test logs into a fresh installation folder.
class CloudLogged : public ::testing::Test {
 protected:
  void SetUp() override { File_SetLogFilePath(kLog); }
  void TearDown() override { File_SetLogFilePath(""); }
  std::string Log() const { return install.exists(kLog) ? install.read(kLog) : std::string(); }
  int LogCount(const std::string& text) const {
    const std::string log = Log();
    int n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  suitetest::TempInstallDir install;
};

// Another client of the broker, its loop running until it ends; keeps what
// arrives on its subscriptions.
struct MqttClient {
  MqttTrade mqtt;
  std::mutex lock;
  std::vector<std::string> texts;
  std::thread loop;
  void Connect(const std::string& front) {
    mqtt.ConnectMqttServer(front, [this](const std::string& text, void*) {
      std::lock_guard guard(lock);
      texts.push_back(text);
    }, nullptr);
    loop = std::thread([this] { mqtt.loop_forever(); });
  }
  ~MqttClient() {
    mqtt.disconnect();
    if (loop.joinable()) loop.join();
  }
  std::vector<std::string> Texts() {
    std::lock_guard guard(lock);
    return texts;
  }
};

inline Json::Value Parse(const std::string& text) {
  Json::Value v;
  EXPECT_TRUE(plat::ParseJsonObject(text, v)) << text;
  return v;
}

// A gateway whose MQTT client counts as connected and records what it would
// publish; every message it delivers is kept (copies of the lists).
struct RepliesFixture : CloudLogged {
  struct Seen {
    TradeRspMsg msg;
    std::vector<EntrustData> working, all;
    std::vector<PositionDetailRecord> details;
    std::vector<std::string> positionCodes;
    TradeAccountInfo account;
  };
  SimNewTrader gateway;
  std::vector<Seen> seen;
  std::vector<std::string> published;

  void SetUp() override {
    CloudLogged::SetUp();
    gateway.SetUserName("acct1");  // the account of the login these replies answer
    gateway.SetAutoKeepAlive(false);
    gateway.Mqtt().SetCalls({[this](mosqpp::mosquittopp&, const std::string&, const std::string& data) {
                               published.push_back(data);
                               return 0;
                             },
                             [](mosqpp::mosquittopp&, const std::string&) { return 0; }});
    gateway.Mqtt().on_connect(0);
    gateway.SetCallBack([this](const TradeRspMsg* m) {
      Seen s;
      s.msg = *m;
      s.msg.pData = s.msg.pData2 = nullptr;
      if (m->rspMsgType == MSG_QRY_ENTRUST) {
        s.working = *static_cast<const std::vector<EntrustData>*>(m->pData);
        s.all = *static_cast<const std::vector<EntrustData>*>(m->pData2);
      } else if (m->rspMsgType == MSG_QRY_POSITION) {
        s.details = *static_cast<const std::vector<PositionDetailRecord>*>(m->pData);
      } else if (m->rspMsgType == MSG_QRY_CODE_POSITION_INFO) {
        for (const auto& p : *static_cast<const std::vector<CThostFtdcInvestorPositionField>*>(m->pData))
          s.positionCodes.push_back(p.InstrumentID);
      } else if (m->rspMsgType == MSG_QRY_ACCOUNT && m->pData) {
        s.account = *static_cast<const TradeAccountInfo*>(m->pData);
      }
      seen.push_back(s);
    });
  }
  void Reply(Json::Value r) {
    Json::FastWriter w;
    gateway.HandCloudCallBack(w.write(r));
  }
  Json::Value Msg(int type, bool own = true) {
    Json::Value r;
    r["rspMsgType"] = type;
    r["strUserId"] = "acct1";
    if (own) r["orderRef"] = gateway.SimOrderRef();
    return r;
  }
  void LogIn() {
    Reply(Msg(MSG_LOGIN_SUCCESS, false));
    ASSERT_TRUE(gateway.IsLogin());
    seen.clear();
  }
  static std::string Record(const Json::Value& v) {
    Json::FastWriter w;
    std::string text = w.write(v);
    text.pop_back();
    return text;
  }
};

}  // namespace cloudtest
