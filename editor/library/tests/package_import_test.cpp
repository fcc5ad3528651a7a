// The editor's package imports (the local file of "导入本地策略", the import
// of a downloaded package) and the strategy templates, over throw-away
// installations: what reaches the user folder and the catalogue, the
// questions and the texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "documents/document_prompts.h"
#include "documents/strategy_container.h"
#include "editor/shell/package_import_command.h"
#include "foundation/policypackage.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "library/package_import.h"
#include "package_fixture.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using importtest::Description;
using importtest::Entry;

namespace {

// Stands in for the dialogs. The texts shown and asked are kept for comparison, and questions take
// their answers from the front of the queue. With the queue empty the answer is Cancel, so a
// question that a test did not expect declines instead of going ahead.
class Prompts : public DocumentPrompts {
 public:
  void ShowMessage(const std::string& t) override { messages.push_back(t); }
  Answer AskYesNoCancel(const std::string& t) override {
    questions.push_back(t);
    if (answers.empty()) return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string AskSavePath(const std::string&, const std::string&) override { return {}; }
  std::vector<std::string> messages, questions;
  std::deque<Answer> answers;
};

// The user u1 starts without a catalogue; only the template catalogue exists. Relative paths and
// paths built with dir are meant to name the same installation, so a test may write through one
// form and read through the other.
class PackageImport : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "resource/Template");
    fs::create_directories(dir / "system/user/u1");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("resource/Template/userformula.db"));
  }
  // A package of that name below the installation with the strategy's files.
  std::string Package(const std::string& name, std::vector<Entry> entries) {
    const std::string path = dir / name;
    EXPECT_TRUE(importtest::WritePackage(path, entries));
    return path;
  }
  // The order of the four entries is relied on: tests drop the description with pop_back(), the
  // container with erase(begin()), and the module by its position after the container. The tag
  // tells a later read which package a file came from. In the text it extends the last field, so
  // tag 1 gives a detailInfo ending in 说明1.
  std::vector<Entry> Strategy(const std::string& formula, const std::string& display, const std::string& tag) {
    return {{formula + ".qrx", "container " + tag},
            {formula + ".so", "packaged module " + tag},
            {formula + ".json", "{\"tag\":\"" + tag + "\"}"},
            {formula + ".txt", Str_Utf8ToGbk(Description(formula, display) + tag) + "\r\n"}};
  }
  std::vector<ScriptFuncInfo> Rows() {
    ScriptDB db;
    std::vector<ScriptFuncInfo> rows;
    if (db.Open("system/user/u1/userformula.db") == 1) db.GetAllFuncInfo(rows);
    return rows;
  }
  // Directory order is unspecified, so the names are sorted before a comparison. The order is by
  // bytes, capitals first: UpdatePolicy comes before userformula.db. Subfolders are listed by name
  // but not entered.
  std::vector<std::string> UserFolder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "system/user/u1")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The callback notes a strategy that the import wants opened, by display name, with " build"
  // added when the flag asks for a build. The tests expect an import that fails or is declined to
  // leave opened as it was.
  bool Import(const std::string& file) {
    return PolicyImport_FromLocalFile(file, "u1", prompts, [this](const std::string& name, bool build) {
      opened.push_back(name + (build ? " build" : ""));
    });
  }
  suitetest::TempInstallDir dir;
  Prompts prompts;
  std::vector<std::string> opened;
};

