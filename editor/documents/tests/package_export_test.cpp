// The strategy package export: what each kind of package holds, the staging
// folder beside the module, the catalogue row's text line and the refusals.
#include "documents/package_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "documents/formula_store.h"
#include "editor_install.h"
#include "foundation/indicators.h"
#include "foundation/text.h"
#include "foundation/zipdir.h"
#include "recording_prompts.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

class PackageExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The indicator list is process-wide and outlives a test. It is released before and after, so
    // neither an earlier test's entries nor this one's are met elsewhere.
    File_ReleaseIndicators();
    MakeEditorInstallation(dir);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
  }
  void TearDown() override { File_ReleaseIndicators(); }

  // A built user strategy of that class with its files in the user folder.
  void Built(const std::string& className, const std::string& displayName, bool container = true) {
    // The numbers differ from field to field (type 3, return type 4, sub type 5), so a swapped
    // pair would show in the package's text line.
    ScriptFuncInfo row;
    row.funcname = className;
    row.displayname = displayName;
    row.filename = className;
    row.type = 3;
    row.returnType = 4;
    row.compiled = 1;
    row.sub_type = 5;
    row.isMain = 1;
    ASSERT_EQ(store.UserFormulaDb().InsertFuncInfo(row), 1);
    const std::string base = "system/user/u1/" + className;
    dir.write(base + ".so", "module bytes");
    dir.write(base + ".json", "{\"p\":1}");
    // The .qrx container holds the source. Leaving it out gives a strategy that is built but has
    // no source.
    if (container) dir.write(base + ".qrx", "container bytes");
    // The row and files are new, so a list made earlier would not know them.
    File_ReleaseIndicators();
  }
  // The entry names of an archive, sorted.
  std::vector<std::string> Entries(const std::string& archive) {
    // Each call unpacks into a folder of its own, unpacked1, unpacked2 and so on. Tests read files
    // from these folders afterwards, so the order of their calls decides the number.
    const std::string out = dir / ("unpacked" + std::to_string(++unpacked));
    EXPECT_EQ(File_UnzipToDir(archive, out), UNZIP_OK);
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(out)) names.push_back(e.path().lexically_relative(out));
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The folders and files the user folder holds, sorted.
  std::vector<std::string> UserFolder() {
    // Taken before and after an export, this list shows whether a staging folder stayed or one of
    // the strategy's own files vanished.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "system/user/u1")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  suitetest::TempInstallDir dir;
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  // The store is given prompts and descriptors, so both are declared before it and outlive it.
  FormulaStore store{prompts, descriptors, "u1"};
  int unpacked = 0;
};

TEST_F(PackageExport, EachKindHoldsItsEntriesByFileNameAndTheStagingFolderGoes) {
  Built("MaCross", "均线交叉");
  // The phone library has other content than the module of the same name in the user folder, so
  // the checks below can tell which one was packed.
  dir.write("system/temp/MaCross.so", "phone library");
  const std::vector<std::string> before = UserFolder();
  struct Case {
    int mode;
    bool showResult;
    std::vector<std::string> entries;
    std::vector<std::string> messages;
  };
  // The source container is in the first kind alone. The second case turns showResult off and so
  // expects no message although the export succeeds.
  const Case cases[] = {
      {kPackageWithSource, true, {"MaCross.json", "MaCross.qrx", "MaCross.so", "MaCross.txt"}, {"导出成功！"}},
      {kPackageWithoutSource, false, {"MaCross.json", "MaCross.so", "MaCross.txt"}, {}},
      {kPackagePhone, true, {"MaCross.json", "MaCross.so", "MaCross.txt"}, {"导出成功！"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    prompts.messages.clear();
    const std::string cz = dir / ("out" + std::to_string(c.mode) + ".cz");
    EXPECT_TRUE(Package_Export(store, prompts, c.mode, cz, "均线交叉", c.showResult));
    EXPECT_EQ(Entries(cz), c.entries);
    EXPECT_EQ(prompts.messages, c.messages);
    EXPECT_EQ(UserFolder(), before) << "no staging folder stays";
  }
  // The folder numbers follow the rounds of the loop: 1 is the package with source, 2 the one
  // without, 3 the phone's.
  EXPECT_EQ(dir.read("unpacked1/MaCross.qrx"), "container bytes");
  EXPECT_EQ(dir.read("unpacked2/MaCross.so"), "module bytes");
  EXPECT_EQ(dir.read("unpacked3/MaCross.so"), "phone library") << "the phone package holds the phone library";
  // The phone library is consumed by the export, so a second phone export needs a new phone build
  // first.
  EXPECT_FALSE(dir.exists("system/temp/MaCross.so")) << "and takes it away";
}

TEST_F(PackageExport, ASourcelessOrUnbuiltStrategyIsRefusedInEveryMode) {
  Built("NoSource", "无源码", false);
  // The container is required even for the package that would not include it.
  for (int mode : {kPackageWithSource, kPackageWithoutSource}) {
    prompts.messages.clear();
    EXPECT_FALSE(Package_Export(store, prompts, mode, dir / "a.cz", "无源码", true));
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"源码不存在，不能导出！"});
  }
  EXPECT_FALSE(dir.exists("a.cz"));

  // Not built: refused also when the indicator list held the entry already
  // (built when the list was made).
  Built("Unbuilt", "未编译");
  std::vector<IndicatorEntry> list;
  // The list is filled while the row still says built, and it is deliberately not released after
  // the update below. The export must therefore go by the catalogue row and not by the list's
  // older state.
  File_GetAllIndicators(list, "u1");
  ASSERT_EQ(File_GetIndicatorInfo("未编译").name, "Unbuilt");
  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set compiled=0 where funcname='Unbuilt'"), 1);
  prompts.messages.clear();
  EXPECT_FALSE(Package_Export(store, prompts, kPackageWithoutSource, dir / "b.cz", "未编译", true));
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"请先编译后再导出！"});
  EXPECT_FALSE(dir.exists("b.cz"));
}

