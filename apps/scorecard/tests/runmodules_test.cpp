// The class name a script's file is built under.
#include <gtest/gtest.h>

#include "scorecard/runmodules.h"

TEST(RunModules, ScriptClassNameKeepsNamesTheCompilerTakesAndMendsOthers) {
  const struct {
    const char* stem;
    const char* cls;
  } cases[] = {
      {"MaCross", "MaCross"},
      {"双均线", "双均线"},
      {"ma-cross", "ma_cross"},
      {"ma cross.v2", "ma_cross_v2"},
      {"3ma", "S_3ma"},
      {"均线-交叉", "均线_交叉"},
      {"均线，交叉", "均线_交叉"},  // a full-width comma is punctuation
      {"a\xff" "b", "a_b"},         // a byte that is no UTF-8
      {"---", "Strategy"},
      {"", "Strategy"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunModules::ScriptClassName(c.stem), c.cls) << c.stem;
  // At most 64 bytes, never a character cut in two (3 bytes each here).
  std::string longName;
  for (int i = 0; i < 30; ++i) longName += "均";
  EXPECT_EQ(RunModules::ScriptClassName(longName), longName.substr(0, 63));
}
