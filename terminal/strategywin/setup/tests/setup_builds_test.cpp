// The replay and evaluation programs' builds of the set-up dialogs, as far as
// their rules go without their windows: the extra rows' checks, the
// evaluation's settings file, its required strategy and contract, and the
// dialog library its pickers need.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "setup/playback_run_setup.h"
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

// The cycle limits at their edges, through each dialog's own start: the
// automatic-trading set-ups of all three programs take minutes 1..120, the
// replay's playback run set-up 1..30; seconds go to 60 in both replay
// dialogs and to 1000 elsewhere.
TEST(SetupBuilds, EachDialogsCycleLimitsAtTheirEdges) {
  suitetest::TempInstallDir install;
  const std::string minutes120 = "K线周期以分钟为单位，请输入1到120间的整数值！";
  const std::string minutes30 = "K线周期以分钟为单位，请输入1到30间的整数值！";
  const std::string seconds1000 = "K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！";
  const std::string seconds60 = "K线周期以秒为单位，请输入5到60间且为5的倍数的整数值！";
  // The dialogs, in the order of `taken`.
  enum Dialog { kTerminal, kReplay, kEvaluation, kReplayPlayback };
  const struct {
    int cycle, unit;
    std::array<bool, 4> taken;
  } rows[] = {
      {0, 60, {false, false, false, false}},   {1, 60, {true, true, true, true}},
      {30, 60, {true, true, true, true}},      {31, 60, {true, true, true, false}},
      {120, 60, {true, true, true, false}},    {121, 60, {false, false, false, false}},
      {0, 1, {false, false, false, false}},    {5, 1, {true, true, true, true}},
      {7, 1, {false, false, false, false}},    {60, 1, {true, true, true, true}},
      {65, 1, {true, false, true, false}},     {1000, 1, {true, false, true, false}},
      {1005, 1, {false, false, false, false}},
  };
  for (const auto& r : rows) {
    for (int d = kTerminal; d <= kReplayPlayback; ++d) {
      SCOPED_TRACE(std::to_string(r.cycle) + " x " + std::to_string(r.unit) + " in dialog " + std::to_string(d));
      const bool replay = d == kReplay || d == kReplayPlayback;
      const std::string refusal = r.unit == 1 ? (replay ? seconds60 : seconds1000)
                                              : (d == kReplayPlayback ? minutes30 : minutes120);
      const std::string expected = r.taken[d] ? "" : refusal;
      std::string told;
      if (d == kReplayPlayback) {
        PlaybackRunPort port;
        port.configFile = "system/user/u4/AutoTradeGlobalConfig.json";
        PlaybackRunSetup setup(port, SetupBuild::Replay, {"rb2505", "螺纹钢2505", "双均线", r.cycle, r.unit});
        const PlaybackRunResult result = setup.Apply(setup.Open());
        EXPECT_EQ(result.done, r.taken[d]);
        if (!result.messages.empty()) told = result.messages[0];
        if (result.done) {
          EXPECT_EQ(result.param.nCycle, r.cycle);
        }
      } else {
        const SetupBuild build = d == kTerminal ? SetupBuild::Terminal
                                 : d == kReplay ? SetupBuild::Replay
                                                : SetupBuild::Evaluation;
        AutoTradeSetup setup(std::make_shared<NoHost>(), build);
        setup.SetGlobalConfigFile("system/user/u4/AutoTradeGlobalConfig.json");
        AutoTradeForm form;
        form.strategy = "双均线";
        form.code = "rb2505";
        form.cycle = r.cycle;
        form.unit = r.unit;
        const AutoTradeStart start = setup.Start(form, "");
        EXPECT_EQ(start.done, r.taken[d]);
        told = start.message;
      }
      EXPECT_EQ(told, expected);
    }
  }
}

// The up-down of the automatic-trading set-ups at the edges: the replay's
// holds seconds at 60 but steps minutes on past 30 up to 120.
TEST(SetupBuilds, TheUpDownHoldsEachBuildsEdges) {
  const struct {
    SetupBuild build;
    int cycle, unit, direction, shown;
  } rows[] = {
      {SetupBuild::Replay, 30, 60, 1, 31},      {SetupBuild::Replay, 120, 60, 1, 120},
      {SetupBuild::Replay, 1, 60, -1, 1},       {SetupBuild::Replay, 60, 1, 1, 60},
      {SetupBuild::Terminal, 60, 1, 1, 65},     {SetupBuild::Evaluation, 120, 60, 1, 120},
      {SetupBuild::Evaluation, 995, 1, 1, 1000},
  };
  for (const auto& r : rows) {
    AutoTradeSetup setup(std::make_shared<NoHost>(), r.build);
    EXPECT_EQ(setup.StepCycle(r.cycle, r.unit, r.direction), r.shown) << r.cycle << " x " << r.unit;
  }
}

