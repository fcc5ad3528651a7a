// The evaluation window's database commands without a window: the naming
// rule and the store's refusal, the list dialog's rows and choices, a
// configuration loaded into the runners (settings files read or written
// with defaults, refused strategies named), and 保存评测记录's storing and
// its one box.
#include "scorecard/logic/evaluation_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../tests/scorecard_fixture.h"
#include "testing/suite_test.h"

namespace {

using namespace scorecardtest;

// Runs each name through EvalConfig_SaveName with a store that notes what it is asked, so both the
// text returned and whether the store was reached are checked.
TEST(EvalConfigDialogs, TheNameRuleAndEveryRefusalOfTheStore) {
  struct Case {
    const char* name;
    // What the fake store returns: 5 stands for a new id, -1 for a name it already has.
    int storeAnswer;
    const char* text;
    // Tells whether the store was asked, not whether the name was kept: the last case is true
    // although the store turns it down.
    bool stored;
  };
  const Case cases[] = {
      {"", 5, "页面名称不能为空", false},
      {"a b", 5, "页面名称不能包含符号", false},
      {"my_set", 5, "页面名称不能包含符号", false},
      {"双（均线", 5, "页面名称不能包含符号", false},
      {"【双】", 5, "页面名称不能包含符号", false},
      {"均线。", 5, "页面名称不能包含符号", false},
      {"双均线", 5, "", true},
      {"abc123", 5, "", true},
      {"a‘b", 5, "", true},  // the full-width left single quotation mark is allowed
      {"a”b", 5, "", true},  // and so is the right double one
      {"双均线", -1, "已有同名的配置存在，请输入其他名称", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    const std::string text = EvalConfig_SaveName(c.name, [&](const std::string& n) {
      asked.push_back(n);
      return c.storeAnswer;
    });
    EXPECT_EQ(text, c.text) << c.name;
    // A name that breaks the rule has to be refused before the store sees it.
    EXPECT_EQ(asked.size(), c.stored ? 1u : 0u) << c.name;
  }
  // No database at all: the same refusal.
  EXPECT_EQ(EvalConfig_SaveName("abc", {}), "已有同名的配置存在，请输入其他名称");
}

// Checks the list dialog's decisions as plain values: what to do, the text to show and the id to
// act on.
TEST(EvalConfigDialogs, TheListsColumnsRowsAndEveryButtonsChoice) {
  const ConfigListColumns columns = EvalConfig_ListColumns(0, 386);
  EXPECT_EQ(columns.number, 50);
  EXPECT_EQ(columns.name, 155);  // (386 - 75) / 2, rounded down
  EXPECT_EQ(columns.time, 155);

  // The ids 7 and 9 differ from the rows 1 and 2, so returning a row in place of an id would fail
  // below.
  const std::vector<ConfigEntry> names = {{7, "双均线", "2025-03-10 08:00:00"}, {9, "趋势", "2025-03-11 09:30:00"}};
  // The first column is the position in the list, not the stored id.
  EXPECT_EQ(EvalConfig_ListRows(names),
            (std::vector<std::vector<std::string>>{{"1", "双均线", "2025-03-10 08:00:00"},
                                                   {"2", "趋势", "2025-03-11 09:30:00"}}));

  struct Case {
    const char* what;
    ConfigDecision decision;
    ConfigAction action;
    std::string box;
    // -1 wherever no entry is picked; deleting all expects 0, as it concerns no single entry.
    int id;
  };
  const std::vector<ConfigEntry> none;
  // The same row can mean different things by button: with the list filled and no focus, 确定 shows
  // a box while a double-click does nothing. With an empty list 确定 closes and 删除 does nothing.
  const Case cases[] = {
      {"删除, empty list", EvalConfig_OnDelete(none, 1), ConfigAction::Nothing, "", -1},
      {"删除, no focus", EvalConfig_OnDelete(names, -1), ConfigAction::Box, "请先选择一列配置", -1},
      {"删除, the header", EvalConfig_OnDelete(names, 0), ConfigAction::Box, "请先选择一列配置", -1},
      {"删除, row 2", EvalConfig_OnDelete(names, 2), ConfigAction::Delete, "", 9},
      {"删除, past the rows", EvalConfig_OnDelete(names, 3), ConfigAction::Box, "请先选择一列配置", -1},
      {"全部删除, empty", EvalConfig_OnDeleteAll(none), ConfigAction::Nothing, "", -1},
      {"全部删除 asks once", EvalConfig_OnDeleteAll(names), ConfigAction::DeleteAll, "删除全部配置？", 0},
      {"确定, empty list", EvalConfig_OnOk(none, -1), ConfigAction::Close, "", -1},
      {"确定, no focus", EvalConfig_OnOk(names, -1), ConfigAction::Box, "请先选择一列配置，或双击一列完成加载", -1},
      {"确定, row 1", EvalConfig_OnOk(names, 1), ConfigAction::Load, "", 7},
      {"double-click, the header", EvalConfig_OnDoubleClick(names, 0), ConfigAction::Nothing, "", -1},
      {"double-click, no cell", EvalConfig_OnDoubleClick(names, -1), ConfigAction::Nothing, "", -1},
      {"double-click, row 2", EvalConfig_OnDoubleClick(names, 2), ConfigAction::Load, "", 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.decision.action, c.action) << c.what;
    EXPECT_EQ(c.decision.box, c.box) << c.what;
    EXPECT_EQ(c.decision.optionId, c.id) << c.what;
  }
}

// The "stale" parameters show whether a load replaces what the database held.
AutoTradeParam Param(const char* model, int mode) {
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strPolicyModel = model;
  p.emTradeMode = mode;
  p.strPolicyVar = "stale";
  return p;
}

// Loads four strategies, one for each case: a settings file that is absent, one that exists, a
// strategy that can't be created, and one that has no settings file at all.
TEST(EvalConfigDialogs, ALoadReadsEachSettingsFileWritesAMissingOneAndNamesWhatCouldNotBeLoaded) {
  suitetest::TempInstallDir dir;
  // Only named here and not written, so finding it after the load proves that the load created it.
  const std::string missing = "formula/Missing.json";
  const std::string kept = "formula/Kept.json";
  dir.write(kept, R"({"strParam":"5/10"})" "\n");

  ConfigLoadServices services;
  int readId = 0;
  services.read = [&](int id) {
    readId = id;
    return std::vector<AutoTradeParam>{Param("Missing", 1), Param("Kept", 7), Param("Gone", 1), Param("Plain", 1)};
  };
  services.settingsFile = [&](const std::string& model) {
    if (model == "Missing") return missing;
    if (model == "Kept") return kept;
    return std::string();  // not in the catalogue
  };
  std::vector<AutoTradeParam> made;
  // Returns the new runner's index, or -1 on failure. A failed one is not added to `made`, so
  // "Plain", fourth in the configuration, ends up at made[2].
  services.createModal = [&](const AutoTradeParam& p) {
    if (p.strPolicyModel == "Gone") return -1;  // the module is no longer built
    made.push_back(p);
    return static_cast<int>(made.size()) - 1;
  };
  const ConfigLoadReport report = EvalConfig_Load(4, services);
  EXPECT_EQ(readId, 4);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0].strPolicyModel, "Missing");
  // Would still be "stale" if the load kept the stored parameters when it writes the missing file.
  EXPECT_EQ(made[0].strPolicyVar, "");  // the defaults' empty parameters
  EXPECT_TRUE(dir.exists(missing));
  EXPECT_EQ(made[1].strPolicyVar, "5/10");
  EXPECT_EQ(made[1].emTradeMode, 7);  // switched off stays switched off
  EXPECT_EQ(made[2].strPolicyModel, "Plain");
  EXPECT_EQ(made[2].strPolicyVar, "");
  // Four were read and one could not be created: 4 - 1 = 3.
  EXPECT_EQ(report.loaded, 3);
  EXPECT_EQ(report.notLoaded, std::vector<std::string>{"Gone"});
  EXPECT_NE(EvalConfig_LoadNote(report).find("Gone"), std::string::npos);
  // With nothing left out there is no note, however many were loaded.
  EXPECT_EQ(EvalConfig_LoadNote(ConfigLoadReport{3, {}}), "");

