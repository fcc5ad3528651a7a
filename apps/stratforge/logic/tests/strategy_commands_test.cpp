// GeneratorCommands: the strategy commands over a real generator in a
// throw-away installation (the MACD catalogue row, user u1's store), the
// compiler and the build runner stood in, and a fake of the window that
// records every message, question, dialog, tree change and program start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../generator/tests/generator_install.h"
#include "buildrunner/build_runner.h"
#include "formula/scriptcc.h"
#include "foundation/jsonconfig.h"
#include "foundation/password.h"
#include "foundation/policytypes.h"
#include "platform/fileio.h"
#include "stratforge/logic/strategy_commands.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::ConditionEntry;
using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

using Texts = std::vector<std::string>;

// Drives the strategy commands end to end: a test sets the answers in FakeView, calls a command,
// then compares what the view recorded with what the generator stored on disk. The fixture puts
// two stored strategies, 甲 and 乙, into a temporary installation and leaves neither open. The
// compiler and build runner are lambdas, so no real tool runs, yet a successful build still leaves
// a module file behind. Since view records pile up over a test, they are cleared between steps
// wherever a later check compares the whole list. One test outside the fixture covers the refresh
// of saved parameters in a property file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The indicator call shared by the conditions here, so two conditions differ just by their signal
// text, such as DIF上穿DEA against DIF下穿DEA.
constexpr const char* kCall = "MACD 平滑异同移动平均线(12,26,9)";

// Stands in for the window: questions return preset answers, and calls are appended to lists or
// counted, so a test can check order and repetition as well as content.
struct FakeView : GeneratorStrategyView {
  struct Box {
    std::string text, caption;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of boxes, text and caption
    // together.
    bool operator==(const Box&) const = default;
  };
  std::vector<Box> told, asked;
  // Both answers start as agreement; a test sets one to false to play Cancel or No.
  bool okAnswer = true, yesAnswer = true;
  // ShowOptions writes this record and ReadOptions returns it. A test that changes openCloseVol
  // here plays a user's edit that has not been stored yet.
  ModalOptionData panel;  // what the information panel holds
  std::string title;
  int panelsOpened = 0, saved = 0, categoryDeletes = 0;
  // 新建策略's answer: false cancels.
  bool dialogAccepts = true;
  std::string dialogName, dialogCategory;
  int dialogRuns = 0;
  bool passwordAccepts = true;
  std::string passwordAnswer;
  Texts passwordPresets;
  // One pair per refill of the tree: the entries, then the name to select.
  std::vector<std::pair<Texts, std::string>> trees;
  Texts marked, scriptLines;
  struct Preview {
    std::string name;
    bool reload;
    bool operator==(const Preview&) const = default;
  };
  std::vector<Preview> previews;
  // By default no running program answers a raise and a start succeeds.
  bool raiseAnswer = false, startAnswer = true;
  std::vector<std::pair<std::string, std::string>> raises;
  std::vector<std::pair<std::string, Texts>> starts;
  Texts recordUsers;

  void Tell(const std::string& text, const std::string& caption) override { told.push_back({text, caption}); }
  bool AskOkCancel(const std::string& text, const std::string& caption) override {
    asked.push_back({text, caption});
    return okAnswer;
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    asked.push_back({text, caption});
    return yesAnswer;
  }
  ModalOptionData ReadOptions() override { return panel; }
  void ShowOptions(const ModalOptionData& record) override { panel = record; }
  // The password text is a field of the same panel record, so a password set through the view also
  // shows up in ReadOptions.
  std::string PasswordText() override { return panel.passWord; }
  void SetPasswordText(const std::string& text) override { panel.passWord = text; }
  void SetTitleStrategyName(const std::string& name) override { title = name; }
  std::string TitleStrategyName() override { return title; }
  void OpenStrategyPanels() override { ++panelsOpened; }
  // Name and category are handed over even when the dialog is cancelled, so a command that ignored
  // the false answer would be caught using them.
  bool RunNewStrategyDialog(std::string& name, std::string& category) override {
    ++dialogRuns;
    name = dialogName;
    category = dialogCategory;
    return dialogAccepts;
  }
  bool RunPasswordDialog(const std::string& current, std::string& password) override {
    // Records the preset before answering, so a cancelled run leaves its entry too.
    passwordPresets.push_back(current);
    password = passwordAnswer;
    return passwordAccepts;
  }
  void FillStrategyTree(const Texts& entries, const std::string& select) override { trees.emplace_back(entries, select); }
  void MarkCompiled(const std::string& name) override { marked.push_back(name); }
  // The comma expression counts the call and then answers 0.
  int DeleteSelectedCategory() override { return ++categoryDeletes, 0; }
  // The indicator map is left out of the record; tests compare the name and the reload flag.
  void ShowPreview(const std::string& name, bool reload, const std::map<std::string, std::string>&) override {
    previews.push_back({name, reload});
  }
  void ScriptLog(const std::string& line) override { scriptLines.push_back(line); }
  bool RaiseProgram(const std::string& instance, const std::string& user) override {
    raises.emplace_back(instance, user);
    return raiseAnswer;
  }
  bool StartProgram(const std::string& program, const Texts& args) override {
    starts.emplace_back(program, args);
    return startAnswer;
  }
  bool ShowEvaluationRecords(const std::string& user) override { return recordUsers.push_back(user), true; }
  void Saved() override { ++saved; }
  // Drops the captions, for tests where just the sequence of messages matters.
  Texts ToldTexts() const {
    Texts out;
    for (const Box& b : told) out.push_back(b.text);
    return out;
  }
};

class GeneratorCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    generatortest::WriteMacdCatalogue(install, "MacdFun(%s,%s);", 4);
    generatortest::LayOutUserStore(install);
    gen = std::make_unique<AutoCreatIndicator>("u1");
    // Returns fixed code and three parameters whatever the conditions are. Their names and order
    // matter: the preview test expects them joined as MACD1_SHORT/MACD1_LONG/MACD1_M.
    gen->SetCompiler([](const _QXsyntax_InParam&, _QXsyntax_OutParam& out) {
      out.strHeadCode = "// header\n";
      out.strCppCode = "// body\n";
      out.nReturnType = 4;
      out.vecParam = {{4, "MACD1_SHORT", "12"}, {4, "MACD1_LONG", "26"}, {4, "MACD1_M", "9"}};
      return 0;
    });
    gen->SetBuildRunner([this](int, const std::string& module, const std::string& folder, std::string& output) {
      // Counted before the outcome is decided, so failed builds are included in the number.
      ++builds;
      // The failing case returns the same code as the good one but writes no module and no output.
      // The command therefore has to notice the failure by something other than the return code.
      if (!buildSucceeds) return FORMULA_BUILD_OK;
      plat::WriteFileAtomic(folder + "/" + module + ".so", "module");
      output = "build ok: " + module + ".so\n";
      return FORMULA_BUILD_OK;
    });
    // Both strategies are stored with openCloseVol 2, the value later checks use to show that
    // nothing was saved.
    for (const char* name : {"甲", "乙"}) {
      ASSERT_TRUE(gen->CreatNewPolicy(name));
      ModalOptionData record;
      record.openCloseVol = 2;
      ASSERT_TRUE(gen->SaveModalOption(record));
    }
    // Creating and saving leaves generator state behind; these two calls clear it so that each
    // test starts with no strategy open.
    gen->ResetPolicyData();
    gen->SetCurrentName("");
    // The user, program name, build date and build time passed here reappear in the expected
    // raise, start and reload-log records.
    commands = std::make_unique<GeneratorStrategyCommands>(*gen, view, "u1", "scorecard", "Aug  8 2023", "15:16:18");
  }
  // 甲 open through the command, nothing recorded yet.
  void OpenFirst() {
    // OpenStrategy answers -1 even when it opens the strategy, so success is checked through
    // CurrentName. Messages and questions are cleared afterwards, but counters such as saved and
    // panelsOpened keep the opening.
    ASSERT_EQ(commands->OpenStrategy("甲（未编译）"), -1);
    ASSERT_EQ(gen->CurrentName(), "甲");
    view.told.clear();
    view.asked.clear();
  }
  // Gives open-long and close-long different signals, because SaveAndCompile refuses a strategy
  // where the two are equal.
  void AddConditions() {
    ConditionEntry e;
    ASSERT_EQ(gen->AddCondition("开多条件", kCall, "DIF上穿DEA", e), 1);
    ASSERT_EQ(gen->AddCondition("平多条件", kCall, "DIF下穿DEA", e), 1);
  }
  // Accepts either compile mark, so the answer depends on the name being listed and not on its
  // build state.
  bool Listed(const std::string& name) {
    Texts entries;
    gen->GetModalList(entries);
    return std::find(entries.begin(), entries.end(), name + "（未编译）") != entries.end() ||
           std::find(entries.begin(), entries.end(), name + "（已编译）") != entries.end();
  }
  // Reads the stored record by name, not the panel, which lets a test tell saved edits from
  // pending ones. A record that cannot be read gives -1.
  int StoredHands(const std::string& name) {
    ModalOptionData record;
    return gen->ReadModalOptionFromPolicyName(name, record) ? record.openCloseVol : -1;
  }
  // Reads the category file afresh on each call. A missing file counts as no categories, while one
  // that exists but cannot be read fails the test.
  PolicyTypeMap Categories() {
    Json::Value root;
    PolicyTypeMap map;
    if (!fs::exists(install / "system/user/u1/PolicyTypeList.json")) return map;
    EXPECT_TRUE(Json_ReadFile(install / "system/user/u1/PolicyTypeList.json", root));
    for (const std::string& key : root.getMemberNames())
      for (const Json::Value& v : root[key]) map[key].push_back(v.asString());
    return map;
  }
  // The generator hands back three paths for a strategy; the property file's is the one kept.
  std::string JsonPath(const std::string& name) {
    std::string text, json, module;
    gen->GetPolicyFilePath(name, text, json, module);
    return json;
  }

  // Members are destroyed in reverse order, so commands goes before the view and generator it
  // works on, and the temporary installation goes last.
  suitetest::TempInstallDir install;
  std::unique_ptr<AutoCreatIndicator> gen;
  FakeView view;
  std::unique_ptr<GeneratorStrategyCommands> commands;
  int builds = 0;
  bool buildSucceeds = true;
};

