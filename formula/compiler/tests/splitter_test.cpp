/*
 * Checks how function blocks are cut out of a script, and what text and line numbers remain. Each
 * test goes through Split(), which sets the begin and end words before it splits, then reads the
 * blocks and the rest text from the returned splitter.
 */
#include <gtest/gtest.h>

#include "splitter.h"

using namespace scriptcc;

namespace {
FunctionBlockSplitter Split(const std::string& text) {
  FunctionBlockSplitter s(text);
  s.SetBeginWord("Function");
  s.SetEndWord("EndFunction");
  s.Split();
  return s;
}
}  // namespace

TEST(Splitter, NoBlocks) {
  auto s = Split("Params Numeric A(1);\nBegin\nEnd");
  EXPECT_TRUE(s.Blocks().empty());
  EXPECT_EQ(s.RestText(), "Params Numeric A(1);\nBegin\nEnd");
  EXPECT_EQ(s.LineCount(), 3);
}

TEST(Splitter, BlockPartsAndLines) {
  const std::string text = "x\ny\nFunction Bool IsUp\nBegin Return True; End\nEndFunction\nBegin End";
  auto s = Split(text);
  ASSERT_EQ(s.Blocks().size(), 1u);
  const auto& b = s.Blocks()[0];
  EXPECT_EQ(b.strName, "IsUp");
  EXPECT_EQ(b.nReturnType, 1);
  EXPECT_EQ(b.strBody, "\nBegin Return True; End\n");
  // Two line breaks precede the block, so its start line is 2, counted from 0; the end line is 5,
  // counted from 1. The break after EndFunction stays in the rest text.
  EXPECT_EQ(b.nStartLine, 2);
  EXPECT_EQ(b.nEndLine, 5);
  EXPECT_EQ(b.nBeginPos, 4);
  EXPECT_EQ(s.RestText(), "x\ny\n\nBegin End");
}

// The begin word needs exact case and a space after it; a tab does not do. The Function inside
// EndFunction opens nothing.
TEST(Splitter, WordsMustStandAloneAndMatchCase) {
  EXPECT_TRUE(Split("function Numeric F\nEndFunction").Blocks().empty());
  EXPECT_TRUE(Split("Function\tNumeric F\nEndFunction").Blocks().empty());
  EXPECT_TRUE(Split("EndFunction").Blocks().empty());
  // A begin word without an end word opens no block.
  auto open = Split("Function Numeric F\nBegin End");
  EXPECT_TRUE(open.Blocks().empty());
  EXPECT_EQ(open.RestText(), "Function Numeric F\nBegin End");
  auto atOne = Split("\nFunction String S\nEndFunction");
  ASSERT_EQ(atOne.Blocks().size(), 1u);
  EXPECT_EQ(atOne.Blocks()[0].nBeginPos, 1);
  EXPECT_EQ(atOne.Blocks()[0].nReturnType, 7);
}

TEST(Splitter, NameRunsToTheNextBlankAndSeveralBlocks) {
  auto s = Split("Function Numeric F(x)\nEndFunction\nFunction Numeric G\nEndFunction\nrest");
  ASSERT_EQ(s.Blocks().size(), 2u);
  EXPECT_EQ(s.Blocks()[0].strName, "F(x)");
  EXPECT_EQ(s.Blocks()[1].strName, "G");
  // Counted in the original text: with the first block already cut out, it would be 1.
  EXPECT_EQ(s.Blocks()[1].nStartLine, 2);
  EXPECT_EQ(s.RestText(), "\n\nrest");
}
