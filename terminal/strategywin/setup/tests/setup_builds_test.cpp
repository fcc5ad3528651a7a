// The replay and evaluation programs' builds of the set-up dialogs, as far as
// their rules go without their windows: the extra rows' checks, the
// evaluation's settings file, its required strategy and contract, and the
// dialog library its pickers need.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup/setup_builds.h"
#include "testing/suite_test.h"

namespace {

constexpr std::int64_t kDay = 86400;
constexpr int kHour = 3600;

// A strategy host that counts what it is asked to do.
class NoHost : public AutoTradeHostPort {
 public:
  int CreatModal(AutoTradeParam&) override { return ++calls, 0; }
  void StartModal(int) override { ++calls; }
  bool SaveModalOption(const AutoTradeParam&) override { return ++calls, true; }
  void ModifyAutoTradeParam(int, const AutoTradeParam&) override { ++calls; }
  int calls = 0;
};

TEST(SetupBuilds, TheReplayBuildChecksItsExtraRowsInOrder) {
  struct Case {
    const char* what;
    std::function<void(SetupWindowsForm&)> change;
    bool playbackRunSetUp;
    const char* message;
  };
  const std::vector<Case> cases{
      {"nothing ticked", [](SetupWindowsForm&) {}, false, ""},
      {"slippage 1.5", [](SetupWindowsForm& f) { f.slippage = "1.5"; }, false, "追价必须为正整数"},
      {"slippage -1", [](SetupWindowsForm& f) { f.slippage = "-1"; }, false, "追价必须为正整数"},
      {"dates backwards",
       [](SetupWindowsForm& f) {
         f.isSetData = true;
         f.tradeDate1 = 20 * kDay;
         f.tradeDate2 = 19 * kDay;
       },
       false, "交易日期输入有误！"},
      {"one day to the same day",
       [](SetupWindowsForm& f) {
         f.isSetData = true;
         f.tradeDate1 = f.tradeDate2 = 20 * kDay;
       },
       false, ""},
      {"09:30 to 09:30",
       [](SetupWindowsForm& f) {
         f.isSetTradeTime = true;
         f.tradeTime1 = f.tradeTime2 = 9 * kHour + 1800;
       },
       false, "交易时段有误！"},
      {"a filter period backwards",
       [](SetupWindowsForm& f) {
         f.isSetFilter[2] = true;
         f.filters[2] = {14 * kHour, 13 * kHour};
       },
       false, "过滤时段有误！"},
      {"an unticked filter period is not read",
       [](SetupWindowsForm& f) { f.filters[0] = {14 * kHour, 13 * kHour}; }, false, ""},
      {"cancel 2", [](SetupWindowsForm& f) { f.cancelSeconds = 2; }, false, "撤单时间最少3秒"},
      {"cancel 3", [](SetupWindowsForm& f) { f.cancelSeconds = 3; }, false, ""},
      {"cancel 2 in the playback run set-up (no cancel row)", [](SetupWindowsForm& f) { f.cancelSeconds = 2; }, true,
       ""},
      {"deviation 101", [](SetupWindowsForm& f) { f.deviation = 101; }, false, "发单价偏离现价比为0到100间整数值"},
      {"deviation 100", [](SetupWindowsForm& f) { f.deviation = 100; }, false, ""},
      {"deviation -1 in the playback run set-up", [](SetupWindowsForm& f) { f.deviation = -1; }, true,
       "发单价偏离现价比为0到100间整数值"},
  };
  for (const Case& c : cases) {
    SetupWindowsForm f;
    c.change(f);
    EXPECT_EQ(SetupBuild_Check(SetupBuild::Replay, f, c.playbackRunSetUp), c.message) << c.what;
  }
  // The evaluation build checks the windows but has no cancel or deviation rows; the terminal's none.
  SetupWindowsForm f;
  f.cancelSeconds = 1;
  f.deviation = 500;
  EXPECT_EQ(SetupBuild_Check(SetupBuild::Evaluation, f), "");
  f.isSetTradeTime = true;
  EXPECT_EQ(SetupBuild_Check(SetupBuild::Evaluation, f), "交易时段有误！");
  EXPECT_EQ(SetupBuild_Check(SetupBuild::Terminal, f), "");
}

TEST(SetupBuilds, TheEvaluationBuildRemembersInItsOwnFileAndAlwaysNeedsStrategyAndContract) {
  EXPECT_EQ(SetupBuild_ConfigFile(SetupBuild::Evaluation, "u3"), "user/u3/ScorecardATGC.json");
  EXPECT_EQ(SetupBuild_ConfigFile(SetupBuild::Replay, "u3"), "system/user/u3/AutoTradeGlobalConfig.json");
  EXPECT_EQ(SetupBuild_ConfigFile(SetupBuild::Evaluation, "../x"), "");

  auto host = std::make_shared<NoHost>();
  AutoTradeSetup evaluation(host, SetupBuild::Evaluation);
  AutoTradeSetup terminal(host, SetupBuild::Terminal);
  AutoTradeForm empty;
  EXPECT_EQ(evaluation.Start(empty, "", true).message, "请选择策略！");
  empty.strategy = "双均线";
  EXPECT_EQ(evaluation.Start(empty, "", true).message, "请选择交易合约！");
  EXPECT_EQ(host->calls, 0);
  // In a market playback the terminal's set-up takes both from the playback.
  EXPECT_EQ(terminal.Start(AutoTradeForm{}, "", true).message, "");
}

// The replay and evaluation builds' start: their rows checked after the
// terminal's checks (a refusal remembers nothing), laid into the record with
// the times as seconds of the day, and no model made: their program runs it.
TEST(SetupBuilds, AReplayOrEvaluationStartFillsTheRecordOnly) {
  suitetest::TempInstallDir install;
  AutoTradeForm form;
  form.strategy = "双均线";
  form.code = "rb2505";
  form.cycle = 5;
  form.unit = 60;
  form.fixedLots = true;
  form.lots = 2;
  form.slippage = "1";
  SetupWindowsForm rows;
  rows.isSetTradeTime = true;
  rows.tradeTime1 = rows.tradeTime2 = 9 * kHour + 1800;
  rows.cancelSeconds = 2;
  for (SetupBuild build : {SetupBuild::Replay, SetupBuild::Evaluation}) {
    auto host = std::make_shared<NoHost>();
    AutoTradeSetup setup(host, build);
    setup.SetGlobalConfigFile("system/user/u9/AutoTradeGlobalConfig.json");
    EXPECT_EQ(setup.Start(form, "", false, &rows).message, "交易时段有误！");
    EXPECT_FALSE(install.exists("system/user/u9/AutoTradeGlobalConfig.json"));
  }
  rows.tradeTime2 = 11 * kHour;
  rows.isSetFilter[1] = true;
  rows.filters[1] = {10 * kHour + 900, 10 * kHour + 1800};
  rows.resend = false;
  rows.resendCount = 2;
  rows.deviation = 7;
  auto host = std::make_shared<NoHost>();
  AutoTradeSetup replay(host, SetupBuild::Replay);
  replay.SetGlobalConfigFile("system/user/u9/AutoTradeGlobalConfig.json");
  EXPECT_EQ(replay.Start(form, "7/20", false, &rows).message, "撤单时间最少3秒");
  rows.cancelSeconds = 3;
  AutoTradeStart s = replay.Start(form, "7/20", false, &rows);
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.message, "");
  EXPECT_EQ(host->calls, 0);
  EXPECT_TRUE(install.exists("system/user/u9/AutoTradeGlobalConfig.json"));
  EXPECT_TRUE(s.param.isSetTradeTime);
  EXPECT_EQ(s.param.tradeTime1, 34200);
  EXPECT_EQ(s.param.tradeTime2, 39600);
  EXPECT_FALSE(s.param.isSetFilterTime1);
  EXPECT_TRUE(s.param.isSetFilterTime2);
  EXPECT_EQ(s.param.filterTime3, 36900);
  EXPECT_EQ(s.param.filterTime4, 37800);
  EXPECT_EQ(s.param.filterTime1, 0);
  EXPECT_EQ(s.param.nCancelOrder, 3);
  EXPECT_EQ(s.param.emRepeat, 4);
  EXPECT_EQ(s.param.nRepeatNum, 2);
  EXPECT_EQ(s.param.nDevPriceRatio, 7);
  EXPECT_EQ(s.param.dataStartTime, 0);
  EXPECT_EQ(s.param.strPolicyVar, "7/20");
  EXPECT_EQ(s.param.addJump, 1);
  // A slippage the replay's rule refuses, whatever the rows' own copy says.
  form.slippage = "1.5";
  rows.slippage = "1";
  EXPECT_EQ(replay.Start(form, "", false, &rows).message, "追价必须为正整数");

