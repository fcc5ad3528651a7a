// The running strategies of the note list over a recording strategy host and
// recording strategy windows: keys, model indexes and their renumbering, the
// run panels, "PolicySort.json" and the parameter commands with their
// property file.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/jsonconfig.h"
#include "notelist/note_rows.h"
#include "notelist/running_strategies.h"
#include "strategy_fakes.h"
#include "testing/suite_test.h"

namespace {

using notetest::Model;

// Fixture that ties one RunningStrategies to a recording host, recording windows and a temporary
// install directory. Host, windows and panels write into one shared journal, so a test can check
// the order of calls across them, such as a panel closing before its model is deleted. Tests
// usually start with Run, take table rows from Rows, pass them to the registry as the user's
// clicks would, and then read the journal, the prompt and the files.
class RunningStrategiesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order before this body runs, so the host, windows and prompt
  // handed over here already exist.
  RunningStrategiesTest() {
    RunningStrategyServices s;
    s.host = host;
    s.windows = windows;
    s.prompt = prompt.Prompt();
    // A relative name; Property and install.write reach the same file under the install directory.
    s.propertyFile = [](const std::string& name) { return "formula/" + name + ".json"; };
    s.configModified = [this](const std::string& name) { modified.push_back(name); };
    s.policySortPath = install / "user/demo/PolicySort.json";
    strategies = std::make_unique<RunningStrategies>(std::move(s));
  }

  // The host runs these models and the registry knows them, in this order.
  void Run(const std::vector<AutoTradeParam>& models) {
    // The host's list and the registry grow together, so a model's place in the host's vector
    // matches the index the registry gives it: three models get 0, 1 and 2.
    for (const AutoTradeParam& m : models) {
      host->models.push_back(m);
      strategies->AddRunningStrategy(m);
    }
  }
  // The "策略运行" rows as the note list shows the host's models.
  NoteRowTable Rows() {
    // Row 0 holds the titles, so model i stands in row i + 1 and three models make four rows. The
    // rows are a snapshot and keep their old text after the host changes.
    NoteListSources sources;
    sources.models = [this](std::vector<AutoTradeParam>& out) { out = host->models; };
    NoteRows rows(sources);
    rows.BuildLeftRows(kNoteTabPolicy);
    return rows.Left();
  }
  Json::Value PolicySort() const {
    Json::Value v;
    // A file that can't be read fails the test here, but the test goes on with a null value.
    EXPECT_TRUE(Json_ReadFile(install / "user/demo/PolicySort.json", v));
    return v;
  }
  Json::Value Property(const std::string& name) const {
    Json::Value v;
    EXPECT_TRUE(Json_ReadFile(install / ("formula/" + name + ".json"), v));
    return v;
  }
  // Position of the first exact match in the journal, or npos when there is none. As npos is
  // larger than any position, At(x) < At(y) fails when x is missing but passes when y is missing,
  // so y has to be checked for npos first.
  std::size_t At(const std::string& entry) const {
    const auto it = std::find(journal->begin(), journal->end(), entry);
    return it == journal->end() ? std::string::npos : static_cast<std::size_t>(it - journal->begin());
  }

  // Destruction runs from the last member up: strategies goes before the prompt, whose address its
  // prompt callback holds, and before the journal that closing panels write to.
  suitetest::TempInstallDir install;
  notetest::Journal journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<notetest::RecordingHost> host = std::make_shared<notetest::RecordingHost>(journal);
  std::shared_ptr<notetest::RecordingWindows> windows = std::make_shared<notetest::RecordingWindows>(journal);
  notetest::RecordingPrompt prompt;
  std::vector<std::string> modified;
  std::unique_ptr<RunningStrategies> strategies;
};

