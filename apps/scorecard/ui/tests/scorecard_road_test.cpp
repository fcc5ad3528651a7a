// The evaluation road as a strategy writer works it: the real scorecard in a
// throw-away installation over suitesrv's sample week (free ports, today
// 2025-03-07), user "u1" with the sample MaCross listed and the last run's
// range (2025-03-03 to 03-07, 1,000,000) in the user's settings file, every
// step through --drive: MaCross added twice through 智能加载 and the dialog
// library's pickers (1 分钟 and 5 分钟), the list saved as "双均线", emptied
// and loaded again, K线评测, the results pictured, 保存评测记录, the record
// browser listing both records, 组合优化 on them (the one combination of size
// 2), MaCross published to suitesrv. The records are counted in the user's
// evaluationdb.db, the publication in what suitesrv received.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "foundation/indicators.h"
#include "foundation/scriptdb.h"
#include "foundation/userdata.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/gui_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

// The rows of table `name` in a drive "layout" file.
std::vector<std::vector<std::string>> LayoutRows(const std::string& layoutFile, const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromStdString(plat::ReadWholeFile(layoutFile).value_or("")));
  for (const QJsonValue& w : doc.object().value("widgets").toArray()) {
    if (w.toObject().value("name").toString().toStdString() != name) continue;
    for (const QJsonValue& row : w.toObject().value("rows").toArray()) {
      std::vector<std::string> cells;
      for (const QJsonValue& cell : row.toArray()) cells.push_back(cell.toString().toStdString());
      rows.push_back(cells);
    }
  }
  return rows;
}

// The value beside `label` in a two-column grid's rows (labels begin with a blank).
std::string GridValue(const std::vector<std::vector<std::string>>& rows, const std::string& label) {
  for (const auto& row : rows)
    if (row.size() >= 2 && row[0] == " " + label) return row[1];
  return {};
}

int CountRows(const std::string& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  int count = -1;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(handle);
  return count;
}

class ScorecardRoad : public SampleWeekTest {
 protected:
  // MaCross in user u1's indicator list, as the editor leaves a built strategy.
  void ListMaCross() {
    const fs::path folder = fs::path(install.path()) / Path_GetUserFormulaDir(kUser);
    fs::create_directories(folder);
    fs::copy_file(BuiltModule(), folder / "MaCross.so", fs::copy_options::overwrite_existing);
    fs::create_directories(install / "system/formula/lib");
    if (!fs::exists(install / "system/formula/lib/formula.db"))
      ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    const std::string catalogue = Path_GetUserFormulaDbPath(kUser);
    if (!fs::exists(install / catalogue)) ASSERT_TRUE(ScriptDB::CreateCatalogue(catalogue));
    ScriptDB db;
    ASSERT_TRUE(db.Open(catalogue));
    ASSERT_GT(db.AddFuncInfo("MaCross/3/MaCross/1///0/MaCross/-/1/", 5, "MaCross"), 0);
    db.Close();
    File_SetUpdatePolicyFlag(kUser);
  }

  static constexpr const char* kUser = "u1";
};

// 智能加载 through the set-up's own pickers: MaCross from the strategy
// picker, rb2505 from the contract picker, `minutes` minutes, 设 置.
std::string AddMaCross(int minutes) {
  return "press list5\n"
         "wait-window CAutoTradeDlg\n"
         "press button8224\n"
         "item SelectIndexTree MaCross\n"
         "press SelectIndexOk\n"
         "wait-text edit8203 MaCross\n"
         "press button8202\n"
         "type code rb2505\n"
         "click list 1\n"
         "press ok\n"
         "wait-text edit8201 rb2505\n"
         "type edit8222 " + std::to_string(minutes) + "\n"
         "press button8220\n"
         "wait-text c11300 " + std::to_string(minutes) + " 分钟\n";
}

