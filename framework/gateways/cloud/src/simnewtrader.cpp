// SimNewTrader: login, discovery, connection, re-login and stop (see
// simnew_trader.h). Replies: cloudreplies.cpp; commands and keep-alive:
// cloudcommands.cpp; snapshot files: cloudsnapshots.cpp.
#include "gateways/cloud/simnew_trader.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <ctime>
#include <random>
#include <thread>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/configrefresh.h"
#include "platform/json.h"

namespace {

std::int32_t NewInstanceRef() {
  std::random_device device;
  std::uniform_int_distribution<std::int32_t> pick(1, INT32_MAX);
  return pick(device);
}

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

CloudServerSettings CloudServerSettings::FromServerTable() {
  CloudServerSettings s;
  File_GetSeverValue(s.webHost, s.webPort, SERVER_BUSINESS);
  if (s.webPort <= 0) s.webPort = 80;
  s.staticAddress = Data_StaticFileServerAddress() + "/staticfile";
  s.loginCountHost = s.webHost;
  s.splitDefaultFront = File_GetConfigValue("SplitAccountFront");
  if (s.splitDefaultFront.empty() && !s.webHost.empty()) s.splitDefaultFront = "tcp://" + s.webHost + ":1885";
  return s;
}

SimNewTrader::SimNewTrader() : SimNewTrader("QrxSimTradeServer", false) {}

SimNewTrader::SimNewTrader(const std::string& serverTopic, bool momLookup)
    : m_strServerTopic(serverTopic),
      m_momLookup(momLookup),
      m_settings(CloudServerSettings::FromServerTable()),
      m_simOrderRef(NewInstanceRef()) {
  Log_Default("SimNewTrader::SimNewTrader", "启动的 m_simOrderRef=%d  ", m_simOrderRef);
  m_lastPositionQuery = Now();
}

SimNewTrader::~SimNewTrader() {
  m_stopping = true;
  m_jobReady.notify_all();
  m_simThread.Stop();
  m_MqttCloudTradeServer.disconnect();
  m_mqttThread.Stop();
}

std::int64_t SimNewTrader::Now() const { return m_clock ? m_clock() : SteadyMs(); }

void SimNewTrader::SetSteadyClock(SteadyClock clock) {
  m_clock = std::move(clock);
  m_lastPositionQuery = Now();
}

void SimNewTrader::SetServerSettings(CloudServerSettings settings) {
  std::lock_guard lock(m_lock);
  m_settings = std::move(settings);
}

void SimNewTrader::SetCallBack(TradeMsgCallBack callBack) {
  std::lock_guard lock(m_callBackLock);
  m_callBack = std::move(callBack);
}

void SimNewTrader::LoadAuthCode(const std::string& loginType) {
  std::lock_guard lock(m_lock);
  m_loginType = loginType;
}

void SimNewTrader::Deliver(const TradeRspMsg& msg) {
  TradeMsgCallBack callBack;
  {
    std::lock_guard lock(m_callBackLock);
    callBack = m_callBack;
  }
  if (callBack) callBack(&msg);
}

std::string SimNewTrader::UrlPath() const {
  std::lock_guard lock(m_lock);
  return m_strUrlPath;
}

std::string SimNewTrader::Front() const {
  std::lock_guard lock(m_lock);
  return m_ctpInfo.strIp;
}

void SimNewTrader::SetUserName(const std::string& name) {
  std::lock_guard lock(m_lock);
  m_strUserName = name;
}

std::string SimNewTrader::UserName() const {
  std::lock_guard lock(m_lock);
  return m_strUserName;
}

std::string SimNewTrader::ServerTopic() const {
  std::lock_guard lock(m_lock);
  return m_strServerTopic;
}

std::string SimNewTrader::Broker() const {
  std::lock_guard lock(m_lock);
  return m_ctpInfo.brokerID;
}

std::string SimNewTrader::FillTemplate(const std::string& templ, const std::string& account) {
  std::string path = templ.substr(0, 499);
  const auto at = path.find("%s");
  if (at != std::string::npos) path.replace(at, 2, account);
  return path;
}

// --- workers ---

void SimNewTrader::StartWorkers() {
  if (!m_simThread.IsRunning()) {
    m_simThread.Start([this](void*) { return HandleSimStep(); }, "HandleSimThread");
  }
}

void SimNewTrader::Post(std::function<void()> job) {
  {
    std::lock_guard lock(m_jobLock);
    m_jobs.push_back(std::move(job));
  }
  m_jobReady.notify_all();
  StartWorkers();
}

bool SimNewTrader::HandleSimStep() {
  std::function<void()> job;
  {
    std::unique_lock lock(m_jobLock);
    if (m_jobs.empty())
      m_jobReady.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_jobs.empty() || m_stopping; });
    if (m_stopping) return false;
    if (!m_jobs.empty()) {
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
  }
  if (job) job();
  if (m_autoKeepAlive) KeepCmdToTradeServer();
  return !m_stopping;
}

