// The generator's texts: the description's conditions and entries, the
// indicator conditions against a small catalogue of the test's own, the time
// filters and stop rules as script text, and the option formulas. Expected
// texts are written out by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/scriptdb.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using namespace AUTO_CREAT_INDICATOR;

namespace {

using Texts = std::vector<std::string>;

// Runs without any catalogue: adding, listing and deleting conditions is work on text and maps in
// memory.
TEST(GeneratorDescription, ConditionsAndCounters) {
  suitetest::TempInstallDir install;
  AutoCreatIndicator gen("u1");
  ConditionEntry e;
  // AddCondition returns 1 when added, 6 when the kind already has that key and 0 when the kind is
  // unknown.
  EXPECT_EQ(gen.AddCondition("开多条件", "MACD 平滑异同移动平均线(12,26,9)", "DIF上穿DEA", e), 1);
  EXPECT_EQ(e.strKey, "MACD 平滑异同移动平均线(12,26,9):DIF上穿DEA");
  EXPECT_EQ(e.strIndicator, "MACD 平滑异同移动平均线(12,26,9)");
  // The operator is set apart by #, and the last piece is the number from the condition counter.
  EXPECT_EQ(e.strChangeOption, "DIF#上穿#DEA#1");
  EXPECT_EQ(gen.AddCondition("开多条件", "MACD 平滑异同移动平均线(12,26,9)", "DIF上穿DEA", e), 6);
  EXPECT_EQ(e.strChangeOption, "DIF#上穿#DEA#2") << "the counter advanced on the refusal too";
  // The two calls above took 1 and 2. This one takes 3 for itself, so the next condition added
  // would carry 4.
  EXPECT_EQ(gen.NextConditionIndex(), "3");
  // Duplicates are looked for within one kind, so the same text may stand in both 开多条件 and 平空条件.
  EXPECT_EQ(gen.AddCondition("平空条件", "MACD 平滑异同移动平均线(12,26,9)", "DIF上穿DEA", e), 1);
  EXPECT_EQ(gen.GetConditionMap("开多条件")->size(), 1u);
  EXPECT_EQ(gen.GetConditionMap("平空条件")->size(), 1u);
  // An empty condition means an option formula. Its key is the call alone, without a colon, and
  // the change text gets the prefix 条件公式| instead of # pieces.
  EXPECT_EQ(gen.AddCondition("开空条件", "突破(20)", "", e), 1);
  EXPECT_EQ(e.strKey, "突破(20)");
  EXPECT_EQ(e.strChangeOption, "条件公式|突破(20)");
  EXPECT_EQ(gen.AddCondition("别的", "x()", "K>1", e), 0);
  // An unknown kind gives a null pointer, so a caller with a kind from outside must test the
  // result before using it.
  EXPECT_EQ(gen.GetConditionMap("别的"), nullptr);
  Texts keys;
  gen.GetConditionList("开多条件", keys);
  EXPECT_EQ(keys, Texts{"MACD 平滑异同移动平均线(12,26,9):DIF上穿DEA"});
  EXPECT_EQ(gen.DelCondition("开多条件", ""), 0);
  EXPECT_EQ(gen.DelCondition("开多条件", "none"), 0);
  EXPECT_EQ(gen.DelCondition("开多条件", keys[0]), 1);
  // Variables have a counter of their own. The conditions above did not move it, so its first
  // number is still 1.
  EXPECT_EQ(gen.NextVarIndex(), "1");
  // A new strategy: counters and maps go, options and lists stay.
  gen.Options().openCloseVol = 4;
  gen.TimeFilters() = {"[清仓时间]14:55:00至15:00:00"};
  gen.ResetPolicyData();
  EXPECT_EQ(gen.NextConditionIndex(), "1");
  EXPECT_EQ(gen.NextVarIndex(), "1");
  EXPECT_TRUE(gen.GetConditionMap("平空条件")->empty());
  EXPECT_EQ(gen.Options().openCloseVol, 4);
  EXPECT_EQ(gen.TimeFilters().size(), 1u);
}

TEST(GeneratorDescription, EntryTexts) {
  suitetest::TempInstallDir install;
  AutoCreatIndicator gen("u1");
  const std::string a = MakeTimeFilterText("不交易时段", "09:00:00", "09:30:00");
  const std::string b = MakeTimeFilterText("清仓时间", "14:55:00", "15:00:00");
  EXPECT_EQ(a, "[不交易时段]09:00:00至09:30:00");
  gen.TimeFilters() = {a, b};
  EXPECT_EQ(gen.GetTimeFilterText(), a + "\n" + b);
  // Empty text gives an empty list, not a list with one empty entry.
  gen.SetTimeFilterText("");
  EXPECT_TRUE(gen.TimeFilters().empty());
  gen.SetTimeFilterText(a + "\n" + b);
  EXPECT_EQ(gen.TimeFilters(), (Texts{a, b}));
  std::string name, start, end;
  EXPECT_TRUE(ParseTimeFilterText(b, name, start, end));
  EXPECT_EQ(name + "|" + start + "|" + end, "清仓时间|14:55:00|15:00:00");
  // Without 至 and an end time the entry is refused; the next one fails because the name has no
  // square brackets.
  EXPECT_FALSE(ParseTimeFilterText("[清仓时间]14:55:00", name, start, end));
  EXPECT_FALSE(ParseTimeFilterText("清仓时间 14:55:00至15:00:00", name, start, end));

  struct Stop {
    const char* entry;
    bool ok;
    const char* kind;
    int value;
    const char* unit;
    const char* basis;
  };
  // For 梯级平仓 the brackets hold a step number where the other kinds name the basis. A minus sign is
  // read as part of the value, and an entry without brackets is refused.
  const Stop stops[] = {{"固定止盈 100 跳 (按一手计算)", true, "固定止盈", 100, "跳", "按一手计算"},
                        {"梯级平仓 20 跳 (5)", true, "梯级平仓", 20, "跳", "5"},
                        {"固定止损 -3 % (按总持仓计算)", true, "固定止损", -3, "%", "按总持仓计算"},
                        {"固定止损 3 %", false, "", 0, "", ""}};
  for (const Stop& s : stops) {
    std::string kind, unit, basis;
    int value = 0;
    EXPECT_EQ(ParseProfitLossText(s.entry, kind, value, unit, basis), s.ok) << s.entry;
    // The outputs of a refused entry are not looked at, so nothing may be relied on there.
    if (!s.ok) continue;
    EXPECT_EQ(kind, s.kind);
    EXPECT_EQ(value, s.value);
    EXPECT_EQ(unit, s.unit);
    EXPECT_EQ(basis, s.basis);
  }
  EXPECT_EQ(MakeProfitLossText("梯级平仓", 20, "跳", "5"), "梯级平仓 20 跳 (5)");

  // Two-character operators must be tried before their parts: K>=80 has to give K#>=#80, while a
  // search for > first would give K#>#=80. 向下 has no right side, and a text without an operator
  // gives an empty result. The number at the end is added by AddCondition.
  const struct {
    const char* condition;
    const char* change;
  } changes[] = {{"DIF上穿DEA", "DIF#上穿#DEA"}, {"K>=80", "K#>=#80"}, {"a=b", "a#=#b"},
                 {"K向下", "K#向下"},          {"K<=20", "K#<=#20"}, {"DIF", ""}};
  for (const auto& c : changes) EXPECT_EQ(MakeChangeOption(c.condition), c.change) << c.condition;
}

// A catalogue of three indicators: MACD (sub chart, three parameters), MA
// (main chart, two lines and prices), VOL (no parameters), and KDJ for 向上.
class GeneratorExpressions : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install / "system/formula/lib");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    ScriptDB db;
    ASSERT_TRUE(db.Open("system/formula/lib/formula.db"));
    // Fills both tables for one indicator: FunCall with the call format and the lists for the
    // dialog, and the function catalogue with the parameter names. A fatal assertion in here
    // leaves just the lambda, so SetUp goes on.
    const auto row = [&](const char* display, const char* format, const char* lines, const char* up,
                         const char* down, const char* operands, const char* params, int isMain) {
      ASSERT_TRUE(db.ExecuteDML("insert into FunCall values (0, ?, ?, ?, ?, ?, ?)",
                                {display, format, lines, up, down, operands}));
      ScriptFuncInfo f;
      // The function name is the display text up to its first blank: MACD 平滑异同移动平均线 gives MACD.
      f.funcname = std::string(display).substr(0, std::string(display).find(' '));
      f.displayname = display;
      f.type = 3;
      f.isMain = isMain;
      for (const std::string& p : {std::string(params)})
        if (!p.empty()) {
          std::vector<std::string> names;
          Str_Split(",", p, names);
          // Type 1 is the one that comes out as Numeric in the Params lines tested below.
          for (const std::string& n : names) f.params.push_back({1, n});
        }
      ASSERT_TRUE(db.InsertFuncInfo(f));
    };
    row("MACD 平滑异同移动平均线", "MACD(%s,%s);", "DIF|DEA|MACD", "DIF上穿DEA|MACD>0", "DIF下穿DEA", "0",
        "SHORT,LONG,M", 0);
    row("MA 均线", "MA(%s,%s);", "MA1|MA2", "MA1上穿MA2", "", "", "N1,N2", 1);
    row("VOL 成交量", "VOL(%s);", "VOLUME", "", "", "", "", 0);
    // The literal is cut in two after \xA0 because a hex escape takes in every hex digit that
    // follows, so the 8 and 0 would become part of it. The bytes C2 A0 are a no-break space in
    // UTF-8.
    row("KDJ 随机指标", "KDJ(%s,%s);", "K|D|J", "", "", "20\xC2\xA0" "80|50", "N,M1,M2", 0);
    // Closed so that each test's generator opens a finished catalogue.
    db.Close();
    File_SetLogFilePath("system/error/stratforge.txt");
  }
  std::string Log() const { return install.read("system/error/stratforge.txt"); }
  suitetest::TempInstallDir install;
};

