// The password changes without widgets: the checks, the request, the replies
// and the trading core's reply slot.
#include <gtest/gtest.h>

#include <map>

#include "account/password_rules.h"

namespace {

// Each row gives the three inputs and the expected text, where "" means accepted. The first
// failing check wins: with an empty new password and a filled confirmation, the missing password
// is reported, not the mismatch. Lengths 5 and 17 are refused, 6 and 16 pass.
TEST(PasswordChanges, ChecksInOrderAndLengthsInCharacters) {
  struct Case {
    const char *oldPw, *newPw, *confirm, *message;
  } cases[] = {
      {"", "abcdef", "abcdef", "请输入原密码"},
      {"x", "", "abcdef", "请输入新密码"},
      {"x", "abcdef", "", "请输入新密码确认"},
      {"x", "abcdef", "abcdeg", "两次密码不一致"},
      {"x", "abcde", "abcde", "新密码为6到16位！"},
      {"x", "abcdefghijklmnopq", "abcdefghijklmnopq", "新密码为6到16位！"},
      {"x", "abcdef", "abcdef", ""},
      {"x", "abcdefghijklmnop", "abcdefghijklmnop", ""},
      {"x", "密码密码密码", "密码密码密码", ""},  // six characters, eighteen bytes
      {"x", "密码密码密码密码密码密码密码密码", "密码密码密码密码密码密码密码密码", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Password_Check(c.oldPw, c.newPw, c.confirm), c.message) << c.newPw;
  EXPECT_EQ(Password_Title(1, "量化"), "修改交易密码");
  EXPECT_EQ(Password_Title(2, "量化"), "修改资金密码");
  // Only kind 3 puts the second argument into its title.
  EXPECT_EQ(Password_Title(3, "量化"), "修改量化密码");
  // The "|" between the fields stays raw while "&", "#" and "%" inside them are escaped: c#d%e
  // becomes c%23d%25e. Escaping "%" itself keeps a typed "%" from being read as the start of an
  // escape. The path ends in an escaped space.
  EXPECT_EQ(Password_SystemRequestPath("u1", "a&b", "c#d%e"), "user/ChangeLoginPass.ashx?AppKey=u1|a%26b|c%23d%25e%20");
  const std::map<std::string, std::string> replies = {{"0", "参数错误"}, {"2", "帐户或密码错误"}, {"3", "修改异常"}, {"1\n", ""}, {"", ""}};
  for (const auto& [reply, text] : replies) EXPECT_EQ(Password_SystemReplyText(reply), text) << reply;
}

TEST(PasswordChanges, AccountPasswordsGoThroughTheTradingCoreOnlyWhenLoggedIn) {
  // The lambdas hold these by reference, so a later assignment to `account` or `reply` is seen by
  // every PasswordChange below.
  std::string account, reply;
  std::vector<std::string> sent;
  PasswordServices s;
  s.loginAccount = [&] { return account; };
  s.modifyTrade = [&](const std::string& o, const std::string& n) { sent.push_back("trade " + o + " " + n); };
  s.modifyFund = [&](const std::string& o, const std::string& n) { sent.push_back("fund " + o + " " + n); };
  s.businessGet = [&](const std::string& path) -> std::optional<std::string> {
    // Records the path before reporting failure, so the test can tell a request that failed from
    // one never sent.
    sent.push_back(path);
    return std::nullopt;
  };
  // Taking a reply empties the slot, so it is delivered to one Poll only.
  s.takeReply = [&] { return std::exchange(reply, std::string()); };
  PasswordChange trade(kTradePassword, s), fund(kFundPassword, s);
  auto out = trade.Modify("old111", "new111", "new111");
  EXPECT_FALSE(out.close);
  EXPECT_FALSE(out.message.has_value());
  EXPECT_TRUE(sent.empty());  // no account: nothing sent, nothing shown
  account = "8800123";
  trade.Modify("old111", "new111", "new111");
  fund.Modify("old222", "new222", "new222");
  EXPECT_EQ(sent, (std::vector<std::string>{"trade old111 new111", "fund old222 new222"}));
  // An empty slot means no answer yet, and Poll shows nothing.
  EXPECT_FALSE(trade.Poll().message.has_value());
  reply = "交易密码修改成功!";
  out = trade.Poll();
  EXPECT_TRUE(out.close);
  EXPECT_EQ(out.message.value_or(""), "交易密码修改成功!");
  reply = "资金密码修改成功!";
  out = fund.Poll();
  // The trade text closed its window; the fund text is shown but leaves this one open.
  EXPECT_FALSE(out.close);
  EXPECT_EQ(out.message.value_or(""), "资金密码修改成功!");
  // The system password refuses "|" in the new password before sending.
  PasswordChange system(kSystemPassword, s);
  sent.clear();
  // "|" separates the fields of the request, so inside a password it would shift them.
  out = system.Modify("old111", "new|111", "new|111");
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(out.close);
  EXPECT_EQ(out.message.value_or(""), "新密码不能包含字符“|”");
  // A failed request: the empty box.
  out = system.Modify("old111", "new111", "new111");
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(out.message.value_or("none"), "");
}

}  // namespace
