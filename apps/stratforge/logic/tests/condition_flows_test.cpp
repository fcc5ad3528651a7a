// ConditionFlows: the main window's condition flows over a real generator in
// a throw-away installation (a catalogue of MACD, KDJ and an indicator
// without operand data, the store, one option formula file) and a fake of
// the panels and prompts that records what the flows asked of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "stratforge/logic/condition_flows.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::OptionParam;

namespace {

using Texts = std::vector<std::string>;

// Stands in for the window. Commands only append to a vector, overwrite the last value or bump a
// counter, and questions are answered from okAnswer, newStrategyAnswer and panelParams. A test
// sets the answers before it calls a flow and reads the records afterwards. The records pile up
// for the whole test, so an expectation on told or refreshed covers everything since the last
// clear().
struct FakeView : GeneratorConditionView {
  bool okAnswer = false;
  // Together with okAnswer being false, this default means a test that sets nothing has cancelled
  // both the question and the new-strategy dialog.
  int newStrategyAnswer = -1;
  Texts asked, told, readPaths;
  std::vector<std::pair<std::string, std::vector<IndicatorParamValue>>> shown;
  std::vector<IndicatorParamValue> panelParams;  // what GetParams reads
  Texts left, right, ops, quick1, quick2;
  int fills = 0, formulaEntered = 0, formulaLeft = 0, paramsCleared = 0, timeEdits = 0, stopEdits = 0;
  std::vector<int> refreshed;
  Texts common;
  // Wins over newStrategyAnswer when set. It lets a test change the generator while the dialog is
  // supposedly open, before the answer comes back.
  std::function<int()> onNewStrategy;