TEST_F(PackageImport, TheSamePackageTwiceAsksAndOverwritesTheFilesAndTheRow) {
  const std::string first = Package("a.cz", Strategy("MaCross", "均线交叉", "1"));
  ASSERT_TRUE(Import(first));
  EXPECT_EQ(opened, std::vector<std::string>{"均线交叉 build"}) << "the module is built from the source";
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"导入成功！"});
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_EQ(UserFolder(), (std::vector<std::string>{"MaCross.json", "MaCross.qrx", "MaCross.txt", "UpdatePolicy",
                                                     "userformula.db"}))
      << "the packaged module is dropped";
  ASSERT_EQ(Rows().size(), 1u);
  // The description's fourth field says 1, but the packaged module was dropped, so the row must
  // not claim a module that is not in the folder.
  EXPECT_EQ(Rows()[0].compiled, 0) << "not built here yet";
  EXPECT_EQ(Rows()[0].sub_type, 5);

  // Again, Cancel: the catalogue and the files stay.
  const std::string second = Package("b.cz", Strategy("MaCross", "均线交叉", "2"));
  prompts.messages.clear();
  opened.clear();
  // No answer is queued, so the question gets Cancel. The result is false without a failure
  // message, because declining is not an error.
  EXPECT_FALSE(Import(second));
  EXPECT_EQ(prompts.questions, std::vector<std::string>{"策略已存在，是否覆盖"});
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(dir.read("system/user/u1/MaCross.qrx"), "container 1");
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].detailInfo, "作者|||电话|||说明1");

  // OK: the files and the row are the second package's, still one row.
  prompts.answers = {DocumentPrompts::Answer::Yes};
  EXPECT_TRUE(Import(second));
  EXPECT_EQ(dir.read("system/user/u1/MaCross.qrx"), "container 2");
  EXPECT_EQ(dir.read("system/user/u1/MaCross.json"), "{\"tag\":\"2\"}");
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].displayname, "均线交叉");
  EXPECT_EQ(rows[0].detailInfo, "作者|||电话|||说明2");
  EXPECT_EQ(opened, std::vector<std::string>{"均线交叉 build"});
}

TEST_F(PackageImport, ALeftoverWorkFolderMakesTheNextOneElevenAndItGoes) {
  // The folder name 1 is already in use, so the staging folder becomes 11. After the import only
  // that one is gone; the older folder and its file stay.
  dir.write("system/user/u1/1/crash.txt", "left over");
  EXPECT_EQ(Policy_StagingFolder("u1"), dir / "system/user/u1/11");
  ASSERT_TRUE(Import(Package("a.cz", Strategy("MaCross", "均线交叉", "1"))));
  EXPECT_EQ(dir.read("system/user/u1/1/crash.txt"), "left over");
  EXPECT_FALSE(dir.exists("system/user/u1/11"));
}

TEST_F(PackageImport, APackageWithoutAUsableDescriptionWritesNothing) {
  auto noText = Strategy("MaCross", "均线交叉", "1");
  noText.pop_back();
  auto shortText = Strategy("MaCross", "均线交叉", "1");
  shortText.back().content = "MaCross/4/MaCross/1/2/N/4/均线交叉";  // eight fields
  auto otherStem = Strategy("MaCross", "均线交叉", "1");
  otherStem.back().name = "Other.txt";
  auto badName = Strategy("x", "坏名", "1");
  badName.back() = {"a-b.txt", Description("a-b", "坏名")};  // a formula name no file may carry
  const std::vector<std::vector<Entry>> cases = {noText, shortText, otherStem, badName};
  // Taken before the first import, so a refused package may leave neither a staging folder nor a
  // catalogue copied from the template.
  const std::vector<std::string> before = UserFolder();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string cz = Package("p" + std::to_string(i) + ".cz", cases[i]);
    prompts.messages.clear();
    EXPECT_FALSE(Import(cz));
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"导入失败！"});
    EXPECT_EQ(PolicyImport_ImportPackage(4, cz, "u1"), "策略文件解压错误！");
    EXPECT_EQ(UserFolder(), before);
  }
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(opened.empty());
}

