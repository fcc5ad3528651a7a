/*
 * Holds the login rules without widgets: the saved server address, the model behind the server
 * chooser and the state of one login attempt. ServerChooserModel turns the company's server lines
 * into a TradeServerAddress, which TradeServerAddressFile keeps per user as JSON.
 * LoginAttempt::Login checks the input, asks the needed questions and starts the trade connection;
 * then Tick must be called regularly until it stops returning Waiting. The outside world is
 * reached through LoginServices, whose members are tested before use and may be empty.
 */
#include "account/login_rules.h"

#include <json/value.h>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/pathutil.h"
#include "foundation/text.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"

// The install directory must end with a separator: "D:/app/" and user "u1" give
// "D:/app/user/u1/TradeServerAddress.json". A user id that is not a plain name leaves the path
// empty, and then Load finds nothing and Save returns false.
TradeServerAddressFile::TradeServerAddressFile(std::string installDir, const std::string& userId)
    : m_path(File_IsPlainName(userId) ? installDir + "user/" + userId + "/TradeServerAddress.json" : std::string()) {}

std::optional<std::pair<std::string, TradeServerAddress>> TradeServerAddressFile::Load() const {
  Json::Value root;
  if (m_path.empty() || !Json_ReadFile(m_path, root) || !root.isObject()) return std::nullopt;
  // A missing key or a value that is not a string reads as empty text, so a partly filled file
  // still loads.
  const auto text = [&](const char* key) { return root[key].isString() ? root[key].asString() : std::string(); };
  TradeServerAddress a{text("strCompany"), text("strSeat"), text("strServerName"), text("strIp"), text("brokerID")};
  return std::make_pair(text("strTradeFrontName"), a);
}

// Writes the same keys that Load reads; a key changed in one must be changed in the other.
bool TradeServerAddressFile::Save(const std::string& frontName, const TradeServerAddress& a) const {
  if (m_path.empty()) return false;
  Json::Value root(Json::objectValue);
  root["strTradeFrontName"] = frontName;
  root["strCompany"] = a.strCompany;
  root["strSeat"] = a.strSeat;
  root["strServerName"] = a.strServerName;
  root["strIp"] = a.strIp;
  root["brokerID"] = a.brokerID;
  // The path without its file name is the user's folder, which may not exist before the first
  // save.
  File_CreateDirectories(m_path.substr(0, m_path.rfind('/')));
  return Json_WriteFile(m_path, root);
}

// Seat "A" and server "B1" give "A （B1）", with full-width brackets. The chooser stores the group
// name as the seat.
std::string Login_FrontName(const TradeServerAddress& a) { return a.strSeat + " （" + a.strServerName + "）"; }

// ---- chooser ---------------------------------------------------------------------------

void ServerChooserModel::Load(const std::string& company, const std::map<std::string, std::vector<std::string>>& groups) {
  m_company = company;
  m_groups = groups;
  m_groupNames.clear();
  // The names follow the map's sorted order, and an index into them is the row in the group list.
  for (const auto& [name, lines] : m_groups) m_groupNames.push_back(name);
  // With no groups both indexes stay at -1, and Choose returns nothing.
  m_group = m_server = -1;
  m_serverNames.clear();
  m_entries.clear();
  if (!m_groupNames.empty()) SelectGroup(0);
}

// Rebuilds the server names and entries for one group and selects its first server. An index out
// of range changes nothing.
void ServerChooserModel::SelectGroup(int index) {
  if (index < 0 || index >= static_cast<int>(m_groupNames.size())) return;
  m_group = index;
  m_serverNames.clear();
  m_entries.clear();
  m_server = -1;
  for (const std::string& line : m_groups[m_groupNames[static_cast<std::size_t>(index)]]) {
    std::vector<std::string> f;
    // The line "S1|B7|F1" splits into name S1, broker B7 and front F1; the entry takes them in the
    // order name, front, broker. Further fields are ignored.
    Str_Split("|", line, f);
    if (f.size() < 3) continue;  // no name, broker id and front: not a server
    // Entries are keyed by name, so of two lines with the same name the later one supplies the
    // front and broker.
    m_entries[f[0]] = Entry{f[0], f[2], f[1]};
    m_serverNames.push_back(f[0]);
  }
  if (!m_serverNames.empty()) m_server = 0;
}

// An index out of range, such as the list's -1, keeps the previous server.
void ServerChooserModel::SelectServer(int index) {
  if (index >= 0 && index < static_cast<int>(m_serverNames.size())) m_server = index;
}

// Returns an address only when a company, a group and a server are all set; the group name becomes
// its seat.
std::optional<TradeServerAddress> ServerChooserModel::Choose() const {
  if (m_company.empty() || m_group < 0 || m_server < 0) return std::nullopt;
  const auto it = m_entries.find(m_serverNames[static_cast<std::size_t>(m_server)]);
  if (it == m_entries.end()) return std::nullopt;
  return TradeServerAddress{m_company, m_groupNames[static_cast<std::size_t>(m_group)], it->second.name,
                            it->second.front, it->second.broker};
}