TEST_F(GeneratorExpressions, CatalogueLookups) {
  AutoCreatIndicator gen("u1");
  IndicatorCallInfo info;
  // Operators are looked up by the same method as indicators, but their formats are built in. The
  // single = of a condition becomes == in the script.
  EXPECT_EQ(gen.QryIndicatorData("=", info), 1);
  EXPECT_EQ(info.strCallFormat, " (%s==%s);");
  // The word old must vanish: the suggestion lists are replaced by the call. The test empties
  // lines and operands itself before it compares them again.
  Texts lines, operands, operators, l1{"old"}, l2;
  EXPECT_EQ(gen.GetIndicatorOperateData("MACD 平滑异同移动平均线", {12, 26, 9}, lines, operands, operators, l1, l2),
            "MACD 平滑异同移动平均线(12,26,9)");
  EXPECT_EQ(lines, (Texts{"DIF", "DEA", "MACD"}));
  // What may stand on the right is the indicator's own lines followed by the operands stored in
  // its row, here the 0.
  EXPECT_EQ(operands, (Texts{"DIF", "DEA", "MACD", "0"}));
  EXPECT_EQ(operators, (Texts{"上穿", "下穿", ">=", "<=", "=", ">", "<", "向上", "向下"}));
  EXPECT_EQ(l1, (Texts{"DIF上穿DEA", "MACD>0"}));
  EXPECT_EQ(l2, (Texts{"DIF下穿DEA"}));
  // A main-chart indicator: the prices after its lines; no-break spaces read as blanks.
  lines.clear();
  operands.clear();
  gen.GetIndicatorOperateData("MA 均线", {5, 10}, lines, operands, operators, l1, l2);
  EXPECT_EQ(lines, (Texts{"MA1", "MA2", "现价", "收盘价", "最高价", "最低价", "开盘价"}));
  operands.clear();
  gen.GetIndicatorOperateData("KDJ 随机指标", {9, 3, 3}, lines, operands, operators, l1, l2);
  EXPECT_EQ(operands.back(), "50");
  // The list is split at | and the no-break space then reads as a blank, so 20 and 80 stay
  // together as one operand.
  EXPECT_EQ(operands[operands.size() - 2], "20 80");
  // Without parameters the brackets are still written, since a call text is recognised by them.
  EXPECT_EQ(gen.GetIndicatorOperateData("VOL 成交量", {}, lines, operands, operators, l1, l2), "VOL 成交量()");
  // Missing: no call text, the log names it.
  EXPECT_EQ(gen.GetIndicatorOperateData("无此指标", {1}, lines, operands, operators, l1, l2), "");
  EXPECT_NE(Log().find("<AUTO_CREAT_INDICATOR::AutoCreatIndicator::QryIndicatorData>:读取FunCall数据库没有'无此指标'记录"),
            std::string::npos)
      << Log();
  // The name is looked up in the catalogue, so text of the right shape alone is not enough.
  EXPECT_TRUE(gen.IsIndicatorCall("MA 均线(5,10)"));
  EXPECT_FALSE(gen.IsIndicatorCall("无此指标(1)"));
  EXPECT_FALSE(gen.IsIndicatorCall(""));
}