// --- login ---

void SimNewTrader::Init(const TradeLoginInfo& login) {
  if (login.strFrontAddress.empty()) {
    TradeRspMsg msg;
    msg.rspMsgType = MSG_LOGIN_FAIL;
    msg.strMsg = "地址为空,或者错误!";
    msg.strUserId = login.strUserId;
    Deliver(msg);
    return;
  }
  if (login.strBrokerId != "0000" && login.strBrokerId != "9998") {
    m_bWait = false;
    return;
  }
  m_stopping = false;
  // The web check, discovery and connection take seconds: they run on the
  // worker, and the outcome arrives as a message.
  Post([this, login] { RunLogin(login); });
}

void SimNewTrader::RunLogin(TradeLoginInfo login) {
  Log_Default("SimNewTrader::Init", "获取地址");
  const std::string error = LoginToQuarrix(login.strUserId, login.strPassword);
  Log_Default("SimNewTrader::Init", "获取地址 strR=%s", error.c_str());
  if (!error.empty()) {
    {
      std::lock_guard lock(m_lock);
      m_ctpInfo.strIp = login.strFrontAddress;
      m_ctpInfo.brokerID = login.strBrokerId;
      m_ctpInfo.strCtpAccount = login.strUserId;
      m_ctpInfo.strPassWord = login.strPassword;
    }
    TradeRspMsg msg;
    msg.rspMsgType = MSG_LOGIN_FAIL;
    msg.strMsg = "登陆失败," + error;
    msg.strUserId = login.strUserId;
    Str_SecureClear(login.strPassword);
    Deliver(msg);
    return;
  }
  std::string front = login.strFrontAddress;
  if (login.strBrokerId == "9998") {
    std::lock_guard lock(m_lock);
    front = m_settings.splitDefaultFront;
  }
  LoginToTradeServer(front, login.strBrokerId, login.strUserId, login.strPassword, true);
  Str_SecureClear(login.strPassword);
  m_bWait = false;
}

std::string SimNewTrader::LoginToQuarrix(const std::string& account, const std::string& password) {
  std::string host, loginType;
  int port = 80;
  {
    std::lock_guard lock(m_lock);
    host = m_settings.webHost;
    port = m_settings.webPort;
    loginType = m_loginType;
  }
  // Each value is encoded on its own, so a password holding "&" or "%" is
  // sent as it is and cannot add a parameter.
  const std::string path = "LoginSer.aspx?appKey=1&name=" + Str_UrlEncodeComponent(account) +
                           "&sign=" + Str_UrlEncodeComponent(password) +
                           "&type=" + Str_UrlEncodeComponent(loginType);
  Log_Default("SimNewTrader::LoginToQuarrix", "获取地址strLoginFmt=LoginSer.aspx?appKey=1&name=%s&sign=******&type=%s",
              account.c_str(), loginType.c_str());
  std::string answer;
  Http_GetWithRetry("http://" + host + ":" + std::to_string(port) + "/" + path, answer, 6);
  Log_Default("SimNewTrader::LoginToQuarrix", "登录strContent=%s", answer.c_str());
  // An answer that holds both "True" and "False" is not a plain acceptance.
  if (Contains(answer, "True") && !Contains(answer, "False")) return "";
  if (Contains(answer, "False")) return "密码或账号错误!";
  if (Contains(answer, "Error")) return "交易所错误或不在交易时间内登陆!";
  return "网络异常导致无法登陆";
}

