// The gateway of login type 2: a cloud account whose orders the cloud trade
// server executes, over MQTT (the cloud gateways' client, MqttTrade).
// Commands are published as envelopes on "QrxServer" at QoS 2; replies come
// on "QrxServerMsg" and on the user's own topic (both subscribed at QoS 0)
// and reach the callback on the network-loop thread (cloud_protocol.h).
//
// Each (re)connection of the client subscribes both topics again; the first
// one also sends the login (the password in the login command: a limit of
// the peer protocol, see cloud_protocol.h). A publish that fails waits for
// the loop's reconnection (up to the reconnect wait) and is sent once more.
// A front that is not "tcp://host:port" is refused with MSG_LOGIN_FAIL.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "brokerlink/engine/cloud_protocol.h"
#include "gateways/cloud/cloud_mqtt.h"
#include "gateways/tradebase.h"

namespace brokerlink {

class CloudTrader : public TradeBaseClass {
 public:
  static constexpr const char* kBadFrontText = "云交易前置地址不对,应为 tcp://主机:端口";

  struct Options {
    CloudReplies::Clock clock;  // the today flag's clock (default: the machine's)
    std::chrono::milliseconds reconnectWait{3000};
    std::chrono::milliseconds logoutWait{1000};
    // The MQTT broker's own login and TLS (the settings file's "CloudBroker..." keys).
    MqttTrade::BrokerAccess broker;
  };

  CloudTrader();
  explicit CloudTrader(Options options);
  ~CloudTrader() override;

  void Init(const TradeLoginInfo& login) override;
  bool StartFromConfig() override { return true; }
  void Stop() override;
  void ClearData() override {}
  // Publishes the command; always 1.
  int SendCommand(const TradeCommand& command) override;
  void SetCallBack(TradeMsgCallBack callBack) override;
  bool IsLogin() const override { return m_replies.IsLogin(); }
  void Relogin() override {}
  // Subscribes the user's topic and the reply topic again (QoS 0).
  void Resubscribe();
  bool Connected() const { return m_client.IsConnected(); }

 private:
  void OnText(const std::string& text);
  void Deliver(const TradeRspMsg& msg);
  int Publish(const std::string& payload);

  Options m_options;
  MqttTrade m_client;
  CloudReplies m_replies;
  std::thread m_loop;
  std::string m_user;
  std::string m_password;  // until the first connection sends the login
  std::atomic<bool> m_loginSent{false};
  std::mutex m_lock;  // callback, password
  std::condition_variable m_connectedCv;
  TradeMsgCallBack m_callBack;
};

}  // namespace brokerlink
