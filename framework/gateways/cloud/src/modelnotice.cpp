// The strategy-model notice client (see gateways/cloud/model_notice.h).
#include "gateways/cloud/model_notice.h"

#include <cstdio>
#include <random>

#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"

namespace {

constexpr std::size_t kLongestRequest = 999;

// Initialises the library once, before the first client is made; the id of
// an unconnected client is the library's own random one.
const char* InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosqpp::lib_init(); });
  return nullptr;
}

std::string Head(int number, int key, const std::string& user, int count) {
  return std::to_string(number) + "|" + std::to_string(key) + "|" + user + "|PC|" + std::to_string(count) + "|3|";
}

// The request with its last field cut so that the whole fits.
std::string Fit(const std::string& head, const std::string& last) {
  if (head.size() >= kLongestRequest) return Str_Utf8Prefix(head, kLongestRequest);
  return head + Str_Utf8Prefix(last, kLongestRequest - head.size());
}

}  // namespace

MqttTradeServer::MqttTradeServer() : mosqpp::mosquittopp(InitLibrary(), true) {}

MqttTradeServer::~MqttTradeServer() { Shutdown(); }

std::string MqttTradeServer::CodeListRequest(const std::string& settings, int key, const std::string& user,
                                             int count) {
  return Fit(Head(kModelSettingsNotice, key, user, count), Str_ReplaceAll(settings, "|", "@"));
}

std::string MqttTradeServer::OneRequest(int key, const std::string& user, int count) {
  return Fit(Head(kModelEndedNotice, key, user, count), "one");
}

std::string MqttTradeServer::NewRequest(const std::string& record, int key, const std::string& user) {
  return Fit(std::to_string(kNewRecordNotice) + "|" + std::to_string(key) + "|" + user + "|PC|NULL|3|",
             Str_ReplaceAll(record, "|", "@"));
}

std::string MqttTradeServer::ClientId(const std::string& user) {
  // Drawn once per process: terminals on machines (or containers) with the
  // same name and process number still differ.
  static const std::string token = [] {
    std::random_device device;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return std::string(text);
  }();
  return "QrxNotice_" + user + "_" + token;
}

int MqttTradeServer::RequestCount(int key) const {
  std::lock_guard lock(m_lock);
  const auto found = m_requestCounts.find(key);
  return found == m_requestCounts.end() ? 0 : found->second;
}

int MqttTradeServer::PublishCodeList(const std::string& settings, int key) {
  return Publish(CodeListRequest(settings, key, CFuturesInstrumentInfo::GetUserId(), RequestCount(key)));
}

int MqttTradeServer::PublishOne(int key) {
  return Publish(OneRequest(key, CFuturesInstrumentInfo::GetUserId(), RequestCount(key)));
}

bool MqttTradeServer::PublishNew(const std::string& record, int key) {
  if (Publish(NewRequest(record, key, CFuturesInstrumentInfo::GetUserId())) != MOSQ_ERR_SUCCESS) return false;
  std::lock_guard lock(m_lock);
  m_requestCounts[key] = key;
  return true;
}

int MqttTradeServer::Publish(const std::string& request) {
  // Unconnected, nothing goes out, not even later: the library would keep a
  // QoS 2 message for the next connection.
  if (!m_connected) return MOSQ_ERR_NO_CONN;
  return publish(nullptr, kModelNoticeTopic, static_cast<int>(request.size()), request.data(), 2, false);
}

bool MqttTradeServer::Connect(const std::string& host, int port) {
  std::lock_guard lock(m_lock);
  if (m_loopRunning) return false;
  m_host = host;
  const std::string id = ClientId(CFuturesInstrumentInfo::GetUserId());
  if (reinitialise(id.c_str(), true) != MOSQ_ERR_SUCCESS) return false;
  if (connect_async(host.c_str(), port, 60) != MOSQ_ERR_SUCCESS) return false;
  m_loopRunning = loop_start() == MOSQ_ERR_SUCCESS;
  return m_loopRunning;
}

void MqttTradeServer::Shutdown() {
  disconnect();
  std::lock_guard lock(m_lock);
  if (m_loopRunning) loop_stop(false);
  m_loopRunning = false;
  m_connected = false;
}

void MqttTradeServer::AddTopic(const std::string& topic) {
  std::lock_guard lock(m_lock);
  m_topics[topic] = 0;
}

void MqttTradeServer::SetMessageCallBack(MessageCallBack callBack) {
  std::lock_guard lock(m_lock);
  m_callBack = std::move(callBack);
}

void MqttTradeServer::on_connect(int rc) {
  if (rc != 0) return;
  std::map<std::string, int> topics;
  {
    std::lock_guard lock(m_lock);
    topics = m_topics;
  }
  for (const auto& [topic, unused] : topics) subscribe(nullptr, topic.c_str(), 0);
  m_connected = true;
}

void MqttTradeServer::on_disconnect(int) { m_connected = false; }

void MqttTradeServer::on_message(const struct mosquitto_message* message) {
  MessageCallBack callBack;
  {
    std::lock_guard lock(m_lock);
    callBack = m_callBack;
  }
  if (callBack && message && message->payload)
    callBack(std::string(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen)));
}

void MqttTradeServer::on_error() { Log_Default("MqttTradeServer::on_error", "on_error"); }

MqttTradeServer& Trade_GetModelNotice() {
  static MqttTradeServer client;
  return client;
}
