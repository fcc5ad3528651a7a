// The broker login: the gateway type an account needs, the local login
// override file, and the login record's path through the trading manager
// (`CPolicyTradeClass::SetCtpLoginInfo`, `SetLoginFlag`, `CloseTradeFun`).
//
// The override file "config/ LocalUserConfig.json" (the name begins with a
// blank) replaces the login the user entered, for a desk that always trades
// one account. It is one JSON object with the texts "strFront", "strBroker",
// "strUserId", "strPassword" and "strCompanyName"; it counts only when its
// "strFront" is not empty, when it belongs to the user running the terminal
// and when nobody else may write it. "strPassword" is kept scrambled (the
// foundation's scrambler, as hexadecimal digits): that keeps the password
// off casual eyes and out of searches, it is not encryption; the file
// itself must stay readable by its owner only (LocalUserConfig_Write makes
// it so). A login that uses the file says so in the log and in a user
// message; a file that is present but not usable is logged with the reason.
#pragma once

#include <string>

#include "tradeapi/records.h"

// Markers in a broker company name that choose a CTP-interface broker system.
inline constexpr const char* kRongHangCompanyMarker = "融航";
inline constexpr const char* kJinNiuCompanyMarker = "牛资管";
// The broker id of the RongHang system's own accounts.
inline constexpr const char* kRongHangBrokerId = "RohonReal";
// Broker ids of the cloud simulated account and of the split account.
inline constexpr const char* kCloudSimBrokerId = "0000";
inline constexpr const char* kSplitAccountBrokerId = "9998";

// The gateway type (TradeGatewayType) of an account: the broker id first
// (exact: "0000" 0, "9998" 2, "RohonReal" 4), then markers anywhere in the
// company name ("牛资管" 5, then "融航" 4), else CTP (1).
int Trade_GatewayTypeOf(const std::string& brokerId, const std::string& companyName);

// The override file's path in the installation folder.
std::string LocalUserConfig_Path();

// The override file: the five texts, loaded at construction. `Usable()`
// tells whether it replaces the login (present, owned by this user, not
// writable by others, "strFront" set); `Problem()` why not, "" when usable
// or simply absent.
class LocalUserConfig {
 public:
  LocalUserConfig();
  explicit LocalUserConfig(const std::string& path);
  ~LocalUserConfig();

  bool Usable() const { return m_usable; }
  const std::string& Problem() const { return m_problem; }
  const TradeLoginInfo& Login() const { return m_login; }

 private:
  void Load(const std::string& path);
  TradeLoginInfo m_login;
  bool m_usable = false;
  std::string m_problem;
};

// Writes the override file (mode 0600, password scrambled) through a
// temporary file and a rename; false when it could not be written.
bool LocalUserConfig_Write(const std::string& path, const TradeLoginInfo& login);
