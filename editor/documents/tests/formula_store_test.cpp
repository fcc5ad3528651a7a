/*
 * Runs a FormulaStore against real catalogues and files in a temporary installation, and checks
 * its return values, the rows and files it leaves and the messages it shows. Catalogue tests first
 * open the databases and save a strategy through Script_SaveIndicatorInfo; later steps find its
 * row by display name and its files by the generated funcname. Some tests change rows by SQL to
 * reach a state directly, such as a built strategy. The indicator list outlives a single store, so
 * it is released around each test and wherever a changed row must be read again. The last test
 * needs no installation and checks the name helpers alone.
 */
#include "documents/formula_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "documents/strategy_container.h"
#include "foundation/indicators.h"
#include "foundation/text.h"
#include "foundation/zipdir.h"
#include "editor_install.h"
#include "recording_prompts.h"
#include "formula/scriptcc.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// The tests spell out the paths below system/user/u1, so another name here needs those changed as
// well.
constexpr const char* kUser = "u1";

// A throw-away installation with the template user catalogue and an empty
// system catalogue holding one system formula.
class FormulaStoreTest : public ::testing::Test {
 protected:
  // The store member is constructed before this runs, when the installation has no catalogues yet.
  // That is why tests call Script_OpenFormulaDbs themselves.
  void SetUp() override {
    File_ReleaseIndicators();
    MakeEditorInstallation(dir);
  }
  void TearDown() override { File_ReleaseIndicators(); }
  // A complete set of properties for the main chart. Tests that need another kind or chart place
  // change a copy.
  ScriptInfo Info(const std::string& name) {
    ScriptInfo info;
    info.name = name;
    info.kind = 3;
    info.kindText = "策略指标";
    info.chartText = "显示在主图";
    return info;
  }
  suitetest::TempInstallDir dir;
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, kUser};
};

TEST_F(FormulaStoreTest, CataloguesOpenWithTheUserCatalogueCopiedFromTheTemplate) {
  // The user catalogue must be absent at first, or its presence after opening would prove nothing.
  ASSERT_FALSE(dir.exists("system/user/u1/userformula.db"));
  ASSERT_TRUE(store.Script_OpenFormulaDbs());
  EXPECT_TRUE(dir.exists("system/user/u1/userformula.db"));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(descriptors.FilePath(), dir / "system/user/u1/newformula.json");
  // The shipped catalogue is open for reading only.
  EXPECT_EQ(store.SystemFormulaDb().ExecuteDML("delete from Function"), 0);
  // Closing first makes the next call open the catalogues from disk again, where the system one is
  // about to be missing.
  store.Script_CloseFormulaDbs();

  fs::remove(dir / "system/formula/lib/formula.db");
  EXPECT_FALSE(store.Script_OpenFormulaDbs());
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"系统数据库打开错误!"});
  // Both catalogues are missing from here on, yet just the user's message is expected: the first
  // failure ends the opening, and the user catalogue comes before the system one.
  prompts.messages.clear();
  fs::remove(dir / "system/user/u1/userformula.db");
  fs::remove(dir / "resource/Template/userformula.db");
  // A fresh store has no catalogue left open by the calls above.
  FormulaStore other{prompts, descriptors, kUser};
  EXPECT_FALSE(other.Script_OpenFormulaDbs());
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"用户数据库打开错误!"});
}

// The new-strategy dialog asks whether a display name is taken: every
// catalogue answers for any letter case of its ASCII letters.
TEST_F(FormulaStoreTest, DisplayNamesAreFoundInEveryCatalogueWhateverTheirLetterCase) {
  ASSERT_TRUE(store.Script_OpenFormulaDbs());
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(Info("MaCross")));
  FuncInfoRecord entry;
  // The two names differ on purpose, because the lookup goes by display name. "Desc" starts both
  // of them and must still not be found.
  entry.funcname = "Desc1";
  entry.displayname = "Desc策略";
  entry.type = "3";
  entry.sub_type = "5";
  ASSERT_TRUE(descriptors.Put(entry, "Desc1"));
  // userCatalog is 1 just for the row from the user catalogue; system and descriptor entries give
  // 0. The last two cases are mere beginnings of known names, so a prefix match would fail here.
  const struct {
    const char* name;
    bool found;
    int catalogue;  // userCatalog of the row found
  } cases[] = {{"ma", true, 0},        {"MA", true, 0},       {"macross", true, 1}, {"MACROSS", true, 1},
               {"desc策略", true, 0},  {"DESC策略", true, 0}, {"Desc", false, 0},   {"MaCros", false, 0}};
  for (const auto& c : cases) {
    ScriptFuncInfo row;
    EXPECT_EQ(store.Script_FindFuncInfo(c.name, row), c.found) << c.name;
    if (c.found) EXPECT_EQ(row.userCatalog, c.catalogue) << c.name;
  }
}

