// The run control over a port that records what the window, the chart page,
// the trading core and the engine were asked, with the clock at 2025-03-07
// 15:00 Beijing time. Expected values are written out by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tickreel/logic/replay_control.h"

namespace {

// Local midnight or the given hour as a time stamp. It depends on the TZ that SetUp sets, so a
// Port, whose defaults call it, must be made inside a test body.
std::int64_t Local(int y, int m, int d, int h = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

// Plays the window, charts, trading core and engine at once. Tests set its fields as user input
// and read back what the controller asked for. Some setters log to calls and others just change a
// field, so an expected call list covers the logged ones alone.
struct Port : ReplayRunPort {
  std::vector<std::string> calls;  // in order
  std::vector<std::string> boxes;
  // The answer given to every box, so a test that expects a yes/no question sets it beforehand.
  bool answer = true;
  std::int64_t now = Local(2025, 3, 7, 15), start = Local(2025, 3, 3), end = Local(2025, 3, 7);
  std::string capital = "1000000", count = "1", pause = kTextPause;
  int unit = 1, speed = 80;
  bool running = false, locked = false, timer = false;
  int progressHigh = -1, progress = -1;
  std::vector<std::string> saved;
  std::vector<std::string> startCodes;
  std::string startDay, endDay;
  // One contract appears in two panes, which shows whether duplicates are kept for the engine and
  // merged in the contract choices.
  std::vector<ReplayChartPane> panes = {{"螺纹钢2505", "rb2505"}, {"螺纹钢2505", "rb2505"}, {"铜2505", "cu2505"}};

  bool Box(const std::string& text, ReplayBox kind) override {
    // The suffix lets a test tell a question from a plain notice with the same text.
    boxes.push_back(text + (kind == ReplayBox::YesNo ? " [yes/no]" : ""));
    return answer;
  }
  std::int64_t Now() override { return now; }
  std::int64_t StartPicker() override { return start; }
  std::int64_t EndPicker() override { return end; }
  std::string CapitalText() override { return capital; }
  void SetCapitalText(const std::string& text) override { capital = text; }
  std::string CycleCountText() override { return count; }
  int CycleUnitIndex() override { return unit; }
  void SetCycleSpin(int step, int low, int high, int position) override {
    calls.push_back("spin " + std::to_string(step) + " " + std::to_string(low) + ".." + std::to_string(high) + " " +
                    std::to_string(position));
    // The spin also writes the count text, so a cycle applied right afterwards reads the new
    // position.
    count = std::to_string(position);
  }
  int Speed() override { return speed; }
  void SetLocked(bool on) override {
    locked = on;
    calls.push_back(on ? "lock" : "unlock");
  }
  void SetProgress(int, int high, int position) override {
    progressHigh = high;
    progress = position;
    calls.push_back("progress");
  }
  // Not logged, unlike SetProgress; tests see it through the progress field.
  void SetProgressPosition(int position) override { progress = position; }
  void SetProgressTimer(bool armed) override {
    timer = armed;
    calls.push_back(armed ? "arm 1511" : "kill 1511");
  }
  std::string PauseText() override { return pause; }
  void SetPauseText(const std::string& text) override { pause = text; }
  void PostClose() override { calls.push_back("close"); }
  std::vector<ReplayChartPane> ChartPanes() override { return panes; }
  // The first pane has the focus; a page without panes has no focused code.
  std::string FocusedChartCode() override { return panes.empty() ? "" : panes.front().code; }
  std::string ContractName(const std::string& code) override { return code == "rb2505" ? "螺纹钢2505" : "?"; }
  void ClearFocusedDrawings() override { calls.push_back("clear drawings"); }
  void SetFocusedCycle(int n, int unitSeconds) override {
    calls.push_back("cycle " + std::to_string(n) + "x" + std::to_string(unitSeconds));
  }
  void SelectDrawTool(int tool, int variant) override {
    calls.push_back("tool " + std::to_string(tool) + "/" + std::to_string(variant));
  }
  void ArmEraseOne() override { calls.push_back("erase one"); }
  void PrepareCharts(std::int64_t t) override { calls.push_back("charts " + std::to_string(t)); }
  void RefreshFundPanel() override { calls.push_back("fund"); }
  void ResetTrading(double c) override { calls.push_back("trading " + std::to_string(static_cast<long long>(c))); }
  void SetStrategiesRunMode(int mode) override { calls.push_back("run mode " + std::to_string(mode)); }
  void SaveSettingsLine(const std::string& line) override {
    saved.push_back(line);
    calls.push_back("save");
  }
  bool EngineRunning() override { return running; }
  void EngineStart(const std::vector<std::string>& codes, const std::string& s, const std::string& e,
                   int sp) override {
    startCodes = codes;
    startDay = s;
    endDay = e;
    // Starting flips the state that EngineRunning reports, so the controller sees a running replay
    // from here on.
    running = true;
    calls.push_back("start " + std::to_string(sp));
  }
  void EngineTogglePause() override { calls.push_back("toggle"); }
  void EngineStop() override {
    running = false;
    calls.push_back("stop");
  }
  void EngineSetSpeed(int s) override { calls.push_back("speed " + std::to_string(s)); }
  int dayCount = 5;
  void EngineProgress(int& days, int& sent) override {
    days = dayCount;
    // Two days count as sent while running, which is the progress expected right after a start.
    sent = running ? 2 : 0;
  }
};

// Fixes the time zone, so that day limits and the stamps written out by hand hold on any machine.
struct ReplayRunControl : ::testing::Test {
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  // Lives for one test and is shared by the controllers made in it.
  ReplayCapitalMemory memory;
};

TEST_F(ReplayRunControl, TheDatesAndTheCapitalDecideWhetherAReplayStarts) {
  const std::int64_t today = Local(2025, 3, 7), tomorrow = Local(2025, 3, 8);
  struct Case {
    // Now is fixed at 15:00, so an end at 23:00 is later than the clock and still accepted: the
    // limit is the day, not the hour.
    std::int64_t start, end;
    std::string capital;
    const char* refusal;  // nullptr: started
  } cases[] = {
      {Local(2025, 3, 3), today, "1000000", nullptr},                 // end = today
      {Local(2025, 3, 3), Local(2025, 3, 7, 23), "500", nullptr},     // late in the day is still today
      {Local(2025, 3, 3), tomorrow, "1000000", kTextBadDates},         // tomorrow
      {today, today, "1000000", nullptr},                              // start = end
      {Local(2025, 3, 5), Local(2025, 3, 4), "1000000", kTextBadDates},  // end before start
      {Local(2025, 3, 3), today, "0", kTextCapitalNotPositive},
      {Local(2025, 3, 3), today, "-5", kTextCapitalNotPositive},
      {Local(2025, 3, 3), today, "abc", kTextCapitalNotPositive},
  };
  for (const Case& c : cases) {
    // A fresh port and controller for each case, so a lock or a saved line from one case cannot
    // hide a failure in the next.
    Port port;
    port.start = c.start;
    port.end = c.end;
    port.capital = c.capital;
    ReplayController control(port, memory);
    const bool started = control.StartReplay();
    SCOPED_TRACE(c.capital + " " + std::to_string(c.start) + ".." + std::to_string(c.end));
    EXPECT_EQ(started, c.refusal == nullptr);
    if (c.refusal != nullptr) {
      // Exactly one box is expected, so a refusal must not be followed by a second complaint.
      ASSERT_EQ(port.boxes, std::vector<std::string>{c.refusal});
      // Nothing disabled, nothing saved, nothing started.
      EXPECT_FALSE(port.locked);
      EXPECT_TRUE(port.saved.empty());
      EXPECT_FALSE(port.running);
    } else {
      EXPECT_TRUE(port.boxes.empty());
      EXPECT_TRUE(port.locked);
      EXPECT_TRUE(port.running);
    }
  }
}

TEST_F(ReplayRunControl, AStartRunsItsStepsInOrderWithTheRecordAndTheSettingsLine) {
  Port port;
  // Capital, count and unit differ from the port's defaults, so the line and the calls below can
  // only match if the controller read them.
  port.capital = "500000";
  port.count = "5";
  port.unit = 0;
  ReplayController control(port, memory);
  ASSERT_TRUE(control.StartReplay());
  // The charts are made ready before the engine's first tick.
  const std::vector<std::string> want = {"lock", "clear drawings", "trading 500000", "charts 1740931200", "run mode 2",
                                         "start 80", "progress", "arm 1511", "save", "fund"};
  // Compares the complete list, so an extra, missing or moved step fails as well.
  EXPECT_EQ(port.calls, want);
  // Pane order, duplicates kept; the days as YYYYMMDD.
  EXPECT_EQ(port.startCodes, (std::vector<std::string>{"rb2505", "rb2505", "cu2505"}));
  EXPECT_EQ(port.startDay, "20250303");
  EXPECT_EQ(port.endDay, "20250307");
  // The bar's upper end is the engine's day count and its position the days already sent.
  EXPECT_EQ(port.progressHigh, 5);
  EXPECT_EQ(port.progress, 2);
  // 2025-03-03 00:00 and 2025-03-07 00:00 Beijing time.
  EXPECT_EQ(port.saved, std::vector<std::string>{"500000/1740931200/1741276800/5/0/80"});
  // The controller holds the same line it saved: capital, start, end, cycle count, cycle unit and
  // speed, the order in which Replay_ParseSettings reads them.
  EXPECT_EQ(control.SettingsLine(), "500000/1740931200/1741276800/5/0/80");
  EXPECT_EQ(control.InitialCapital(), 500000.0);
  // The choices: name, four blanks, code, once each; the focused pane's contract.
  EXPECT_EQ(control.ContractChoices(), (std::vector<std::string>{"螺纹钢2505    rb2505", "铜2505    cu2505"}));
  EXPECT_EQ(control.CurrentCode(), "rb2505");
  EXPECT_EQ(control.CurrentName(), "螺纹钢2505");
  EXPECT_TRUE(control.ContractChanged());
}

// An empty page is no reason to refuse the start; the lack of data is reported at the end notice
// instead.
TEST_F(ReplayRunControl, APageWithoutKLinePanesStartsWithNoCodes) {
  Port port;
  port.panes.clear();
  ReplayController control(port, memory);
  ASSERT_TRUE(control.StartReplay());
  EXPECT_TRUE(port.startCodes.empty());
  EXPECT_TRUE(control.ContractChoices().empty());
  EXPECT_EQ(control.CurrentCode(), "");
  // The engine finds no day: its end notice unlocks the window and says so.
  port.dayCount = 0;
  control.OnReplayEnd();
  EXPECT_FALSE(port.locked);
  EXPECT_FALSE(port.running);
  EXPECT_EQ(port.boxes, std::vector<std::string>{kTextNoTickData});
  // An end notice while idle (no replay of this window) says nothing.
  control.OnReplayEnd();
  // Still the one box from the first notice.
  EXPECT_EQ(port.boxes.size(), 1u);
}

TEST_F(ReplayRunControl, PauseRestartStopAndTheEndKeepTheirRules) {
  Port port;
  ReplayController control(port, memory);
  // Idle: 暂停 changes nothing.
  control.TogglePauseReplay();
  EXPECT_EQ(port.pause, kTextPause);
  EXPECT_TRUE(port.calls.empty());
  ASSERT_TRUE(control.StartReplay());
  control.TogglePauseReplay();
  EXPECT_EQ(port.pause, kTextResume);
  control.TogglePauseReplay();
  EXPECT_EQ(port.pause, kTextPause);
  // A third toggle leaves the replay paused, so the text is kTextResume and the end notice below
  // can be seen to keep it.
  control.TogglePauseReplay();
  // Restart answered "no": the run untouched.
  port.answer = false;
  // The log is emptied first, so an empty list after the "no" proves that nothing was touched.
  port.calls.clear();
  control.RestartReplay();
  EXPECT_EQ(port.boxes.back(), std::string(kTextStopRunning) + " [yes/no]");
  EXPECT_TRUE(port.calls.empty());
  EXPECT_TRUE(port.running);
  // The end keeps the pause text; a replay that had days says nothing.
  control.OnReplayEnd();
  // The end notice kills the timer before stopping the engine and leaves the drawings; StopReplay
  // further down stops first and clears them.
  EXPECT_EQ(port.calls, (std::vector<std::string>{"unlock", "kill 1511", "stop"}));
  // The single box is the restart question from before; the end added none.
  EXPECT_EQ(port.boxes.size(), 1u);
  EXPECT_EQ(port.pause, kTextResume);
  EXPECT_EQ(port.progress, 0);
  // Restart while idle: no question, stop then start.
  port.answer = true;
  port.boxes.clear();
  port.calls.clear();
  control.RestartReplay();
  EXPECT_TRUE(port.boxes.empty());
  // Ends the test here if the list is too short, before its first two entries are read.
  ASSERT_GE(port.calls.size(), 2u);
  EXPECT_EQ(port.calls[0], "stop");
  EXPECT_EQ(port.calls[1], "lock");
  // Stop: unlocked, progress 0, 1511 killed, "暂  停", drawings cleared.
  port.progress = 3;
  port.calls.clear();
  // Progress was set to 3 above, so the 0 checked below has to come from this call.
  control.StopReplay();
  EXPECT_EQ(port.calls, (std::vector<std::string>{"unlock", "stop", "kill 1511", "clear drawings"}));
  EXPECT_EQ(port.pause, kTextPause);
  EXPECT_EQ(port.progress, 0);
}

// All cases run on one port and controller, because each refusal is judged by the value accepted
// before it. Reordering the cases changes the expected texts.
TEST_F(ReplayRunControl, TheCapitalEditKeepsTheLastAcceptedValue) {
  Port port;
  ReplayController control(port, memory);
  struct Case {
    const char* typed;
    const char* shown;
    // The limit itself passes and one more is refused. After 2500 is accepted, a refused entry
    // goes back to 2500 and not to the limit.
    bool box;
  } cases[] = {{"100000000", "100000000", false}, {"100000001", "100000000", true}, {"2500", "2500", false},
               {"999999999999", "2500", true}};
  for (const Case& c : cases) {
    port.capital = c.typed;
    port.boxes.clear();
    control.CheckCapitalLimit();
    EXPECT_EQ(port.capital, c.shown) << c.typed;
    EXPECT_EQ(port.boxes.size(), c.box ? 1u : 0u) << c.typed;
    if (c.box) EXPECT_EQ(port.boxes[0], kTextCapitalMax);
  }
}

// Covers both edges of each unit: zero and one past the top are refused, the top is applied.
// Seconds also refuse 7 although it lies within 1 to 60.
TEST_F(ReplayRunControl, TheCycleInputChecksTheCountOfItsUnit) {
  struct Case {
    int unit;
    const char* count;
    const char* refusal;  // nullptr: applied
    // Length of the unit, read for applied cases alone; in refused ones it has no effect. Unit 5
    // is outside the four known units, so its count goes unchecked and its length is 0.
    int seconds;
  } cases[] = {
      {0, "5", nullptr, 1},        {0, "7", kTextCycleSeconds, 1}, {0, "65", kTextCycleSeconds, 1},
      {0, "60", nullptr, 1},       {0, "0", kTextCycleSeconds, 1}, {1, "120", nullptr, 60},
      {1, "121", kTextCycleMinutes, 60}, {1, "0", kTextCycleMinutes, 60}, {2, "3", nullptr, 3600},
      {2, "4", kTextCycleHours, 3600},   {3, "1", nullptr, 86400},  {3, "2", kTextCycleDays, 86400},
      {5, "999", nullptr, 0},
  };
  for (const Case& c : cases) {
    Port port;
    ReplayController control(port, memory);
    // Marks the window as ready, the state in which cycle changes reach the chart.
    control.SetInitialised();
    port.unit = c.unit;
    port.count = c.count;
    control.ApplyCycle();
    SCOPED_TRACE(std::to_string(c.unit) + " " + c.count);
    if (c.refusal != nullptr) {
      EXPECT_EQ(port.boxes, std::vector<std::string>{c.refusal});
      EXPECT_TRUE(port.calls.empty());  // the chart's cycle stays
    } else {
      EXPECT_TRUE(port.boxes.empty());
      EXPECT_EQ(port.calls, std::vector<std::string>{"cycle " + std::string(c.count) + "x" +
                                                      std::to_string(c.seconds)});
    }
  }
  // A unit change sets the spin, then applies; before the window is initialised nothing is applied.
  const char* spins[] = {"spin 5 1..60 5", "spin 1 1..120 1", "spin 1 1..3 1", "spin 1 1..1 1"};
  for (int unit = 0; unit < 4; ++unit) {
    Port port;
    ReplayController control(port, memory);
    port.unit = unit;
    control.OnCycleUnitChanged();
    // The spin is set up even before the window is ready; the missing cycle call is the point
    // here.
    EXPECT_EQ(port.calls, std::vector<std::string>{spins[unit]});
    control.SetInitialised();
    port.calls.clear();
    control.OnCycleUnitChanged();
    ASSERT_EQ(port.calls.size(), 2u);
    // The count is the position the spin has just written, 5 for seconds and 1 for the others.
    EXPECT_EQ(port.calls[1], "cycle " + std::to_string(unit == 0 ? 5 : 1) + "x" + std::to_string(Replay_UnitSeconds(unit)));
  }
}

// Checks the refusal while idle first, then maps the tool numbers with the engine marked as
// running.
TEST_F(ReplayRunControl, TheDrawingToolsNeedARunningReplay) {
  Port port;
  ReplayController control(port, memory);
  control.OnDrawToolMsg(0);
  EXPECT_EQ(port.boxes, std::vector<std::string>{kTextRunFirst});
  EXPECT_TRUE(port.calls.empty());
  // Set directly instead of through StartReplay, so calls holds nothing but the tools.
  port.running = true;
  // Numbers 0 and 19 map to the tool one higher, 20 and 21 are erase commands, and 22 to 27 share
  // tool 23 with variants that do not follow their order. Numbers on either side of the range do
  // nothing.
  const std::pair<int, const char*> cases[] = {
      {0, "tool 1/0"},    {19, "tool 20/0"},  {20, "erase one"},  {21, "clear drawings"}, {22, "tool 23/100"},
      {23, "tool 23/103"}, {24, "tool 23/101"}, {25, "tool 23/102"}, {26, "tool 23/105"},    {27, "tool 23/104"},
      {28, nullptr},      {-1, nullptr},
  };
  for (const auto& [t, want] : cases) {
    port.calls.clear();
    control.OnDrawToolMsg(t);
    if (want == nullptr) EXPECT_TRUE(port.calls.empty()) << t;
    else EXPECT_EQ(port.calls, std::vector<std::string>{want}) << t;
  }
}

// The dialogs open while idle and are refused during a replay; the trade panel works the other way
// round and offers to start one.
TEST_F(ReplayRunControl, TheDialogsAndTheTradePanelWhileRunningOrIdle) {
  Port port;
  ReplayController control(port, memory);
  EXPECT_TRUE(control.MayOpenCycleDialog());
  EXPECT_TRUE(control.MayOpenContractDialog());
  port.answer = false;
  // Answering "no" keeps the panel shut and starts nothing.
  EXPECT_FALSE(control.OpenTradePanel());
  EXPECT_EQ(port.boxes, std::vector<std::string>{std::string(kTextTradeNeedsReplay) + " [yes/no]"});
  EXPECT_FALSE(port.running);
  port.answer = true;
  // Answering "yes" starts the replay, which also provides the running state for the refusals
  // below.
  EXPECT_TRUE(control.OpenTradePanel());
  EXPECT_TRUE(port.running);
  port.boxes.clear();
  EXPECT_FALSE(control.MayOpenCycleDialog());
  EXPECT_FALSE(control.MayOpenContractDialog());
  // One notice for each refused dialog, in the order of the calls.
  EXPECT_EQ(port.boxes, (std::vector<std::string>{kTextNoCycleWhileRunning, kTextNoContractWhileRunning}));
}

// Follows the settings line through a close: without a line nothing is saved, and with one just
// the speed is replaced.
TEST_F(ReplayRunControl, TheCloseRequestAndTheSpeedStoredAtTheClose) {
  Port port;
  ReplayController control(port, memory);
  // Of the two values tried, 0 is ignored and 1 asks the window to close.
  control.OnCopyData(0);
  EXPECT_TRUE(port.calls.empty());
  control.OnCopyData(1);
  EXPECT_EQ(port.calls, std::vector<std::string>{"close"});
  // No line read or written: nothing stored.
  control.StoreSpeedOnClose();
  EXPECT_TRUE(port.saved.empty());
  // A line read before: only its last field changes (at most 100).
  control.SetSettingsLine("500000/1709222400/1711814400/5/0/80");
  port.speed = 35;
  control.StoreSpeedOnClose();
  EXPECT_EQ(port.saved, std::vector<std::string>{"500000/1709222400/1711814400/5/0/35"});
  // A line written by a start: the close keeps its first five fields.
  Port started;
  ReplayController run(started, memory);
  ASSERT_TRUE(run.StartReplay());
  // Above the track bar's 100, so the stored field must come out as 100.
  started.speed = 120;
  run.StoreSpeedOnClose();
  // One line from the start and one from the close; the size is checked before the second is read.
  ASSERT_EQ(started.saved.size(), 2u);
  // Keeps the start's line up to and including its last slash, then expects the capped speed.
  EXPECT_EQ(started.saved[1], started.saved[0].substr(0, started.saved[0].rfind('/') + 1) + "100");
  // The last field is replaced whatever the number of fields, and a line without a slash is
  // replaced as a whole.
  EXPECT_EQ(Replay_LineWithSpeed("a/b/c", 150), "a/b/100");
  EXPECT_EQ(Replay_LineWithSpeed("7", 20), "20");
  // A speed change goes to the engine at once with the port's current value, which is still 35.
  control.OnSpeedChanged();
  EXPECT_EQ(port.calls.back(), "speed 35");
}

}  // namespace