TEST_F(GeneratorExpressions, AClosedCatalogueGivesNoCallText) {
  // Taken away before the generator is built, so its catalogue cannot be opened.
  fs::remove(install / "system/formula/lib/formula.db");
  AutoCreatIndicator gen("u1");
  IndicatorCallInfo info;
  // The result -1 tells a catalogue that is not open from a successful lookup, which gives 1.
  EXPECT_EQ(gen.QryIndicatorData("MA 均线", info), -1);
  EXPECT_EQ(gen.QryIndicatorData("向上", info), 1) << "an operator never touches the catalogue";
  // TurnUp has one place to fill; the 2 is a fixed part of the format.
  EXPECT_EQ(info.strCallFormat, "TurnUp(%s,2);");
  Texts lines, operands, operators, l1, l2;
  EXPECT_EQ(gen.GetIndicatorOperateData("MA 均线", {5}, lines, operands, operators, l1, l2), "");
  // The method gives up before it fills the operator list, though those texts do not depend on the
  // catalogue.
  EXPECT_TRUE(operators.empty());
}

TEST_F(GeneratorExpressions, DeclarationsParamsAndCall) {
  AutoCreatIndicator gen("u1");
  Texts declarations, calls;
  std::string params;
  // The number given as text is appended to every variable name, so several indicators can share
  // one script without clashing. Each line gets a plain variable for the call's output and a
  // series for looking back over bars.
  gen.MakeIndicatorDeclaration("MACD 平滑异同移动平均线(12,26,9)", "1", 1, declarations, params, calls);
  EXPECT_EQ(declarations, (Texts{"Numeric DIF1;", "NumericSeries DIF1Series;", "Numeric DEA1;",
                                 "NumericSeries DEA1Series;", "Numeric MACD1;", "NumericSeries MACD1Series;"}));
  // A parameter's name is built from function name, number, underscore and catalogue name, with
  // the value from the call text as its default: MACD, 1, SHORT and 12 give MACD1_SHORT(12).
  EXPECT_EQ(params, "Numeric MACD1_SHORT(12);\r\nNumeric MACD1_LONG(26);\r\nNumeric MACD1_M(9);\r\n");
  // The call writes the plain variables first and the assignments then copy them into the series.
  // The other way round the series would take the values from before the call.
  EXPECT_EQ(calls, Texts{"MACD(MACD1_SHORT,MACD1_LONG,MACD1_M,DIF1,DEA1,MACD1);\r\n"
                         "DIF1Series=DIF1;\r\nDEA1Series=DEA1;\r\nMACD1Series=MACD1;\r\n\r\n\r\n"});
  EXPECT_EQ(gen.IndicatorNameMap().at("MACD 平滑异同移动平均线(12,26,9)"), "MACD 平滑异同移动平均线|12,26,9");
  // The main chart's prices get no variables and map to the price series.
  declarations.clear();
  calls.clear();
  params.clear();
  gen.MakeIndicatorDeclaration("MA 均线(5,10)", "2", 2, declarations, params, calls);
  // Two lines with two variables each make four; the five prices of the main chart add none.
  EXPECT_EQ(declarations.size(), 4u);
  EXPECT_EQ(params, "Numeric MA2_N1(5);\r\nNumeric MA2_N2(10);\r\n");
  const auto& lineMap = gen.LineMap("MA 均线(5,10)");
  // 现价 and 收盘价 both map to Close. They differ later in the bar index, when a condition is written.
  EXPECT_EQ(lineMap.at("现价"), "Close");
  EXPECT_EQ(lineMap.at("收盘价"), "Close");
  EXPECT_EQ(lineMap.at("最高价"), "High");
  EXPECT_EQ(lineMap.at("最低价"), "Low");
  EXPECT_EQ(lineMap.at("开盘价"), "Open");
  // The name is the line MA1 followed by the number 2 and Series, not a line called MA12.
  EXPECT_EQ(lineMap.at("MA1"), "MA12Series");
  // No values: no Params lines, the call with the outputs alone.
  calls.clear();
  params.clear();
  // This call format has a single %s, which takes the outputs because there are no parameters.
  gen.MakeIndicatorDeclaration("VOL 成交量()", "3", 3, declarations, params, calls);
  EXPECT_EQ(params, "");
  EXPECT_EQ(calls, Texts{"VOL(VOLUME3);\r\nVOLUME3Series=VOLUME3;\r\n\r\n\r\n"});
}