TEST_F(FormulaStoreTest, PropertiesOfANewStrategyAndSavedAgain) {
  ASSERT_TRUE(store.Script_OpenFormulaDbs());
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(Info("均线交叉")));
  ScriptFuncInfo row;
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("均线交叉", row));
  // The formula name is the pinyin of the display name, an underscore and fourteen digits.
  // regex_match compares the whole name, so anything before or after that also fails.
  EXPECT_TRUE(std::regex_match(row.funcname, std::regex("junxianjiaocha_[0-9]{14}"))) << row.funcname;
  EXPECT_EQ(row.filename, row.funcname + ".qrx");
  EXPECT_EQ(row.sub_type, 5);
  EXPECT_EQ(row.compiled, 0);
  EXPECT_EQ(row.isMain, 1);
  EXPECT_EQ(row.detailInfo, "");
  EXPECT_FALSE(store.Script_IsSystemFormula("均线交叉"));
  EXPECT_TRUE(store.Script_IsSystemFormula("MA"));
  // A name that no catalogue knows counts as a system formula too, so true does not prove that an
  // entry exists.
  EXPECT_TRUE(store.Script_IsSystemFormula("无处可寻"));

  // A second strategy whose name differs only in symbols gets its own formula name.
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(Info("均线-交叉")));
  ScriptFuncInfo twin;
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("均线-交叉", twin));
  // The dash drops out of the pinyin, so both names begin with junxianjiaocha_ and only the part
  // after it can keep the two rows and their files apart.
  EXPECT_NE(twin.funcname, row.funcname);

  ScriptInfo again = Info("均线交叉");
  // The kind number in this copy is still 3 while the saved type is expected to be 4: the type
  // follows the text, not the number.
  again.kindText = "策略模型";
  again.chartText = "显示在副图";
  again.author = "a";
  again.phone = "p";
  again.description = "d";
  // This hook supplies the fourth part of the detail text, 多周期指标. It stays set for the long
  // description saved further down.
  store.ImportHooks().hasImports = [] { return true; };
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(again));
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("均线交叉", row));
  EXPECT_EQ(row.detailInfo, "a|||p|||d|||多周期指标");
  EXPECT_EQ(row.type, 4);
  EXPECT_EQ(row.isMain, 0);
  EXPECT_EQ(row.sub_type, 5);
  // The detail text holds at most 999 bytes, cut between characters.
  again.description = std::string(971, 'x');
  for (int i = 0; i < 10; ++i) again.description += "说明";
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(again));
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("均线交叉", row));
  EXPECT_EQ(row.detailInfo.size(), 997u) << "8 + 971 bytes and six characters of three";
  EXPECT_EQ(Str_ToInternal(row.detailInfo), row.detailInfo) << "valid UTF-8";

  ScriptInfo empty;
  // Properties without a name are refused.
  EXPECT_FALSE(store.Script_SaveIndicatorInfo(empty));
}

TEST_F(FormulaStoreTest, LoadingGivesChartPlaceKindAndDetailParts) {
  ASSERT_TRUE(store.Script_OpenFormulaDbs());
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(Info("主图策略")));
  // The name is the one input; loading fills in the rest from the row.
  ScriptInfo loaded;
  loaded.name = "主图策略";
  ASSERT_TRUE(store.Script_LoadScriptInfo(loaded));
  EXPECT_EQ(loaded.chartText, "显示在主图");
  EXPECT_EQ(loaded.isMain, 1);
  EXPECT_EQ(loaded.kindText, "策略指标");
  // Loading also makes the strategy the current one, which is what Script_ResaveIndicatorInfo
  // below works on.
  EXPECT_EQ(store.CurrentScriptInfo().name, "主图策略");
  // Several rounds of saving the loaded properties would expose a chart place that flips or gets
  // lost on the way through the row.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.Script_ResaveIndicatorInfo());
  // Emptied first, so that the text from the earlier load cannot satisfy the check.
  loaded = {};
  loaded.name = "主图策略";
  ASSERT_TRUE(store.Script_LoadScriptInfo(loaded));
  EXPECT_EQ(loaded.chartText, "显示在主图");

  // A detail text without the ||| separator becomes the author as a whole, and phone and
  // description come back empty.
  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set detailInfo='只有作者' where displayname=?",
                                             {std::string("主图策略")}),
            1);
  ASSERT_TRUE(store.Script_LoadScriptInfo(loaded));
  EXPECT_EQ(loaded.author + "|" + loaded.phone + "|" + loaded.description, "只有作者||");
  ScriptInfo missing;
  missing.name = "没有";
  EXPECT_FALSE(store.Script_LoadScriptInfo(missing));
}

