// The checks of a new strategy's name (see strategy_name_rule.h).
#include "editor/shell/strategy_name_rule.h"

std::size_t StrategyNameRule::CharCount(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;  // every byte but a continuation starts a character
  return count;
}

bool StrategyNameRule::FollowsRule(const std::string& name) {
  if (name.empty()) return false;
  const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  if (digit(static_cast<unsigned char>(name[0]))) return false;
  for (const unsigned char c : name) {
    if (c >= 0x80) continue;  // a byte of a character beyond ASCII
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !digit(c) && c != '_') return false;
  }
  return true;
}

std::string StrategyNameRule::Check(const std::string& name) const {
  if (CharCount(name) > kStrategyNameMaxChars) return kStrategyNameTooLong;
  if (name.empty()) return kStrategyNameEmpty;
  if (m_taken && m_taken(name)) return kStrategyNameTaken;
  if (!FollowsRule(name)) return kStrategyNameBroken;
  return {};
}