TEST_F(GeneratorExpressions, ConditionVariables) {
  AutoCreatIndicator gen("u1");
  Texts declarations, calls;
  std::string params;
  // The declarations must come first: they fill the line maps through which MakeConditionExpr
  // turns DIF into DIF1Series.
  gen.MakeIndicatorDeclaration("MACD 平滑异同移动平均线(12,26,9)", "1", 1, declarations, params, calls);
  gen.MakeIndicatorDeclaration("MA 均线(5,10)", "2", 2, declarations, params, calls);
  gen.MakeIndicatorDeclaration("KDJ 随机指标(9,3,3)", "3", 3, declarations, params, calls);
  // Three variable numbers are taken by the declarations' caller; the conditions go on from there.
  for (int i = 0; i < 3; ++i) gen.NextVarIndex();
  // With usePreBar 0 the expressions read the current bar, index [0]. With nVar1 at 1 each
  // condition also gets a Commentary line for debugging.
  gen.Options().usePreBar = 0;
  gen.Options().nVar1 = 1;
  Texts decl, conditions, names;
  // The 3 and 4 at the end of the texts are condition numbers and do not name the variables. Those
  // come from the variable counter, which stands at 3, so option4 and option5 follow.
  gen.MakeConditionExpr({"DIF#上穿#DEA#3", "MACD#>#0#4"}, "MACD 平滑异同移动平均线(12,26,9)", "//开多条件", decl,
                        conditions, names);
  EXPECT_EQ(names, (Texts{"option4", "option5"}));
  EXPECT_EQ(decl, (Texts{"Bool option4;", "Bool option5;"}));
  // The blank after option5= belongs to the format of the comparison, while CrossOver has none.
  // The Commentary text is the kind without its slashes, followed by the condition with the #
  // signs taken out.
  EXPECT_EQ(conditions, (Texts{"option4=CrossOver(DIF1Series[0],DEA1Series[0]);",
                               "Commentary(\"开多条件 DIF上穿DEA=\"+Text(option4));",
                               "option5= (MACD1Series[0]>0);", "Commentary(\"开多条件 MACD>0=\"+Text(option5));"}));
  // The closed bar: [1], but the latest price always [0].
  gen.Options().usePreBar = 1;
  gen.Options().nVar1 = 0;
  conditions.clear();
  // Each condition takes two places in the list and one variable number. These three fill places 0
  // to 5 and use option6 to option8, so the next call begins at place 6 with option9.
  gen.MakeConditionExpr({"DIF#上穿#DEA#5", "现价#>#MA1#6", "MA1#<#收盘价#7"}, "MACD 平滑异同移动平均线(12,26,9)",
                        "//平多条件", decl, conditions, names);
  gen.MakeConditionExpr({"现价#>#MA1#6", "MA1#<#收盘价#7"}, "MA 均线(5,10)", "//平多条件", decl, conditions, names);
  EXPECT_EQ(conditions[0], "option6=CrossOver(DIF1Series[1],DEA1Series[1]);");
  EXPECT_EQ(conditions[1], "") << "no debug line, its place kept";
  // 现价 is read at [0] even in closed-bar mode, while MA1 beside it moves back to [1].
  EXPECT_EQ(conditions[6], "option9= (Close[0]>MA12Series[1]);");
  // 收盘价 is the same Close series but follows the mode, hence [1].
  EXPECT_EQ(conditions[8], "option10= (MA12Series[1]<Close[1]);");
  // 向上 has no right operand.
  conditions.clear();
  gen.Options().usePreBar = 0;
  gen.MakeConditionExpr({"K#向上#8"}, "KDJ 随机指标(9,3,3)", "//开空条件", decl, conditions, names);
  EXPECT_EQ(conditions[0], "option11=TurnUp(K3Series[0],2);");
  // A right operand that is neither a line nor a number never becomes script text.
  conditions.clear();
  gen.MakeConditionExpr({"K#>#abc);Buy(1#9"}, "KDJ 随机指标(9,3,3)", "//开空条件", decl, conditions, names);
  // The variable number is used up and the line keeps its place, but nothing of the refused
  // operand is written after the equals sign.
  EXPECT_EQ(conditions[0], "option12=");
  EXPECT_NE(Log().find("右操作数无效"), std::string::npos);
  // The result is an empty text when the operand is acceptable, and otherwise a message that
  // quotes it. Accepted are a line of the given list or one plain number, with sign and decimals
  // allowed.
  EXPECT_EQ(RightOperandProblem("80", {"K", "D"}), "");
  EXPECT_EQ(RightOperandProblem("-1.5", {"K", "D"}), "");
  EXPECT_EQ(RightOperandProblem("D", {"K", "D"}), "");
  EXPECT_NE(RightOperandProblem("abc", {"K", "D"}).find("abc"), std::string::npos);
  // Two numbers joined by | are not one number, and an empty operand is refused as well.
  EXPECT_NE(RightOperandProblem("1|2", {"K", "D"}), "");
  EXPECT_NE(RightOperandProblem("", {"K", "D"}), "");
}