// The key is the policy name, the code and the period text joined by underscores, so the text
// built from a model and the text in a table row must agree exactly for a row to find its model.
TEST(RunningStrategies, KeysJoinStrategyCodeAndPeriodText) {
  struct Case {
    int cycle, unit;
    const char* period;
  };
  // The last case has a unit of 7, which is none of 1, 60, 3600 or 86400, and is expected to read
  // as days.
  for (const Case& c : {Case{5, 60, "5 分钟"}, Case{30, 1, "30 秒"}, Case{2, 3600, "2 小时"}, Case{1, 86400, "1 日"},
                        Case{3, 7, "3 日"}}) {
    EXPECT_EQ(RunningStrategies::PeriodText(c.cycle, c.unit), c.period);
    EXPECT_EQ(RunningStrategies::KeyOf(Model("A", "IF2409", c.cycle, c.unit)), std::string("A_IF2409_") + c.period);
  }
  // 18 cells are the least KeyOfRow accepts here; with one removed it gives no key, although the
  // three cells it joins (1, 2 and 5) are still there.
  std::vector<std::string> row(18, "x");
  row[1] = "A";
  row[2] = "IF2409";
  row[5] = "5 分钟";
  EXPECT_EQ(RunningStrategies::KeyOfRow(row), "A_IF2409_5 分钟");
  row.pop_back();
  EXPECT_FALSE(RunningStrategies::KeyOfRow(row));
}

TEST_F(RunningStrategiesTest, ALoadedStrategyTakesTheNextIndexAndALineOfThePolicyFile) {
  // The second value of the result is the host's answer: the new model's index when it is not
  // negative, a refusal when it is.
  windows->onAutoTrade = [] { return AutoTradeResult{Model("A", "IF2409"), 0}; };
  ASSERT_TRUE(strategies->SmartLoad());
  EXPECT_EQ(strategies->ModalIndex().at("A_IF2409_5 分钟"), 0);
  EXPECT_EQ(strategies->ModalSeq(), 1);
  EXPECT_TRUE(strategies->ModalParam().count("A_IF2409_5 分钟"));
  const Json::Value file = PolicySort();
  ASSERT_TRUE(file.isArray());
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0]["strPolicyName"].asString(), "A");
  EXPECT_EQ(file[0]["strEngCode"].asString(), "IF2409");
  EXPECT_EQ(file[0]["strZnCode"].asString(), "沪深2409");
  EXPECT_EQ(file[0]["strCycle"].asString(), "5 分钟");

  // 1 x 3600 seconds reads "1 小时" in the key. The second load must append to the policy file,
  // which grows from one line to two.
  windows->onAutoTrade = [] { return AutoTradeResult{Model("B", "rb2505", 1, 3600), 1}; };
  ASSERT_TRUE(strategies->SmartLoad());
  EXPECT_EQ(strategies->ModalIndex().at("B_rb2505_1 小时"), 1);
  EXPECT_EQ(strategies->ModalSeq(), 2);
  EXPECT_EQ(PolicySort().size(), 2u);
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(RunningStrategiesTest, TheHostsRefusalsAreShownAndRegisterNothing) {
  struct Case {
    int answer;
    const char* text;
  };
  // Each negative answer has its own text. The registry must stay empty after each, so that a
  // refused model takes no index and the next case starts from the same state.
  for (const Case& c : {Case{-1, "指标不存在,请确认!"}, Case{-2, "策略指标的版本不一致,请重新编译指标!"},
                        Case{-3, "策略已存在！"}}) {
    prompt.shown.clear();
    // The lambda refers to this iteration's case, so it must not be called after the loop; it is
    // replaced below before the next load.
    windows->onAutoTrade = [&] { return AutoTradeResult{Model("A", "IF2409"), c.answer}; };
    EXPECT_FALSE(strategies->SmartLoad());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, c.text);
    EXPECT_EQ(prompt.shown[0].kind, NoteNotice::kAppBox);
    EXPECT_TRUE(strategies->ModalIndex().empty());
    EXPECT_EQ(strategies->ModalSeq(), 0);
  }
  // Cancel in the set-up: nothing at all.
  prompt.shown.clear();
  // With no function set the fake returns nullopt, which stands for Cancel. A cancelled load must
  // not write the policy file either.
  windows->onAutoTrade = nullptr;
  EXPECT_FALSE(strategies->SmartLoad());
  EXPECT_TRUE(prompt.shown.empty());
  EXPECT_FALSE(install.exists("user/demo/PolicySort.json"));
}

