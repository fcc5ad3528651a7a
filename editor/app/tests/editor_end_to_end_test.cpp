// The editor end to end as a strategy writer works it, one road through the
// real scriptstudio in a throw-away installation for user "demo" against
// suitesrv on free ports (the sample week's history and trade dates on its
// one data port, the business web site, the code-library server), every
// step through --drive: the open dialog at start; a new strategy "双均线" in
// a new category with the new-strategy dialog; the template browser and a
// template's script copied and pasted in; format; F5's syntax check with an
// error, the row, a double-click to its line, the fix; a line typed with its
// indentation, a completion and a call tip; the information window's author
// and description; F5 builds the module; MA on 5 minutes imported, saved and
// built; a snippet added and synchronised to suitesrv; the preview's K-line
// test over the sample week (its trades those of `backtest` for the same
// module, contract, week and capital), the result tabs, the report view and
// 保存配置 into the strategy; export with source; the upload to the cloud and
// its history; close with a changed tab, Yes saves it; the next start shows
// the strategy in the open dialog's opened-file list and the frame where it
// was; a second user imports the package and builds it.
// Screenshots build/screenshots/editor/e2e_<step>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>

#include <json/json.h>

#include <sqlite3.h>

#include "foundation/zipdir.h"
#include "platform/json.h"
#include "program_install.h"
#include "testing/suitesrv.h"