TEST_F(PackageImport, EntriesOutsideTheFolderLinksAndOtherKindsAreNeverWritten) {
  const std::vector<std::vector<Entry>> unsafe = {
      {{"../x.so", "up"}},
      {{"/tmp/abs.so", "abs"}},
      {{"MaCross.so", "/etc/passwd", true}},
  };
  for (std::size_t i = 0; i < unsafe.size(); ++i) {
    auto entries = Strategy("MaCross", "均线交叉", "1");
    // The bad entry goes first and the strategy's own entries follow it, so the refusal has to
    // cover the whole package and not only the one entry.
    entries.insert(entries.begin(), unsafe[i].begin(), unsafe[i].end());
    // After the insertion the order is link, container, module, json, txt, so begin() + 2 is the
    // real MaCross.so. Without the erase two entries would share that name.
    if (unsafe[i][0].link) entries.erase(entries.begin() + 2);  // the link takes the module's place
    prompts.messages.clear();
    EXPECT_FALSE(Import(Package("u" + std::to_string(i) + ".cz", entries))) << i;
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"导入失败！"}) << i;
  }
  EXPECT_FALSE(dir.exists("system/user/x.so"));
  EXPECT_FALSE(fs::exists("/tmp/abs.so"));
  EXPECT_TRUE(Rows().empty());

  // Names of other kinds and of the user's own files stay in the package.
  dir.write("system/user/u1/OpenedFile.json", "mine");
  auto others = Strategy("MaCross", "均线交叉", "1");
  // Unlike an unsafe name, these entries do not fail the import; they are passed over. MaCross.sh
  // has the right stem but a foreign extension, and Other.so an allowed extension but a foreign
  // stem.
  others.push_back({"MaCross.sh", "rm -rf /"});
  others.push_back({"userformula.db", "not a catalogue"});
  others.push_back({"OpenedFile.json", "theirs"});
  others.push_back({"Other.so", "another module"});
  ASSERT_TRUE(Import(Package("o.cz", others)));
  EXPECT_EQ(UserFolder(), (std::vector<std::string>{"MaCross.json", "MaCross.qrx", "MaCross.txt", "OpenedFile.json",
                                                     "UpdatePolicy", "userformula.db"}));
  EXPECT_EQ(dir.read("system/user/u1/OpenedFile.json"), "mine");
  EXPECT_EQ(Rows().size(), 1u) << "the catalogue is the user's";

  // A strategy named after one of the user's files is refused.
  auto named = Strategy("OpenedFile", "打开", "1");
  prompts.messages.clear();
  EXPECT_FALSE(Import(Package("n.cz", named)));
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"导入失败！"});
  EXPECT_EQ(dir.read("system/user/u1/OpenedFile.json"), "mine");
}

TEST_F(PackageImport, AModuleWithoutSourceComesOnlyFromALocalFileTheUserTrusts) {
  auto entries = Strategy("MaCross", "均线交叉", "1");
  entries.erase(entries.begin());  // no container
  const std::string cz = Package("m.cz", entries);
  // With the fourth argument true a package must hold its source. With false a module alone can be
  // taken, but only after a question, and this test's direct calls give no way to ask one.
  EXPECT_EQ(PolicyImport_ImportPackage(4, cz, "u1", true), "策略包不含源码，无法导入");
  EXPECT_EQ(PolicyImport_ImportPackage(4, cz, "u1", false), "策略包不含源码，无法导入") << "nobody to ask";
  EXPECT_FALSE(Import(cz));  // the question answered No
  EXPECT_EQ(prompts.questions,
            std::vector<std::string>{"策略包中的模块是可执行程序，只导入可信来源的策略包。继续导入吗？"});
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(Rows().empty());

  prompts.answers = {DocumentPrompts::Answer::Yes};
  ASSERT_TRUE(Import(cz));
  EXPECT_EQ(dir.read("system/user/u1/MaCross.so"), "packaged module 1");
  EXPECT_EQ(opened, std::vector<std::string>{"均线交叉"}) << "nothing to build";
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].compiled, 1);
}

TEST_F(PackageImport, TheDownloadEntryTellsItsResultInOneText) {
  // A user without a catalogue gets the template's first.
  ASSERT_FALSE(dir.exists("system/user/u1/userformula.db"));
  const std::string cz = Package("d.cz", Strategy("MaCross", "均线交叉", "1"));
  std::string imported;
  EXPECT_EQ(PolicyImport_ImportPackage(4, cz, "u1", true, {}, &imported), "均线交叉策略导入成功!");
  EXPECT_EQ(imported, "均线交叉");
  ASSERT_EQ(Rows().size(), 1u);
  // The description's ninth field is 5, yet the row holds 4, the first argument of the call.
  EXPECT_EQ(Rows()[0].sub_type, 4);
  // This call overwrites nothing: a second import of the same strategy ends with the text that it
  // exists.
  EXPECT_EQ(PolicyImport_ImportPackage(4, cz, "u1", true), "均线交叉策略已存在！");
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(PackageImport, OnlyACzFileIsTaken) {
  dir.write("a.zip", "x");
  EXPECT_FALSE(Import(dir / "a.zip"));
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"请选择cz文件！"});
  ASSERT_TRUE(importtest::WritePackage(dir / "b.CZ", Strategy("MaCross", "均线交叉", "1")));
  EXPECT_TRUE(Import(dir / "b.CZ")) << "the extension in any letter case";
}

