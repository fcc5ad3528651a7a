/*
 * Builds indicator lists from small catalogues and checks their contents, the lookup maps made
 * along with them and the flag file that triggers a rebuild. The sources are the system database,
 * an account's own database and its JSON file; the tests insert rows, request the list and then
 * query it by display name or module path. The built list is kept between calls for the whole
 * process, so rows added later stay unseen until UpdatePolicy holds "1" or the list is released.
 * The fixture therefore releases it before and after each test.
 */
#include "foundation/indicators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "formula/shipped_modules.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/userdata.h"
#include "platform/codepage.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// The part of a list entry that the order tests compare. The defaulted comparison covers all four
// members, so a wrong path or sort index fails as surely as a wrong name.
struct Listed {
  std::string name, displayName, modulePath;
  int sortIndex;
  bool operator==(const Listed&) const = default;
};

// Lets the test library print readable entries when two lists differ.
std::ostream& operator<<(std::ostream& os, const Listed& l) {
  return os << "{" << l.name << ", " << l.displayName << ", " << l.modulePath << ", " << l.sortIndex << "}";
}

class IndicatorListTest : public ::testing::Test {
 protected:
  // The list left by an earlier test is dropped before new catalogues are made, and the folders
  // must exist before the databases can be created in them.
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    File_ReleaseIndicators();
    fs::create_directories(dir / "system/formula/lib");
    fs::create_directories(dir / "system/user/u1");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    ASSERT_TRUE(ScriptDB::CreateCatalogue("system/user/u1/userformula.db"));
  }
  void TearDown() override { File_ReleaseIndicators(); }

  // Adds one formula to the given catalogue. subType selects the category; the defaults describe a
  // compiled indicator (type 3) that is not for the main chart. The detail text has three parts
  // split by "|||", which the field lookup relies on.
  void Row(const std::string& db, const char* funcname, const char* display, int subType,
           int compiled = 1, int type = 3, int isMain = 0) {
    SQLite s;
    // A failed ASSERT in a helper ends only the helper; the calling test goes on with the row
    // missing.
    ASSERT_EQ(s.Open(db), 1);
    ASSERT_EQ(s.ExecuteDML("insert into Function values(?,?,'',?,'','',4,?,'','','',?,?,?)",
                           {funcname, type, compiled, display, subType, isMain, "甲|||乙|||丙"}),
              1);
  }
  // Sort indexes go into the system catalogue even when the formula is a user's, as with MAu.
  void Sort(const char* funcname, int index) {
    SQLite s;
    ASSERT_EQ(s.Open(kSystem), 1);
    ASSERT_EQ(s.ExecuteDML("insert into SortIndicator values(?,?)", {funcname, index}), 1);
  }
  // Asks for the list of account u1. The call rebuilds only when there is no list yet or the flag
  // is raised, so it also serves to fill the lookup maps.
  std::vector<IndicatorEntry> Get() {
    std::vector<IndicatorEntry> list;
    EXPECT_TRUE(File_GetAllIndicators(list, "u1"));
    return list;
  }
  static std::vector<Listed> Of(const IndicatorEntry& e) {
    std::vector<Listed> out;
    for (const auto& i : e.list) out.push_back({i.name, i.displayName, i.modulePath, i.sortIndex});
    return out;
  }

  static constexpr const char* kSystem = "system/formula/lib/formula.db";
  static constexpr const char* kUser = "system/user/u1/userformula.db";
  suitetest::TempInstallDir dir;
};