// The replay's playback run set-up: the running playback's contract,
// strategy and cycle go into the record; its rows (trade window, filters,
// daily close, deviation) are checked and laid, rows it lacks (dates,
// cancel, re-send) are neither checked nor laid, and no capital is read or
// set. A refusal writes nothing; the next opening shows the rows remembered.
TEST(SetupBuilds, TheReplaysPlaybackRunSetUpTakesThePlaybackAndItsRows) {
  suitetest::TempInstallDir install;
  const std::string file = "system/user/u8/AutoTradeGlobalConfig.json";
  int capitalCalls = 0;
  PlaybackRunPort port;
  port.capital = [&] { return ++capitalCalls, 1000000; };
  port.setCapital = [&](int) { ++capitalCalls; };
  port.saveCapital = [&] { return ++capitalCalls, true; };
  port.configFile = file;
  PlaybackRunSetup setup(port, SetupBuild::Replay, {"rb2505", "螺纹钢2505", "双均线", 15, 60});
  PlaybackRunForm ready = setup.Open();
  ready.fixedLots = true;
  ready.lots = 2;
  ready.slippage = "1";
  ready.capital = "not a number";  // hidden, never read
  const struct {
    const char* what;
    std::function<void(SetupWindowsForm&)> change;
    const char* message;
  } refusals[] = {
      {"09:30 to 09:30",
       [](SetupWindowsForm& f) {
         f.isSetTradeTime = true;
         f.tradeTime1 = f.tradeTime2 = 9 * kHour + 1800;
       },
       "交易时段有误！"},
      {"a filter backwards",
       [](SetupWindowsForm& f) {
         f.isSetFilter[2] = true;
         f.filters[2] = {14 * kHour, 13 * kHour};
       },
       "过滤时段有误！"},
      {"deviation 101", [](SetupWindowsForm& f) { f.deviation = 101; }, "发单价偏离现价比为0到100间整数值"},
      {"deviation -1", [](SetupWindowsForm& f) { f.deviation = -1; }, "发单价偏离现价比为0到100间整数值"},
  };
  for (const auto& r : refusals) {
    PlaybackRunForm f = ready;
    r.change(f.windows);
    const PlaybackRunResult result = setup.Apply(f);
    EXPECT_FALSE(result.done) << r.what;
    EXPECT_EQ(result.messages, std::vector<std::string>{r.message}) << r.what;
  }
  PlaybackRunForm f = ready;
  f.slippage = "1a";
  EXPECT_EQ(setup.Apply(f).messages, std::vector<std::string>{"追价必须为正整数"});
  // Nothing remembered by the refusals.
  const PlaybackRunForm before = setup.Open();
  EXPECT_TRUE(before.fixedLots);
  EXPECT_EQ(before.lots, 1);
  EXPECT_EQ(before.slippage, "");
  EXPECT_FALSE(before.windows.isSetTradeTime);

  f = ready;
  SetupWindowsForm& w = f.windows;
  w.isSetTradeTime = true;
  w.tradeTime1 = 9 * kHour;
  w.tradeTime2 = 11 * kHour + 1800;
  w.isSetFilter[0] = true;
  w.filters[0] = {10 * kHour + 900, 10 * kHour + 1800};
  w.isCloseEveryDay = true;
  w.sellTime = 14 * kHour + 55 * 60;
  w.deviation = 100;
  // Rows this dialog does not have.
  w.isSetData = true;
  w.tradeDate1 = 20 * kDay;
  w.tradeDate2 = 19 * kDay;
  w.isCloseEndDay = true;
  w.cancelSeconds = 1;
  w.resend = false;
  w.resendCount = 9;
  const PlaybackRunResult result = setup.Apply(f);
  ASSERT_TRUE(result.done) << (result.messages.empty() ? "" : result.messages[0]);
  const AutoTradeParam& p = result.param;
  EXPECT_EQ(p.strCode, "rb2505");
  EXPECT_EQ(p.strCodeName, "螺纹钢2505");
  EXPECT_EQ(p.strPolicyModel, "双均线");
  EXPECT_EQ(p.nCycle, 15);
  EXPECT_EQ(p.emCycleType, 60);
  EXPECT_EQ(p.nBuyNum, 2);
  EXPECT_EQ(p.addJump, 1);
  EXPECT_TRUE(p.isSetTradeTime);
  EXPECT_EQ(p.tradeTime1, 32400);
  EXPECT_EQ(p.tradeTime2, 41400);
  EXPECT_TRUE(p.isSetFilterTime1);
  EXPECT_EQ(p.filterTime1, 36900);
  EXPECT_EQ(p.filterTime2, 37800);
  EXPECT_FALSE(p.isSetFilterTime2);
  EXPECT_TRUE(p.isCloseEveryDay);
  EXPECT_EQ(p.sellTime, 53700);
  EXPECT_EQ(p.nDevPriceRatio, 100);
  const AutoTradeParam fresh;
  EXPECT_FALSE(p.isSetData);
  EXPECT_EQ(p.tradeDate1, 0);
  EXPECT_FALSE(p.isCloseEndDay);
  EXPECT_EQ(p.nCancelOrder, fresh.nCancelOrder);
  EXPECT_EQ(p.emRepeat, fresh.emRepeat);
  EXPECT_EQ(p.nRepeatNum, fresh.nRepeatNum);
  EXPECT_EQ(capitalCalls, 2);  // the openings' reads only

  const SetupWindowsForm shown = setup.Open().windows;
  EXPECT_TRUE(shown.isSetTradeTime);
  EXPECT_EQ(shown.tradeTime1, 32400);
  EXPECT_EQ(shown.tradeTime2, 41400);
  EXPECT_EQ(shown.filters[0], std::make_pair(36900, 37800));
  EXPECT_EQ(shown.sellTime, 53700);
  EXPECT_EQ(shown.deviation, 100);

  // The terminal's build neither shows nor reads the rows or the playback.
  PlaybackRunSetup terminal(port, SetupBuild::Terminal, {"rb2505", "螺纹钢2505", "双均线", 45, 60});
  PlaybackRunForm t = ready;
  t.capital = "500000";
  t.windows.deviation = 50;
  t.windows.isSetTradeTime = true;
  t.windows.tradeTime1 = t.windows.tradeTime2 = 0;
  const PlaybackRunResult termResult = terminal.Apply(t);
  ASSERT_TRUE(termResult.done);
  EXPECT_EQ(termResult.param.strCode, "");
  EXPECT_EQ(termResult.param.nDevPriceRatio, 0);
  EXPECT_FALSE(termResult.param.isSetTradeTime);
  EXPECT_EQ(termResult.param.nCycle, fresh.nCycle);
}