void SimNewTrader::Discover(std::string& front, const std::string& account) {
  CloudServerSettings settings;
  {
    std::lock_guard lock(m_lock);
    settings = m_settings;
  }
  std::string list;
  std::vector<std::string> lines;
  if (Http_GetWithRetry("http://" + settings.staticAddress + "/update/simip.txt", list, 6) && !list.empty())
    Str_Split("\r\n", list, lines);
  const std::string statusHost = lines.empty() ? std::string() : lines[0];
  std::string templ;
  // The lines after the first: "front|template".
  auto fields = [](const std::string& line) {
    std::vector<std::string> parts;
    Str_Split("|", line, parts);
    return parts;
  };
  auto firstHolding = [&](const std::string& text) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto parts = fields(lines[i]);
      if (parts.size() >= 2 && Contains(lines[i], text)) return parts[1];
    }
    return std::string();
  };
  auto balance = [&] {
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (!Contains(lines[i], "2006")) continue;
      const auto parts = fields(lines[i]);
      if (parts.size() < 2) continue;
      std::string key = Str_ReplaceAll(parts[0], "tcp://", "");
      Str_ReplaceAllInPlace(key, ":", "@");
      std::string count;
      if (!Http_GetWithRetry("http://" + settings.loginCountHost + ":" + std::to_string(settings.loginStatusPort) +
                                 "/getlastloginipcount/" + Str_UrlEncodeComponent(key),
                             count, 6))
        continue;
      const std::string digits = count.substr(0, count.find_first_not_of("0123456789"));
      if (digits.empty()) continue;
      long long logins = 0;
      const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), logins);
      // A count past 64 bits is no count below 400.
      if (read.ec == std::errc() && logins < 400) {
        front = parts[0];
        templ = parts[1];
      }
    }
  };
  std::string statusText;
  Json::Value status;
  const bool gotStatus =
      !statusHost.empty() &&
      Http_GetWithRetry("http://" + statusHost + ":" + std::to_string(settings.loginStatusPort) + "/getloginstatus/" +
                            Str_UrlEncodeComponent(account),
                        statusText, 6) &&
      plat::ParseJsonObject(statusText, status);
  if (gotStatus) {
    bool bound = false;
    const Json::Value& ip = status["ip"];
    if (ip.isString() && !ip.asString().empty()) {
      front = "tcp://" + Str_ReplaceAll(ip.asString(), "@", ":");
      bound = true;
    }
    if (!Contains(front, "2006") || bound)
      templ = firstHolding(front);
    else
      balance();
  } else if (Contains(front, "2006")) {
    balance();
  }
  std::lock_guard lock(m_lock);
  m_strUrlPath = templ.empty() ? std::string() : FillTemplate(templ, account);
}

void SimNewTrader::LoginToTradeServer(std::string front, const std::string& broker, const std::string& account,
                                      const std::string& password, bool connect) {
  if (account.empty() || front.empty()) return;
  std::string topic;
  {
    std::lock_guard lock(m_lock);
    m_strUserName = account;
    m_strUrlPath.clear();
    topic = m_strServerTopic;
  }
  Log_Default("SimNewTrader::LoginToTradeServer", "账户=%s  front=%s broker=%s m_strServerTopic=%s", account.c_str(),
              front.c_str(), broker.c_str(), topic.c_str());
  if (m_momLookup) {
    if (!DiscoverMom(front, account)) return;
  } else {
    Discover(front, account);
  }
  {
    std::lock_guard lock(m_lock);
    Log_Default("SimNewTrader::LoginToTradeServer", "账户=%s  m_strUrlPath=%s  ", account.c_str(),
                m_strUrlPath.c_str());
    m_ctpInfo.strQrxUserName = account;
    m_ctpInfo.strCtpAccount = account;
    m_ctpInfo.strPassWord = password;
    m_ctpInfo.strIp = front;
    m_ctpInfo.brokerID = broker;
    m_QryCodePositionData.clear();
    // The lookup may have moved the account to another server's topic.
    topic = m_strServerTopic;
    // A new login forgets the orders of the previous one; a login sent again
    // on the same connection keeps them (their fills may still come).
    if (connect) m_sentOrderRefs.clear();
  }
  if (connect) {
    Log_Default("SimNewTrader::LoginToTradeServer", "获取地址1 front=%s", front.c_str());
    // A new login on a live connection: the network loop of the old one ends
    // before the client is set up again (it must never run while the client
    // is re-initialised under it).
    if (m_mqttThread.IsRunning()) {
      m_replacingConnection = true;
      m_MqttCloudTradeServer.disconnect();
      m_mqttThread.Stop();
      m_replacingConnection = false;
    }
    m_MqttCloudTradeServer.ConnectMqttServer(front, &SimNewTrader::OnMqttMessage, this);
    {
      m_mqttThread.Start(
          [this](void*) {
            m_MqttCloudTradeServer.loop_forever();
            Log_Default("SimNewTrader::CloudTradeMqttThread", "严重错误:m_MqttCloudTradeServer.loop_forever");
            return false;
          },
          "CloudTradeMqttThread");
    }
  }
  // Wait for the connection (about 11 s at most), checking often so the
  // login goes out as soon as it is made.
  for (int i = 0; i < 110 && !m_MqttCloudTradeServer.IsConnected() && !m_stopping; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!m_MqttCloudTradeServer.IsConnected()) {
    Log_Default("SimNewTrader::LoginToTradeServer", "MQTT 连接超时超时,请查看网络!");
    return;
  }
  Log_Default("SimNewTrader::LoginToTradeServer", "MQTT 连接成功,发送登录信息到服务器!");
  m_MqttCloudTradeServer.SubTopic(account);
  CloudTradeCommand envelope;
  envelope.cmd = CLOUD_CMD_LOGIN;
  envelope.strClientName = account;
  {
    std::lock_guard lock(m_lock);
    m_ctpInfo.strCtpExchange = "Quarrix交易服务器";
    m_ctpInfo.strServerName = "服务器一";
    m_ctpInfo.linkMode = 0;
    // The peer requires the password in the login record; no log shows it.
    envelope.strCmdContent = m_ctpInfo.ToJsonString();
  }
  m_bWait = false;
  m_nCount = 0;
  m_MqttCloudTradeServer.PublishTopic(topic, envelope.ToJsonString());
  Str_SecureClear(envelope.strCmdContent);
}

