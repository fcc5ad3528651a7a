// The editor end to end as a strategy writer works it, one road through the
// real scriptstudio in a throw-away installation for user "demo", every
// step through --drive: the open dialog at start; a new strategy "双均线" in
// a new category with the new-strategy dialog; the template browser and a
// template's script copied and pasted in; format; F5's syntax check with an
// error, the row, a double-click to its line, the fix; the information
// window's author and description; F5 builds the module; the preview and
// 保存配置 into the strategy; export with source; close with a changed tab,
// Yes saves it; the next start shows the strategy in the open dialog's
// opened-file list; a second user imports the package and builds it.
// Screenshots build/screenshots/editor/e2e_<step>.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <minizip/unzip.h>
#include <sqlite3.h>

#include "program_install.h"

namespace {

using namespace editortest;
namespace fs = std::filesystem;

std::string Shot(const std::string& step, const std::string& window) {
  return "screenshot " + std::string(SCREENSHOT_DIR) + "/e2e_" + step + ".png " + window + "\n";
}

std::string Repeat(const std::string& step, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += step;
  return out;
}

// The entry names of a zip archive.
std::vector<std::string> Entries(const std::string& archive) {
  std::vector<std::string> names;
  unzFile zip = unzOpen(archive.c_str());
  if (!zip) return names;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
      names.emplace_back(name);
  }
  unzClose(zip);
  std::sort(names.begin(), names.end());
  return names;
}