  // -1: nothing read, nothing made.
  made.clear();
  // Set back to 0, which the fake reader would overwrite with -1 if it were called.
  readId = 0;
  EXPECT_EQ(EvalConfig_Load(-1, services).loaded, 0);
  EXPECT_EQ(readId, 0);
}

// A database in memory that notes each call, so a test can tell what was stored and under which
// id.
struct Store {
  std::vector<std::string> refused;  // strategy names whose record is stored already
  std::vector<std::string> recorded, traded, curved;
  // A refused record uses up no id: the first stored gets 10 and the second 11, whatever was
  // turned down between them.
  int next = 10;
  // The functions hold `this`, so the Store has to outlive the services made from it.
  RecordStoreServices Services() {
    RecordStoreServices s;
    s.addRecord = [this](const PolicyReportRecord& r) {
      for (const std::string& n : refused)
        if (n == r.strFormulaName) return -1;
      recorded.push_back(r.strFormulaName);
      return next++;
    };
    s.addTrades = [this](int id, const StrategyResult& r) {
      // Noted as "id:count", which ties the trades to the record they were stored under; the
      // curves below do the same.
      traded.push_back(std::to_string(id) + ":" + std::to_string(r.trades.size()));
    };
    s.addCurve = [this](int id, const StrategyResult& r) {
      curved.push_back(std::to_string(id) + ":" + std::to_string(r.netCurve.size()));
    };
    return s;
  }
};