TEST_F(PackageImport, ATemplateOpensAfreshAndOneWithoutContainerIsAnError) {
  const std::string folder = std::string("system/formula/template/policytemplate/");
  fs::create_directories(dir / folder);
  // A real container is written to disk only to get its bytes, which then go into the package as
  // T.qrx.
  ASSERT_EQ(StrategyContainer::Write(dir / (folder + "src.qrx"), "Vars\nBegin\nEnd\n", ""), kContainerOk);
  const std::string container = dir.read(folder + "src.qrx");
  // The three fields of T.txt would be too few for an import; a template opens without a full
  // description.
  ASSERT_TRUE(importtest::WritePackage(dir / (folder + "趋势.cz"),
                                       {{"T.qrx", container}, {"T.so", "module"}, {"T.txt", "T/4/T"}}));
  ASSERT_TRUE(importtest::WritePackage(dir / (folder + "空.cz"), {{"E.so", "module"}, {"E.txt", "E/4/E"}}));
  ASSERT_TRUE(Template_PrepareWorkDir());
  dir.write(folder + "1/old/stale.txt", "x");
  ASSERT_TRUE(Template_PrepareWorkDir());
  EXPECT_FALSE(dir.exists(folder + "1/old"));

  std::string script, module;
  ASSERT_TRUE(Template_LoadPackage("趋势.cz", script, module));
  EXPECT_EQ(script, "Vars\nBegin\nEnd\n");
  // The package is unpacked into a folder named after its stem below 1, and the module path comes
  // back relative to the installation.
  EXPECT_EQ(module, folder + "1/趋势/T.so");
  dir.write(folder + "1/趋势/extra.txt", "left");
  ASSERT_TRUE(Template_LoadPackage("趋势.cz", script, module));
  EXPECT_FALSE(dir.exists(folder + "1/趋势/extra.txt")) << "unpacked afresh";
  EXPECT_EQ(script, "Vars\nBegin\nEnd\n");

  // A missing container is not a failed load: the call returns true, the script carries the error
  // text and the module path is still set.
  ASSERT_TRUE(Template_LoadPackage("空.cz", script, module));
  EXPECT_EQ(script, "模版数据错误!");
  EXPECT_EQ(module, folder + "1/空/E.so");
  EXPECT_EQ(Template_ReadScript(dir / "missing.qrx"), "");
}

TEST_F(PackageImport, TheTemplateWorkFolderIsEmptiedWithoutFollowingLinksAndUnsafeTemplatesAreErrors) {
  const std::string folder = std::string("system/formula/template/policytemplate/");
  dir.write("outside/keep.txt", "kept");
  dir.write(folder + "1/old.txt", "x");
  fs::create_directory_symlink(dir / "outside", dir / (folder + "1/link"));
  ASSERT_TRUE(Template_PrepareWorkDir());
  // symlink_status looks at the link itself. fs::exists on the plain path would follow it and
  // answer for the outside folder.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / (folder + "1/link"))));
  EXPECT_FALSE(dir.exists(folder + "1/old.txt"));
  EXPECT_EQ(dir.read("outside/keep.txt"), "kept") << "a link inside goes, never what it points to";
  // The work folder itself a link: the link goes, a folder takes its place.
  fs::remove_all(dir / (folder + "1"));
  fs::create_directory_symlink(dir / "outside", dir / (folder + "1"));
  ASSERT_TRUE(Template_PrepareWorkDir());
  // A link to a folder has the type symlink here, so this holds only for a real folder.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / (folder + "1"))));
  EXPECT_EQ(dir.read("outside/keep.txt"), "kept");

  // Packages the import's entry checks refuse: nothing written, the data error.
  const std::vector<std::vector<Entry>> unsafe = {
      {{"../../x.so", "up"}, {"T.qrx", "c"}},
      {{"/tmp/tabs.so", "abs"}},
      {{"T.so", "/etc/passwd", true}},
  };
  for (std::size_t i = 0; i < unsafe.size(); ++i) {
    const std::string name = "u" + std::to_string(i) + ".cz";
    ASSERT_TRUE(importtest::WritePackage(dir / (folder + name), unsafe[i]));
    std::string script, module;
    EXPECT_FALSE(Template_LoadPackage(name, script, module)) << i;
    EXPECT_EQ(script, "模版数据错误!") << i;
    EXPECT_EQ(module, "") << i;
  }
  // From the unpack folder 1/u0, the name ../../x.so leads to x.so directly in the template
  // folder.
  EXPECT_FALSE(dir.exists(folder + "x.so"));
  EXPECT_FALSE(fs::exists("/tmp/tabs.so"));
  EXPECT_FALSE(dir.exists(folder + "1/u2/T.so"));
}

}  // namespace