// One large catalogue covers the category, order, path and filter rules together, because they
// influence each other within a list.
TEST_F(IndicatorListTest, CategoriesFromTheThreeCatalogues) {
  Row(kSystem, "Vol3", "量", 3);
  Row(kSystem, "OscA", "摆A", 2);
  Row(kSystem, "OscB", "摆B", 2);
  Row(kSystem, "OscC", "摆C", 2);
  Row(kSystem, "Trend", "趋势", 1);
  Row(kSystem, "MAs", "均线", 1);
  Row(kSystem, "KMain", "主图K", 0, 1, 3, 1);
  Row(kSystem, "Fn", "函数", 2, 1, 1);       // not an indicator (type 1)
  Row(kSystem, "Odd", "七类", 7);            // no such category
  Row(kSystem, "Strat4", "下载甲", 4);
  Row(kSystem, "ma", "ruvUz", 1);            // a shipped class: its own module file
  Row(kSystem, "NoBuild", "未编译系统", 1, 0);  // the system catalogue lists unbuilt rows too
  Sort("OscA", 5);
  // An index of 0 counts as no index: OscB is expected below with -1.
  Sort("OscB", 0);
  Sort("OscC", 1);
  Sort("MAs", 3);
  Sort("MAu", 3);
  Sort("Vol3", 2);
  Row(kUser, "Mine", "我的", 5);
  Row(kUser, "Draft", "草稿", 5, 0);  // user rows must be built
  Row(kUser, "Client5", "客户端", 5);
  Row(kUser, "MAu", "均线", 1);       // same display name as a system row
  Row(kUser, "../Evil", "坏名", 5);   // cannot name a module file
  // The JSON file carries numbers as strings, and its rows must also be compiled to be listed.
  dir.write("system/user/u1/newformula.json",
            R"({"a":[{"funcname":"Json5","displayname":"文件策略","sub_type":"5","compiled":"1","isMain":"1"},)"
            R"({"funcname":"JsonOff","displayname":"文件未编译","sub_type":"5","compiled":"0"}]})");
  dir.write("system/formula/clientpolicy/Strat4.so", "");
  // The presence of this file moves Client5 to the client folder; Mine, which has none there,
  // resolves to the account's folder. Empty files are enough, since only their existence matters
  // here.
  dir.write("system/formula/clientpolicy/Client5.so", "");

  const auto list = Get();
  ASSERT_EQ(list.size(), 6u);
  const char* names[] = {"K线指标（主图）", "趋势指标（主图）", "摆动指标", "量仓指标", "下载的策略", "自编的策略"};
  for (int k = 0; k < 6; ++k) {
    // The position in the result equals the category number, and all six categories are present
    // whatever they contain.
    EXPECT_EQ(list[k].kind, k);
    EXPECT_EQ(list[k].name, names[k]);
  }
  const std::string std_ = "system/formula/standard/";
  // The first entry has no catalogue row. It is built in, with its own name in place of a module
  // path and 0 as its index.
  EXPECT_EQ(Of(list[0]), (std::vector<Listed>{{"K线", "K线", "K线", 0}, {"KMain", "主图K", std_ + "KMain.so", -1}}));
  // Entries without an index (-1) come first in catalogue order, then the indexed ones in
  // ascending order. MAs and MAu both have 3, and the system row stays ahead of the user row. MAu
  // gets a path in the standard folder although it comes from the user's catalogue, since its
  // category is 1.
  EXPECT_EQ(Of(list[1]), (std::vector<Listed>{{"Trend", "趋势", std_ + "Trend.so", -1},
                                             {"ma", "ruvUz", std_ + "ruvUz.so", -1},
                                             {"NoBuild", "未编译系统", std_ + "NoBuild.so", -1},
                                             {"MAs", "均线", std_ + "MAs.so", 3},
                                             {"MAu", "均线", std_ + "MAu.so", 3}}));
  // Inserted as A, B, C with indexes 5, 0 and 1, they come out as B (-1), C (1), A (5).
  EXPECT_EQ(Of(list[2]), (std::vector<Listed>{{"OscB", "摆B", std_ + "OscB.so", -1},
                                             {"OscC", "摆C", std_ + "OscC.so", 1},
                                             {"OscA", "摆A", std_ + "OscA.so", 5}}));
  EXPECT_EQ(Of(list[3]), (std::vector<Listed>{{"Vol3", "量", std_ + "Vol3.so", 2}}));
  EXPECT_EQ(Of(list[4]),
            (std::vector<Listed>{{"Strat4", "下载甲", "system/formula/clientpolicy/Strat4.so", -1}}));
  // Database rows precede those of the JSON file. Draft and JsonOff are not compiled, and
  // "../Evil" cannot be a module name, so none of them appears.
  EXPECT_EQ(Of(list[5]), (std::vector<Listed>{{"Mine", "我的", "system/user/u1/Mine.so", -1},
                                             {"Client5", "客户端", "system/formula/clientpolicy/Client5.so", -1},
                                             {"Json5", "文件策略", "system/user/u1/Json5.so", -1}}));

  // Records and lookups; the later of two rows with one display name holds the maps.
  const IndicatorFileInfo mine = File_GetIndicatorInfo("我的");
  EXPECT_EQ(mine.kind, 5);
  EXPECT_EQ(mine.jsonPath, "system/user/u1/Mine.json");
  EXPECT_TRUE(mine.compiled);
  EXPECT_FALSE(mine.isMain);
  EXPECT_EQ(mine.text3, "");
  EXPECT_TRUE(File_GetIndicatorInfo("主图K").isMain);
  EXPECT_EQ(File_GetIndicatorInfo("均线").name, "MAu");
  EXPECT_EQ(File_GetIndicatorPath("均线"), std_ + "MAu.so");
  // The map by path has a separate key for each row, so MAs.so still finds the display name even
  // though MAu took over the map by name.
  EXPECT_EQ(File_GetIndicatorNameByPath(std_ + "MAs.so"), "均线");
  EXPECT_EQ(File_GetIndicatorJsonPath("ruvUz"), std_ + "ruvUz.json");
  EXPECT_EQ(File_GetIndicatorPath("K线"), "K线");
  EXPECT_EQ(File_GetIndicatorNameByPath("K线"), "K线");
  EXPECT_EQ(File_GetIndicatorInfo("K线").kind, -1);  // not in the information map
  // Rows that were filtered out behave in the lookups just like a name that never existed.
  for (const char* absent : {"函数", "七类", "草稿", "文件未编译", "坏名", "nothing"}) {
    EXPECT_EQ(File_GetIndicatorPath(absent), "") << absent;
    EXPECT_EQ(File_GetIndicatorJsonPath(absent), "") << absent;
    const IndicatorFileInfo none = File_GetIndicatorInfo(absent);
    EXPECT_EQ(none.kind, -1);
    EXPECT_EQ(none.name, "");
    // An unknown name reads as a main-chart indicator, so kind -1 is the sign of absence, not
    // isMain.
    EXPECT_TRUE(none.isMain);
  }
  EXPECT_EQ(File_GetIndicatorNameByPath("system/formula/standard/Nothing.so"), "");
}