namespace {

using namespace editortest;
namespace fs = std::filesystem;

std::string Shot(const std::string& step, const std::string& window) {
  return "screenshot " + std::string(SCREENSHOT_DIR) + "/e2e_" + step + ".png " + window + "\n";
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string Repeat(const std::string& step, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += step;
  return out;
}

// The rows of table `name` in a recorded layout, as the window showed them.
std::vector<std::vector<std::string>> TableRows(const std::string& layout, const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  Json::Value root;
  if (!plat::ParseJson(EditorInstall::Read(layout), root) || !root.isObject()) return rows;
  for (const Json::Value& w : root["widgets"])
    if (w["name"].asString() == name)
      for (const Json::Value& r : w["rows"]) {
        std::vector<std::string> cells;
        for (const Json::Value& c : r) cells.push_back(c.asString());
        rows.push_back(std::move(cells));
      }
  return rows;
}

// Where a recorded layout's window lay: x, y, width, height.
std::vector<int> WindowPlace(const std::string& layout) {
  Json::Value root;
  if (!plat::ParseJson(EditorInstall::Read(layout), root) || !root.isObject()) return {};
  const Json::Value& w = root["window"];
  return {w["x"].asInt(), w["y"].asInt(), w["width"].asInt(), w["height"].asInt()};
}

// The lines of a CSV file, split at the commas.
std::vector<std::vector<std::string>> CsvRows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(EditorInstall::Read(path));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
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

TEST(EditorEndToEnd, ANewStrategyFromATemplateIsBuiltPreviewedExportedUploadedAndListedAtTheNextStart) {
  EditorInstall e;
  // suitesrv with the sample week in a data folder of the test's own.
  const std::string data = e.root.path() + "/serverdata";
  fs::copy(suitetest::BuiltSuiteDir() + "/serverdata", data, fs::copy_options::recursive);
  suitetest::SuiteServer::Options options;
  options.dataDir = data;
  options.tickOnHistoryPort = true;
  options.extraArgs = {"--today", "20250307"};
  suitetest::SuiteServer server(options);
  localsuite::TerminalServers servers;
  servers.web = server.port("web");
  servers.history = servers.tick = server.port("history");
  servers.staticFiles = server.port("static");
  servers.userData = server.port("userdata");
  servers.clientIp = server.port("clientip");
  servers.editor = server.port("editor");
  servers.mqttPort = 1883;  // the launch argument's; the editor takes no quotes
  std::string error;
  ASSERT_TRUE(localsuite::WriteTerminalSettings(e.install, servers, &error)) << error;
  // The editor asks history and trade dates at its data server.
  {
    const std::string sysset = (e.install / "config/sysset.json").string();
    Json::Value root;
    ASSERT_TRUE(plat::ParseJson(EditorInstall::Read(sysset), root)) << sysset;
    root["ScriptTickServer"] = "127.0.0.1";
    root["ScriptTickPort"] = std::to_string(servers.history);
    ASSERT_TRUE(plat::WriteFileAtomic(sysset, Json::writeString(Json::StreamWriterBuilder(), root)));
  }
  ASSERT_TRUE(localsuite::WriteSampleWeekPreviewInputs(e.install, "demo", &error)) << error;
  // Off screen on a screen of a common desktop's size (the platform's own is 800 x 600): the
  // windows open at the size a trader sees them.
  const std::string screen = e.root.path() + "/screen.json";
  ASSERT_TRUE(plat::WriteFileAtomic(screen, R"({"screens": [{"name": "e2e", "x": 0, "y": 0, "width": 1920, )"
                                            R"("height": 1080, "logicalDpi": 96, "logicalBpp": 32, "dpr": 1}]})"));
  const std::string platform = "offscreen:configfile=" + screen;
  const suitetest::ScopedEnv desktop("QT_QPA_PLATFORM", platform.c_str());
  const auto argument = [&](const std::string& user) {
    return user + "|127.0.0.1|1883|127.0.0.1|" + std::to_string(servers.history);
  };

  const std::string package = e.root.path() + "/双均线.cz";
  const std::string trades = e.root.path() + "/trades.json";
  const std::string templates = e.root.path() + "/templates.json";
  const std::string frameBefore = e.root.path() + "/frame_before.json", frameAfter = e.root.path() + "/frame_after.json";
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
      "wait-text tree1068 均线买入\n"
      "layout " + templates + " CDlgCodeTemplate\n" + Shot("template", "CDlgCodeTemplate") +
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
      // A buy typed inside the crossing's block: the new line takes the indentation of the one
      // above, "Bu" lists the completions (Return takes "Buy"), "(" shows the call tip.
      "key Down\nkey Down\nkey Down\nkey End\nkey Return\n"
      "type codeView Bu\n" + Shot("completion", "CMainFrame") +
      "key Return\n"
      "type codeView (\n" + Shot("call_tip", "CMainFrame") +
      "type codeView 1, Close);\n"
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
      // MA (the moving averages, MAGroup) on five minutes imported (saved into the strategy at
      // once), then built with it.
      "press toolbar_32898\n"
      "wait-window CPolicyInfoDlg\n"
      "press addIndicator\n"
      "wait-window OpenDlg\n"
      "item systemTree MA 移动平均线组合\n" + Shot("import_pick", "OpenDlg") +
      "press button_1\n"
      "press button_2\n"
      "wait-text importGrid Ref_1\n"
      "click importGrid 0\n"
      "choose importUnit 分钟\n"
      "clear importPeriod\n"
      "type importPeriod 5\n"
      "press saveImportSettings\n"
      "wait-text importGrid 5分钟\n" + Shot("import", "CPolicyInfoDlg") +
      "close CPolicyInfoDlg\n"
      "wait-window CMainFrame\n"
      "answer ok 编译成功!\n"
      "press toolbar_32778\n"
      "wait-disabled toolbar_32778 20000\n"
      "wait-enabled toolbar_32778 120000\n"
      // A snippet added, then synchronised with the code-library server.
      "press toolbar_32836\n"
      "wait-window DlgCodeSegments\n"
      "type title 开仓\n"
      "type preview Buy(1, Open);\n" + Shot("snippet", "DlgCodeSegments") +
      "press save\n"
      "wait-window CMainFrame\n"
      "menu 策略(P)>同步代码片段\n"
      "wait-log sync server available\n"
      // The preview over the sample week: K线回测, the result tabs, the report view, 保存配置.
      "press toolbar_32784\n"
      "wait-window CDlgPreViewKline 20000\n"
      "wait-text ctrl_5001 rb2505\n" + Shot("preview", "CDlgPreViewKline") +
      "press ctrl_5010\n"
      "wait-disabled ctrl_5010 10000\n"
      "wait-enabled ctrl_5010 180000\n" + Shot("preview_results", "CDlgPreViewKline") +
      "tab resultTabs 成交记录\n"
      "layout " + trades + " CDlgPreViewKline\n" + Shot("preview_trades", "CDlgPreViewKline") +
      "tab resultTabs 交易记录\n" + Shot("preview_closed", "CDlgPreViewKline") +
      "tab resultTabs 平仓分析\n"
      "tab resultTabs 概率分析\n" + Shot("preview_probability", "CDlgPreViewKline") +
      "tab resultTabs 盈亏曲线\n" + Shot("preview_curve", "CDlgPreViewKline") +
      "press ctrl_1\n"
      "wait-window CDlgBrowserGraph\n" + Shot("report_view", "CDlgBrowserGraph") +
      "close CDlgBrowserGraph\n"
      "wait-window CDlgPreViewKline\n"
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
      // Uploaded to the cloud, then its history.
      "answer ok 是否要上传？\n"
      "answer ok 代码上传成功!\n"
      "right-click strategyTabs\n"
      "menu 上传（更新）至云端\n"
      "wait-log 上传 双均线 origin_id=0 0\n"
      "right-click strategyTabs\n"
      "menu 策略历史版本（云端）\n"
      "wait-window CDlgCloudPolicyHistory\n"
      "wait-rows versionGrid 1\n" + Shot("cloud_history", "CDlgCloudPolicyHistory") +
      "close CDlgCloudPolicyHistory\n"
      "wait-window CMainFrame\n"
      // A change, and the close: Yes saves it.
      "layout " + frameBefore + " CMainFrame\n"
      "type codeView // 改过\n"
      "answer yes 是否保存更改?\n"
      "close CMainFrame\n";
  const plat::ProgramRun run = e.Run({"--drive", e.Drive("e2e", steps), argument("demo")});
  const std::string log = e.Log();
  ASSERT_EQ(run.status, 0) << run.err << "\n" << log;
  EXPECT_EQ(run.err, "") << "every question was the drive's";

  // The template's 演示 chart: rbZL's day bars, one a day of the sample week
  // (the main contract's, which the data server answers for the alias), under its name.
  {
    Json::Value root;
    ASSERT_TRUE(plat::ParseJson(EditorInstall::Read(templates), root)) << templates;
    Json::Value chart;
    for (const Json::Value& w : root["widgets"])
      if (w["name"].asString() == "StockGraph") chart = w;
    ASSERT_TRUE(chart.isObject()) << EditorInstall::Read(templates);
    std::vector<std::string> days;
    for (const Json::Value& d : chart["barDays"]) {
      days.push_back(d["day"].asString());
      EXPECT_EQ(d["bars"].asInt(), 1) << d["day"].asString();
    }
    EXPECT_EQ(days, (std::vector<std::string>{"20250303", "20250304", "20250305", "20250306", "20250307"}));
    // Its title names the alias as the contract tables do.
    EXPECT_EQ(chart["contract"].asString(), "rbZL");
    EXPECT_EQ(chart["contractName"].asString(), "螺纹钢主连");
    EXPECT_EQ(chart["marketName"].asString(), "上海商品");
  }

  // The new strategy in its category, built from the template's script.
  EXPECT_NE(log.find("找不到函数\"Zork1\" 13 双均线"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "prompt answered ok: 双均线: 编译成功!"), 2u) << "built, then built with the import";
  const std::string categories = EditorInstall::Read((e.UserDir("demo") / "PolicyTypeList.json").string());
  EXPECT_NE(categories.find("趋势策略"), std::string::npos) << categories;
  EXPECT_NE(categories.find("双均线"), std::string::npos) << categories;
  ASSERT_EQ(e.CatalogueRows("demo", "双均线"), 1);
  EXPECT_EQ(DetailInfo(e, "双均线").rfind("张三||||||均线金叉买入", 0), 0u) << DetailInfo(e, "双均线");

  // The package with its source, its module, its settings (保存配置) and its description.
  std::vector<std::string> entries = File_ZipEntryNames(package);
  std::sort(entries.begin(), entries.end());
  ASSERT_EQ(entries.size(), 4u) << log;
  const std::string formula = entries[0].substr(0, entries[0].size() - 5);
  EXPECT_EQ(entries, (std::vector<std::string>{formula + ".json", formula + ".qrx", formula + ".so", formula + ".txt"}));
  EXPECT_NE(log.find("prompt answered ok: 双均线: 保存配置成功"), std::string::npos) << log;
  // The information saved with the strategy's row: author and description.
  EXPECT_NE(log.find("prompt answered ok: 提示: 已保存，请重新编译代码！"), std::string::npos) << log;
  EXPECT_NE(log.find("prompt answered ok: 双均线: 导出成功！"), std::string::npos) << log;

  // Saved at the close: the template's script, formatted, the typed buy at the indentation of
  // the line above it, the import block of MA on 300 seconds, the change.
  const std::string saved = e.ReadContainer("demo", formula);
  EXPECT_NE(saved.find("MA5 = MA(Close, SHORT1);"), std::string::npos) << saved;
  std::smatch plot;
  ASSERT_TRUE(std::regex_search(saved, plot, std::regex("\n( +)PlotString\\(\"MA买入\", \"MA买入\"\\);\r?\n"))) << saved;
  EXPECT_NE(saved.find(plot[1].str() + "Buy(1, Close);"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<MA 移动平均线组合|300|Ref_1|"), std::string::npos) << saved;
  EXPECT_NE(saved.find("// 改过"), std::string::npos) << saved;
  EXPECT_EQ(saved.find(typed), std::string::npos) << saved;

  // The cloud's copy and its one version.
  EXPECT_EQ(server.countRequests("/api/v1/cloudpolicy/c/"), 1) << log;
  EXPECT_EQ(server.countRequests("/api/v1/cloudpolicy/his/"), 1) << log;
  EXPECT_NE(log.find("prompt answered ok: : 策略\"双均线\"代码上传成功!"), std::string::npos) << log;

  // The preview's trades are backtest's for the same module, contract, week and capital.
  const auto shown = TableRows(trades, "listGrid");
  ASSERT_FALSE(shown.empty()) << "the K-line test traded";
  const std::string out = e.root.path() + "/backtest";
  std::string printed;
  ASSERT_EQ(plat::RunProgram(suitetest::BuiltSuiteDir() + "/backtest",
                             {"--server", "127.0.0.1:" + std::to_string(servers.history), "--tick-server",
                              "127.0.0.1:" + std::to_string(servers.history), "--web-server",
                              "127.0.0.1:" + std::to_string(servers.web), "--strategy",
                              (e.UserDir("demo") / (formula + ".so")).string(), "--code", "rb2505", "--cycle", "1f",
                              "--from", "20250303", "--to", "20250307", "--capital", "1000000", "--out", out},
                             printed, true),
            0)
      << printed;
  const auto listed = CsvRows(out + "/trades.csv");
  ASSERT_GE(listed.size(), 2u) << printed;
  // Trade by trade the same: contract, side, open or close, price, lots, fee and time, by the
  // columns' headers of both.
  const std::vector<std::string> shownHeaders = {"序号", "合约", "买卖", "开平", "价格", "手数", "手续费",
                                                 "本次盈亏点数", "累计盈亏点数", "累计盈亏金额", "成交时间"};
  ASSERT_EQ(shown.size() + 1, listed.size()) << printed;
  for (const std::string column : {"合约", "买卖", "开平", "价格", "手数", "手续费", "成交时间"}) {
    const auto at = std::find(listed[0].begin(), listed[0].end(), column);
    ASSERT_NE(at, listed[0].end()) << column;
    const std::size_t csv = static_cast<std::size_t>(at - listed[0].begin());
    const std::size_t grid = static_cast<std::size_t>(
        std::find(shownHeaders.begin(), shownHeaders.end(), column) - shownHeaders.begin());
    for (std::size_t r = 0; r < shown.size(); ++r) {
      ASSERT_GT(shown[r].size(), grid);
      ASSERT_GT(listed[r + 1].size(), csv);
      EXPECT_EQ(shown[r][grid], listed[r + 1][csv]) << column << " of trade " << r + 1;
    }
  }
  // The snippet as the code-library server keeps it for the user.
  const std::string kept = EditorInstall::Read(data + "/editor/usercode/demo.json");
  EXPECT_NE(kept.find("开仓"), std::string::npos) << kept;
  EXPECT_NE(kept.find("Buy(1, Open);"), std::string::npos) << kept;

  // The next start: the open dialog lists the strategy among the opened files, the frame lies
  // where it lay.
  const std::string again = "wait-window OpenDlg\n"
                            "wait-text recentGrid 双均线\n" + Shot("reopened", "OpenDlg") +
                            "press button_2\n"
                            "wait-window CMainFrame\n"
                            "layout " + frameAfter + " CMainFrame\n"
                            "close CMainFrame\n";
  const plat::ProgramRun second = e.Run({"--drive", e.Drive("again", again), argument("demo")});
  ASSERT_EQ(second.status, 0) << second.err << "\n" << e.Log();
  ASSERT_EQ(WindowPlace(frameBefore).size(), 4u);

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
                             "layout " + e.root.path() + "/frame3.json CMainFrame\n"
                             "close CMainFrame\n";
  const plat::ProgramRun third = e.Run({"--drive", e.Drive("import", import), argument("demo2")});
  ASSERT_EQ(third.status, 0) << third.err << "\n" << e.Log();
  EXPECT_NE(e.Log().find("首次着色显示 双均线 启动后 "), std::string::npos) << "the tab's first paint is logged";
  EXPECT_EQ(e.CatalogueRows("demo2", "双均线"), 1);
  // The source as exported: before the change saved at the close.
  const std::string imported = e.ReadContainer("demo2", formula);
  EXPECT_NE(imported.find("MA5 = MA(Close, SHORT1);"), std::string::npos) << imported;
  EXPECT_EQ(imported.find("// 改过"), std::string::npos) << imported;
  EXPECT_EQ(imported.find(typed), std::string::npos) << imported;
  EXPECT_TRUE(fs::is_regular_file(e.UserDir("demo2") / (formula + ".so")));
  // The frame where the last start left it, at its size of the first (off screen a first
  // window lies at the screen's corner, a restored one below its title bar's height).
  const std::vector<int> last = WindowPlace(e.root.path() + "/frame3.json");
  EXPECT_EQ(last, WindowPlace(frameAfter));
  ASSERT_EQ(last.size(), 4u);
  const std::vector<int> first = WindowPlace(frameBefore);
  EXPECT_EQ(std::vector<int>(last.begin() + 2, last.end()), std::vector<int>(first.begin() + 2, first.end()));
}

}  // namespace