TEST_F(FormulaStoreTest, DeletionRefusesTheOpenAndSystemStrategiesAndRaisesTheFlag) {
  ASSERT_TRUE(store.Script_OpenFormulaDbs());
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(Info("删除我")));
  const std::string source = store.Script_GetScriptFilePath("删除我");
  ASSERT_FALSE(source.empty());
  // The source file has to exist, or the checks on whether it was kept or removed would say
  // nothing.
  ASSERT_EQ(StrategyContainer::Write(source, "x", ""), 0);
  // Old content in the flag file shows later that raising the flag keeps it in the .bak file and
  // writes "1" anew.
  dir.write("system/user/u1/UpdatePolicy", "before");

  ScriptInfo open = Info("删除我");
  // A strategy that is current counts as open in the editor, so its deletion returns false and the
  // source stays until the current one is cleared.
  store.Script_SetCurrentScriptInfo(open);
  EXPECT_FALSE(store.Script_DeleteFormula("删除我"));
  EXPECT_EQ(prompts.messages.back(), "当前指标正在编辑,请先关闭指标在尝试删除");
  EXPECT_TRUE(fs::exists(source));
  store.Script_ClearCurrentScriptInfo();

  // The result is true although nothing was deleted. A caller learns of this refusal from the
  // message alone.
  EXPECT_TRUE(store.Script_DeleteFormula("MA"));
  EXPECT_EQ(prompts.messages.back(), "指标不存在或者系统指标不允许删除");

  EXPECT_TRUE(store.Script_DeleteFormula("删除我"));
  EXPECT_FALSE(fs::exists(source));
  ScriptFuncInfo row;
  EXPECT_FALSE(store.UserFormulaDb().GetFuncInfoByName("删除我", row));
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "1");
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy.bak"), "before");
}

TEST_F(FormulaStoreTest, CompileShowsErrorCodesLastFirstAndClearsTheUserMark) {
  // The setting is global to the process and outlives the store, so the test puts the empty value
  // back at its end.
  scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
  ASSERT_TRUE(store.Script_OpenFormulaDbs());
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(Info("编译我")));
  // Marked as built beforehand, so that the 0 read after the failed compilation shows that the
  // mark was cleared.
  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set compiled=1"), 1);
  // The compiler stops at its first error: a stand-in gives two.
  store.SetCompiler([](const _QXsyntax_InParam&, _QXsyntax_OutParam& out) {
    out.vecError = {{7, "first", 1}, {12, "second", 2}};
    return 2;
  });
  EXPECT_FALSE(store.Script_CompileToCpp("Vars", "Bad", "编译我"));
  // Codes are shown with three digits and the list runs backwards: errors 7 and 12 appear as
  // "012", then "007".
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{"012", "007"}));
  store.SetCompiler(QXSyntaxCompile);
  prompts.messages.clear();
  // The real compiler's code of an unknown function.
  const std::string script = "Vars\n  Numeric a;\nBegin\n  a = Zork1(1);\nEnd\n";
  _QXsyntax_InParam in;
  in.strScript = script;
  in.strClassName = in.strFormulaName = "Bad";
  in.strFormulaChName = "编译我";
  in.strEngineVer = "V1.1";
  _QXsyntax_OutParam out;
  // Calling the compiler directly yields the code to expect, so the test does not depend on its
  // number. The result 1 is the count of errors.
  ASSERT_EQ(QXSyntaxCompile(in, out), 1);
  EXPECT_FALSE(store.Script_CompileToCpp(script, "Bad", "编译我"));
  EXPECT_EQ(prompts.messages, std::vector<std::string>{Str_Format("%03d", out.vecError[0].nCode)});
  ScriptFuncInfo row;
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("编译我", row));
  EXPECT_EQ(row.compiled, 0);

  EXPECT_TRUE(store.Script_CompileToCpp("Vars\n  Numeric a;\nBegin\n  a = Close;\nEnd\n", "Good", "编译我"));
  // The second argument names both the folder below system/formula and the two files in it.
  EXPECT_NE(dir.read("system/formula/Good/Good.h").find("Good"), std::string::npos);
  EXPECT_TRUE(dir.exists("system/formula/Good/Good.cpp"));
  // As a folder name, "../Evil" would lead out of system/formula to system/Evil; the call has to
  // return false.
  EXPECT_FALSE(store.Script_CompileToCpp("x", "../Evil", "编译我"));
  scriptcc::SetLibraryDir("");
}