  // The evaluation build has no cancel, re-send or deviation rows: the record keeps its own.
  form.slippage = "";
  AutoTradeSetup evaluation(host, SetupBuild::Evaluation);
  evaluation.SetGlobalConfigFile("user/u9/ScorecardATGC.json");
  s = evaluation.Start(form, "", false, &rows);
  EXPECT_TRUE(s.done);
  EXPECT_EQ(host->calls, 0);
  EXPECT_EQ(s.param.tradeTime1, 34200);
  EXPECT_EQ(s.param.nCancelOrder, AutoTradeParam{}.nCancelOrder);
  EXPECT_EQ(s.param.emRepeat, 3);
  EXPECT_EQ(s.param.nDevPriceRatio, 0);
  EXPECT_TRUE(install.exists("user/u9/ScorecardATGC.json"));
}

// The close on the last date takes the date row's end, or the day of the
// start without date rows; the daily close and the windows are times of
// that day. The terminal's build lays nothing.
TEST(SetupBuilds, TheCloseOnTheLastDateTakesThatDateOrTheDayOfTheStart) {
  const std::int64_t today = 100 * kDay;
  const int closeAt = 14 * kHour + 55 * 60;
  struct Case {
    bool dates, endClose;
    std::int64_t endCloseTime;
  };
  for (const Case& c : {Case{true, true, 120 * kDay + closeAt}, Case{false, true, today + closeAt},
                        Case{true, false, 0}}) {
    SetupWindowsForm f;
    f.isSetData = c.dates;
    f.tradeDate1 = 110 * kDay;
    f.tradeDate2 = 120 * kDay;
    f.isCloseEndDay = c.endClose;
    f.endCloseTime = closeAt;
    f.isCloseEveryDay = true;
    f.sellTime = 15 * kHour;
    AutoTradeParam p;
    SetupBuild_Fill(SetupBuild::Evaluation, f, today, p);
    EXPECT_EQ(p.isCloseEndDay, c.endClose);
    EXPECT_EQ(p.endCloseTime, c.endCloseTime) << c.dates << c.endClose;
    EXPECT_EQ(p.tradeDate2, c.dates ? 120 * kDay : 0);
    EXPECT_EQ(p.sellTime, today + 15 * kHour);
    AutoTradeParam untouched;
    SetupBuild_Fill(SetupBuild::Terminal, f, today, untouched);
    EXPECT_FALSE(untouched.isCloseEndDay);
    EXPECT_EQ(untouched.sellTime, 0);
  }
}