TEST_F(ScorecardRoad, ListSaveLoadRunStoreBrowseCombineAndPublish) {
  ListMaCross();
  if (HasFatalFailure()) return;
  std::error_code ec;
  fs::create_directory_symlink(suitetest::BuiltSuiteDir() + "/resource", install / "resource", ec);
  // The program and its dialog library in the installation's folder, as an
  // installation has them: the library finds its files beside the program.
  for (const char* file : {"scorecard", "dialogkit.so"}) {
    const fs::path to = install / file;
    fs::create_hard_link(fs::canonical(suitetest::BuiltSuiteDir() + "/" + file), to, ec);
    if (ec) ASSERT_TRUE(fs::copy_file(suitetest::BuiltSuiteDir() + "/" + file, to, ec)) << file << ": " << ec.message();
    ec.clear();
  }
  fs::create_symlink(suitetest::BuiltSuiteDir() + "/thosttraderapi_se.so", install / "thosttraderapi_se.so", ec);
  // The tick server (the trading days a run walks) beside the quote host, on suitesrv's port.
  install.write("config/sysset.json", R"({"TickServerPort":")" + std::to_string(server->port("tick")) + R"("})");
  install.write(std::string("user/") + kUser + "/EvaluationConfig.json",
                R"({"nInitCapital":1000000,"strStartTime":"20250303","strEndTime":"20250307"})");
  suitetest::PrivateRuntimeDir runtime(install.path());

  const std::string shots = suitetest::BuiltSuiteDir() + "/../screenshots/scorecard";
  const std::string work = install.path();
  const std::string steps = "wait-window CScorecardDlg 30000\n" + AddMaCross(1) + AddMaCross(5) +
                            // 保存配置 "双均线", 全删除, 加载配置 of its row.
                            "press list6\n"
                            "wait-window CInputConfigNameDlg\n"
                            "type c8351 双均线\n"
                            "answer ok 保存配置成功\n"
                            "press c8360\n"
                            "press list2\n"
                            "wait-gone c11300 MaCross\n"
                            "press list7\n"
                            "wait-window CLoadModelConfigDlg\n"
                            "wait-text c125 双均线\n"
                            "click c125 0\n"
                            "press c8362\n"
                            "wait-text c11300 5 分钟\n"
                            "wait-text c11300 1 分钟\n"
                            // K线评测 over the remembered range; the first strategy's results.
                            "press c7656\n"
                            "wait-enabled c7656 180000\n"
                            "wait-text c11301 MaCross\n"
                            "layout " + work + "/results.json CScorecardDlg\n"
                            "screenshot " + shots + "/scorecard_road.png CScorecardDlg\n"
                            // 保存评测记录, then the browser of the dialog library.
                            "answer ok 评测记录\n"
                            "press c7663\n"
                            "press c7665\n"
                            "wait-window Veltra评测记录\n"
                            "wait-rows EvaRecordList 2\n"
                            "screenshot " + shots + "/scorecard_road_records.png Veltra评测记录\n"
                            "close Veltra评测记录\n"
                            // 组合优化: two records, their one combination shown at once.
                            "press c7668\n"
                            "wait-window CPolicyGroupDlg\n"
                            "wait-text GroupList 组合1\n"
                            "layout " + work + "/combination.json CPolicyGroupDlg\n"
                            "screenshot " + shots + "/scorecard_road_combination.png CPolicyGroupDlg\n"
                            "close CPolicyGroupDlg\n"
                            // 发布出租出售信息: MaCross offered for rent.
                            "press c7661\n"
                            "wait-window CDlgPolicyPubEditor\n"
                            "type c1013 MaCross\n"
                            "type c1006 rb\n"
                            "choose c1005 日内\n"
                            "choose c1007 趋势\n"
                            "choose c1008 出租\n"
                            "type c1015 100\n"
                            "type c1017 200\n"
                            "type c1014 双均线交叉\n"
                            "press c1011\n"
                            "answer ok 策略发布\n"
                            "press c1018\n"
                            "wait-log 策略发布 30000\n"
                            "close CScorecardDlg\n";
  const std::string drive = work + "/road.drive";
  std::ofstream(drive) << steps;
  ::chmod(drive.c_str(), 0600);
  const std::string argument =
      std::string(kUser) + "|127.0.0.1|1883|127.0.0.1|" + std::to_string(server->port("history"));
  const plat::ProgramRun run = plat::RunProgramCaptured(install.path() + "/scorecard",
                                                        {argument, "--dir", install.path(), "--drive", drive});
  const std::string log = install.read("system/error/eval.txt");
  ASSERT_EQ(run.status, 0) << run.err << "\n" << log;

  // The configuration saved once, the load in stored order, no refusal on the way.
  EXPECT_NE(log.find("prompt answered ok: 温馨提示: 保存配置成功"), std::string::npos) << log;
  // The first strategy's results: the K-line run traded.
  const auto results = LayoutRows(work + "/results.json", "c11301");
  ASSERT_EQ(results.size(), 35u);
  EXPECT_EQ(GridValue(results, "测试合约"), "rb2505");
  EXPECT_EQ(GridValue(results, "开始日期"), "2025-03-03") << GridValue(results, "开始日期");
  EXPECT_NE(GridValue(results, "交易次数"), "0");
  // Both strategies stored with their trades, the box said so.
  EXPECT_NE(log.find("prompt answered ok: 温馨提示: 保存评测记录成功"), std::string::npos) << log;
  const std::string db = install.path() + "/system/user/u1/evaluationdb.db";
  EXPECT_EQ(CountRows(db, "select count(*) from HisDataList"), 2);
  EXPECT_GT(CountRows(db, "select count(*) from HisTradeList"), 0);
  // The combination of the two records, its score on view.
  const auto combination = LayoutRows(work + "/combination.json", "c122");
  ASSERT_EQ(combination.size(), 35u);
  EXPECT_EQ(GridValue(combination, "策略名称"), "组合1");
  EXPECT_FALSE(GridValue(combination, "综合评分").empty());
  // The publication: suitesrv holds the package and the offer, and confirmed it.
  EXPECT_NE(log.find("prompt answered ok: 温馨提示: 策略发布成功。"), std::string::npos) << log;
  EXPECT_EQ(server->countRequests("/CL/CLUpdateFile.ashx", "web"), 1);
  int packages = 0;
  for (const auto& e : fs::directory_iterator(server->dataDir() + "/upfile/user/u1", ec))
    packages += e.path().extension() == ".cz";
  EXPECT_EQ(packages, 1);
  for (const char* shot : {"scorecard_road", "scorecard_road_records", "scorecard_road_combination"})
    EXPECT_TRUE(fs::exists(shots + "/" + shot + ".png")) << shot;
}

}  // namespace