TEST_F(GeneratorCommands, OpeningAsksToSaveTheOpenOneAndTellsEachFailure) {
  // Texts that name no strategy do nothing.
  EXPECT_EQ(commands->OpenStrategy(""), -1);
  // A category name carries no compile mark, so it is not taken for a strategy.
  EXPECT_EQ(commands->OpenStrategy("默认分类"), -1);
  EXPECT_TRUE(view.told.empty());
  OpenFirst();
  EXPECT_EQ(view.title, "甲");
  EXPECT_EQ(view.panel.openCloseVol, 2);
  EXPECT_EQ(view.panelsOpened, 1);
  // The open one again: no question, nothing.
  EXPECT_EQ(commands->OpenStrategy("甲（已编译）"), -1);
  EXPECT_TRUE(view.asked.empty());
  EXPECT_TRUE(view.told.empty());
  EXPECT_EQ(view.panelsOpened, 1);
  // Another: the question names both; OK saves what the panel holds first.
  view.panel.openCloseVol = 7;
  // The 7 has to be read from the panel and stored under 甲 before 乙's record replaces it there;
  // the checks below cover both halves.
  EXPECT_EQ(commands->OpenStrategy("乙（未编译）"), -1);
  ASSERT_EQ(view.asked.size(), 1u);
  EXPECT_EQ(view.asked[0], (FakeView::Box{"将打开策略:乙，是否保存策略:甲?", "温馨提示"}));
  EXPECT_EQ(StoredHands("甲"), 7);
  EXPECT_EQ(view.title, "乙");
  EXPECT_TRUE(view.told.empty()) << "a save that worked says nothing here";
  // Cancel skips the saving and still opens.
  view.okAnswer = false;
  // This 9 is thrown away: 乙 keeps its stored 2 although the panel had been changed.
  view.panel.openCloseVol = 9;
  commands->OpenStrategy("甲（未编译）");
  EXPECT_EQ(StoredHands("乙"), 2);
  EXPECT_EQ(gen->CurrentName(), "甲");
  // A name the catalogue does not know is made as it opens.
  commands->OpenStrategy("丙（未编译）");
  // okAnswer is still false here, so 甲 is left unsaved and 丙 is created without a message.
  EXPECT_TRUE(view.told.empty());
  EXPECT_EQ(view.title, "丙");
  EXPECT_TRUE(Listed("丙"));
}