// What the rows show of a record: a remembered record holds full times, a
// started one seconds of the day; the cancel time, re-send and deviation
// with their floors.
TEST(SetupBuilds, TheRowsShowARecordsTimesOfDayAndTheFloors) {
  const std::int64_t day = Time_GetDayStart(1750000000);
  const struct {
    std::int64_t time;  // tradeTime1 of the record
    int cancel, repeat, deviation;
    int shownTime, shownCancel;
    bool shownResend;
    int shownDeviation;
  } rows[] = {
      {day + 34200, 0, 3, 0, 34200, 3, true, 3},  {34200, 2, 4, -2, 34200, 3, false, 3},
      {0, 3, 3, 1, 0, 3, true, 1},                {day + 86399, 8, 5, 100, 86399, 8, false, 100},
  };
  for (const auto& r : rows) {
    AutoTradeParam record;
    record.isSetTradeTime = true;
    record.tradeTime1 = r.time;
    record.nCancelOrder = r.cancel;
    record.emRepeat = r.repeat;
    record.nDevPriceRatio = r.deviation;
    record.isSetData = true;
    record.tradeDate1 = day + 5000;
    const SetupWindowsForm f = SetupBuild_Rows(record);
    EXPECT_TRUE(f.isSetTradeTime);
    EXPECT_EQ(f.tradeTime1, r.shownTime) << r.time;
    EXPECT_EQ(f.cancelSeconds, r.shownCancel) << r.cancel;
    EXPECT_EQ(f.resend, r.shownResend) << r.repeat;
    EXPECT_EQ(f.deviation, r.shownDeviation) << r.deviation;
    EXPECT_EQ(f.tradeDate1, day);
    EXPECT_EQ(f.tradeDate2, 0);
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
