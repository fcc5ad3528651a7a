// The password dialogs' length rule: characters for the dialogs, bytes of
// the GBK form for the container.
#include <gtest/gtest.h>

#include "editor/shell/password_rule.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(PasswordRule, LengthsInCharactersAndTheContainersBytes) {
  const struct {
    std::string password;
    const char* asked;   // PasswordRule::CheckPassword
    const char* newOne;  // PasswordRule::CheckNewPassword
  } cases[] = {
      {"", kPasswordLengthRefused, ""},
      {"ab", kPasswordLengthRefused, ""},
      {"abc", "", ""},
      {Repeat("x", 30), "", ""},
      {Repeat("x", 31), kPasswordLengthRefused, kPasswordTooLong},
      {"密码", kPasswordLengthRefused, ""},  // 2 characters
      {Repeat("密", 15), "", ""},            // 30 bytes of GBK
      {Repeat("密", 16), kPasswordTooLong, kPasswordTooLong},  // 16 characters, 32 bytes
      {Repeat("密", 14) + "ab", "", ""},
      {Repeat("密", 15) + "a", kPasswordTooLong, kPasswordTooLong},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasswordRule::CheckPassword(c.password), c.asked) << c.password;
    EXPECT_EQ(PasswordRule::CheckNewPassword(c.password), c.newOne) << c.password;
  }
}

}  // namespace