TEST_F(GeneratorCommands, DeletingStrategiesAndCategories) {
  PolicyTypeMap categories;
  // The existing list is read first so that adding a category keeps those already in the file.
  File_ReadPolicyTypeList(categories, "u1");
  // The empty name is there to be dropped when the list is rewritten. 丁 appears in this list
  // without being a stored strategy, and it has to survive 乙's removal.
  categories["趋势"] = {"乙", "", "丁"};
  ASSERT_EQ(File_SavePolicyTypeList(categories, "u1"), 0);
  OpenFirst();
  EXPECT_EQ(commands->DeleteTreeEntry(""), -1);
  // The open strategy is refused and its record must remain, hence the check for the stored 2
  // afterwards.
  EXPECT_EQ(commands->DeleteTreeEntry("甲（未编译）"), -1);
  EXPECT_EQ(view.told, (std::vector<FakeView::Box>{{"不能删除正在编辑的策略！", ""}}));
  EXPECT_EQ(StoredHands("甲"), 2);
  view.told.clear();
  EXPECT_EQ(commands->DeleteTreeEntry("乙（未编译）"), 0);
  EXPECT_EQ(view.told, (std::vector<FakeView::Box>{{"策略\"乙\"删除成功", "温馨提示"}}));
  EXPECT_FALSE(Listed("乙"));
  EXPECT_TRUE(Listed("甲"));
  // The name left its category, and no empty name was left behind.
  EXPECT_EQ(Categories()["趋势"], Texts{"丁"});
  view.told.clear();

  // A category the file does not hold: no question.
  EXPECT_EQ(commands->DeleteTreeEntry("没有的分类"), -1);
  EXPECT_TRUE(view.asked.empty());
  // The default category stays (its strategies would have nowhere to go).
  EXPECT_EQ(commands->DeleteTreeEntry("默认分类"), -1);
  EXPECT_TRUE(view.asked.empty());
  // No: nothing changes.
  view.yesAnswer = false;
  // Neither the view's tree nor the file may change on No, so both are checked.
  EXPECT_EQ(commands->DeleteTreeEntry("趋势"), -1);
  EXPECT_EQ(view.asked, (std::vector<FakeView::Box>{{"是否要删除分类？", "提示"}}));
  EXPECT_EQ(view.categoryDeletes, 0);
  EXPECT_EQ(Categories().count("趋势"), 1u);
  // Yes: the category goes, its strategies to the end of 默认分类.
  view.yesAnswer = true;
  EXPECT_EQ(commands->DeleteTreeEntry("趋势"), 0);
  EXPECT_EQ(view.categoryDeletes, 1);
  const PolicyTypeMap after = Categories();
  EXPECT_EQ(after.count("趋势"), 0u);
  ASSERT_EQ(after.count("默认分类"), 1u);
  // Checking back() pins the position: moved strategies are appended after whatever 默认分类 already
  // held.
  EXPECT_EQ(after.at("默认分类").back(), "丁");
}