// Which lots choice a remembered buy type opens with, per build.
TEST(SetupBuilds, TheReplayBuildOpensWithCustomLotsOnlyForBuyTypeSix) {
  struct Case {
    int buyType;
    bool terminalFixed, replayFixed;
  };
  for (const Case& c : {Case{0, false, true}, Case{5, true, true}, Case{6, false, false}, Case{7, false, true}}) {
    AutoTradeParam remembered;
    remembered.emBuyType = c.buyType;
    AutoTradeForm terminal, replay, evaluation;
    AutoTradeSetup::ApplyRemembered(remembered, terminal);
    AutoTradeSetup::ApplyRemembered(remembered, replay, SetupBuild::Replay);
    AutoTradeSetup::ApplyRemembered(remembered, evaluation, SetupBuild::Evaluation);
    EXPECT_EQ(terminal.fixedLots, c.terminalFixed) << c.buyType;
    EXPECT_EQ(evaluation.fixedLots, c.terminalFixed) << c.buyType;
    EXPECT_EQ(replay.fixedLots, c.replayFixed) << c.buyType;
  }
}

TEST(SetupBuilds, TheDialogLibraryMustLoadAndExportThePicker) {
  EXPECT_EQ(SetupBuild_CheckDialogKit("/nonexistent/dialogkit.so", "ShowSelectIndexDlg"), "dialogkit.so 加载失败！");
  EXPECT_EQ(SetupBuild_CheckDialogKit("", "ShowSelectIndexDlg"), "dialogkit.so 加载失败！");
  // A library that loads but has no such export.
  EXPECT_EQ(SetupBuild_CheckDialogKit(NOT_A_DIALOG_KIT, "ShowSelectIndexDlg"), "获取 dialogkit.so 导出函数失败！");
  EXPECT_EQ(SetupBuild_CheckDialogKit("libc.so.6", "printf"), "");
}

}  // namespace