// Walks through the flag's life: no flag, a raised flag, a rebuild that fails, the retry, and
// raising it through the API.
TEST_F(IndicatorListTest, UpdateFlagCycle) {
  Row(kSystem, "Trend", "趋势", 1);
  // The first request builds the list even without a flag; the row added next is therefore too
  // late for it.
  ASSERT_EQ(Get()[1].list.size(), 1u);
  Row(kUser, "Mine", "我的", 5);

  // No flag: a copy of the list, the flag read and logged, nothing rebuilt.
  ASSERT_TRUE(Get()[5].list.empty());
  // The empty value after "strOut=" in the log shows that the flag file was consulted, although
  // nothing was rebuilt.
  EXPECT_NE(dir.read("system/error/formula.txt").find("<File_GetAllIndicators>:读取更新指标文件 strOut=\n"),
            std::string::npos);
  EXPECT_EQ(File_GetIndicatorPath("我的"), "");

  dir.write("system/user/u1/UpdatePolicy", "1");
  EXPECT_EQ(Of(Get()[5]), (std::vector<Listed>{{"Mine", "我的", "system/user/u1/Mine.so", -1}}));
  // Consuming the flag empties the file and leaves its former content in the .bak file.
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "");
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy.bak"), "1");
  EXPECT_NE(dir.read("system/error/formula.txt").find("读取更新指标文件 strOut=1\n"), std::string::npos);

  // A rebuild that fails keeps the list, the maps and the raised flag.
  fs::rename(dir / kSystem, dir / "formula.db.away");
  Row(kUser, "Later", "后来", 5);
  dir.write("system/user/u1/UpdatePolicy", "1");
  // A marker entry shows that the caller's list is left as it was on failure, neither cleared nor
  // partly filled.
  std::vector<IndicatorEntry> out{IndicatorEntry{9, "untouched", {}}};
  EXPECT_FALSE(File_GetAllIndicators(out, "u1"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "untouched");
  EXPECT_EQ(File_GetIndicatorPath("我的"), "system/user/u1/Mine.so");
  // The flag is consumed only by a successful rebuild, so the next request tries again by itself.
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "1");

  fs::rename(dir / "formula.db.away", dir / kSystem);
  // No new flag was written: the one kept from the failed attempt triggers this rebuild, which
  // finds Mine and Later.
  EXPECT_EQ(Get()[5].list.size(), 2u);
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "");

  // Raising the flag rebuilds at once and consumes the flag.
  Row(kUser, "Third", "第三", 5);
  File_SetUpdatePolicyFlag("u1");
  // The lookup succeeds without another list request, so raising the flag through this call
  // rebuilds straight away.
  EXPECT_EQ(File_GetIndicatorPath("第三"), "system/user/u1/Third.so");
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "");
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy.bak"), "1");

  File_ReleaseIndicators();
  EXPECT_EQ(File_GetIndicatorPath("第三"), "");
}