TEST(GeneratorFilterStop, TimeFilters) {
  suitetest::TempInstallDir install;
  AutoCreatIndicator gen("u1");
  // With no entries there is nothing to write, and the result is false.
  EXPECT_FALSE(gen.MakeFilterTime());
  gen.TimeFilters() = {"[不交易时段]09:00:00至09:30:00", "[清仓时间]14:55:00至15:00:00"};
  EXPECT_TRUE(gen.MakeFilterTime());
  // FilterTime is written with at least three periods. One real period is therefore filled up with
  // two pairs of 00:00:00, which makes four such texts. The line ends without a statement, because
  // it guards the block that follows.
  EXPECT_EQ(gen.NoTradeText(),
            "if(!FilterTime(\"不交易时段\",\"09:00:00\",\"09:30:00\",\"00:00:00\",\"00:00:00\",\"00:00:00\","
            "\"00:00:00\"))\r\n");
  // The entry says 清仓时间 but the script text says 清仓时段. This is a whole statement, with no
  // negation, that closes the positions inside the period.
  EXPECT_EQ(gen.ClearPositionText(),
            "//清仓条件\r\nif(FilterTime(\"清仓时段\",\"14:55:00\",\"15:00:00\",\"00:00:00\",\"00:00:00\","
            "\"00:00:00\",\"00:00:00\"))  ClearAllPosition();\r\n");
  // Only clear-position times: no FilterTime line for the blocks.
  gen.TimeFilters() = {"[清仓时间]14:55:00至15:00:00"};
  // Each run builds both texts anew, so the no-trade line from the earlier entries must be gone.
  gen.MakeFilterTime();
  EXPECT_EQ(gen.NoTradeText(), "");
  EXPECT_NE(gen.ClearPositionText(), "");
  // Three no-trade periods: no padding; four: all written.
  gen.TimeFilters() = {"[不交易时段]09:00:00至09:01:00", "[不交易时段]10:00:00至10:01:00",
                       "[不交易时段]11:00:00至11:01:00"};
  gen.MakeFilterTime();
  EXPECT_EQ(gen.NoTradeText().find("00:00:00"), std::string::npos);
  EXPECT_EQ(gen.ClearPositionText(), "");
  gen.TimeFilters().push_back("[不交易时段]13:00:00至13:01:00");
  gen.MakeFilterTime();
  // The fourth period is the last argument pair, directly before the closing brackets, so three is
  // the least number of periods and not a limit.
  EXPECT_NE(gen.NoTradeText().find("\"13:00:00\",\"13:01:00\"))"), std::string::npos);
  // Entries that do not parse are left out, never periods of empty times.
  gen.TimeFilters() = {"[清仓时间]14:55:00", "[清仓时间]a\");Buy(至1", "[不交易时段]09:00:00至09:30:00"};
  gen.MakeFilterTime();
  EXPECT_EQ(gen.ClearPositionText(), "");
  EXPECT_NE(gen.NoTradeText(), "");
}