// Takes a copy, so the same trades can be evaluated under a second name and count as another
// record.
EvaluationStrategy Named(EvaluationStrategy s, const char* name) {
  s.name = name;
  return s;
}

// Each block has its own Store, so ids start at 10 again and nothing noted in one block shows up
// in the next.
TEST(EvalCommands, SavingRecordsRefusesStoresEachStrategyWithResultsAndTellsHowItWent) {
  const StrategyResult a = CalStrategyResult(StrategyA(), Settings(), Facts());
  const StrategyResult b = CalStrategyResult(StrategyB(), Settings(), Facts());
  const StrategyResult c = CalStrategyResult(Named(StrategyA(), "C"), Settings(), Facts());
  // No trades, hence no result to save.
  const StrategyResult idle = CalStrategyResult({"Idle", "rb2505", 1, 60, {}}, Settings(), Facts());
  const std::vector<std::string> names = {"A", "B", "C"};
  {
    Store store;
    // The two refusals have their own texts: no strategies at all, and strategies that have not
    // been evaluated.
    EXPECT_EQ(EvalRecords_Save(0, true, {}, {}, store.Services()).refusal, "请先添加策略，评测后再保存纪录");
    EXPECT_EQ(EvalRecords_Save(2, false, {a, b}, names, store.Services()).refusal, "请先评测，再保存纪录");
    const RecordSaveOutcome none = EvalRecords_Save(2, true, {idle, idle}, names, store.Services());
    EXPECT_FALSE(none.refusal);
    // Differs from a refusal: the command was allowed but found no results, so it stores nothing
    // and shows no box.
    EXPECT_TRUE(none.nothing);
    EXPECT_EQ(none.box, "");
    EXPECT_TRUE(store.recorded.empty());
  }
  {
    // A strategy without trades between two: skipped, both others stored
    // with their trades (4 each) and net curves (2 points each).
    Store store;
    const RecordSaveOutcome o = EvalRecords_Save(3, true, {a, idle, b}, {"A", "Idle", "B"}, store.Services());
    EXPECT_EQ(o.stored, 2);
    EXPECT_EQ(o.box, "保存评测记录成功");
    EXPECT_EQ(store.recorded, (std::vector<std::string>{"A", "B"}));
    // The ids follow on from 10 to 11, so the skipped strategy never reached addRecord.
    EXPECT_EQ(store.traded, (std::vector<std::string>{"10:4", "11:4"}));
    EXPECT_EQ(store.curved, (std::vector<std::string>{"10:2", "11:2"}));
  }
  {
    // Only the last one stored already: the box says both.
    Store store;
    store.refused = {"C"};
    const RecordSaveOutcome o = EvalRecords_Save(3, true, {a, b, c}, names, store.Services());
    EXPECT_EQ(o.stored, 2);
    EXPECT_EQ(o.skipped, std::vector<std::string>{"C"});
    EXPECT_EQ(o.box, "已保存2条评测记录，1条评测记录已存在：C");
    // Trades may be added only once the record has an id: of three strategies, the two accepted
    // ones leave two entries.
    EXPECT_EQ(store.traded.size(), 2u);  // nothing of C
  }
  {
    // Only the first one: it is not lost behind a "success".
    Store store;
    store.refused = {"A"};
    EXPECT_EQ(EvalRecords_Save(3, true, {a, b, c}, names, store.Services()).box,
              "已保存2条评测记录，1条评测记录已存在：A");
  }
  {
    // Saved twice: every record refused the second time.
    Store store;
    store.refused = {"A", "B", "C"};
    const RecordSaveOutcome o = EvalRecords_Save(3, true, {a, b, c}, names, store.Services());
    EXPECT_EQ(o.stored, 0);
    // With nothing newly stored the text names no strategies and gives no counts.
    EXPECT_EQ(o.box, "评测记录已存在");
    EXPECT_TRUE(store.traded.empty());
  }
}

// An empty text means the window may open. One strategy is still too few even after a run, and two
// are refused until they have been evaluated.
TEST(EvalCommands, TheCombinationWindowAsksForTwoStrategiesAndARun) {
  EXPECT_EQ(EvalGroup_Refusal(0, true), "请先添加两条或以上策略，评测后再组合优化");
  EXPECT_EQ(EvalGroup_Refusal(1, true), "请先添加两条或以上策略，评测后再组合优化");
  EXPECT_EQ(EvalGroup_Refusal(2, false), "请先评测，再组合优化");
  EXPECT_EQ(EvalGroup_Refusal(2, true), "");
}

}  // namespace
