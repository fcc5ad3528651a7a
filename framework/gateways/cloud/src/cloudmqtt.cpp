// MqttTrade and the cloud command records (see cloud_mqtt.h).
#include "gateways/cloud/cloud_mqtt.h"

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "foundation/log.h"
#include "foundation/text.h"

namespace {

std::once_flag g_libInit;

std::int64_t TickMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CloudTradeCommand::CloudTradeCommand() {
  Register("cmd", cmd);
  Register("strClientName", strClientName);
  Register("strCmdContent", strCmdContent);
}

SimNewTraderInfo::SimNewTraderInfo() {
  Register("strQrxUserName", strQrxUserName);
  Register("strServerName", strServerName);
  Register("strIp", strIp);
  Register("brokerID", brokerID);
  Register("strCtpAccount", strCtpAccount);
  Register("strPassWord", strPassWord);
  Register("strCtpExchange", strCtpExchange);
  Register("strKey", strKey);
  Register("linkMode", linkMode);
}

SimNewTraderInfo::~SimNewTraderInfo() { Str_SecureClear(strPassWord); }

CloudOrderRecord::CloudOrderRecord() {
  Register("strUserName", strUserName);
  Register("strBroker", strBroker);
  Register("strCode", strCode);
  Register("dTriggerPrice", dTriggerPrice);
  Register("nDirect", nDirect);
  Register("strDirect", strDirect);
  Register("vol", vol);
  Register("bCloseToday", bCloseToday);
  Register("id", id);
  Register("orderRef", orderRef);
  Register("priceType", priceType);
  Register("strOrderSysID", strOrderSysID);
}

CloudQueryRecord::CloudQueryRecord() {
  Register("strUserName", strUserName);
  Register("strBroker", strBroker);
  Register("strCode", strCode);
  Register("nQryCmd", nQryCmd);
  Register("strReportNo", strReportNo);
  Register("strExchangeId", strExchangeId);
}

std::string Cloud_MaskPassword(const std::string& text) {
  // The member may stand in the text itself ("strPassWord":"x") or inside a
  // JSON text carried as a string (\"strPassWord\":\"x\"): the value ends at
  // the first quote that is not escaped.
  static const std::regex plain(R"re(("strPassWord"\s*:\s*")((?:[^"\\]|\\.)*)("))re");
  // Inside a carried text an escaped quote of the value is \\\" and the
  // value ends at a bare \".
  static const std::regex nested(
      R"re((\\"strPassWord\\"\s*:\s*\\")((?:[^"\\]|\\[^"\\]|\\\\(?:\\"|\\\\|[^"\\]))*)(\\"))re");
  std::string out = std::regex_replace(text, nested, "$1******$3");
  return std::regex_replace(out, plain, "$1******$3");
}

MqttTrade::MqttTrade() : mosqpp::mosquittopp(nullptr, true) {}

MqttTrade::~MqttTrade() { Str_SecureClear(m_access.password); }

void MqttTrade::SetBrokerAccess(BrokerAccess access) {
  std::lock_guard lock(m_lock);
  Str_SecureClear(m_access.password);
  m_access = std::move(access);
}

std::string MqttTrade::Host() const {
  std::lock_guard lock(m_lock);
  return m_strIp;
}

bool MqttTrade::ConnectMqttServer(std::string front, MessageCallBack callBack, void* argument) {
  std::call_once(g_libInit, [] { mosqpp::lib_init(); });
  const std::string clientId = "QrxClient_" + std::to_string(TickMs());
  {
    std::lock_guard lock(m_lock);
    m_callBack = std::move(callBack);
    m_argument = argument;
  }
  reinitialise(clientId.c_str(), true);
  threaded_set(true);
  {
    std::lock_guard lock(m_lock);
    if (!m_access.user.empty()) username_pw_set(m_access.user.c_str(), m_access.password.c_str());
    if (!m_access.caFile.empty()) tls_set(m_access.caFile.c_str());
  }
  std::string rest = front;
  for (std::size_t at; (at = rest.find("tcp://")) != std::string::npos;) rest.erase(at, 6);
  const auto colon = rest.find(':');
  const std::string host = rest.substr(0, colon);
  // A front without a port (a user's setting) gets the MQTT port.
  int port = 1883;
  if (colon != std::string::npos) port = std::atoi(rest.c_str() + colon + 1);
  {
    std::lock_guard lock(m_lock);
    m_strIp = host;
  }
  m_port = port;
  const int rc = connect(host.c_str(), port, 60);
  if (rc == MOSQ_ERR_SUCCESS)
    Log_Default("MqttTrade::ConnectMqttServer", "分仓MQTT链接成功 front=%s", front.c_str());
  else
    Log_Default("MqttTrade::ConnectMqttServer", "分仓MQTT链接失败 front=%s", front.c_str());
  return rc == MOSQ_ERR_SUCCESS;
}

void MqttTrade::Notify(const std::string& text) {
  MessageCallBack callBack;
  void* argument = nullptr;
  {
    std::lock_guard lock(m_lock);
    callBack = m_callBack;
    argument = m_argument;
  }
  if (callBack) callBack(text, argument);
}

void MqttTrade::on_connect(int rc) {
  if (rc != 0) {
    // The broker refused the connection (its login, its protocol): not connected.
    Log_Default("MqttTrade::on_connect", "mqtt on_connect 连接被拒绝 rc=%d", rc);
    return;
  }
  Log_Default("MqttTrade::on_connect", "mqtt on_connect 连接成功 rc=%d", rc);
  m_connected = true;
  Notify("connect");
}

void MqttTrade::on_disconnect(int rc) {
  Log_Default("MqttTrade::on_disconnect", "mqtt on_disconnect 断线 rc=%d", rc);
  m_connected = false;
  Notify("disconnect");
}

void MqttTrade::on_message(const struct mosquitto_message* message) {
  if (!message) return;
  const char* payload = static_cast<const char*>(message->payload);
  Notify(payload && message->payloadlen > 0 ? std::string(payload, static_cast<std::size_t>(message->payloadlen))
                                            : std::string());
}

void MqttTrade::on_error() { Log_Default("MqttTrade::on_error", "on_error"); }

bool MqttTrade::SubTopic(const std::string& topic) {
  if (!m_connected) {
    Log_Default("MqttTrade::SubTopic", "MQTT没有连接,不发送订阅消息 strTopic=%s", topic.c_str());
    return false;
  }
  if (topic.empty()) {
    Log_Default("MqttTrade::SubTopic", "没有合约直接返回,不发送订阅消息 strTopic=%s", topic.c_str());
    return false;
  }
  const int rc = m_calls.subscribe ? m_calls.subscribe(*this, topic) : subscribe(nullptr, topic.c_str(), 2);
  if (rc == MOSQ_ERR_SUCCESS) {
    Log_Default("MqttTrade::SubTopic", "订阅topic成功 strTopic=%s", topic.c_str());
    return true;
  }
  Log_Default("MqttTrade::SubTopic", "订阅topic失败 strTopic=%s", topic.c_str());
  return false;
}

int MqttTrade::PublishTopic(const std::string& topic, const std::string& data) {
  if (!m_connected) {
    // Reported as an error: the caller must not take it for a sent message.
    Log_Default("MqttTrade::PublishTopic", "MQTT没有连接,不发送Publish消息");
    return MOSQ_ERR_NO_CONN;
  }
  int rc = MOSQ_ERR_SUCCESS;
  for (int attempt = 0; attempt < 5; ++attempt) {
    rc = m_calls.publish ? m_calls.publish(*this, topic, data)
                         : publish(nullptr, topic.c_str(), static_cast<int>(data.size()), data.data(), 2, false);
    if (rc == MOSQ_ERR_SUCCESS) return 0;
    Log_Default("MqttTrade::PublishTopic", "%d次 MQTT提交失败 strTopic=%s strData=%s", attempt, topic.c_str(),
                Cloud_MaskPassword(data).c_str());
    if (attempt < 4) std::this_thread::sleep_for(std::chrono::milliseconds(m_retryPauseMs));
  }
  return rc;
}