// The strategy's information text in user demo's catalogue.
std::string DetailInfo(const EditorInstall& e, const std::string& display) {
  sqlite3* db = nullptr;
  std::string text = "<no row>";
  if (sqlite3_open((e.UserDir("demo") / "userformula.db").c_str(), &db) != SQLITE_OK) return text;
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(db, "select detailInfo from Function where displayname = ?", -1, &query, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(query, 1, display.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(query) == SQLITE_ROW && sqlite3_column_text(query, 0))
      text = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return text;
}

TEST(EditorEndToEnd, ANewStrategyFromATemplateIsBuiltExportedSavedAndListedAtTheNextStart) {
  EditorInstall e;
  const std::string package = e.root.path() + "/双均线.cz";
  const std::string typed = "Zork1(1);";
  const std::string steps =
      // The open dialog at start, then 新建 in the frame.
      "wait-window OpenDlg\n" + Shot("open_dialog", "OpenDlg") +
      "press button_2\n"
      "wait-window CMainFrame\n"
      "press toolbar_57600\n"
      "wait-window NameDlg\n"
      "type nameEdit 双均线\n"
      "press categoryButton\n"
      "wait-window CDlgEditPolicyType\n"
      "press addCategoryButton\n"
      "wait-window CDlgAddPolicyType\n"
      "type categoryNameEdit 趋势策略\n"
      "press addCategoryOkButton\n"
      "wait-text categoryGrid 趋势策略\n" + Shot("categories", "CDlgEditPolicyType") +
      "press categoriesOkButton\n"
      "choose categoryList 趋势策略\n" + Shot("new_strategy", "NameDlg") +
      "press nameOkButton\n"
      "wait-log 新建策略 双均线\n" + Shot("new", "CMainFrame") +
      // The template browser: the first template's script copied, the browser closed.
      "press toolbar_32904\n"
      "wait-window CDlgCodeTemplate\n"
      "wait-text tree1068 均线买入\n" + Shot("template", "CDlgCodeTemplate") +
      "press button1064\n"
      "close CDlgCodeTemplate\n"
      "wait-window CMainFrame\n"
      // The new strategy's text replaced by the template's, formatted.
      "right-click codeView\n"
      "menu 选择所有(A)\n"
      "right-click codeView\n"
      "menu 粘贴(P)\n"
      "right-click codeView\n"
      "menu 格式化代码\n" + Shot("pasted", "CMainFrame") +
      // A note typed in, the caret to the top, then a name the compiler does not know on a new line
      // 13 after the second plot: F5's syntax check gives its row.
      "type codeView // 双均线\n"
      "key PageUp\nkey PageUp\nkey Home\n" + Repeat("key Down\n", 11) + "key End\nkey Return\n"
      "type codeView " + typed + "\n"
      "answer ok 编译失败,请检查相应的语法错误!\n"
      "key F5\n"
      "wait-text outputList 13 60000\n" + Shot("syntax_error", "CMainFrame") +
      "key Up\nkey Up\n"
      "double-click outputList 0\n"
      "wait-log 双均线 第13行\n"
      // The fix: the typed line and its indentation gone again.
      "key End\n" + Repeat("key Backspace\n", static_cast<int>(typed.size()) + 5) +
      "answer ok 编译成功!\n"
      "key F5\n"
      "wait-text outputList 编译成功 120000\n" + Shot("built", "CMainFrame") +
      // The strategy information window: author and description saved.
      "press toolbar_32899\n"
      "wait-window CPolicyInfoDlg\n"
      "type scriptAuthor 张三\n"
      "type scriptDescription 均线金叉买入\n"
      "answer ok 已保存\n"
      "press saveScriptInfo\n" + Shot("strategy_info", "CPolicyInfoDlg") +
      "close CPolicyInfoDlg\n"
      "wait-window CMainFrame\n"
      // The preview of the built strategy, its settings saved into the strategy.
      "press toolbar_32784\n"
      "wait-window CDlgPreViewKline 20000\n" + Shot("preview", "CDlgPreViewKline") +
      "answer ok 保存配置成功\n"
      "press ctrl_5007\n"
      "close CDlgPreViewKline\n"
      "wait-window CMainFrame\n"
      // Export with source through the tab's menu.
      "answer-file " + package + "\n"
      "answer ok 导出成功！\n"
      "right-click strategyTabs\n"
      "menu 导出策略\n"
      "wait-file " + package + " 20000\n"
      // A change, and the close: Yes saves it.
      "type codeView // 改过\n"
      "answer yes 是否保存更改?\n"
      "close CMainFrame\n";
  const plat::ProgramRun run = e.Run({"--drive", e.Drive("e2e", steps), LaunchArgument("demo")});
  const std::string log = e.Log();
  ASSERT_EQ(run.status, 0) << run.err << "\n" << log;
  EXPECT_EQ(run.err, "") << "every question was the drive's";

  // The new strategy in its category, built from the template's script.
  EXPECT_NE(log.find("找不到函数\"Zork1\" 13 双均线"), std::string::npos) << log;
  EXPECT_NE(log.find("prompt answered ok: 双均线: 编译成功!"), std::string::npos) << log;
  const std::string categories = EditorInstall::Read((e.UserDir("demo") / "PolicyTypeList.json").string());
  EXPECT_NE(categories.find("趋势策略"), std::string::npos) << categories;
  EXPECT_NE(categories.find("双均线"), std::string::npos) << categories;
  ASSERT_EQ(e.CatalogueRows("demo", "双均线"), 1);
  EXPECT_EQ(DetailInfo(e, "双均线"), "张三||||||均线金叉买入");

  // The package with its source, its module and its description.
  // The package with its source, its module, its settings (保存配置) and its description.
  const std::vector<std::string> entries = Entries(package);
  ASSERT_EQ(entries.size(), 4u) << log;
  const std::string formula = entries[0].substr(0, entries[0].size() - 5);
  EXPECT_EQ(entries, (std::vector<std::string>{formula + ".json", formula + ".qrx", formula + ".so", formula + ".txt"}));
  EXPECT_NE(log.find("prompt answered ok: 双均线: 保存配置成功"), std::string::npos) << log;
  // The information saved with the strategy's row: author and description.
  EXPECT_NE(log.find("prompt answered ok: 提示: 已保存，请重新编译代码！"), std::string::npos) << log;
  EXPECT_NE(log.find("prompt answered ok: 双均线: 导出成功！"), std::string::npos) << log;

  // Saved at the close: the template's script, formatted, with the change.
  const std::string saved = e.ReadContainer("demo", formula);
  EXPECT_NE(saved.find("MA5 = MA(Close, SHORT1);"), std::string::npos) << saved;
  EXPECT_NE(saved.find("// 改过"), std::string::npos) << saved;
  EXPECT_EQ(saved.find(typed), std::string::npos) << saved;

  // The next start: the open dialog lists the strategy among the opened files.
  const std::string again = "wait-window OpenDlg\n"
                            "wait-text recentGrid 双均线\n" + Shot("reopened", "OpenDlg") +
                            "press button_2\n"
                            "wait-window CMainFrame\n"
                            "close CMainFrame\n";
  const plat::ProgramRun second = e.Run({"--drive", e.Drive("again", again), LaunchArgument("demo")});
  ASSERT_EQ(second.status, 0) << second.err << "\n" << e.Log();

  // The package imported by a second user: its strategy opens and is built from the package's source.
  const std::string import = "wait-window OpenDlg\n"
                             "press button_2\n"
                             "wait-window CMainFrame\n"
                             "answer-file " + package + "\n"
                             "answer ok 编译成功!\n"
                             "answer ok 导入成功！\n"
                             "press toolbar_32821\n"
                             "wait-log 导入策略 双均线\n"
                             "wait-text outputList 编译成功 120000\n" + Shot("imported", "CMainFrame") +
                             "close CMainFrame\n";
  const plat::ProgramRun third = e.Run({"--drive", e.Drive("import", import), LaunchArgument("demo2")});
  ASSERT_EQ(third.status, 0) << third.err << "\n" << e.Log();
  EXPECT_NE(e.Log().find("首次着色显示 双均线 启动后 "), std::string::npos) << "the tab's first paint is logged";
  EXPECT_EQ(e.CatalogueRows("demo2", "双均线"), 1);
  // The source as exported: before the change saved at the close.
  const std::string imported = e.ReadContainer("demo2", formula);
  EXPECT_NE(imported.find("MA5 = MA(Close, SHORT1);"), std::string::npos) << imported;
  EXPECT_EQ(imported.find("// 改过"), std::string::npos) << imported;
  EXPECT_EQ(imported.find(typed), std::string::npos) << imported;
  EXPECT_TRUE(fs::is_regular_file(e.UserDir("demo2") / (formula + ".so")));
}

}  // namespace
