// The length checks of the viewing-password dialogs. The dialogs count
// characters; the strategy container holds at most 30 bytes of the password
// in the GBK code page, so a password whose GBK form is longer is refused
// too. No Qt.
#pragma once

#include <string>

inline constexpr std::size_t kPasswordMinChars = 3;
inline constexpr std::size_t kPasswordMaxChars = 30;
inline constexpr std::size_t kPasswordMaxBytes = 30;  // the container's room
inline constexpr const char* kPasswordLengthRefused = "密码长度必须为3-30位！";
inline constexpr const char* kPasswordTooLong = "密码最长长度为30位";

namespace PasswordRule {

// The password dialog's "确定": "" for 3 to 30 characters that fit the
// container, else the message.
std::string CheckPassword(const std::string& password);
// The change dialog's new password (empty clears the password): "" when it
// has at most 30 characters and fits the container, else the message.
std::string CheckNewPassword(const std::string& password);

}  // namespace PasswordRule