// Importing a strategy stores it and raises the flag but leaves the current maps alone until the
// list is next requested.
TEST_F(IndicatorListTest, ImportedStrategyRaisesTheFlagForTheNextList) {
  Row(kSystem, "Trend", "趋势", 1);
  Get();
  // funcname/type/filename/compiled/para_type/para_name/return/displayname/-/isMain/detailInfo
  EXPECT_EQ(File_StringToGetPolicyInfo(plat::DecodeToUtf16("Imp/3/Imp.qrx/1/4/N/4/导入/x/1/甲|||乙|||丙", 65001),
                                       "u1", "", 4),
            1);
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "1");
  EXPECT_EQ(File_GetIndicatorPath("导入"), "");  // not before the next list call
  Get();
  EXPECT_EQ(File_GetIndicatorPath("导入"), "system/user/u1/Imp.so");
  EXPECT_EQ(File_StringToGetPolicyInfo(u"too/few", "u1", "", 4), 0);
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "1");  // raised all the same
  // The fixture makes a catalogue only for u1, so a complete line for another account still cannot
  // be stored.
  EXPECT_EQ(File_StringToGetPolicyInfo(u"Imp/3/Imp.qrx/1/4/N/4/导入/x/1/d", "nobody", "", 4), 0);
}

// These lookups are made without requesting a list first, so they depend on the catalogues and not
// on the maps.
TEST_F(IndicatorListTest, FormulaLookupsInBothCatalogues) {
  Row(kSystem, "Sys", "系统", 1);
  Row(kUser, "Mine", "我的", 5);
  SQLite s;
  ASSERT_EQ(s.Open(kUser), 1);
  // Two detail parts instead of three make this the case where the wanted field is missing.
  ASSERT_EQ(s.ExecuteDML("insert into Function(funcname, displayname, detailInfo) values('Short', '短', 'a|||b')"), 1);
  s.Close();
  std::u16string detail;
  EXPECT_TRUE(File_GetFuncInfo("系统", detail, "u1"));
  EXPECT_EQ(detail, u"甲|||乙|||丙");
  EXPECT_TRUE(File_GetFuncInfo("我的", detail, "u1"));
  // The same name under another account is not found, as user formulas belong to one account.
  EXPECT_FALSE(File_GetFuncInfo("我的", detail, "u2"));
  EXPECT_FALSE(File_GetFuncInfo("无", detail, "u1"));
  std::string field;
  EXPECT_TRUE(File_GetIndicatorField("我的", field, "u1"));
  // The field is the last of the three parts: 甲|||乙|||丙 gives 丙.
  EXPECT_EQ(field, "丙");
  EXPECT_FALSE(File_GetIndicatorField("短", field, "u1"));
  // The previous result, 丙, must be cleared when the lookup fails, so that a caller does not go on
  // with a stale value.
  EXPECT_EQ(field, "");
  // Stored as "Mine", so the comparison ignores case.
  EXPECT_TRUE(File_IsUserFormula("mine", "u1"));
  EXPECT_FALSE(File_IsUserFormula("Sys", "u1"));
  EXPECT_FALSE(File_IsUserFormula("Mine", "../u1"));
}