TEST_F(FormulaStoreTest, ExportNeedsABuiltEntryAndItsSourceAndPacksModuleAndRow) {
  ASSERT_TRUE(store.Script_OpenFormulaDbs());
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(Info("导出我")));
  ScriptFuncInfo row;
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("导出我", row));
  const std::string cz = dir / "out.cz";

  store.Script_ExportPackage(cz, "导出我");  // listed after the reload, but not built
  EXPECT_EQ(prompts.messages.back(), "请先编译后再导出！");

  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set compiled=1"), 1);
  // The export looks at the loaded indicator list. Without this release it would still see the
  // strategy as not built, despite the update.
  File_ReleaseIndicators();
  store.Script_ExportPackage(cz, "导出我");
  EXPECT_EQ(prompts.messages.back(), "源码不存在，不能导出！");
  EXPECT_FALSE(fs::exists(cz));

  const std::string base = "system/user/u1/" + row.funcname;
  // The content is no real container and the export still goes through: the source has to exist
  // but is not packed, as the list of names below shows.
  dir.write(base + ".qrx", "container");
  dir.write(base + ".so", "module bytes");
  // Cleared so that an empty list afterwards means that this export had nothing to report.
  prompts.messages.clear();
  store.Script_ExportPackage(cz, "导出我");
  EXPECT_TRUE(prompts.messages.empty());
  ASSERT_TRUE(fs::exists(cz));
  const std::string unpacked = dir / "unpacked";
  ASSERT_EQ(File_UnzipToDir(cz, unpacked), UNZIP_OK);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(unpacked)) names.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{row.funcname + ".so", row.funcname + ".txt"}));
  EXPECT_EQ(dir.read("unpacked/" + row.funcname + ".so"), "module bytes");
  // The row travels as GBK text and has to be converted before it is compared with the store's
  // UTF-8 string.
  EXPECT_EQ(Str_GbkToUtf8(dir.read("unpacked/" + row.funcname + ".txt")),
            store.Script_GetPolicyInfoToString("导出我"));
  EXPECT_FALSE(fs::exists(dir / (base + "1"))) << "the work folder goes";
}

TEST_F(FormulaStoreTest, FoldersAreDeletedOnlyBelowTheFormulaFolderAndNeverThroughALink) {
  fs::create_directories(dir / "system/formula/Cls/sub");
  dir.write("system/formula/Cls/sub/a.cpp", "x");
  fs::create_directories(dir / "outside");
  dir.write("outside/keep.txt", "keep");
  // The link lies below the formula folder but leads outside it, so looking at where the path
  // begins is not enough.
  fs::create_symlink(dir / "outside", dir / "system/formula/Link");
  EXPECT_FALSE(store.Script_DeleteFolder(dir / "system/formula/Link"));
  // With a trailing slash the system resolves the link to its target folder, so this form has to
  // be refused separately from the bare link.
  EXPECT_FALSE(store.Script_DeleteFolder(dir / "system/formula/Link/"));
  // The text starts with the formula folder, but the two ".." steps lead to the outside folder.
  // The path has to be resolved before it is judged.
  EXPECT_FALSE(store.Script_DeleteFolder(dir / "system/formula/../../outside"));
  EXPECT_FALSE(store.Script_DeleteFolder(dir / "system/formula"));
  EXPECT_FALSE(store.Script_DeleteFolder(dir / "outside"));
  EXPECT_TRUE(dir.exists("outside/keep.txt"));
  // With the flag set, false means that the folder was left in place, not that an attempt failed.
  EXPECT_FALSE(store.Script_DeleteBuildDir("Cls", true)) << "kept for the debug information";
  EXPECT_TRUE(dir.exists("system/formula/Cls/sub/a.cpp"));
  EXPECT_TRUE(store.Script_DeleteBuildDir("Cls", false));
  EXPECT_FALSE(dir.exists("system/formula/Cls"));
}

// Letters, digits and underscores pass through, Chinese characters become pinyin and other symbols
// vanish: "MA-交叉 (1)" gives MA, jiaocha and 1.
TEST(FormulaNames, PinyinOfGbkTexts) {
  struct Case {
    std::string utf8;
    std::string want;
  } cases[] = {
      {"Abc_019", "Abc_019"},
      {"均线交叉", "junxianjiaocha"},
      {"啊", "a"},
      {"昨", "zuo"},
      {"亍", "zuo"},   // the first character of level 2
      {"MA-交叉 (1)", "MAjiaocha1"},
      {"，", ""},      // a symbol below level 1
  };
  for (const Case& c : cases) EXPECT_EQ(Str_GbkToPinyin(Str_Utf8ToGbk(c.utf8)), c.want) << c.utf8;
  // A lead byte at the end is not read past.
  EXPECT_EQ(Str_GbkToPinyin(std::string("ab\xBE", 3)), "ab");
  EXPECT_TRUE(Script_IsPlainFormulaName("Ma_1"));
  // Besides the empty name, each of these holds a character other than an ASCII letter, digit or
  // underscore.
  for (const char* bad : {"", "a b", "../x", "a/b", "a-b", "名字"}) EXPECT_FALSE(Script_IsPlainFormulaName(bad)) << bad;
}

}  // namespace
