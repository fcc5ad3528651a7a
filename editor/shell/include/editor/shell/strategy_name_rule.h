// The checks of a new strategy's name, in the order the new-strategy dialog
// makes them: at most 30 characters, not empty, no strategy of any catalogue
// shows that name already (its display name, letter case ignored), and the
// naming rule: the first character is no decimal digit, and every character
// is an ASCII letter or digit, "_", or a character beyond ASCII (Chinese
// characters pass). No Qt.
#pragma once

#include <functional>
#include <string>

inline constexpr std::size_t kStrategyNameMaxChars = 30;
inline constexpr const char* kStrategyNameTooLong = "名称不能超过30个字符";
inline constexpr const char* kStrategyNameEmpty = "名称不能为空！";
inline constexpr const char* kStrategyNameTaken = "该名称已存在，请更改重试";
inline constexpr const char* kStrategyNameBroken = "名称不符合规则(首字母不能为数字，符号只允许使用下划线_).";

class StrategyNameRule {
 public:
  // True when a catalogue holds a strategy of that display name.
  using TakenFn = std::function<bool(const std::string& name)>;

  explicit StrategyNameRule(TakenFn taken) : m_taken(std::move(taken)) {}

  // "" when `name` (UTF-8) may name a new strategy, else the message of the
  // first check it fails.
  std::string Check(const std::string& name) const;

  // The number of characters of a UTF-8 text.
  static std::size_t CharCount(const std::string& text);
  // The naming rule alone.
  static bool FollowsRule(const std::string& name);

 private:
  TakenFn m_taken;
};