  bool AskOkCancel(const std::string& text) override { return asked.push_back(text), okAnswer; }
  void Tell(const std::string& text) override { told.push_back(text); }
  int NewStrategy() override { return onNewStrategy ? onNewStrategy() : newStrategyAnswer; }
  // The path is matched by substring, so "swing/macd.m" and "mine/macd.m" give the same parameters
  // and only readPaths tells which module was taken. A path with neither word, such as "wr.m",
  // yields no parameters.
  std::vector<std::pair<std::string, double>> ReadFormulaParams(const std::string& path) override {
    readPaths.push_back(path);
    if (path.find("macd") != std::string::npos) return {{"SHORT", 12.9}, {"LONG", 26}, {"M", 9}};
    if (path.find("kdj") != std::string::npos) return {{"N", 9}, {"M1", 3}, {"M2", 3}};
    return {};
  }
  // Keeps the shown values as the panel's content, so GetParams returns them as an unedited panel
  // would. A test plays the user's typing by overwriting panelParams after this call.
  void ShowParams(const std::string& name, const std::vector<IndicatorParamValue>& params) override {
    shown.emplace_back(name, params);
    panelParams = params;
  }
  std::vector<IndicatorParamValue> GetParams() override { return panelParams; }
  // Only counts: panelParams keeps its former values, so GetParams still returns them after a
  // clear.
  void ClearParams() override { ++paramsCleared; }
  void FillOperandLists(const Texts& l, const Texts& r, const Texts& o) override {
    ++fills;
    left = l;
    right = r;
    ops = o;
  }
  void BuildQuickSelection(const Texts& g1, const Texts& g2) override {
    quick1 = g1;
    quick2 = g2;
  }
  void EnterFormulaMode() override { ++formulaEntered; }
  void LeaveFormulaMode() override { ++formulaLeft; }
  void RefreshList(int code) override { refreshed.push_back(code); }
  void RefreshCommonIndicators(const Texts& names) override { common = names; }
  void EditTimeSettings() override { ++timeEdits; }
  void EditProfitLossEntry() override { ++stopEdits; }
};

// The whole text is the display name, which IndicatorName returns and which starts each stored
// condition. SetUp cuts the part before the first space to get the function name, here "MACD".
constexpr const char* kMacd = "MACD 平滑异同移动平均线";
constexpr const char* kKdj = "KDJ 随机指标";
// Listed in the catalogue given to the flows but never inserted into FunCall, which is what makes
// it an indicator without operand data.
constexpr const char* kNoData = "WR 威廉指标";

IndicatorFileInfo Info(const char* display, const char* path) {
  IndicatorFileInfo i;
  i.displayName = display;
  i.modulePath = path;
  return i;
}

class ConditionFlows : public ::testing::Test {
 protected:
  // Builds everything the generator reads before the generator itself, then the flows over it. A
  // failed ASSERT directly in SetUp returns at once and gtest skips the test body, so no test runs
  // with gen or flows still null.
  void SetUp() override {
    const fs::path built = suitetest::BuiltSuiteDir();
    fs::create_directories(install / "system/formula/lib");
    fs::create_directories(install / "resource/Template");
    fs::create_directories(install / "user/u1");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    ScriptDB db;
    ASSERT_TRUE(db.Open("system/formula/lib/formula.db"));
    // Writes one indicator: its FunCall row and its function record. Lines and quick selections
    // are separated by "|", parameter names by ",". The lambda has to return void because
    // ASSERT_TRUE returns without a value; a failure there leaves this row only, not SetUp.
    const auto row = [&](const char* display, const char* format, const char* lines, const char* up,
                         const char* down, const char* operands, const char* params) {
      ASSERT_TRUE(db.ExecuteDML("insert into FunCall values (0, ?, ?, ?, ?, ?, ?)",
                                {display, format, lines, up, down, operands}));
      ScriptFuncInfo f;
      f.funcname = std::string(display).substr(0, std::string(display).find(' '));
      f.displayname = display;
      f.type = 3;
      Texts names;
      Str_Split(",", params, names);
      for (const std::string& n : names) f.params.push_back({1, n});
      ASSERT_TRUE(db.InsertFuncInfo(f));
    };
    row(kMacd, "MACD(%s,%s);", "DIF|DEA|MACD", "DIF上穿DEA|MACD>0", "DIF下穿DEA", "0", "SHORT,LONG,M");
    row(kKdj, "KDJ(%s,%s);", "K|D|J", "K上穿D", "K下穿D", "50", "N,M1,M2");
    db.Close();
    // optionVarName carries the defaults, N1 = 5 and N2 = 10. The same names stand in
    // optionContent as placeholders, which the explanation text replaces with the current values.
    install.write("system/formula/lib/optionformula.json",
                  R"({"data":[{"optionName":"均线多头","optionVarName":"N1:5|N2:10","optionUserVar":"",)"
                  R"("optionUserFun":"","optionFun":"Average(Close,N1)[0] > Average(Close,N2)[0];",)"
                  R"("optionContent":"N1日均线在N2日均线之上","optionDetail":"短均线在长均线上方。"}]})");
    // The user's database goes into user/u1, which has to match the "u1" the generator is
    // constructed with below.
    fs::copy_file(built / "resource/Template/userformula.db", install / "resource/Template/userformula.db");
    fs::copy_file(built / "resource/Template/AutoFormula.db", install / "user/u1/AutoFormula.db");
    File_SetLogFilePath("system/error/stratforge.txt");
    // The clock moves on one second per call, so two readings are never equal and the results do
    // not depend on the real time.
    gen = std::make_unique<AutoCreatIndicator>("u1", [this] { return ++now; });
    std::string category;
    Texts formulas;
    // Loading comes before any test picks "条件公式|均线多头"; the assertion after it stops the run if the
    // JSON above was not read as exactly one formula.
    gen->LoadOptionFormula(category, formulas);
    ASSERT_EQ(formulas, Texts{"均线多头"});
    // With a current strategy name the flows skip the new-strategy question. The test of that
    // question sets the name back to empty.
    gen->SetCurrentName("甲");
    flows = std::make_unique<GeneratorConditionFlows>(*gen, view);
    IndicatorEntry trend{1, "趋势指标（主图）", {Info("MA 均线", "ma.m")}};
    // MACD stands both here and in the third category, under different module paths, so a test can
    // see from the path which category a choice ended in.
    IndicatorEntry swing{2, "摆动指标", {Info(kKdj, "swing/kdj.m"), Info(kMacd, "swing/macd.m"), Info(kNoData, "wr.m")}};
    IndicatorEntry mine{5, "自编的策略", {Info(kMacd, "mine/macd.m")}};
    flows->SetCatalogue({trend, swing, mine});
  }
  // Reads the generator's own list, not what the view was told. The kinds run 0 开多, 1 平多, 2 开空, 3
  // 平空, which is not the order of the refresh codes: kind 1 reloads with code 4 and kind 2 with
  // code 3.
  Texts Keys(int kind) {
    Texts keys;
    gen->GetConditionList(AUTO_CREAT_INDICATOR::kConditionKinds[kind], keys);
    return keys;
  }
  // The order of these members matters, since they are destroyed from the bottom up: flows goes
  // before the view and gen it was built over, gen before the now its clock reads, and the
  // installation last.
  suitetest::TempInstallDir install;
  std::int64_t now = 1700000000;
  std::unique_ptr<AutoCreatIndicator> gen;
  FakeView view;
  std::unique_ptr<GeneratorConditionFlows> flows;
};

TEST_F(ConditionFlows, AnIndicatorWithoutAStrategyAsksFirst) {
  gen->SetCurrentName("");
  // Cancel: nothing changes and the click is refused, so the tree takes it again.
  for (int round = 0; round < 2; ++round) {
    // The second round shows that a refusal is not remembered: the same click asks again, so the
    // count of questions grows with each round.
    EXPECT_EQ(flows->SelectIndicator(std::string("摆动指标|") + kMacd), -1);
    ASSERT_EQ(view.asked.size(), round + 1u);
    EXPECT_EQ(view.asked.back(), "当前没有打开策略，是否要新建？");
  }
  EXPECT_TRUE(view.shown.empty());
  EXPECT_EQ(view.fills, 0);
  EXPECT_EQ(flows->IndicatorName(), "");
  // OK, then the new-strategy dialog cancelled.
  view.okAnswer = true;
  // newStrategyAnswer is still -1, so OK on the question alone is not enough; the selection is
  // refused just as on Cancel.
  EXPECT_EQ(flows->SelectIndicator(std::string("摆动指标|") + kMacd), -1);
  EXPECT_TRUE(view.shown.empty());
  // OK and a strategy made: the indicator is taken.
  view.onNewStrategy = [this] { return gen->SetCurrentName("乙"), 0; };
  // The hook names the strategy 乙 and returns 0, which is what lets the selection go through to
  // the panels.
  EXPECT_EQ(flows->SelectIndicator(std::string("摆动指标|") + kMacd), 0);
  EXPECT_EQ(flows->IndicatorName(), kMacd);
  // A text without "|" is no indicator.
  EXPECT_EQ(flows->SelectIndicator(kMacd), 0);
  // Two cancelled rounds, one OK with the dialog cancelled and one OK with a strategy made give
  // four questions; the text without a bar added none and still returned 0.
  EXPECT_EQ(view.asked.size(), 4u);
}

TEST_F(ConditionFlows, ChoosingAnIndicatorFillsThePanels) {
  // 常用指标 is not among the categories passed to SetCatalogue, so the flows search them in order:
  // the first has no MACD, the second has it, and the third is not reached.
  EXPECT_EQ(flows->SelectIndicator(std::string("常用指标|") + kMacd), 0);
  EXPECT_TRUE(view.asked.empty());
  // The first category that holds it wins; the ones before show an empty panel.
  EXPECT_EQ(view.readPaths, Texts{"swing/macd.m"});
  // One call per category tried: an empty panel for the first, then MACD's values from the second.
  ASSERT_EQ(view.shown.size(), 2u);
  EXPECT_TRUE(view.shown[0].second.empty());
  EXPECT_EQ(view.shown[1].first, kMacd);
  EXPECT_EQ(view.shown[1].second,
            (std::vector<IndicatorParamValue>{{"SHORT", 12}, {"LONG", 26}, {"M", 9}}));  // 12.9 truncated
  EXPECT_EQ(view.left, (Texts{"DIF", "DEA", "MACD"}));
  // The right box offers the indicator's lines followed by the operands column of its row, here
  // the single "0".
  EXPECT_EQ(view.right, (Texts{"DIF", "DEA", "MACD", "0"}));
  EXPECT_EQ(view.ops.size(), 9u);
  EXPECT_EQ(view.quick1, (Texts{"DIF上穿DEA", "MACD>0"}));
  EXPECT_EQ(view.quick2, Texts{"DIF下穿DEA"});
  // Leaving formula mode is asked for on an ordinary indicator even though the mode was never
  // entered, so the view has to accept the call in either state.
  EXPECT_EQ(view.formulaLeft, 1);
  EXPECT_TRUE(view.told.empty());
  // Its own category only: the later category's module is never read.
  view.readPaths.clear();
  // A known category is taken as it is, without the search, although the swing category stands
  // earlier and holds MACD too.
  flows->SelectIndicator(std::string("自编的策略|") + kMacd);
  EXPECT_EQ(view.readPaths, Texts{"mine/macd.m"});
}

TEST_F(ConditionFlows, AnIndicatorWithoutOperandDataIsReported) {
  flows->SelectIndicator(std::string("摆动指标|") + kNoData);
  EXPECT_EQ(view.told, Texts{"此指标无操作数据。"});
  EXPECT_TRUE(view.left.empty() && view.right.empty());
  // Adding from the empty boxes: both operands empty, nothing added.
  view.told.clear();
  // The add looks the operand data up again, so the first message comes back, and then two empty
  // operands count as equal.
  flows->AddCondition(0, {"", "", "", true});
  EXPECT_EQ(view.told, (Texts{"此指标无操作数据。", "条件1和条件2不能重复。"}));
  EXPECT_TRUE(Keys(0).empty());
}

TEST_F(ConditionFlows, OperandConditions) {
  flows->SelectIndicator(std::string("摆动指标|") + kMacd);
  view.panelParams = {{"SHORT", 12}, {"LONG", 26}, {"M", 9}};
  // A stored condition reads display name, parameter values in brackets, a colon, then left
  // operand, operator and right operand joined without spaces.
  flows->AddCondition(0, {"DIF", "上穿", "DEA", true});
  EXPECT_EQ(Keys(0), Texts{"MACD 平滑异同移动平均线(12,26,9):DIF上穿DEA"});
  EXPECT_EQ(view.refreshed, std::vector<int>{2});
  EXPECT_EQ(view.common, Texts{kMacd});
  // Equal operands, and a right operand of letters: refused with their messages.
  flows->AddCondition(0, {"DIF", ">", "DIF", true});
  // "abc" is neither one of the indicator's lines nor a number, and the message quotes it.
  flows->AddCondition(0, {"DIF", ">", "abc", true});
  ASSERT_EQ(view.told.size(), 2u);
  EXPECT_EQ(view.told[0], "条件1和条件2不能重复。");
  EXPECT_NE(view.told[1].find("abc"), std::string::npos);
  EXPECT_EQ(Keys(0).size(), 1u);
  // The values the panel holds at the click make the call; a number is a right operand.
  view.panelParams = {{"SHORT", 5}, {"LONG", 20}, {"M", 9}};
  // The parameters are read from the panel at each add, so the entry made with 12,26,9 stays as it
  // was while this one carries 5,20,9.
  flows->AddCondition(2, {"MACD", ">", "0.5", true});
  EXPECT_EQ(Keys(2), Texts{"MACD 平滑异同移动平均线(5,20,9):MACD>0.5"});
  EXPECT_EQ(view.refreshed.back(), 3);  // 开空条件
  // 向上 / 向下: left operand and operator only, whatever the right box held.
  flows->SelectIndicator(std::string("摆动指标|") + kKdj);
  // The false flag goes with a one-sided operator. "D" is passed all the same and must not show up
  // in the stored text.
  flows->AddCondition(3, {"K", "向上", "D", false});
  EXPECT_EQ(Keys(3), Texts{"KDJ 随机指标(9,3,3):K向上"});
  EXPECT_EQ(view.refreshed.back(), 5);
  // MACD was added to two lists but appears once among the common indicators.
  EXPECT_EQ(view.common, (Texts{kKdj, kMacd}));
  EXPECT_FALSE(gen->Compiled());
}

TEST_F(ConditionFlows, AddingWithoutAnIndicatorDoesNothing) {
  flows->AddCondition(0, {"DIF", "上穿", "DEA", true});
  const std::vector<std::string> quick[2] = {{"DIF上穿DEA"}, {}};
  // Without a selected indicator both ways of adding end silently, with neither a message nor a
  // reload, unlike an indicator that lacks operand data.
  flows->AddQuickConditions(0, quick);
  EXPECT_TRUE(Keys(0).empty());
  EXPECT_TRUE(view.told.empty());
  EXPECT_TRUE(view.refreshed.empty());
}

TEST_F(ConditionFlows, QuickConditionsTakeTheirGroup) {
  flows->SelectIndicator(std::string("摆动指标|") + kMacd);
  // Both groups are handed over on each call and the kind picks one: 开多 (0) and 平空 (3) take the
  // first, 平多 (1) and 开空 (2) the second.
  const std::vector<std::string> quick[2] = {{"DIF上穿DEA"}, {"DIF下穿DEA"}};
  flows->AddQuickConditions(0, quick);
  flows->AddQuickConditions(0, quick);  // the same twice: one entry
  EXPECT_EQ(Keys(0), Texts{"MACD 平滑异同移动平均线(12,26,9):DIF上穿DEA"});
  const struct {
    int kind;
    const char* text;
    int code;
  } groups[] = {{1, "DIF下穿DEA", 4}, {2, "DIF下穿DEA", 3}, {3, "DIF上穿DEA", 5}};
  for (const auto& g : groups) {
    flows->AddQuickConditions(g.kind, quick);
    EXPECT_EQ(Keys(g.kind), Texts{std::string("MACD 平滑异同移动平均线(12,26,9):") + g.text}) << g.kind;
    EXPECT_EQ(view.refreshed.back(), g.code) << g.kind;
  }
}

TEST_F(ConditionFlows, RemovingAndEmptyingLists) {
  flows->SelectIndicator(std::string("摆动指标|") + kMacd);
  const std::vector<std::string> quick[2] = {{"DIF上穿DEA"}, {"DIF下穿DEA"}};
  // Leaves one condition in each list: 上穿 in kinds 0 and 3, 下穿 in kinds 1 and 2. The deletions
  // below depend on which list holds which.
  for (int kind = 0; kind < 4; ++kind) flows->AddQuickConditions(kind, quick);
  gen->TimeFilters() = {"[不交易时段]00:00:00至09:30:00", "[清仓时间]14:55:00至15:00:00"};
  gen->ProfitLosses() = {"固定止盈 10 跳 (按一手计算)", "a|b 1 跳 (按一手计算)"};
  // Drops the codes of the four adds, so the sequences checked below hold only clears and
  // removals.
  view.refreshed.clear();
  // 删除所有 on 开多条件: only the open-long conditions.
  flows->ClearConditionList("开多条件");
  EXPECT_TRUE(Keys(0).empty());
  for (int kind = 1; kind < 4; ++kind) EXPECT_EQ(Keys(kind).size(), 1u) << kind;
  flows->ClearConditionList("时间设置");
  EXPECT_TRUE(gen->TimeFilters().empty());
  EXPECT_EQ(gen->ProfitLosses().size(), 2u);
  EXPECT_EQ(view.refreshed, (std::vector<int>{16, 14}));
  // Removing one entry; an entry text holding "|" stays whole.
  flows->DeleteConditionItem("a|b 1 跳 (按一手计算)|止盈止损设置");
  // The list name is what follows the last bar. Cutting at the first one would look for "a" and
  // leave the entry in place.
  EXPECT_EQ(gen->ProfitLosses(), Texts{"固定止盈 10 跳 (按一手计算)"});
  flows->DeleteConditionItem("MACD 平滑异同移动平均线(12,26,9):DIF下穿DEA|平多条件");
  EXPECT_TRUE(Keys(1).empty());
  // A text no longer there: nothing changes, the list is still reloaded.
  flows->DeleteConditionItem("MACD 平滑异同移动平均线(12,26,9):DIF上穿DEA|开空条件");
  flows->DeleteConditionItem("gone|平空条件");
  EXPECT_EQ(Keys(2).size(), 1u);
  EXPECT_EQ(Keys(3).size(), 1u);
  // 16 and 14 come from the two clears, 7 and 10 from the removals that matched, 9 and 11 from the
  // two that found nothing.
  EXPECT_EQ(view.refreshed, (std::vector<int>{16, 14, 7, 10, 9, 11}));
  // Unknown names: nothing, no reload.
  flows->ClearConditionList("别的");
  flows->ClearConditionList("");
  flows->DeleteConditionItem("x|别的");
  flows->DeleteConditionItem("no bar");
  EXPECT_EQ(view.refreshed.size(), 6u);
  // 2031 runs the edit of its list only.
  flows->EditList("时间设置");
  flows->EditList("止盈止损设置");
  flows->EditList("开多条件");
  flows->EditList("");
  EXPECT_EQ(view.timeEdits, 1);
  EXPECT_EQ(view.stopEdits, 1);
}

TEST_F(ConditionFlows, OptionFormulas) {
  flows->SelectIndicator(std::string("摆动指标|") + kMacd);
  // The 条件公式 category leads to formula mode instead of the indicator panels; MACD stays selected
  // underneath.
  EXPECT_EQ(flows->SelectIndicator("条件公式|均线多头"), 0);
  EXPECT_TRUE(flows->FormulaMode());
  EXPECT_EQ(view.formulaEntered, 1);
  EXPECT_EQ(view.paramsCleared, 1);
  EXPECT_EQ(flows->IndicatorName(), kMacd) << "the indicator stays current";
  ASSERT_EQ(flows->OptionParams().size(), 2u);
  EXPECT_EQ(flows->GetOptionDetail(), "短均线在长均线上方。");
  // A parameter change refills the explanation; an unknown name changes no value.
  EXPECT_EQ(flows->SetOptionParam({"N2", 30}, "均线多头"), "5日均线在30日均线之上");
  EXPECT_EQ(flows->SetOptionParam({"X", 1}, "均线多头"), "5日均线在30日均线之上");
  // 1007-1010 add the formula; twice gives one entry.
  flows->AddCondition(2, {"DIF", "上穿", "DEA", true});
  flows->AddCondition(2, {});
  EXPECT_EQ(Keys(2), Texts{"均线多头(5,30)"});
  EXPECT_EQ(view.refreshed, (std::vector<int>{3, 3}));
  // An ordinary indicator leaves formula mode.
  flows->SelectIndicator(std::string("摆动指标|") + kKdj);
  EXPECT_FALSE(flows->FormulaMode());
  flows->AddCondition(0, {"K", "上穿", "D", true});
  EXPECT_EQ(Keys(0), Texts{"KDJ 随机指标(9,3,3):K上穿D"});
}

TEST_F(ConditionFlows, ListCodes) {
  // -1 means none. The short names 时间 and 止盈止损 have a list number but no codes, the 设置 names have
  // codes but no number, and the four condition lists have both. A clear code is the remove code
  // plus 8, as in 9 and 17 for 开空条件.
  const struct {
    const char* name;
    int kind, remove, clear;
  } names[] = {{"时间", 0, -1, -1},        {"止盈止损", 1, -1, -1},     {"开多条件", 2, 8, 16},
               {"开空条件", 3, 9, 17},     {"平多条件", 4, 10, 18},     {"平空条件", 5, 11, 19},
               {"时间设置", -1, 6, 14},    {"止盈止损设置", -1, 7, 15}, {"", -1, -1, -1}};
  for (const auto& n : names) {
    EXPECT_EQ(ListKindFromName(n.name), n.kind) << n.name;
    EXPECT_EQ(Generator_RemoveRefreshCode(n.name), n.remove) << n.name;
    EXPECT_EQ(Generator_ClearRefreshCode(n.name), n.clear) << n.name;
  }
  // Indexed by refresh code. 0 to 5 are the lists themselves, 6 to 11 the removals and 14 to 19
  // the clears in the same list order, so 3, 9 and 17 all give list 3. 13, the code sent after a
  // stop rule is edited, gives list 1; 12 and 20 belong to no list.
  const int lists[21] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, -1, 1, 0, 1, 2, 3, 4, 5, -1};
  for (int code = 0; code <= 20; ++code) EXPECT_EQ(Generator_ListOfRefreshCode(code), lists[code]) << code;
  EXPECT_EQ(Generator_ListOfRefreshCode(-1), -1);
}

}  // namespace