TEST(GeneratorFilterStop, StopRules) {
  suitetest::TempInstallDir install;
  AutoCreatIndicator gen("u1");
  gen.Options().nVar1 = 0;
  // One rule of each form: the fixed kinds go through CloseProfitLoss with a profit function, and
  // 梯级平仓 calls tijiprofit with its value 20 and step 5.
  gen.ProfitLosses() = {"固定止盈 100 跳 (按一手计算)", "梯级平仓 20 跳 (5)"};
  EXPECT_TRUE(gen.MakeProfitLoss());
  // The rules stand inside one test for an open position. Their variables are numbered from 0 in
  // list order, apart from the option counter, and each rule closes everything when it holds.
  EXPECT_EQ(gen.StopBlock(),
            "//止盈止损条件\r\nif(MarketPosition() != 0)\r\n{\r\n"
            "Bool ProfitLossOption0;\r\n"
            "ProfitLossOption0= CloseProfitLoss(\"固定止盈\",100,\"跳\",A_OnePositionProfitLoss());\r\n"
            "if(ProfitLossOption0) ClearAllPosition();\r\n"
            "Bool ProfitLossOption1;\r\n"
            "ProfitLossOption1=tijiprofit(MarketPosition(),AvgEntryPrice(),20,5);\r\n"
            "if(ProfitLossOption1) ClearAllPosition();\r\n"
            "\r\n}\r\n");
  // The basis picks the function: 按一手计算 uses the one for a single lot, 按总持仓计算 the one for the
  // whole position. The Percent form is used when the unit is % and the kind is a fixed one, so
  // 移动平仓 with 5 % still takes the plain form.
  const struct {
    const char* entry;
    const char* profit;
  } functions[] = {{"移动平仓 5 % (按一手计算)", "A_OnePositionProfitLoss()"},
                   {"移动平仓 5 % (按总持仓计算)", "A_PositionProfitLoss()"},
                   {"固定止盈 5 % (按一手计算)", "A_OnePositionProfitLossPercent()"},
                   {"固定止损 5 % (按总持仓计算)", "A_PositionProfitLossPercent()"},
                   {"固定止损 5 跳 (按总持仓计算)", "A_PositionProfitLoss()"}};
  for (const auto& f : functions) {
    gen.ProfitLosses() = {f.entry};
    gen.MakeProfitLoss();
    // The comma in front and the brackets behind make the match exact, so the plain name is not
    // found inside its Percent form.
    EXPECT_NE(gen.StopBlock().find(std::string(",") + f.profit + ");"), std::string::npos) << f.entry;
  }
  gen.Options().nVar1 = 1;
  gen.ProfitLosses() = {"固定止损 30 跳 (按一手计算)"};
  gen.MakeProfitLoss();
  // The debug text joins kind, value and unit without blanks: 固定止损, 30 and 跳 give 固定止损30跳.
  EXPECT_NE(gen.StopBlock().find("Commentary(\"固定止损30跳\"+Text(ProfitLossOption0));\r\n"), std::string::npos);
  // Entries of the wrong shape are left out; no rule left: no block.
  gen.ProfitLosses() = {"固定止损 30 跳", "梯级平仓 20 跳 (x);Buy(1)", "固定\"止损 3 跳 (按一手计算)"};
  gen.MakeProfitLoss();
  EXPECT_EQ(gen.StopBlock().find("ProfitLossOption0"), std::string::npos) << gen.StopBlock();
  gen.ProfitLosses().clear();
  EXPECT_FALSE(gen.MakeProfitLoss());
  // The text of the run before is cleared, so an emptied list leaves no old rule in the script.
  EXPECT_EQ(gen.StopBlock(), "");
}