TEST_F(RunningStrategiesTest, DeletingTheMiddleOfThreeClosesItsPanelFirstAndRenumbers) {
  Run({Model("A", "IF2409"), Model("B", "rb2505"), Model("C", "m2509")});
  const NoteRowTable rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  // Row 2 is model index 1, hence "del 1" in the journal further down.
  strategies->ShowRunPanel(2, rows[2]);
  ASSERT_TRUE(strategies->HasRunPanel("B"));
  EXPECT_EQ(strategies->ModalSeq(), 3);

  ASSERT_TRUE(strategies->DeleteRunningStrategy(2, rows[2]));
  ASSERT_NE(At("close B"), std::string::npos);
  ASSERT_NE(At("del 1"), std::string::npos);
  // Both entries were found above, so this comparison is about order alone: the panel goes while
  // its model still exists.
  EXPECT_LT(At("close B"), At("del 1"));
  EXPECT_EQ(strategies->ModalSeq(), 2);
  EXPECT_FALSE(strategies->ModalIndex().count("B_rb2505_5 分钟"));
  EXPECT_EQ(strategies->ModalIndex().at("A_IF2409_5 分钟"), 0);
  // C moves from index 2 to 1 to follow the host's vector, which closes the gap when B is erased.
  EXPECT_EQ(strategies->ModalIndex().at("C_m2509_5 分钟"), 1);
  EXPECT_FALSE(strategies->ModalParam().count("B_rb2505_5 分钟"));
  ASSERT_EQ(PolicySort().size(), 2u);
  EXPECT_EQ(PolicySort()[1]["strPolicyName"].asString(), "C");
  // A short row or one that is not registered changes nothing.
  EXPECT_FALSE(strategies->DeleteRunningStrategy(2, std::vector<std::string>(17, "")));
  // Row 2 now belongs to C in the host, but the cells passed still name B. The key from the cells
  // decides, so nothing is deleted; going by the row number would remove C.
  EXPECT_FALSE(strategies->DeleteRunningStrategy(2, rows[2]));
  EXPECT_EQ(strategies->ModalSeq(), 2);
}

TEST_F(RunningStrategiesTest, DeletingAllClosesThePanelsDeletesFromIndexZeroAndRemovesTheFile) {
  Run({Model("A", "IF2409"), Model("B", "rb2505"), Model("C", "m2509")});
  const NoteRowTable rows = Rows();
  strategies->ShowRunPanel(1, rows[1]);
  strategies->ShowRunPanel(3, rows[3]);
  ASSERT_TRUE(install.exists("user/demo/PolicySort.json"));
  // Drops the two "open" entries so that the exact comparison below covers the deletion alone.
  journal->clear();
  strategies->DeleteAllStrategies();
  // Deletion takes index 0 three times because the host closes up after each one: A goes, then B
  // is at 0, then C. Each panel closes just before its own model is deleted, and B, which had no
  // panel, adds no "close".
  EXPECT_EQ(*journal, (std::vector<std::string>{"close A", "del 0", "del 0", "close C", "del 0"}));
  EXPECT_TRUE(host->models.empty());
  EXPECT_EQ(strategies->ModalSeq(), 0);
  EXPECT_TRUE(strategies->ModalIndex().empty());
  EXPECT_TRUE(strategies->RunRecords().empty());
  EXPECT_FALSE(install.exists("user/demo/PolicySort.json"));
}