TEST_F(PackageExport, AFolderNamedAfterTheClassIsLeftAloneAndTheDialogAsksWithoutATarget) {
  Built("MaCross", "均线交叉");
  // The folder has the name the staging folder would take first, so the export has to use the next
  // one, MaCross1.
  dir.write("system/user/u1/MaCross/keep.txt", "mine");
  prompts.savePath = dir / "chosen.cz";
  // An empty target makes the export ask for a path, with the display name as the suggestion.
  EXPECT_TRUE(Package_Export(store, prompts, kPackageWithoutSource, "", "均线交叉", false));
  EXPECT_EQ(prompts.questions, std::vector<std::string>{"save:均线交叉"});
  EXPECT_EQ(Entries(dir / "chosen.cz"), (std::vector<std::string>{"MaCross.json", "MaCross.so", "MaCross.txt"}));
  EXPECT_EQ(dir.read("system/user/u1/MaCross/keep.txt"), "mine");
  // Had the export staged its files here, more than the user's file could be found.
  EXPECT_EQ(fs::directory_iterator(dir / "system/user/u1/MaCross")->path().filename(), "keep.txt");
  // The staging folder with the changed name is removed as well.
  EXPECT_FALSE(dir.exists("system/user/u1/MaCross1"));

  // A cancelled dialog writes nothing.
  prompts.savePath.clear();
  // An empty path from the dialog means cancelled. showResult is on here, so the empty message
  // list shows that cancelling is silent and not reported as an error.
  EXPECT_FALSE(Package_Export(store, prompts, kPackageWithoutSource, "", "均线交叉", true));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PackageExport, TheTextLineIsTheRowWithEmptyParameterFields) {
  Built("MaCross", "均线交叉");
  // The text has separators of its own, so the check also shows that detailInfo is passed on
  // unchanged as the last field.
  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set detailInfo='作者|||电话|||说明'"), 1);
  ASSERT_TRUE(Package_Export(store, prompts, kPackageWithoutSource, dir / "t.cz", "均线交叉", false));
  // Called for its unpacking alone; it creates the unpacked1 folder read below.
  Entries(dir / "t.cz");
  // funcname/type/filename/1/para_type/para_name/return/displayname/sub_type/isMain/detailInfo
  EXPECT_EQ(Str_GbkToUtf8(dir.read("unpacked1/MaCross.txt")), "MaCross/3/MaCross/1///4/均线交叉/5/1/作者|||电话|||说明");
}

TEST_F(PackageExport, AStagingFolderThatCannotBeMadeExportsNothingAndSaysNothing) {
  // Every staging name the export may try is taken or too long for a file name.
  const std::string longClass(251, 'a');
  Built(longClass, "长名");
  std::string taken = longClass;
  // The names of 251 to 255 characters are all taken by files. The next one would have 256, one
  // more than the usual limit of 255 bytes for a file name, so no staging folder can be created.
  for (; taken.size() <= 255; taken += "1") dir.write("system/user/u1/" + taken, "x");
  prompts.messages.clear();
  EXPECT_FALSE(Package_Export(store, prompts, kPackageWithSource, dir / "n.cz", "长名", true));
  // showResult is on, so silence here is the export's own behaviour and not the caller's choice.
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_FALSE(dir.exists("n.cz"));
}

TEST_F(PackageExport, AnArchiveThatCannotBeWrittenGetsNoSuccessMessage) {
  Built("MaCross", "均线交叉");
  const std::vector<std::string> before = UserFolder();
  // The folder of the target does not exist, so staging succeeds and the archive step fails. That
  // reaches the cleanup on the failure path.
  EXPECT_FALSE(Package_Export(store, prompts, kPackageWithSource, dir / "missing/folder/x.cz", "均线交叉", true));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(UserFolder(), before) << "the staging folder goes";
}

TEST(PackagePaths, TheBaseNameLiesBetweenTheLastSeparatorAndTheLastDot) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/均线.CZ", "均线"}, {"C:\\temp\\x.y.cz", "x.y"}, {"/a.b/c", "c"}, {"name.cz", ""}, {"/a/", ""}};
  // Both kinds of slash separate folders, and just the last dot ends the name, so x.y.cz gives
  // x.y. The dot in /a.b/c lies before the last separator and cuts nothing. A path without a
  // separator gives an empty name.
  for (const auto& [path, base] : cases) EXPECT_EQ(Path_GetBaseName(path), base) << path;
}

TEST(PackagePaths, TheStagingFolderIsTheFirstFreeNameOfTheClassAndItsOnes) {
  suitetest::TempDir d;
  const std::string base = d.path() + "/Cls";
  EXPECT_EQ(Package_StagingFolder(base), base);
  fs::create_directory(base);
  // The link points nowhere, so a check that follows links would call the name free although
  // creating a folder there fails. It has to count as taken.
  fs::create_symlink("/nowhere", base + "1");
  std::ofstream(base + "11") << "x";
  // The plain name is a folder, 1 a link and 11 a file, so any kind of entry blocks a name and the
  // first free one ends in 111.
  EXPECT_EQ(Package_StagingFolder(base), base + "111");
}

}  // namespace