TEST(GeneratorOptionFormula, DeclarationsConditionsAndCalls) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/stratforge.txt");
  // In these texts [$] marks the place for the number of the use, and N and M stand for the values
  // of the call. ;; separates the declarations. 坏的 contains an order call and 赋值 an assignment,
  // and neither passes as a condition.
  install.write("system/formula/lib/optionformula.json", R"({"data": [
    {"optionName": "突破", "optionVarName": "N:20|M:5",
     "optionFun": "Close[0]>HH[$]+M;", "optionUserVar": "Numeric HH[$];;Numeric LL[$]",
     "optionUserFun": "HH[$]=Highest(High[1],N);", "optionContent": "收盘价突破N日最高价M点",
     "optionDetail": "突破说明"},
    {"optionName": "坏的", "optionVarName": "N:1", "optionFun": "Buy(1);"},
    {"optionName": "赋值", "optionVarName": "N:1", "optionFun": "x=N;"},
    {"optionName": "突破", "optionVarName": "N:30|M:1", "optionFun": "Close[0]>HH[$]+M;",
     "optionUserVar": "Numeric HH[$]", "optionUserFun": "HH[$]=Highest(High[1],N);"}]})");
  AutoCreatIndicator gen("u1");
  std::string category;
  Texts names;
  gen.LoadOptionFormula(category, names);
  EXPECT_EQ(category, "条件公式");
  // Both entries named 突破 are listed, although a lookup by that name reaches just the later one.
  EXPECT_EQ(names, (Texts{"突破", "突破"})) << "the shape check left two out";
  EXPECT_NE(install.read("system/error/stratforge.txt").find("条件公式 坏的 未载入"), std::string::npos);
  std::vector<OptionParam> params;
  std::string explanation, detail;
  gen.GetOptionFormulaParam("突破", params, explanation, detail);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0].dValue, 30) << "the later formula of a name replaced the earlier";
  // The name before the bracket decides, so the values in the call need not be the defaults of the
  // file.
  EXPECT_TRUE(gen.IsOptionFormula("突破(20,5)"));
  EXPECT_FALSE(gen.IsOptionFormula("坏的(1)"));
  std::string call;
  MakeOptionCallText("突破", {{"N", 5.0}, {"M", 10.7}}, call);
  // Values are written as whole numbers with the fraction cut off and not rounded: 10.7 gives 10.
  EXPECT_EQ(call, "突破(5,10)");

  Texts declarations, calls;
  // For use 3, HH[$] becomes HH3, and N becomes 20 in the calculation. High[1] stays as it is,
  // because its index is not the $ mark.
  gen.MakeOptionDeclare("3", "突破(20,5)", declarations, calls);
  gen.MakeOptionDeclare("4", "突破(10,2)", declarations, calls);
  EXPECT_EQ(declarations, (Texts{"Numeric HH3;", "Numeric HH4;"}));
  EXPECT_EQ(calls, (Texts{"HH3=Highest(High[1],20);", "HH4=Highest(High[1],10);"}));
  // The finished expression is kept under the full call text, with M replaced by 5.
  // MakeOptionCondition finds it there, so the declarations have to be made first.
  EXPECT_EQ(gen.OptionExpressions().at("突破(20,5)"), "Close[0]>HH3+5;");
  // One call used in two kinds: two variables sharing one expression.
  gen.Options().nVar1 = 1;
  Texts decl, conditions, condNames;
  gen.MakeOptionCondition("突破(20,5)", decl, conditions, condNames);
  gen.MakeOptionCondition("突破(20,5)", decl, conditions, condNames);
  gen.MakeOptionCondition("没有(1)", decl, conditions, condNames);  // takes a number, gives nothing
  gen.MakeOptionCondition("突破(20,5)", decl, conditions, condNames);
  // option3 is missing because the unknown call used up that number, so later code must use the
  // collected names and not count from 1.
  EXPECT_EQ(condNames, (Texts{"option1", "option2", "option4"}));
  // With nVar1 at 1 each known call adds an expression and then its Commentary line, so the second
  // use starts at place 2.
  EXPECT_EQ(conditions[0], "option1=Close[0]>HH3+5;");
  EXPECT_EQ(conditions[1], "Commentary(\"突破(20,5) =\"+Text(option1));");
  EXPECT_EQ(conditions[2], "option2=Close[0]>HH3+5;");
}