TEST_F(RunningStrategiesTest, ASecondDoubleClickShowsTheSamePanel) {
  Run({Model("A", "IF2409")});
  const NoteRowTable rows = Rows();
  strategies->ShowRunPanel(1, rows[1]);
  strategies->ShowRunPanel(1, rows[1]);
  // The caption is made of the policy name, the code, the period and cell 17, separated by two
  // spaces.
  const std::string caption = "A  IF2409  5 分钟  " + rows[1][17];
  EXPECT_EQ(*journal, (std::vector<std::string>{"open 0 A [" + caption + "]", "again A"}));
  // A short row opens nothing.
  strategies->ShowRunPanel(1, std::vector<std::string>(10, "A"));
  EXPECT_EQ(journal->size(), 2u);
}

TEST_F(RunningStrategiesTest, ChangedParametersKeepTheNamesAndRestartTheModel) {
  // Three names but two values: the editor is offered a and b, while c has no value to pair with.
  // Saving must still keep all three names and the unrelated strCode.
  install.write("formula/A.json", R"({"strParamName":"a/b/c","strParam":"1/2","strCode":"IF2409"})");
  Run({Model("A", "IF2409")});
  const NoteRowTable rows = Rows();
  strategies->ShowRunPanel(1, rows[1]);
  strategies->SelectRow(rows[1]);
  windows->editedValues = std::vector<std::string>{"3", "4"};
  strategies->OnModifyPolicyParam();

  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].text, "注意:修改策略参数,策略需要重新启动,确定要修改吗?");
  EXPECT_EQ(prompt.shown[0].kind, NoteNotice::kQuestion);
  EXPECT_EQ(windows->offeredParams,
            (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "2"}}));
  const Json::Value file = Property("A");
  EXPECT_EQ(file["strParam"].asString(), "3/4");
  EXPECT_EQ(file["strParamName"].asString(), "a/b/c");
  EXPECT_EQ(file["strCode"].asString(), "IF2409");
  EXPECT_EQ(modified, std::vector<std::string>{"A"});
  // The panel closed before the model was made again with the new text.
  ASSERT_NE(At("recreate 0 3/4"), std::string::npos);
  // A missing "close A" would be npos and fail here, so this also proves that the panel was
  // closed.
  EXPECT_LT(At("close A"), At("recreate 0 3/4"));
  EXPECT_EQ(host->models[0].strPolicyVar, "3/4");
}

TEST_F(RunningStrategiesTest, ARestartWithoutStoredParametersStoresTheModulesDefaults) {
  // No property file is written first, so the values come from the host's formula parameters,
  // printed with two decimals and joined by a slash: 5 and 20 become "5.00/20.00".
  host->formulaParams = {{"N", 5}, {"M", 20}};
  Run({Model("A", "IF2409")});
  strategies->SelectRow(Rows()[1]);
  strategies->OnRestartPolicy();
  EXPECT_TRUE(prompt.shown.empty());  // no question, no editor
  EXPECT_EQ(At("params A"), std::string::npos);
  EXPECT_EQ(Property("A")["strParam"].asString(), "5.00/20.00");
  EXPECT_NE(At("recreate 0 5.00/20.00"), std::string::npos);
}

TEST_F(RunningStrategiesTest, NoOrCancelChangesNothing) {
  install.write("formula/A.json", R"({"strParamName":"a/b","strParam":"1/2"})");
  Run({Model("A", "IF2409")});
  strategies->SelectRow(Rows()[1]);
  struct Case {
    bool yes;
    std::optional<std::vector<std::string>> edited;
  };
  // In the first case the answer is No although edited values are waiting; in the second it is
  // Yes, but the editor is cancelled. Neither may touch the file, the model or the modified list.
  for (const Case& c : {Case{false, std::vector<std::string>{"7", "8"}}, Case{true, std::nullopt}}) {
    prompt.answer = c.yes;
    windows->editedValues = c.edited;
    journal->clear();
    strategies->OnModifyPolicyParam();
    EXPECT_EQ(Property("A")["strParam"].asString(), "1/2");
    EXPECT_EQ(At("recreate 0 7/8"), std::string::npos);
    EXPECT_EQ(journal->size(), c.yes ? 1u : 0u);  // the editor only after Yes
    EXPECT_TRUE(modified.empty());
  }
}