TEST_F(GeneratorCommands, SaveAndCompileTellsEachStep) {
  // Without a strategy.
  EXPECT_EQ(commands->SaveAndCompile(), -1);
  EXPECT_EQ(commands->SaveStrategy(), -1);
  EXPECT_EQ(view.ToldTexts(), (Texts{"请新建或打开策略!", "请新建策略或载入策略!"}));
  OpenFirst();
  // No conditions at all: saved, then refused.
  EXPECT_EQ(commands->SaveAndCompile(), -1);
  EXPECT_EQ(view.ToldTexts(), (Texts{"策略已保存！", "没有开平仓条件数据,请确认!"}));
  EXPECT_EQ(builds, 0);
  // Open-long equal to close-long.
  view.told.clear();
  ConditionEntry e;
  // Call and signal are the same on both sides, which makes opening and closing fire together;
  // that is the case to be refused.
  ASSERT_EQ(gen->AddCondition("开多条件", kCall, "DIF上穿DEA", e), 1);
  ASSERT_EQ(gen->AddCondition("平多条件", kCall, "DIF上穿DEA", e), 1);
  EXPECT_EQ(commands->SaveAndCompile(), -1);
  EXPECT_EQ(view.ToldTexts(), (Texts{"策略已保存！", "开仓区域和平仓区域的条件单相同,会导致开平仓错误,请确认!"}));
  gen->ClearCondition("平多条件");
  // Confirms the equal close condition is gone; if it remained, the next compile could be refused
  // before reaching the build.
  ASSERT_TRUE(gen->Conditions(1).empty());
  ASSERT_EQ(gen->AddCondition("平多条件", kCall, "DIF下穿DEA", e), 1);
  // A failed build.
  view.told.clear();
  buildSucceeds = false;
  // With buildSucceeds false the runner still gets called, but the tree mark and the reload flag
  // must stay unset.
  EXPECT_EQ(commands->SaveAndCompile(), -1);
  EXPECT_EQ(view.ToldTexts(), (Texts{"策略已保存！", "策略编译失败!"}));
  EXPECT_TRUE(view.marked.empty());
  EXPECT_FALSE(commands->ReloadPreview());
  // Built: the tree's mark, the preview to reload.
  view.told.clear();
  buildSucceeds = true;
  // The same conditions now build, so the difference from the previous attempt comes from the
  // runner alone.
  EXPECT_EQ(commands->SaveAndCompile(), 0);
  EXPECT_EQ(view.ToldTexts(), (Texts{"策略已保存！", "策略编译成功!"}));
  EXPECT_EQ(view.marked, Texts{"甲"});
  EXPECT_TRUE(commands->ReloadPreview());
  EXPECT_TRUE(gen->Compiled());
  // Save alone stores, tells, builds nothing.
  view.told.clear();
  view.panel.openCloseVol = 5;
  EXPECT_EQ(commands->SaveStrategy(), 0);
  EXPECT_EQ(view.ToldTexts(), Texts{"策略已保存！"});
  EXPECT_EQ(StoredHands("甲"), 5);
  // One failed and one good build make 2; the two refused compiles and the plain save added none.
  EXPECT_EQ(builds, 2);
}

TEST_F(GeneratorCommands, NewStrategyWhileOneIsOpen) {
  OpenFirst();
  // Cancel: nothing saved, no dialog.
  view.okAnswer = false;
  view.panel.openCloseVol = 8;
  // The question comes before the dialog, so Cancel leaves the dialog unopened and the 8 in the
  // panel unsaved.
  EXPECT_EQ(commands->NewStrategy(), -1);
  EXPECT_EQ(view.asked, (std::vector<FakeView::Box>{{"正在编辑的策略将会被保存,确定要新建策略吗?", "温馨提示"}}));
  EXPECT_EQ(view.dialogRuns, 0);
  EXPECT_EQ(StoredHands("甲"), 2);
  // OK, then a name that exists: saved, refused, and not filed under the category.
  view.okAnswer = true;
  view.dialogName = "乙";
  view.dialogCategory = "趋势";
  // The answer is 0 although the name is refused; the message and the missing category are what
  // show the refusal. The open strategy was saved before the dialog ran, so 甲 now holds 8.
  EXPECT_EQ(commands->NewStrategy(), 0);
  EXPECT_EQ(view.ToldTexts(), (Texts{"策略已保存！", "策略已经存在,请确认!"}));
  EXPECT_EQ(StoredHands("甲"), 8);
  EXPECT_EQ(Categories().count("趋势"), 0u);
  // The dialog cancelled.
  view.told.clear();
  view.dialogAccepts = false;
  // 甲 is still open after the refused name, so it is saved again before the dialog is cancelled.
  EXPECT_EQ(commands->NewStrategy(), -1);
  EXPECT_EQ(view.ToldTexts(), Texts{"策略已保存！"});
  // A new name: made, filed, shown, the tree refilled with it selected.
  view.told.clear();
  view.dialogAccepts = true;
  view.dialogName = "丙";
  // The category is still 趋势 from the refused attempt; this time it is created, holding the new
  // name.
  EXPECT_EQ(commands->NewStrategy(), 0);
  EXPECT_EQ(gen->CurrentName(), "丙");
  EXPECT_EQ(view.title, "丙");
  EXPECT_EQ(view.panel.modalName, "丙");
  EXPECT_EQ(Categories()["趋势"], Texts{"丙"});
  ASSERT_FALSE(view.trees.empty());
  EXPECT_EQ(view.trees.back().second, "丙");
  // 甲, 乙 and the new 丙 make three entries.
  EXPECT_EQ(view.trees.back().first.size(), 3u);
  EXPECT_NE(std::find(view.trees.back().first.begin(), view.trees.back().first.end(), "丙（未编译）"),
            view.trees.back().first.end());
  EXPECT_FALSE(gen->Compiled());
}

