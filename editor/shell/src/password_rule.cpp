// The password dialogs' length checks (see password_rule.h).
#include "editor/shell/password_rule.h"

#include "editor/shell/strategy_name_rule.h"
#include "foundation/text.h"

namespace {

// Measures a password twice, in characters and in the bytes of its GBK form, and answers with an
// empty string when it passes or with the message to show. CheckPassword sets a lower and an upper
// limit; CheckNewPassword leaves the lower one out.
bool FitsContainer(const std::string& password) {
  std::string gbk = Str_Utf8ToGbk(password);
  const bool fits = gbk.size() <= kPasswordMaxBytes;
  // The GBK text is a second copy of the password, so it is cleared before it goes out of scope.
  Str_SecureClear(gbk);
  return fits;
}

}  // namespace

namespace PasswordRule {

std::string CheckPassword(const std::string& password) {
  const std::size_t chars = StrategyNameRule::CharCount(password);
  if (chars < kPasswordMinChars || chars > kPasswordMaxChars) return kPasswordLengthRefused;
  return FitsContainer(password) ? std::string() : kPasswordTooLong;
}

std::string CheckNewPassword(const std::string& password) {
  // An empty password passes here: it has 0 characters, and the lower limit is not tested.
  if (StrategyNameRule::CharCount(password) > kPasswordMaxChars || !FitsContainer(password)) return kPasswordTooLong;
  return {};
}

}  // namespace PasswordRule