TEST(GeneratorOptionFormula, TheFirstFileFormulaAndAMissingFile) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/stratforge.txt");
  // This entry has neither optionFun nor optionUserFun, so the test shows what is left of a
  // formula that brings just declarations and texts.
  install.write("system/formula/lib/optionformula.json", R"({"data": [
    {"optionName": "突破", "optionVarName": "N:20|M:5", "optionUserVar": "Numeric HH[$];;Numeric LL[$]",
     "optionContent": "突破N日M点", "optionDetail": "说明"}]})");
  AutoCreatIndicator gen("u1");
  std::string category;
  Texts names;
  gen.LoadOptionFormula(category, names);
  std::vector<OptionParam> params;
  std::string explanation, detail;
  gen.GetOptionFormulaParam("突破", params, explanation, detail);
  // The explanation shows the default values in place of the letters: 突破N日M点 with N 20 and M 5
  // reads 突破20日5点.
  EXPECT_EQ(explanation, "突破20日5点");
  EXPECT_EQ(detail, "说明");
  Texts declarations, calls;
  gen.MakeOptionDeclare("7", "突破(20,5)", declarations, calls);
  EXPECT_EQ(declarations, Texts{"Numeric HH7;"}) << "declarations stop at the first empty piece";
  // A formula without its own calculation still adds one empty entry to the calls.
  EXPECT_EQ(calls, Texts{""});
  // Without optionFun no expression is recorded for the call, not even an empty one.
  EXPECT_EQ(gen.OptionExpressions().count("突破(20,5)"), 0u);

  fs::remove(install / "system/formula/lib/optionformula.json");
  // A fresh generator, so no formulas loaded from the earlier file can hide that it is gone.
  AutoCreatIndicator none("u1");
  names.clear();
  none.LoadOptionFormula(category, names);
  // A missing file leaves the list empty and is reported in the log; the load does not throw.
  EXPECT_TRUE(names.empty());
  EXPECT_NE(install.read("system/error/stratforge.txt").find("条件公式文件无法读取"), std::string::npos);
}

}  // namespace
