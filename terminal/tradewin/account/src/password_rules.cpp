/*
 * Holds the rules for changing the system, trade and fund passwords, without widgets.
 * PasswordChange::Modify runs the shared checks, then either sends the system password by HTTP and
 * judges the reply at once, or hands a broker password to the trading core. The broker's answer is
 * collected later by Poll, which the caller has to repeat.
 */
#include "account/password_rules.h"

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "platform/codepage.h"
#include "trading/bank.h"
#include "trading/trade_init.h"

// Only the default case uses the software name: "ABC" gives "修改ABC密码".
std::string Password_Title(int type, const std::string& softName) {
  switch (type) {
    case kTradePassword: return "修改交易密码";
    case kFundPassword: return "修改资金密码";
    default: return "修改" + softName + "密码";
  }
}

namespace {
// Counts code points and not bytes: "密码12" has 8 bytes in UTF-8 but counts as 4. The decoder moves
// the position forward.
std::size_t Characters(const std::string& text) {
  std::size_t n = 0, at = 0;
  while (at < text.size()) {
    plat::NextUtf8CodePoint(text, at);
    ++n;
  }
  return n;
}
}  // namespace

// The first failed check supplies the message and empty text means passed. The order follows the
// fields from top to bottom, so a blank field is reported before a mismatch.
std::string Password_Check(const std::string& oldPassword, const std::string& newPassword, const std::string& confirm) {
  if (oldPassword.empty()) return "请输入原密码";
  if (newPassword.empty()) return "请输入新密码";
  if (confirm.empty()) return "请输入新密码确认";
  if (newPassword != confirm) return "两次密码不一致";
  const std::size_t n = Characters(newPassword);
  // Both limits are included: 5 characters are refused, 6 and 16 pass, 17 are refused. The old
  // password has no length check.
  if (n < 6 || n > 16) return "新密码为6到16位！";
  return {};
}

// Each field is encoded by itself and the separators stay plain: "u1", "old1" and "new123" give
// "AppKey=u1|old1|new123%20". The final encoded blank is part of the request.
std::string Password_SystemRequestPath(const std::string& userId, const std::string& oldPassword,
                                       const std::string& newPassword) {
  return "user/ChangeLoginPass.ashx?AppKey=" + Str_UrlEncodeComponent(userId) + "|" +
         Str_UrlEncodeComponent(oldPassword) + "|" + Str_UrlEncodeComponent(newPassword) + "%20";
}

// Translates the known refusals. Success is "1", which Modify tests before it comes here.
std::string Password_SystemReplyText(const std::string& reply) {
  if (reply == "0") return "参数错误";
  if (reply == "2") return "帐户或密码错误";
  if (reply == "3") return "修改异常";
  return {};
}

PasswordServices Password_DefaultServices() {
  PasswordServices s;
  s.userId = [] { return CFuturesInstrumentInfo::GetUserId(); };
  s.loginAccount = [] { return Trade_GetLoginAccount(); };
  s.modifyTrade = [](const std::string& o, const std::string& n) { Trade_ModifyTradePassword(o, n); };
  s.modifyFund = [](const std::string& o, const std::string& n) { Trade_ModifyCapitalPassword(o, n); };
  s.businessGet = [](const std::string& path) -> std::optional<std::string> {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_BUSINESS);
    // No configured host means that no request is sent, and the caller sees the same empty result
    // as for a failed one.
    if (host.empty()) return std::nullopt;
    // The HTTP layer logs a failed address without its query: the passwords stay out of the logs.
    std::string reply;
    // A port that is missing or not positive falls back to 80.
    if (!Http_GetHostPath(host, port > 0 ? port : 80, path, reply)) return std::nullopt;
    return reply;
  };
  s.takeReply = [] { return Trade_GetBank().TakeLastRspMsg(); };
  return s;
}

PasswordChange::Outcome PasswordChange::Modify(const std::string& oldPassword, const std::string& newPassword,
                                               const std::string& confirm) {
  if (const std::string problem = Password_Check(oldPassword, newPassword, confirm); !problem.empty())
    return {false, problem};
  if (m_type == kSystemPassword) {
    // "|" separates the request's fields: a new password holding one would be read wrongly.
    if (newPassword.find('|') != std::string::npos) return {false, std::string("新密码不能包含字符“|”")};
    const std::string user = m_services.userId ? m_services.userId() : std::string();
    // This call waits for the answer, so the outcome is final here. A missing service counts like
    // a request without a reply.
    const std::optional<std::string> reply =
        m_services.businessGet ? m_services.businessGet(Password_SystemRequestPath(user, oldPassword, newPassword))
                               : std::nullopt;
    // No message is given on success; the page that opened the window reports it.
    if (reply && *reply == "1") return {true, std::nullopt};
    return {false, Password_SystemReplyText(reply.value_or(""))};
  }
  if (!m_services.loginAccount || m_services.loginAccount().empty()) return {};
  // Types other than system and trade take the fund request.
  const auto& modify = m_type == kTradePassword ? m_services.modifyTrade : m_services.modifyFund;
  // This only sends the request. The empty outcome below keeps the window open until Poll brings
  // the reply.
  if (modify) modify(oldPassword, newPassword);
  return {};
}

// An empty text means that no reply has come yet and gives an outcome without effect.
PasswordChange::Outcome PasswordChange::Poll() {
  const std::string text = m_services.takeReply ? m_services.takeReply() : std::string();
  if (text.empty()) return {};
  // Only this exact text closes the window; other replies are shown and leave it open.
  return {text == "交易密码修改成功!", text};
}