TEST_F(RunningStrategiesTest, AfterARecreationTheKeyReachesTheRecreatedModel) {
  Run({Model("A", "IF2409"), Model("B", "rb2505"), Model("C", "m2509")});
  // The row is read once, before the restart. The later calls still reach A, so the selection
  // can't rest on the index A had at this moment.
  strategies->SelectRow(Rows()[1]);
  strategies->OnRestartPolicy();
  ASSERT_EQ(host->models.back().strPolicyModel, "A");  // the host put it last
  journal->clear();
  EXPECT_TRUE(strategies->SetValid("A_IF2409_5 分钟", 2));
  EXPECT_TRUE(strategies->SetValid("B_rb2505_5 分钟", 1));
  // After the restart the host's order is B, C, A, so A's key must lead to 2 and B's to 0. The
  // mode passed on is not the argument itself for A: 2 becomes 7, while 1 stays 1 for B.
  EXPECT_EQ(*journal, (std::vector<std::string>{"change 2 7 1", "change 0 1 1"}));
  journal->clear();
  strategies->OnChangePositionData();
  EXPECT_EQ(*journal, std::vector<std::string>{"positions 2"});
  // A refusal of the re-creation names the strategy.
  struct Case {
    int result;
    const char* text;
  };
  for (const Case& c : {Case{-1, "A指标不存在,请确认!"}, Case{-2, "A策略指标的版本不一致,请重新编译指标!"}}) {
    prompt.shown.clear();
    // A negative result makes the fake refuse before it changes its list, so both cases run on the
    // same models.
    host->recreateResult = c.result;
    strategies->OnRestartPolicy();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, c.text);
  }
}

TEST_F(RunningStrategiesTest, TheSelectedRowsPositionsReachThePositionEditor) {
  // All eight figures differ, so a swap of long and short, or of logic and modal, can't go
  // unnoticed.
  AutoTradeParam m = Model("A", "IF2409");
  m.nLogicLongPosition = 2, m.dLogicLongPositionAvgPrice = 3500.5;
  m.nLogicShortPosition = 1, m.dLogicShortPositionAvgPrice = 3600;
  m.nModalLongPosition = 4, m.dModalLongPositionAvgPrice = 3490;
  m.nModalShortPosition = 3, m.dModalShortPositionAvgPrice = 3610.25;
  Run({m});
  strategies->SelectRow(Rows()[1]);
  strategies->OnChangePositionData();
  // Order of the fields: modal long and short, logic long and short, then the averages in the same
  // order.
  const StrategyPositionData expected{4, 3, 2, 1, 3490, 3610.25, 3500.5, 3600};
  EXPECT_EQ(windows->positions, expected);
}

TEST_F(RunningStrategiesTest, ResetAllReachesEveryRegisteredModelAndNothingWithoutOne) {
  // With nothing registered the answer is false and the host is not called at all.
  EXPECT_FALSE(strategies->ResetAll());
  EXPECT_TRUE(journal->empty());
  Run({Model("A", "IF2409"), Model("B", "rb2505")});
  EXPECT_TRUE(strategies->ResetAll());
  EXPECT_EQ(*journal, (std::vector<std::string>{"reset 0", "reset 1"}));
}

TEST_F(RunningStrategiesTest, WithoutStrategiesThePolicyFileHoldsNull) {
  strategies->SavePolicySort();
  // Saving an empty registry writes a JSON null rather than an empty array, and unlike deleting
  // all it leaves a file. Only the first four characters are compared, so what follows them, such
  // as a line end, doesn't matter.
  EXPECT_EQ(install.read("user/demo/PolicySort.json").substr(0, 4), "null");
}

}  // namespace
