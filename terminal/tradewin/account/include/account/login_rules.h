// The real-account login's rules without widgets: the trade server record
// and its per-user file, the server chooser's lists, and one login attempt
// (the checks in order, the 15-tick wait, the failure routine).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tradeapi/records.h"

// The trade server of a real-account login.
struct TradeServerAddress {
  std::string strCompany, strSeat, strServerName, strIp, brokerID;
};

// "user/<id>/TradeServerAddress.json": the front name and the five texts,
// replaced whole at each confirmed choice (UTF-8, indented). Never holds a
// password.
class TradeServerAddressFile {
 public:
  // installDir with its trailing '/'; an id that is no plain name names no file.
  TradeServerAddressFile(std::string installDir, const std::string& userId);
  // The front name and the address; nothing for a missing or unreadable file.
  std::optional<std::pair<std::string, TradeServerAddress>> Load() const;
  bool Save(const std::string& frontName, const TradeServerAddress& address) const;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// seat + " （" + server + "）".
std::string Login_FrontName(const TradeServerAddress& address);

// The server chooser: groups in text order, each a list of "name|broker id|front".
class ServerChooserModel {
 public:
  // The company's groups (empty company or groups: empty lists).
  void Load(const std::string& company, const std::map<std::string, std::vector<std::string>>& groups);
  const std::vector<std::string>& Groups() const { return m_groupNames; }
  // The servers of the shown group, in line order (a name twice: listed twice).
  const std::vector<std::string>& Servers() const { return m_serverNames; }
  // Shows group `index` and preselects its first server (nothing for an index out of range).
  void SelectGroup(int index);
  void SelectServer(int index);
  int SelectedGroup() const { return m_group; }
  int SelectedServer() const { return m_server; }
  // OK: the chosen server, or nothing ("请选择服务器！") when the choice is incomplete.
  std::optional<TradeServerAddress> Choose() const;

 private:
  struct Entry {
    std::string name, front, broker;
  };
  std::string m_company;
  std::map<std::string, std::vector<std::string>> m_groups;
  std::vector<std::string> m_groupNames, m_serverNames;
  std::map<std::string, Entry> m_entries;  // the shown group's servers by name (the later line wins)
  int m_group = -1, m_server = -1;
};

// What a login attempt asks of the trading core and the windows (tests record them).
struct LoginServices {
  std::function<std::size_t()> runningModels;  // Modal_GetAllData's count
  std::function<void()> closeRunPanels;        // 15001/36 to the main window
  std::function<void()> releaseModels;         // Modal_Release
  std::function<bool()> isRealLogin;
  std::function<bool(const TradeLoginInfo&)> startRealTrade;
  std::function<std::optional<std::string>()> popLoginMessage;  // a failure text of the gateway
  std::function<void()> closeTrade;  // Trade_CloseTrade, then ENV_REAL_SIM
  std::function<void()> loggedIn;    // 15005/2 posted, 15001/26 sent
  // A message box: its answer (IDOK 1, IDCANCEL 2).
  std::function<int(const std::string& text, const std::string& caption, bool question)> prompt;
};
LoginServices Login_DefaultServices();

class LoginAttempt {
 public:
  enum class Result { Idle, Waiting, Cancelled, LoggedIn };
  static constexpr int kTicks = 15;

  explicit LoginAttempt(LoginServices services) : m_services(std::move(services)) {}
  // The login command: the password and the server first, then the running
  // models (asked; on OK the run panels close, then the models go), then a
  // login already made (asked; Cancel closes), then the start. Idle: the
  // window stays as it was; Waiting: one tick a second follows.
  Result Login(const std::string& password, const std::string& frontName, const TradeServerAddress& address,
               const std::string& fundsAccount, const std::string& company);
  // One second of the wait: a failure text ends it (the text, then the
  // failure routine), the login ends it with success, the fifteenth tick
  // without a result ends it with the failure routine.
  Result Tick();
  int Ticks() const { return m_ticks; }

 private:
  void Failed();
  LoginServices m_services;
  int m_ticks = 0;
  bool m_waiting = false;
};

// The funds account shown: the user id for a simulated binding or no bound
// account, else the bound account.
std::string Login_FundsAccount(const std::string& userId, const std::string& boundAccount, bool simulatedBinding);