TEST_F(GeneratorCommands, PreviewReloadsAfterABuildAndKeepsThePropertyFile) {
  EXPECT_EQ(commands->Preview(), -1);
  EXPECT_EQ(view.ToldTexts(), Texts{"请新建或打开策略!"});
  OpenFirst();
  // An open strategy is not enough: without a build the preview is refused.
  EXPECT_EQ(commands->Preview(), -1);
  EXPECT_EQ(view.ToldTexts(), Texts{"策略修改后还没有编译,请编译再重试!"});
  AddConditions();
  ASSERT_EQ(commands->SaveAndCompile(), 0);
  // The strategy's saved test settings, with the parameters this build has.
  const std::string json = JsonPath("甲");
  // An empty path would make the write below pointless, so the test stops here.
  ASSERT_FALSE(json.empty());
  ASSERT_TRUE(plat::WriteFileAtomic(
      json, R"({"strCode": "rb2410", "strParam": "5/20/3", "strParamName": "MACD1_SHORT/MACD1_LONG/MACD1_M"})"));
  // The file's text is kept to show that matching parameters cause no rewrite at all, not even a
  // reformatting.
  const std::string before = ReadAll(json);
  // Right after the build: loaded.
  EXPECT_EQ(commands->Preview(), 0);
  // Again without changes: only shown.
  EXPECT_EQ(commands->Preview(), 0);
  // The first preview after a build carries true and the second false, so showing the preview uses
  // up the reload flag.
  EXPECT_EQ(view.previews, (std::vector<FakeView::Preview>{{"甲", true}, {"甲", false}}));
  EXPECT_TRUE(view.scriptLines.empty()) << "the first load is no reload";
  EXPECT_EQ(ReadAll(json), before) << "same parameters: untouched";
  // Built again: reloaded, logged with the build's date and time.
  ASSERT_EQ(commands->SaveAndCompile(), 0);
  EXPECT_EQ(commands->Preview(), 0);
  EXPECT_EQ(view.previews.back(), (FakeView::Preview{"甲", true}));
  EXPECT_EQ(view.scriptLines, Texts{"重新加载K线图, Aug  8 2023, 15:16:18\n"});
  EXPECT_TRUE(fs::exists(json));
  // A build whose parameters differ from the saved ones: only the parameter list is refreshed.
  ASSERT_TRUE(plat::WriteFileAtomic(json, R"({"strCode": "rb2410", "strParam": "5/20", "strParamName": "A/B"})"));
  ASSERT_EQ(commands->SaveAndCompile(), 0);
  EXPECT_EQ(commands->Preview(), 0);
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(json, root));
  EXPECT_EQ(root["strCode"].asString(), "rb2410");
  EXPECT_EQ(root["strParam"].asString(), "");
  EXPECT_EQ(root["strParamName"].asString(), "MACD1_SHORT/MACD1_LONG/MACD1_M");
  // A condition added since the build: refused.
  view.told.clear();
  ConditionEntry e;
  // Adding a condition makes the last build out of date, so the preview is refused even though a
  // module exists.
  ASSERT_EQ(gen->AddCondition("开空条件", kCall, "DIF下穿DEA", e), 1);
  EXPECT_EQ(commands->Preview(), -1);
  EXPECT_EQ(view.ToldTexts(), Texts{"策略修改后还没有编译,请编译再重试!"});
}