void SimNewTrader::OnMqttMessage(const std::string& text, void* gateway) {
  if (gateway) static_cast<SimNewTrader*>(gateway)->HandCloudCallBack(text);
}

TradeLoginInfo SimNewTrader::SavedLogin() const {
  TradeLoginInfo login;
  std::lock_guard lock(m_lock);
  login.strFrontAddress = m_ctpInfo.strIp;
  login.strBrokerId = m_ctpInfo.brokerID;
  login.strUserId = m_ctpInfo.strCtpAccount;
  login.strPassword = m_ctpInfo.strPassWord;
  return login;
}

void SimNewTrader::PostLoginAgain() {
  // Logging in again waits for discovery and the connection: it runs on the
  // worker, never on the network thread.
  Post([this] {
    TradeLoginInfo login = SavedLogin();
    LoginToTradeServer(login.strFrontAddress, login.strBrokerId, login.strUserId, login.strPassword, false);
    Str_SecureClear(login.strPassword);
  });
}

void SimNewTrader::Relogin() {
  if (m_MqttCloudTradeServer.HasFront()) {
    if (m_bLogin) {
      TradeCommand command;
      command.strAccountId = [this] {
        std::lock_guard lock(m_lock);
        return m_ctpInfo.strCtpAccount;
      }();
      command.commandType = COMMAND_QRY_POSITION;
      SendCommand(command);
      command.commandType = COMMAND_QRY_ORDER;
      SendCommand(command);
      return;
    }
    Post([this] {
      TradeLoginInfo login = SavedLogin();
      Log_Default("SimNewTrader::Relogin", "重新登录 账号=%s,m_MqttCloudTradeServer.m_strIp=%s!", login.strUserId.c_str(),
                  m_MqttCloudTradeServer.Host().c_str());
      m_MqttCloudTradeServer.reconnect();
      LoginToTradeServer(login.strFrontAddress, login.strBrokerId, login.strUserId, login.strPassword, false);
      Str_SecureClear(login.strPassword);
    });
    return;
  }
  TradeLoginInfo login = SavedLogin();
  Log_Default("SimNewTrader::Relogin", "重新登录 账号=%s,m_ctpInfo.strIp=%s!", login.strUserId.c_str(),
              login.strFrontAddress.c_str());
  Init(login);
  Str_SecureClear(login.strPassword);
}

void SimNewTrader::Stop() {
  Log_Default("SimNewTrader::Stop", "退出账户%s", UserName().c_str());
  if (m_bLogin) {
    TradeCommand command;
    command.commandType = COMMAND_QRY_LOGOUT;
    command.strAccountId = UserName();
    command.orderRef = static_cast<std::int32_t>(std::time(nullptr));
    SendCommand(command);
    for (int i = 0; i < 10 && m_bLogin; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  m_bLogin = false;
  m_bStartKeepCmd = false;
  m_stopping = true;
  m_jobReady.notify_all();
  m_MqttCloudTradeServer.disconnect();
  m_MqttCloudTradeServer.loop_stop(false);
  m_simThread.Stop();
  m_mqttThread.Stop();
  {
    std::lock_guard lock(m_jobLock);
    m_jobs.clear();
  }
}