// Four threads look names up while the list is rebuilt again and again. Each rebuild yields the
// same content, so any differing answer means that a reader saw the maps half filled.
TEST_F(IndicatorListTest, ReadersNeverSeeAHalfBuiltList) {
  Row(kSystem, "Trend", "趋势", 1);
  Row(kUser, "Mine", "我的", 5);
  Get();
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::atomic<long> lookups[4] = {};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // The index t is captured by value because the loop variable changes while the threads run.
    readers.emplace_back([&, t] {
      while (!stop.load()) {
        if (File_GetIndicatorPath("我的") != "system/user/u1/Mine.so" ||
            File_GetIndicatorNameByPath("system/formula/standard/Trend.so") != "趋势" ||
            File_GetIndicatorInfo("趋势").kind != 1 || File_GetIndicatorPath("K线") != "K线") {
          ++wrong;
        }
        ++lookups[t];
      }
    });
  }
  // Waits until every reader has finished at least one pass; otherwise the rebuilds could be over
  // before the threads had started.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    for (const auto& n : lookups)
      if (n.load() == 0) return false;
    return true;
  }));
  std::vector<IndicatorEntry> list;
  for (int i = 0; i < 40; ++i) {
    // The flag has to be written each time, since every rebuild consumes it and the next call
    // would just copy the list.
    dir.write("system/user/u1/UpdatePolicy", "1");
    ASSERT_TRUE(File_GetAllIndicators(list, "u1"));
  }
  // The readers leave their loop only on this flag, so it must be set before joining.
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "");
}

// The list built from the shipped catalogue: every shipped module is listed
// once, under its table's module file, and that file is in the built installation.
TEST_F(IndicatorListTest, ShippedModulesResolveToBuiltFiles) {
  // Replaces the empty catalogue made by the fixture; without the overwrite option the copy would
  // throw. It has to happen before the first request, as a list once built is reused.
  fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / kSystem, dir / kSystem,
                fs::copy_options::overwrite_existing);
  std::map<std::string, int> seen;
  for (const IndicatorEntry& e : Get()) {
    for (const IndicatorFileInfo& info : e.list) {
      // The built-in entry has no module file to check.
      if (info.name == "K线") continue;
      ++seen[info.name];
      EXPECT_EQ(info.modulePath, formula::ShippedModulePath(info.name)) << info.name;
      EXPECT_TRUE(fs::exists(fs::path(suitetest::BuiltSuiteDir()) / info.modulePath)) << info.modulePath;
      EXPECT_EQ(File_GetIndicatorNameByPath(info.modulePath), info.displayName);
    }
  }
  for (const formula::ShippedModule& m : formula::kShippedModules) {
    // Indexing the map yields 0 for a module that was never listed, so a missing one fails here
    // just like a duplicate.
    EXPECT_EQ(seen[m.className], 1) << m.className;
  }
}

// The default chart pane asks for its indicators by display name: each
// resolves to its module, in its category, in the price window or below it.
TEST_F(IndicatorListTest, DefaultChartIndicatorsResolveByDisplayName) {
  fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / kSystem, dir / kSystem,
                fs::copy_options::overwrite_existing);
  // The result is ignored; the call is needed to fill the maps behind the lookups.
  Get();
  // A display name with the path, category and pane expected for it. These names are matched in
  // full, including the blank and the Chinese part.
  const struct {
    const char* display;
    const char* path;
    int kind;
    bool isMain;
  } cases[] = {
      {"MA 移动平均线组合", "system/formula/standard/MAGroup.so", 1, true},
      {"MACD 平滑异同移动平均线", "system/formula/standard/MACD.so", 2, false},
      {"Vol 成交量", "system/formula/standard/VOL.so", 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(File_GetIndicatorPath(c.display), c.path) << c.display;
    const IndicatorFileInfo info = File_GetIndicatorInfo(c.display);
    EXPECT_EQ(info.kind, c.kind) << c.display;
    EXPECT_EQ(info.isMain, c.isMain) << c.display;
  }
}

TEST(ModulePropertyFile, ExtensionReplaced) {
  EXPECT_EQ(File_ModulePropertyFile("system/user/u1/MaCross.so"), "system/user/u1/MaCross.json");
  // The dot belongs to the folder, so the file has no extension to replace and ".json" is
  // appended.
  EXPECT_EQ(File_ModulePropertyFile("a.b/NoExt"), "a.b/NoExt.json");
  // Only the last extension is replaced.
  EXPECT_EQ(File_ModulePropertyFile("x.so.so"), "x.so.json");
}

}  // namespace
