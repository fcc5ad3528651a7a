/*
 * Runs one trading session over MQTT: Init connects and starts a thread for the client's loop,
 * whose events arrive in OnText. A "connect" event subscribes and, the first time, logs in; other
 * text except "disconnect" goes to CloudReplies, which hands messages to the user's callback
 * through Deliver. SendCommand may run on the caller's thread or on the loop's, and Stop logs out
 * and joins the loop.
 */
#include "brokerlink/engine/cloud_trader.h"

#include <mosquitto.h>

#include "foundation/text.h"
#include "tradeapi/records.h"

namespace brokerlink {

CloudTrader::CloudTrader() : CloudTrader(Options{}) {}

// m_replies reads the clock from m_options because options has been moved from; the class
// therefore has to declare m_options before m_replies.
CloudTrader::CloudTrader(Options options) : m_options(std::move(options)), m_replies(m_options.clock) {
  m_client.SetBrokerAccess(m_options.broker);
  Str_SecureClear(m_options.broker.password);
}

// The loop thread uses this object, so it has to be joined before the members go.
CloudTrader::~CloudTrader() {
  Stop();
  Str_SecureClear(m_password);
}

void CloudTrader::SetCallBack(TradeMsgCallBack callBack) {
  std::lock_guard guard(m_lock);
  m_callBack = std::move(callBack);
}

void CloudTrader::Deliver(const TradeRspMsg& msg) {
  TradeMsgCallBack callBack;
  {
    std::lock_guard guard(m_lock);
    // Called from a copy outside the lock, so a callback can itself call SetCallBack.
    callBack = m_callBack;
  }
  if (callBack) callBack(&msg);
}

void CloudTrader::Init(const TradeLoginInfo& login) {
  std::string host;
  int port = 0;
  if (!Cloud_ParseFront(login.strFrontAddress, host, port)) {
    TradeRspMsg refused;
    refused.rspMsgType = MSG_LOGIN_FAIL;
    refused.strUserId = login.strUserId;
    refused.strMsg = kBadFrontText;
    Deliver(refused);
    return;
  }
  if (m_loop.joinable()) return;  // one connection per trader
  m_user = login.strUserId;
  m_strAccountId = login.strUserId;
  {
    std::lock_guard guard(m_lock);
    m_password = login.strPassword;
  }
  // User and login flag have to be set before the loop thread starts, as OnText reads them there.
  m_loginSent = false;
  m_replies.SetCurrentUser(m_user);
  if (!m_client.ConnectMqttServer(host + ":" + std::to_string(port),
                                  [this](const std::string& text, void*) { OnText(text); }, nullptr))
    return;  // nothing more: no subscription, no loop, no login
  // The loop completes the connection; its "connect" subscribes and logs in.
  m_loop = std::thread([this] { m_client.loop_forever(); });
}

void CloudTrader::Resubscribe() {
  if (!m_user.empty()) m_client.subscribe(nullptr, m_user.c_str(), 0);
  m_client.subscribe(nullptr, kCloudReplyTopic, 0);
}

void CloudTrader::OnText(const std::string& text) {
  if (text == "connect") {
    // Every (re)connection starts a clean session: both topics again.
    Resubscribe();
    m_connectedCv.notify_all();
    // exchange lets only the first connection after Init log in; later ones just subscribe again.
    if (!m_loginSent.exchange(true)) {
      std::string password;
      {
        std::lock_guard guard(m_lock);
        password.swap(m_password);
      }
      TradeCommand login = Cloud_LoginCommand(m_user, password);
      Str_SecureClear(password);
      SendCommand(login);
      Str_SecureClear(login.strCode);
    }
    return;
  }
  if (text == "disconnect") return;  // the loop reconnects by itself
  m_replies.Handle(text, [this](const TradeRspMsg& msg) { Deliver(msg); });
}

int CloudTrader::Publish(const std::string& payload) {
  return m_client.publish(nullptr, kCloudCommandTopic, static_cast<int>(payload.size()), payload.data(), 2, false);
}

int CloudTrader::SendCommand(const TradeCommand& command) {
  m_replies.CommandSent(command.commandType);
  std::string envelope = Cloud_Envelope(command, m_replies.CurrentUser(), m_user);
  // The loop thread must not wait here, since it is the one that brings the connection back.
  if (Publish(envelope) != MOSQ_ERR_SUCCESS && m_loop.joinable() &&
      std::this_thread::get_id() != m_loop.get_id()) {
    // Not connected: the loop reconnects (and subscribes again); then once more.
    std::mutex waitLock;
    std::unique_lock lock(waitLock);
    m_connectedCv.wait_for(lock, m_options.reconnectWait, [this] { return m_client.IsConnected(); });
    Publish(envelope);
  }
  Str_SecureClear(envelope);  // a login's envelope holds the password
  return 1;
}

// Does nothing without a running loop, so a second call is harmless. Not for use inside a callback
// on the loop thread, which cannot join itself.
void CloudTrader::Stop() {
  if (!m_loop.joinable()) return;
  SendCommand(Cloud_LogoutCommand(m_user));
  if (!m_user.empty()) m_client.unsubscribe(nullptr, m_user.c_str());
  m_client.unsubscribe(nullptr, kCloudReplyTopic);
  // Leaves the loop time to send the logout before the connection closes.
  std::this_thread::sleep_for(m_options.logoutWait);
  m_client.disconnect();
  m_loop.join();  // loop_forever returns after a disconnect asked for
}

}  // namespace brokerlink
