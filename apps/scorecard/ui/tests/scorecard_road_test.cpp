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


#include <filesystem>
#include <fstream>
#include <string>

#include "../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "../../../../tools/suitedemo/evaluation_steps.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/built_libraries.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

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

  static constexpr const char* kUser = "u1";
};

TEST_F(ScorecardRoad, ListSaveLoadRunStoreBrowseCombineAndPublish) {
  ListBuiltMaCross(kUser);
  if (HasFatalFailure()) return;
  std::error_code ec;
  fs::create_directory_symlink(suitetest::BuiltSuiteDir() + "/resource", install / "resource", ec);
  // The program and its dialog library in the installation's folder, as an
  // installation has them: the library finds its files beside the program.
  for (const char* file : {"scorecard", "dialogkit.so"})
    suitetest::PlaceBuilt(fs::canonical(suitetest::BuiltSuiteDir() + "/" + file), install / file);
  // The other libraries it loads or is linked with (a sanitized build links more of them) beside it.
  suitetest::LinkBuiltLibraries(install.path());
  // The tick server (the trading days a run walks) beside the quote host, on suitesrv's port.
  install.write("config/sysset.json", R"({"TickServerPort":")" + std::to_string(server->port("tick")) + R"("})");
  install.write(std::string("user/") + kUser + "/EvaluationConfig.json",
                R"({"nInitCapital":1000000,"strStartTime":"20250303","strEndTime":"20250307"})");
  suitetest::PrivateRuntimeDir runtime(install.path());

  const std::string shots = suitetest::BuiltSuiteDir() + "/../screenshots/scorecard";
  const std::string work = install.path();
  const std::string steps =
      Scorecard_RoadSteps({work + "/results.json", work + "/combination.json", shots + "/scorecard_road.png",
                           shots + "/scorecard_road_records.png", shots + "/scorecard_road_combination.png"});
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
  const auto results = Scorecard_LayoutRows(work + "/results.json", "c11301");
  ASSERT_EQ(results.size(), 35u);
  EXPECT_EQ(Scorecard_GridValue(results, "测试合约"), "rb2505");
  EXPECT_EQ(Scorecard_GridValue(results, "开始日期"), "2025-03-03") << Scorecard_GridValue(results, "开始日期");
  EXPECT_NE(Scorecard_GridValue(results, "交易次数"), "0");
  // Both strategies stored with their trades, the box said so.
  EXPECT_NE(log.find("prompt answered ok: 温馨提示: 保存评测记录成功"), std::string::npos) << log;
  EXPECT_NE(log.find("评测记录: stored 2, skipped 0\n"), std::string::npos) << log;
  const std::string db = install.path() + "/system/user/u1/evaluationdb.db";
  EXPECT_EQ(CountRows(db, "select count(*) from HisDataList"), 2);
  EXPECT_GT(CountRows(db, "select count(*) from HisTradeList"), 0);
  // The combination of the two records, its score on view.
  const auto combination = Scorecard_LayoutRows(work + "/combination.json", "c122");
  ASSERT_EQ(combination.size(), 35u);
  EXPECT_EQ(Scorecard_GridValue(combination, "策略名称"), "组合1");
  EXPECT_FALSE(Scorecard_GridValue(combination, "综合评分").empty());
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
