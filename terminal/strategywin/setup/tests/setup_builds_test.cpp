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

namespace {

constexpr std::int64_t kDay = 86400;
constexpr int kHour = 3600;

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

  class NoHost : public AutoTradeHostPort {
   public:
    int CreatModal(AutoTradeParam&) override { return ++calls, 0; }
    void StartModal(int) override { ++calls; }
    bool SaveModalOption(const AutoTradeParam&) override { return ++calls, true; }
    void ModifyAutoTradeParam(int, const AutoTradeParam&) override { ++calls; }
    int calls = 0;
  };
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

TEST(SetupBuilds, TheDialogLibraryMustLoadAndExportThePicker) {
  EXPECT_EQ(SetupBuild_CheckDialogKit("/nonexistent/dialogkit.so", "ShowSelectIndexDlg"), "dialogkit.so 加载失败！");
  EXPECT_EQ(SetupBuild_CheckDialogKit("", "ShowSelectIndexDlg"), "dialogkit.so 加载失败！");
  // A library that loads but has no such export.
  EXPECT_EQ(SetupBuild_CheckDialogKit(NOT_A_DIALOG_KIT, "ShowSelectIndexDlg"), "获取 dialogkit.so 导出函数失败！");
  EXPECT_EQ(SetupBuild_CheckDialogKit("libc.so.6", "printf"), "");
}

}  // namespace
