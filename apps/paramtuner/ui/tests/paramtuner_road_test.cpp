// The optimiser's road as a strategy writer works it: the real paramtuner in
// a throw-away installation over suitesrv's sample week (free ports, today
// 2025-03-07), user "u1" with the sample MaCross listed, the last run's
// inputs (rb2505, one minute, 2025-03-03 to 03-07) in the user's settings
// file, every step through --drive: the ranges Fast 3:7:2 x Slow 10:30:10
// typed into the parameter grid, K线优化, the completion, 按评分, the best
// row clicked and its parameters saved through the row's menu. `backtest`
// with the saved parameters gives the best row's score and final equity.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "foundation/indicators.h"
#include "foundation/scriptdb.h"
#include "foundation/userdata.h"
#include "paramtuner/logic/optimiser_startup.h"
#include "paramtuner/settings.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

class ParamtunerRoad : public SampleWeekTest {
 protected:
  // The value after `label` in backtest's table ("<label>  <value>").
  static std::string TableValue(const std::string& table, const std::string& label) {
    for (const std::string& line : Lines(table))
      if (line.rfind(label, 0) == 0) {
        const auto at = line.find_first_not_of(" \t", label.size());
        if (at != std::string::npos && at > label.size()) return line.substr(at);
      }
    return {};
  }

  static constexpr const char* kUser = "u1";
};

TEST_F(ParamtunerRoad, RangesToTheBestRowSavedAndBacktestGivesItsFigures) {
  ListBuiltMaCross(kUser);
  if (HasFatalFailure()) return;
  Paramtuner::OptimiserSettings settings;
  settings.ContractDef = "rbZL";
  settings.Contract = "rb2505";
  settings.CycType = 60;
  settings.CycVal = 1;
  settings.Capital = 1000000;
  settings.TimeStart = "20250303";
  settings.TimeEnd = "20250307";
  install.write(std::string("system/user/") + kUser + "/ParamtunerSetting.json",
                Paramtuner::OptimiserSettings_ToText(settings));
  std::error_code ec;
  fs::create_directory_symlink(suitetest::BuiltSuiteDir() + "/resource", install / "resource", ec);
  // The tick server (the trading days a run walks) beside the quote host, on suitesrv's port.
  ASSERT_FALSE(fs::exists(install / "config/sysset.json"));
  install.write("config/sysset.json", R"({"TickServerPort":")" + std::to_string(server->port("tick")) + R"("})");

  const std::string shots = suitetest::BuiltSuiteDir() + "/../screenshots/paramtuner";
  const std::string steps = "wait-window CParamtunerDlg 30000\n"
                            "cell ParamGrid 0 2 3\ncell ParamGrid 0 3 7\ncell ParamGrid 0 4 2\n"
                            "cell ParamGrid 1 2 10\ncell ParamGrid 1 3 30\ncell ParamGrid 1 4 10\n"
                            "press c1010\n"
                            "wait-log 优化完成 180000\n"
                            "wait-rows c1025 9\n"
                            "press sort4\n"
                            "click c1025 0\n"
                            "screenshot " + shots + "/paramtuner_road.png CParamtunerDlg\n"
                            "right-click c1025 0\n"
                            "menu 保存优化参数\n"
                            "close CParamtunerDlg\n";
  const std::string drive = install / "road.drive";
  std::ofstream(drive) << steps;
  ::chmod(drive.c_str(), 0600);
  const std::string argument = std::string(kUser) + "|127.0.0.1|1883|127.0.0.1|" +
                               std::to_string(server->port("history")) + "|MaCross";
  const plat::ProgramRun run = plat::RunProgramCaptured(suitetest::BuiltProgram("paramtuner"),
                                                        {argument, "--dir", install.path(), "--drive", drive});
  const std::string log = install.read(kOptimiserLogFile);
  ASSERT_EQ(run.status, 0) << run.err << "\n" << log;

  // Nine combinations, every one trading; the best set, its score and its final equity.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      log, m, std::regex("优化完成: 9组参数, 9组有成交, 最好的一组: ([0-9]+),([0-9]+),1 综合评分 (\\S+) 最终净值 (\\S+)")))
      << log;
  const std::string fast = m[1], slow = m[2], score = m[3], equity = m[4];
  EXPECT_TRUE(std::regex_match(fast, std::regex("3|5|7"))) << fast;
  EXPECT_TRUE(std::regex_match(slow, std::regex("10|20|30"))) << slow;

  // The saved set in the strategy's property file, "," as "/".
  const std::string properties = install.read(Path_GetUserFormulaDir(kUser) + "MaCross.json");
  EXPECT_NE(properties.find("\"strParam\":\"" + fast + "/" + slow + "/1\""), std::string::npos) << properties;

  // backtest over the same inputs with those parameters: the same score and final equity.
  const auto backtest = plat::RunProgramCaptured(
      suitetest::BuiltProgram("backtest"),
      {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress, "--strategy", BuiltModule(),
       "--param", "Fast=" + fast, "--param", "Slow=" + slow, "--code", "rb2505", "--cycle", "1f", "--from",
       "20250303", "--to", "20250307", "--capital", "1000000"});
  ASSERT_EQ(backtest.status, 0) << backtest.err;
  EXPECT_EQ(TableValue(backtest.out, "综合评分"), score) << backtest.out;
  EXPECT_EQ(TableValue(backtest.out, "最终净值").rfind(equity, 0), 0u) << backtest.out;
  EXPECT_TRUE(fs::exists(shots + "/paramtuner_road.png"));
}

}  // namespace
