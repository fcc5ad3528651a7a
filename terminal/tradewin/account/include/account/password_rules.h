// The password changes without widgets: the checks in order, the system
// password's request to the business web server and its replies, and the
// account passwords through the trading core with the reply-slot poll.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Which password: 1 the trade password, 2 the fund password (both of the
// broker account, through the trading core), 3 the system password (the
// terminal login, through the business web server).
enum PasswordType { kTradePassword = 1, kFundPassword = 2, kSystemPassword = 3 };

// "修改交易密码", "修改资金密码", "修改" + soft name + "密码".
std::string Password_Title(int type, const std::string& softName);
// The first failed check's message, "" when the input passes: the three
// fields filled, the two new ones equal, the new one 6 to 16 characters
// (counted as characters, not bytes).
std::string Password_Check(const std::string& oldPassword, const std::string& newPassword,
                           const std::string& confirm);
// "user/ChangeLoginPass.ashx?AppKey=<user>|<old>|<new>%20", each value
// percent-encoded (so "&", "#" or "%" reach the server as typed). The text
// carries two passwords: never log it.
std::string Password_SystemRequestPath(const std::string& userId, const std::string& oldPassword,
                                       const std::string& newPassword);
// The message of a reply other than "1": "参数错误", "帐户或密码错误", "修改异常", else "".
std::string Password_SystemReplyText(const std::string& reply);

struct PasswordServices {
  std::function<std::string()> userId;
  std::function<std::string()> loginAccount;  // the broker account logged in ("" when none)
  std::function<void(const std::string& oldPassword, const std::string& newPassword)> modifyTrade, modifyFund;
  // GET of a path of the business web server; nothing when it failed.
  std::function<std::optional<std::string>(const std::string& path)> businessGet;
  // The trading core's last bank or password reply, taken (cleared).
  std::function<std::string()> takeReply;
};
PasswordServices Password_DefaultServices();

class PasswordChange {
 public:
  struct Outcome {
    bool close = false;        // the dialog ends with OK
    std::optional<std::string> message;  // a box to show (the empty text is a box too)
  };
  PasswordChange(int type, PasswordServices services) : m_type(type), m_services(std::move(services)) {}
  // 修改 (and Enter).
  Outcome Modify(const std::string& oldPassword, const std::string& newPassword, const std::string& confirm);
  // Timer 1510, once a second: the trading core's reply.
  Outcome Poll();
  int Type() const { return m_type; }

 private:
  int m_type;
  PasswordServices m_services;
};