// ---- one login -------------------------------------------------------------------------

LoginServices Login_DefaultServices() {
  // The prompt, closeRunPanels and loggedIn are left empty here for the caller that has a user
  // interface.
  LoginServices s;
  s.runningModels = [] {
    std::vector<AutoTradeParam> all;
    Modal_GetAllData(all);
    return all.size();
  };
  s.releaseModels = [] { Modal_Release(); };
  s.isRealLogin = [] { return Trade_IsRealLogin(); };
  s.startRealTrade = [](const TradeLoginInfo& login) { return Trade_StartRealTrade(login); };
  s.popLoginMessage = []() -> std::optional<std::string> {
    LoginMessage m;
    if (!Trade_PopLoginMessage(m)) return std::nullopt;
    // The trading core delivers its message in GBK, while the prompts take UTF-8.
    return Str_GbkToUtf8(m.text);
  };
  s.closeTrade = [] {
    Trade_CloseTrade();
    // After a failed login the trade environment is set to ENV_REAL_SIM.
    TradeSetEnv(ENV_REAL_SIM);
  };
  return s;
}

LoginAttempt::Result LoginAttempt::Login(const std::string& password, const std::string& frontName,
                                         const TradeServerAddress& address, const std::string& fundsAccount,
                                         const std::string& company) {
  const auto say = [this](const std::string& text, const std::string& caption, bool question) {
    // Without a prompt the answer is 2, which counts as a refusal because the questions below go
    // on only with 1.
    return m_services.prompt ? m_services.prompt(text, caption, question) : 2;
  };
  // The input first: nothing is released for a login that cannot start.
  if (password.empty()) {
    say("密码不能为空！", "温馨提示", false);
    return Result::Idle;
  }
  if (frontName.empty()) {
    say("请选择服务器！", "温馨提示", false);
    return Result::Idle;
  }
  if (m_services.runningModels && m_services.runningModels() > 0) {
    // A refusal leaves the running models untouched and the window open.
    if (say("实盘模拟有策略正在运行,确定要停止运行登录实盘吗?", "温馨提示", true) != 1) return Result::Idle;
    if (m_services.closeRunPanels) m_services.closeRunPanels();
    if (m_services.releaseModels) m_services.releaseModels();
  }
  if (m_services.isRealLogin && m_services.isRealLogin()) {
    // Cancelled differs from Idle so that the caller closes its window; the existing login stays
    // as it is.
    if (say("此账号已登陆，是否要重新登陆！", "温馨提示", true) != 1) return Result::Cancelled;
  }
  TradeLoginInfo login;
  login.strFrontAddress = address.strIp;
  login.strBrokerId = address.brokerID;
  login.strUserId = fundsAccount;
  login.strPassword = password;
  login.strBrokerName = company;
  // A start that is refused at once never enters the waiting state, so Failed is not involved and
  // the next attempt can begin directly.
  if (!m_services.startRealTrade || !m_services.startRealTrade(login)) {
    say("登陆密码错误!", "", false);
    return Result::Idle;
  }
  m_ticks = 0;
  m_waiting = true;
  return Result::Waiting;
}

// One step of the wait. A message from the core ends the attempt as failed, even if a login is
// reported in the same tick; the time limit is tested last, so a login seen on tick kTicks still
// counts.
LoginAttempt::Result LoginAttempt::Tick() {
  if (!m_waiting) return Result::Idle;
  ++m_ticks;
  if (const std::optional<std::string> text = m_services.popLoginMessage ? m_services.popLoginMessage() : std::nullopt) {
    if (m_services.prompt) m_services.prompt(*text, "温馨提示", false);
    Failed();
    return Result::Idle;
  }
  if (m_services.isRealLogin && m_services.isRealLogin()) {
    m_waiting = false;
    // Puts the count at its limit so that a progress display ends full.
    m_ticks = kTicks;
    if (m_services.loggedIn) m_services.loggedIn();
    return Result::LoggedIn;
  }
  if (m_ticks >= kTicks) {
    Failed();
    return Result::Idle;
  }
  return Result::Waiting;
}

// Ends the wait and closes the trade connection before telling the user, so a Tick that arrives
// while this message is open returns Idle.
void LoginAttempt::Failed() {
  m_waiting = false;
  m_ticks = 0;
  if (m_services.closeTrade) m_services.closeTrade();
  if (m_services.prompt) m_services.prompt("登录失败！", "温馨提示", false);
}

// User "u1" with bound account "88" gives "88"; with a simulated binding or no bound account it
// gives "u1".
std::string Login_FundsAccount(const std::string& userId, const std::string& boundAccount, bool simulatedBinding) {
  return simulatedBinding || boundAccount.empty() ? userId : boundAccount;
}
