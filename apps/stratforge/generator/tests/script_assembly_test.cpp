// The generated strategy script, byte for byte: the worked example (a MACD
// crossing strategy) as its 68 lines, then what each option changes, the
// answers that write nothing, and a second generation's numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/strategy_container.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "generator_install.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using namespace AUTO_CREAT_INDICATOR;

namespace {

// Fills a generator with conditions and options, has CreatPolicyScript build the strategy script,
// and compares the return code and the text of LastScript with what is expected. Each test gets a
// new generator on a temporary install folder with a MACD catalogue. Within a test the generator
// keeps its conditions, options and numbering from one generation to the next, so later steps
// build on earlier ones and cannot be reordered freely. Lines ends every row with CRLF, the last
// one too, as the byte-for-byte comparison requires.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

class ScriptAssembly : public ::testing::Test {
 protected:
  // The catalogue is written before the generator is constructed, so it is there whenever the
  // generator reads it. The options set here show up in the worked example: volume 2 and one tick
  // of added price give "Sell(2,Q_BidPrice(0)-1*OneJump() )".
  void SetUp() override {
    fs::create_directories(install / "system/user/u1");
    generatortest::WriteMacdCatalogue(install, "MACD(%s,%s);", 1);
    gen = std::make_unique<AutoCreatIndicator>("u1");
    gen->SetCurrentName("ABC");
    gen->SetScriptPath(install / "system/user/u1/ABC.qrx");
    ModalOptionData& o = gen->Options();
    o.openCloseVol = 2;
    o.addPrice = 1;
    o.marketPriceType = 1;
    o.usePreBar = 0;
    o.nVar = 0;
    o.tipType = 0;
    o.nVar1 = 0;
  }
  // ASSERT_EQ needs a function returning void, and on failure it leaves only Example, not the test
  // that called it.
  void Example() {
    ConditionEntry e;
    ASSERT_EQ(gen->AddCondition("开多条件", kCall, "DIF上穿DEA", e), 1);
    ASSERT_EQ(gen->AddCondition("平多条件", kCall, "DIF下穿DEA", e), 1);
  }
  // The three arguments become the defaults of the script's Params, such as MACD1_SHORT(12).
  static constexpr const char* kCall = "MACD 平滑异同移动平均线(12,26,9)";
  suitetest::TempInstallDir install;
  // Declared after install, so it is destroyed before the folder it works in.
  std::unique_ptr<AutoCreatIndicator> gen;
};

TEST_F(ScriptAssembly, TheWorkedExampleByteForByte) {
  Example();
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  // One counter numbers everything: the MACD call takes 1 and the two conditions take 2 and 3.
  // Both conditions use the same call with the same arguments, so it appears once. The trading
  // section puts the close before the open, although the open condition was added first.
  const std::string expected = Lines({
      "Params", "Numeric MACD1_SHORT(12);", "Numeric MACD1_LONG(26);", "Numeric MACD1_M(9);", "",
      "Vars", "Numeric DIF1;", "NumericSeries DIF1Series;", "Numeric DEA1;", "NumericSeries DEA1Series;",
      "Numeric MACD1;", "NumericSeries MACD1Series;", "//开多条件", "Bool option2;", "//平多条件", "Bool option3;",
      "GlobalNumeric buyBar(0);", "GlobalNumeric sellBar(0);", "Begin",
      "//=========防止一根K线上多次开平仓=========", " if(buyBar!=BarCount()   && buyBar!=0  )", "{",
      "\t buyBar=0;", "}", "if(sellBar!=BarCount()   && sellBar!=0  )", "{", "\t sellBar=0;", "}",
      "//===========================函数调用区域=========================",
      "MACD(MACD1_SHORT,MACD1_LONG,MACD1_M,DIF1,DEA1,MACD1);", "DIF1Series=DIF1;", "DEA1Series=DEA1;",
      "MACD1Series=MACD1;", "", "", "",
      "//===========================条件区域=========================", "//开多条件",
      "option2=CrossOver(DIF1Series[0],DEA1Series[0]);", "", "//平多条件",
      "option3=CrossUnder(DIF1Series[0],DEA1Series[0]);", "",
      "//===========================开平仓区域=========================", "// 集合竞价和小节休息过滤",
      "If(!CallAuctionFilter()) Return;", "//平多条件", "if(option3)", "{", "if(MarketPosition() == 1)", "{",
      "Sell(2,Q_BidPrice(0)-1*OneJump() );", "}", "}", "", "//开多条件", "if(option2)", "{",
      "if(MarketPosition() == 0 && buyBar==0)", "{", "Buy(2,Q_AskPrice(0)+1*OneJump() ); ", "buyBar=BarCount();",
      " ", "}", "}", "", "", "End"});
  EXPECT_EQ(gen->LastScript(), expected);
  std::size_t lines = 0;
  // Stepping by 2 moves past the CRLF just found, so each row end is counted once.
  for (std::size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 68u);
  // The container holds the text in GBK, as the editor writes it.
  const std::string path = install / "system/user/u1/ABC.qrx";
  std::string raw, password;
  ASSERT_GT(Formula_ReadScriptFile(raw, Formula_GetScriptFileSize(path) + 1, password, path), 0);
  EXPECT_EQ(raw, Str_Utf8ToGbk(expected));
  // A second generation without reopening numbers on.
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  // The counter stood at 3 after the first run, so the indicator now takes 4 and the conditions 5
  // and 6.
  EXPECT_NE(gen->LastScript().find("Numeric DIF4;"), std::string::npos);
  EXPECT_NE(gen->LastScript().find("option5=CrossOver(DIF4Series[0],DEA4Series[0]);"), std::string::npos);
  EXPECT_NE(gen->LastScript().find("option6=CrossUnder("), std::string::npos);
}

TEST_F(ScriptAssembly, AnswersThatWriteNothing) {
  const std::string path = install / "system/user/u1/ABC.qrx";
  EXPECT_EQ(gen->CreatPolicyScript(), 5);
  ConditionEntry e;
  gen->AddCondition("开多条件", kCall, "DIF上穿DEA", e);
  gen->AddCondition("平多条件", kCall, "DIF上穿DEA", e);
  EXPECT_EQ(gen->CreatPolicyScript(), 7) << "open long = close long";
  gen->AddCondition("平多条件", kCall, "DIF下穿DEA", e);
  gen->Options().marketPriceType = 2;
  EXPECT_EQ(gen->CreatPolicyScript(), 8);
  // Back to a price type that can be generated, so the next answer comes from the unknown formula
  // alone.
  gen->Options().marketPriceType = 0;
  gen->AddCondition("开空条件", "没有的公式(1)", "", e);  // an option formula not loaded
  EXPECT_EQ(gen->CreatPolicyScript(), 9);
  gen->SetCurrentName("");
  // The unknown formula is still in the list, so this also shows that a missing name is answered
  // before it.
  EXPECT_EQ(gen->CreatPolicyScript(), 0);
  // Checked once at the end, which covers all the refused generations above.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ScriptAssembly, WhatTheOptionsChange) {
  ConditionEntry e;
  gen->AddCondition("平空条件", kCall, "DIF上穿DEA", e);
  gen->AddCondition("平多条件", kCall, "DIF下穿DEA", e);
  // Only close conditions: no opening position test.
  gen->Options().marketPriceType = 0;
  gen->Options().nVar = 1;
  // With both flags set, each close is followed by an order the other way: Sell by Sellshort,
  // Buytocover by Buy. Price type 0 bases the orders on Close() instead of the bid and ask quotes.
  gen->Options().longSellSameFlag = true;
  gen->Options().shortSellSameFlag = true;
  gen->Options().tipType = 1;
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  const std::string& s = gen->LastScript();
  EXPECT_EQ(s.find("buyBar==0"), std::string::npos);
  EXPECT_EQ(s.find("防止一根K线上多次开平仓"), std::string::npos) << "nVar 1: no per-bar guard";
  EXPECT_NE(s.find("Sell(2,Close()-1*OneJump() );Sellshort(2,Close()-1*OneJump() );Sound(\"反手\");"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("Buytocover(2,Close()+1*OneJump() );Buy(2,Close()+1*OneJump() );Sound(\"反手\");"),
            std::string::npos);
  // Searching for the caption together with "if(" finds the trading section; in the condition
  // section the same caption is followed by an "option" assignment.
  EXPECT_LT(s.find("//平空条件\r\nif("), s.find("//平多条件\r\nif(")) << "平空 before 平多";
  // tipType 2: icons and sounds only.
  gen->Options().tipType = 2;
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  // The reversal flags are still set from the step above, hence the reversal caption and sound.
  // The orders and the position test around them are gone.
  EXPECT_NE(gen->LastScript().find("{\r\n\tDrawIcon(High()+OneJump(),\"反手做空\"  ); Sound(\"反手\");\r\n}\r\n"),
            std::string::npos);
  EXPECT_EQ(gen->LastScript().find("Sell("), std::string::npos);
  EXPECT_EQ(gen->LastScript().find("MarketPosition() == 1"), std::string::npos);
  // A no-trade period governs the whole action.
  gen->Options().tipType = 0;
  gen->Options().nVar = 0;
  gen->TimeFilters() = {"[不交易时段]09:00:00至09:30:00"};
  // The two close conditions remain, and this adds the first opening one, so a Buy block appears.
  gen->AddCondition("开多条件", kCall, "MACD>0", e);
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  // The match starts at the end of the time test, so it proves that both the order and the buyBar
  // mark stand inside its braces. Outside them, a bar in the barred period would be marked as
  // traded without an order.
  EXPECT_NE(gen->LastScript().find("\"00:00:00\"))\r\n{\r\nBuy(2,Close()+1*OneJump() ); \r\nbuyBar=BarCount();\r\n \r\n}"),
            std::string::npos)
      << gen->LastScript();
}

}  // namespace