// Checks the three answers: 0 leaves the file alone, 1 means the parameters were refreshed, -1
// means the file could not be read as JSON. Saved values are kept when the names agree or, with no
// names saved, when the number of values does: 1/2 fits N1 and N2, 1/2/3 does not.
TEST(GeneratorPropertyParams, OnlyAChangedParameterListIsRefreshed) {
  suitetest::TempInstallDir install;
  const std::string path = install / "p.json";
  const Texts names{"N1", "N2"};
  EXPECT_EQ(Generator_RefreshPropertyParams(path, names), 0) << "no file: nothing made";
  EXPECT_FALSE(fs::exists(path));
  struct Row {
    const char* text;
    int answer;
    const char* param;
  } rows[] = {
      {R"({"strParam": "1/2", "strParamName": "N1/N2"})", 0, "1/2"},
      {R"({"strParam": "1/2"})", 0, "1/2"},                    // no names: the count agrees
      {R"({"strParam": "1/2/3"})", 1, ""},                     // no names: another count
      {R"({"strParam": "1/2", "strParamName": "N1/X"})", 1, ""},  // a name changed
      {R"({"strCode": "rb"})", 0, ""},                          // nothing saved
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(plat::WriteFileAtomic(path, row.text));
    EXPECT_EQ(Generator_RefreshPropertyParams(path, names), row.answer) << row.text;
    Json::Value root;
    ASSERT_TRUE(Json_ReadFile(path, root)) << row.text;
    // A missing strParam reads as an empty string, which is why the row with just strCode expects
    // one.
    EXPECT_EQ(root["strParam"].asString(), row.param) << row.text;
  }
  ASSERT_TRUE(plat::WriteFileAtomic(path, "not json"));
  EXPECT_EQ(Generator_RefreshPropertyParams(path, names), -1);
  // Compares the raw text, so a broken file replaced by a fresh one would fail here.
  EXPECT_EQ(install.read("p.json"), "not json") << "a broken file is left as it is";
}

TEST_F(GeneratorCommands, PasswordIsStoredProtectedAndCancelChangesNothing) {
  OpenFirst();
  view.passwordAccepts = false;
  // The dialog hands over x even though it is cancelled; the command must not store it.
  view.passwordAnswer = "x";
  EXPECT_EQ(commands->SetPassword(), -1);
  EXPECT_EQ(view.passwordPresets, Texts{""});
  EXPECT_EQ(view.saved, 1) << "only the opening";
  view.passwordAccepts = true;
  view.passwordAnswer = "abc";
  EXPECT_EQ(commands->SetPassword(), 0);
  EXPECT_TRUE(view.told.empty()) << "stored without a message";
  ModalOptionData stored;
  ASSERT_TRUE(gen->ReadModalOptionFromPolicyName("甲", stored));
  // The stored text is checked through Password_Matches, since it is a protected form and not abc
  // itself.
  EXPECT_TRUE(Password_Matches("abc", stored.passWord));
  EXPECT_EQ(view.panel.passWord, stored.passWord) << "the panel keeps the stored form, not the typed text";
  // The next run is handed the stored form (the dialog asks for the old one).
  commands->SetPassword();
  // The preset was empty on the first run; now it must equal what was stored for 甲.
  EXPECT_EQ(view.passwordPresets.back(), stored.passWord);
}

TEST_F(GeneratorCommands, TheEvaluationProgramIsRaisedOrStartedOnce) {
  // Running for the user: raised, no second start.
  view.raiseAnswer = true;
  // Being raised is enough: a true answer ends the command before any start, and no strategy has
  // to be open.
  EXPECT_EQ(commands->Backtest(), 0);
  EXPECT_EQ(view.raises, (std::vector<std::pair<std::string, std::string>>{{"scorecard", "u1"}}));
  EXPECT_TRUE(view.starts.empty());
  // None: one start with the launch argument as the one argument.
  view.raiseAnswer = false;
  EXPECT_EQ(commands->Backtest(), 0);
  ASSERT_EQ(view.starts.size(), 1u);
  EXPECT_EQ(view.starts[0].first, "scorecard");
  ASSERT_EQ(view.starts[0].second.size(), 1u);
  const std::string& argument = view.starts[0].second[0];
  // rfind with position 0 can match only at the very start, so this is a prefix test for the user.
  EXPECT_EQ(argument.rfind("u1|", 0), 0u) << argument;
  // Four separators mean five fields in the single argument.
  EXPECT_EQ(std::count(argument.begin(), argument.end(), '|'), 4) << argument;
  EXPECT_TRUE(view.told.empty());
  // A start that fails: told, nothing else changes.
  view.startAnswer = false;
  // The answer is 0 even when the start fails, so the message is the one sign of it.
  EXPECT_EQ(commands->Backtest(), 0);
  EXPECT_EQ(view.ToldTexts(), Texts{"打开Veltra评测系统失败 !"});
  EXPECT_FALSE(gen->HasCurrentPolicy());
  // The record browser for the user.
  EXPECT_EQ(commands->EvaluationRecords(), 0);
  EXPECT_EQ(view.recordUsers, Texts{"u1"});
}

}  // namespace
