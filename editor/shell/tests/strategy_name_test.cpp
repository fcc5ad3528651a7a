// The new strategy's name: length, empty, a name a catalogue shows already,
// the naming rule, and the order of the checks.
#include <gtest/gtest.h>

#include <set>

#include "editor/shell/strategy_name_rule.h"

namespace {

// A catalogue that shows "均线" and "MaCross" (compared as the catalogues do:
// ASCII letters without their case).
bool Taken(const std::string& name) {
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper == "MACROSS" || name == "均线";
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(StrategyName, TheChecksAndTheirMessages) {
  const StrategyNameRule rule(Taken);
  const struct {
    std::string name;
    const char* message;  // "" passes
  } cases[] = {
      {Repeat("a", 30), ""},
      {Repeat("a", 31), kStrategyNameTooLong},
      {Repeat("策", 30), ""},  // characters, not bytes (90 bytes of UTF-8)
      {Repeat("策", 31), kStrategyNameTooLong},
      {"", kStrategyNameEmpty},
      {"_a1", ""},
      {"趋势突破2", ""},
      {"a_B_9", ""},
      {"1abc", kStrategyNameBroken},
      {"9", kStrategyNameBroken},
      {"a-b", kStrategyNameBroken},
      {"a b", kStrategyNameBroken},
      {" ab", kStrategyNameBroken},
      {"a.b", kStrategyNameBroken},
      {"a/b", kStrategyNameBroken},
      {"均线", kStrategyNameTaken},
      {"MaCross", kStrategyNameTaken},
      {"macross", kStrategyNameTaken},  // the display name with another letter case
      {"MACROSS", kStrategyNameTaken},
      {"MaCross2", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rule.Check(c.name), c.message) << c.name;
}

TEST(StrategyName, ChecksComeInTheirOrder) {
  std::set<std::string> asked;
  const StrategyNameRule rule([&](const std::string& name) {
    asked.insert(name);
    return true;
  });
  // Too long before anything else; empty before the catalogue; the catalogue
  // before the rule.
  EXPECT_EQ(rule.Check(Repeat("1", 31)), kStrategyNameTooLong);
  EXPECT_EQ(rule.Check(""), kStrategyNameEmpty);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(rule.Check("1-x"), kStrategyNameTaken);
  EXPECT_EQ(asked, std::set<std::string>{"1-x"});
  // Without a catalogue a name is taken by none.
  EXPECT_EQ(StrategyNameRule({}).Check("新策略"), "");
}

}  // namespace
