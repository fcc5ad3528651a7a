// EvaluationRunWindow over a fake runner list and a recording window, the
// timer handed over by hand: adding (the limit, the runner's refusals, the
// multi-period warning), the checks of a start in their order, the steps of
// a start, progress and completion, 停止, switching a strategy off, and the
// busy cue's place.
#include "scorecard/logic/evaluation_run_window.h"

#include <gtest/gtest.h>

#include "foundation/timeutil.h"

namespace {

// The closures made by Services() capture this, so the object has to outlive the window and stay
// where it is. Tests that reset it assign a new FakeRunners into the same object, which keeps
// those pointers valid.
struct FakeRunners {
  std::vector<AutoTradeParam> params;
  int createAnswer = 0;  // >= 0: added
  bool multiPeriod = false;
  bool running = false;
  int stopCalls = 0;
  std::vector<std::string> starts;  // "start end capital kline"
  // Pairs of the runner's index, counted from 0, and the new mode, in the order of the calls.
  std::vector<std::pair<int, int>> modes;
  std::vector<std::string> tradeDayChecks;
  std::set<std::string> noTradeDay;  // contracts without a trading day in any range
  int done = 0, total = 0;
  std::string text;
  std::string note;  // endNote

  // The clock is captured by value, so the time stands still for as long as the window lives and
  // the time stamps in the rows can be compared as exact text.
  EvaluationRunServices Services(std::int64_t now) {
    EvaluationRunServices s;
    s.createModal = [this](const AutoTradeParam& p) {
      // A negative answer leaves the list as it was, as a runner that refuses would. The window
      // then has to show a row count without the new strategy.
      if (createAnswer >= 0) params.push_back(p);
      return createAnswer;
    };
    s.allParams = [this] { return params; };
    s.startAll = [this](const std::string& a, const std::string& b, int capital, bool kLine) {
      starts.push_back(a + " " + b + " " + std::to_string(capital) + (kLine ? " K" : " T"));
      // The run lasts until stopAll or until a test clears this flag by hand. Clearing it by hand
      // plays a run that ends by itself, with stopCalls still 0.
      running = true;
    };
    s.progress = [this](int& d, int& t, std::string& x) {
      d = done;
      t = total;
      x = text;
    };
    s.isAllStopped = [this] { return !running; };
    s.stopAll = [this] {
      ++stopCalls;
      running = false;
    };
    s.changeRunMode = [this](int index, int mode) {
      modes.emplace_back(index, mode);
      // The index is not checked here, so the window has to filter out rows that do not exist
      // before it calls.
      params[static_cast<std::size_t>(index)].emTradeMode = mode;
    };
    s.hasTradeDay = [this](const std::string& code, const std::string& a, const std::string& b) {
      // The question is logged before it is answered, so the list shows which contracts were asked
      // about, in what order and with which dates, even when the start is refused.
      tradeDayChecks.push_back(code + " " + a + " " + b);
      return noTradeDay.count(code) == 0;
    };
    s.isMultiPeriod = [this](int) { return multiPeriod; };
    s.endNote = [this] { return note; };
    s.now = [now] { return now; };
    return s;
  }
};

struct RecordingView : EvaluationRunView {
  std::vector<std::pair<std::string, EvaluationBox>> boxes;
  int dialogs = 0;
  std::optional<AutoTradeParam> dialogAnswer;
  std::vector<std::vector<std::string>> rows;
  int resets = 0;
  std::vector<bool> enabled;
  std::vector<std::string> configs;
  // The -2 is a value no test expects, so a 0 found later must have come from a SetProgress call.
  int progressTotal = -2, progressPos = -2;
  std::string progressText;
  std::vector<std::string> timers;  // "arm 1800 1000", "kill 1800"
  // The default area of 800 x 500 leaves enough room around the 436 x 34 cue, so the cue shows
  // unless a test shrinks the curve.
  EvaluationCueRect curve{0, 0, 800, 500}, cue{0, 0, 436, 34};
  std::optional<EvaluationCueRect> cueAt;
  int cuePlacements = 0;
  std::vector<EvaluationSettings> ended;

  void Box(const std::string& text, EvaluationBox kind) override { boxes.emplace_back(text, kind); }
  std::optional<AutoTradeParam> RunSetupDialog() override {
    ++dialogs;
    return dialogAnswer;
  }
  void ShowRows(const std::vector<std::vector<std::string>>& r) override { rows = r; }
  void ResetSignalView() override { ++resets; }
  void EnableControls(bool enable) override { enabled.push_back(enable); }
  void WriteConfig(const std::string& a, const std::string& b, long long capital) override {
    configs.push_back(a + " " + b + " " + std::to_string(capital));
  }
  void SetProgress(int total, int position, const std::string& text) override {
    // A negative total means that only position and text change; the range from the last call with
    // a total is kept.
    if (total >= 0) progressTotal = total;
    progressPos = position;
    progressText = text;
  }
  void ArmTimer(int id, int ms) override { timers.push_back("arm " + std::to_string(id) + " " + std::to_string(ms)); }
  void KillTimer(int id) override { timers.push_back("kill " + std::to_string(id)); }
  EvaluationCueRect CurveArea() override { return curve; }
  EvaluationCueRect CueSize() override { return cue; }
  // An empty optional hides the cue. The last call wins, so cueAt is the state the user would see.
  void PlaceCue(const std::optional<EvaluationCueRect>& at) override {
    cueAt = at;
    ++cuePlacements;
  }
  void RunEnded(const EvaluationSettings& s) override { ended.push_back(s); }
};

// The tests use mode 1, which a row shows as 全自动, and mode 7, which it shows as 无效. hrType is not
// set here.
AutoTradeParam Strategy(const std::string& name, const std::string& code, int mode = 1) {
  AutoTradeParam p;
  p.strPolicyModel = name;
  p.strCode = code;
  p.nCycle = 1;
  p.emCycleType = 60;
  p.emTradeMode = mode;
  return p;
}

class EvaluationRunWindowTest : public ::testing::Test {
 protected:
  // Today 2025-03-10 12:00; the week 03-03 to 03-07.
  const std::int64_t now = Time_MakeLocal(2025, 3, 10, 12, 0, 0);
  const std::int64_t monday = Time_MakeLocal(2025, 3, 3);
  const std::int64_t friday = Time_MakeLocal(2025, 3, 7);
  // Runners and view are declared before the window because the window refers to both. Members are
  // destroyed in reverse order, so the window goes first.
  FakeRunners runners;
  RecordingView view;
  std::optional<EvaluationRunWindow> window;

  // The list is filled before the window is built, and RefreshList then brings the rows up to
  // date. A second call replaces the window, so Evaluating and Evaluated start afresh, while the
  // logs and flags in runners and view carry over unless the test resets them.
  void Open(std::vector<AutoTradeParam> listed) {
    runners.params = std::move(listed);
    window.emplace(runners.Services(now), view);
    window->RefreshList();
  }
  EvaluationRunInput Week(const std::string& capital = "1000000") const { return {monday, friday, capital}; }
};

TEST_F(EvaluationRunWindowTest, AddingStopsAtTwentyWithoutTheDialog) {
  Open(std::vector<AutoTradeParam>(20, Strategy("MaCross", "rb2505")));
  view.dialogAnswer = Strategy("MaCross", "rb2505");
  window->OnAdd();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].first, "策略最多可运行20个！");
  EXPECT_EQ(view.boxes[0].second, EvaluationBox::Warning);
  // The limit is checked before the dialog opens: an answer was waiting in dialogAnswer, yet
  // nobody was asked for it.
  EXPECT_EQ(view.dialogs, 0);
  EXPECT_EQ(runners.params.size(), 20u);
  // With 19 the dialog opens and the twentieth is added.
  view = RecordingView{};
  Open(std::vector<AutoTradeParam>(19, Strategy("MaCross", "rb2505")));
  view.dialogAnswer = Strategy("MaCross", "rb2505");
  window->OnAdd();
  EXPECT_EQ(view.dialogs, 1);
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_EQ(window->PolicyNum(), 20);
}

TEST_F(EvaluationRunWindowTest, AddingTakesHistoryDataAndNamesTheRunnersRefusals) {
  const struct {
    int answer;
    const char* box;  // nullptr: added, no box
  } cases[] = {{-1, "指标不存在,请确认!"}, {-2, "策略指标的版本不一致,请重新编译指标!"}, {0, nullptr}};
  for (const auto& c : cases) {
    view = RecordingView{};
    Open({Strategy("A", "rb2505")});
    runners.createAnswer = c.answer;
    view.dialogAnswer = Strategy("MaCross", "hc2505");
    // A run has to stand before the adding, otherwise Evaluated() would be false in each case and
    // could not tell a refusal from a success.
    ASSERT_TRUE(window->OnStart(true, Week()));
    window->OnAdd();
    EXPECT_EQ(view.dialogs, 1);
    if (c.box != nullptr) {
      ASSERT_EQ(view.boxes.size(), 1u) << c.answer;
      EXPECT_EQ(view.boxes[0].first, c.box);
      EXPECT_EQ(window->PolicyNum(), 1);
      EXPECT_TRUE(window->Evaluated()) << "nothing added: the run still stands";
    } else {
      EXPECT_TRUE(view.boxes.empty());
      ASSERT_EQ(window->PolicyNum(), 2);
      // The fake stores the parameters as they arrive, so this is the value the window handed to
      // the runners.
      EXPECT_EQ(runners.params[1].hrType, HIS_DATA);
      EXPECT_EQ(view.rows.size(), 2u);
      // A strategy that has been added was not part of the last run, so that run's result no
      // longer covers the list and the flag is dropped.
      EXPECT_FALSE(window->Evaluated());
    }
  }
  // Cancelled: nothing asked of the runners.
  view = RecordingView{};
  Open({});
  runners.createAnswer = 0;
  // The empty dialogAnswer is the cancelled dialog. With createAnswer at 0 a call to createModal
  // would have added a row, so the empty list proves that no call was made.
  window->OnAdd();
  EXPECT_TRUE(runners.params.empty());
}

TEST_F(EvaluationRunWindowTest, AMultiPeriodStrategyIsToldOfAndAddedAllTheSame) {
  Open({});
  runners.multiPeriod = true;
  view.dialogAnswer = Strategy("MultiMa", "rb2505");
  window->OnAdd();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].first,
            "\"MultiMa\"策略加载了多周期指标,使用K线评测数据会不准确,需要使用Tick评测才能得到准确的开仓数据.");
  EXPECT_EQ(view.boxes[0].second, EvaluationBox::Information);
  EXPECT_EQ(window->PolicyNum(), 1);
  ASSERT_EQ(view.rows.size(), 1u);
  // Column 3 of a row holds the strategy's name.
  EXPECT_EQ(view.rows[0][3], "MultiMa");
}

TEST_F(EvaluationRunWindowTest, AStartIsCheckedInTheWindowsOrder) {
  const std::int64_t saturday = Time_MakeLocal(2025, 3, 8), tomorrow = Time_MakeLocal(2025, 3, 11);
  // Two cases carry more than their name says. "end before start" also has a capital of 0 and
  // still gets the box about the dates, so the dates are checked before the capital. In "a
  // contract without a trading day" the second row does trade, so one contract without a day is
  // enough to refuse the start.
  const struct {
    const char* name;
    std::int64_t start, end;
    const char* capital;
    std::vector<AutoTradeParam> listed;
    const char* box;  // nullptr: started
    EvaluationBox kind;
  } cases[] = {
      {"nothing listed", monday, friday, "1000000", {}, "请先加载策略！", EvaluationBox::Warning},
      {"end after today", monday, tomorrow, "1000000", {Strategy("A", "rb2505")},
       "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天", EvaluationBox::Warning},
      {"end before start", friday, monday, "0", {Strategy("A", "rb2505")},
       "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天", EvaluationBox::Warning},
      {"start = end", friday, friday, "1000000", {Strategy("A", "rb2505")}, nullptr, EvaluationBox::Warning},
      {"capital 0", monday, friday, "0", {Strategy("A", "rb2505")}, "初始资金需大于0！", EvaluationBox::Warning},
      {"capital negative", monday, friday, "-5", {Strategy("A", "rb2505")}, "初始资金需大于0！",
       EvaluationBox::Warning},
      {"capital no number", monday, friday, "1e6", {Strategy("A", "rb2505")}, "初始资金需大于0！",
       EvaluationBox::Warning},
      // The first row's contract does not trade, the last one's does.
      {"a contract without a trading day", monday, friday, "1000000",
       {Strategy("A", "zz9999"), Strategy("B", "rb2505")}, "您选择的时间段无交易，请重新输入时间！",
       EvaluationBox::Plain},
      {"a weekend", saturday, saturday, "1000000", {Strategy("A", "weekend")},
       "您选择的时间段无交易，请重新输入时间！", EvaluationBox::Plain},
  };
  for (const auto& c : cases) {
    view = RecordingView{};
    runners = FakeRunners{};
    // This has to follow the reset above, which empties the set, and come before OnStart, which
    // asks for the trading days.
    runners.noTradeDay = {"zz9999", "weekend"};
    Open(c.listed);
    const bool started = window->OnStart(true, {c.start, c.end, c.capital});
    EXPECT_EQ(view.resets, 1) << c.name;  // the signal view is emptied first, whatever follows
    if (c.box == nullptr) {
      EXPECT_TRUE(started) << c.name;
      EXPECT_TRUE(view.boxes.empty()) << c.name;
      continue;
    }
    EXPECT_FALSE(started) << c.name;
    ASSERT_EQ(view.boxes.size(), 1u) << c.name;
    EXPECT_EQ(view.boxes[0].first, c.box) << c.name;
    EXPECT_EQ(view.boxes[0].second, c.kind) << c.name;
    // A refused start leaves no trace: no runner started, no settings written, no timer armed. A
    // timer armed too early would report the end of a run that never began.
    EXPECT_TRUE(runners.starts.empty()) << c.name;
    EXPECT_TRUE(view.configs.empty()) << c.name;
    EXPECT_TRUE(view.timers.empty()) << c.name;
    EXPECT_FALSE(window->Evaluating()) << c.name;
    EXPECT_FALSE(window->Evaluated()) << c.name;
  }
}

TEST_F(EvaluationRunWindowTest, AStartRunsEveryRunnerAndMarksEveryRowSwitchedOffOnesToo) {
  // The second row has mode 7, so the checks below show that the trading day question, the period
  // and the time stamp do not skip a strategy that is switched off.
  Open({Strategy("A", "rb2505"), Strategy("B", "hc2505", 7)});
  runners.total = 15;
  runners.text = "正在评测 20250303 的数据";
  ASSERT_TRUE(window->OnStart(false, Week("500000")));
  // One call starts all runners. The dates travel as eight digits, the capital as the number read
  // from the text, and false for the first argument of OnStart arrives as T, the Tick run.
  EXPECT_EQ(runners.starts, (std::vector<std::string>{"20250303 20250307 500000 T"}));
  EXPECT_EQ(runners.tradeDayChecks,
            (std::vector<std::string>{"rb2505 20250303 20250307", "hc2505 20250303 20250307"}));
  EXPECT_EQ(view.configs, (std::vector<std::string>{"20250303 20250307 500000"}));
  EXPECT_EQ(view.enabled, (std::vector<bool>{false}));
  // Total and text are fetched as part of the start itself, since no timer tick has happened yet.
  EXPECT_EQ(view.progressTotal, 15);
  EXPECT_EQ(view.progressPos, 0);
  EXPECT_EQ(view.progressText, "正在评测 20250303 的数据");
  // The timer 1800 fires every 1000 ms, so progress and completion are noticed up to about a
  // second late.
  EXPECT_EQ(view.timers, (std::vector<std::string>{"arm 1800 1000"}));
  ASSERT_TRUE(view.cueAt.has_value());
  ASSERT_EQ(view.rows.size(), 2u);
  for (const auto& row : view.rows) {
    EXPECT_EQ(row[7], "2025-03-03 至 2025-03-07");
    EXPECT_EQ(row[8], "Tick");
    EXPECT_EQ(row[9], "2025-03-10 12:00:00");
  }
  EXPECT_EQ(view.rows[1][6], "无效");
  EXPECT_TRUE(window->Evaluating());
  EXPECT_TRUE(window->Evaluated());
  EXPECT_EQ(window->LastRun().capital, 500000);
  EXPECT_FALSE(window->LastRun().kLine);
  EXPECT_EQ(window->LastRun().start, monday);
  EXPECT_EQ(window->LastRun().end, friday);
}

TEST_F(EvaluationRunWindowTest, TheTimerFollowsTheRunAndCompletesItOnceAllStopped) {
  Open({Strategy("A", "rb2505")});
  ASSERT_TRUE(window->OnStart(true, Week()));
  runners.done = 4;
  runners.text = "working";
  // An id that is not the window's own is answered with false and left to others.
  EXPECT_FALSE(window->OnTimer(1801));
  EXPECT_TRUE(window->OnTimer(kEvaluationTimerId));
  EXPECT_EQ(view.progressPos, 4);
  EXPECT_EQ(view.progressText, "working");
  EXPECT_TRUE(view.ended.empty());
  EXPECT_TRUE(window->Evaluating());

  runners.running = false;  // the runners ended by themselves
  window->OnTimer(kEvaluationTimerId);
  ASSERT_EQ(view.ended.size(), 1u);
  EXPECT_EQ(view.ended[0].capital, 1000000);
  // The controls are locked by the start and released once, by the completing tick.
  EXPECT_EQ(view.enabled, (std::vector<bool>{false, true}));
  EXPECT_FALSE(view.cueAt.has_value());
  EXPECT_EQ(view.timers.back(), "kill 1800");
  EXPECT_EQ(view.progressPos, 0);
  EXPECT_EQ(view.progressText, "");
  EXPECT_FALSE(window->Evaluating());
  EXPECT_TRUE(window->EndNote().empty());
  // After the end 停止 does nothing.
  window->OnStop();
  // No run is on, so the call must not reach the runners. The controls are not enabled a second
  // time either, which the unchanged size of view.enabled shows.
  EXPECT_EQ(runners.stopCalls, 0);
  EXPECT_EQ(view.enabled.size(), 2u);
}

TEST_F(EvaluationRunWindowTest, StopDuringARunEnablesAtOnceAndTheNextTickCompletesItUnfinished) {
  Open({Strategy("A", "rb2505")});
  ASSERT_TRUE(window->OnStart(true, Week()));
  // 停止 only asks the runners to end and frees the controls. The clean-up stays with the timer, so
  // RunEnded is reported from one place however a run ends.
  window->OnStop();
  EXPECT_EQ(runners.stopCalls, 1);
  EXPECT_EQ(view.enabled, (std::vector<bool>{false, true}));
  EXPECT_TRUE(view.ended.empty()) << "the timer completes the run";
  // Within a second: the next tick.
  window->OnTimer(kEvaluationTimerId);
  ASSERT_EQ(view.ended.size(), 1u);
  // rfind with position 0 can only match at the start, so this tests for a prefix and leaves the
  // rest of the note open.
  EXPECT_EQ(window->EndNote().rfind("未完成", 0), 0u) << window->EndNote();
  EXPECT_EQ(view.progressText, window->EndNote());
  EXPECT_EQ(view.timers.back(), "kill 1800");
  // A runner's own reason for ending early is what the line says.
  runners.note = "rb2505: no data in the period";
  ASSERT_TRUE(window->OnStart(true, Week()));
  // The run ends without 停止 here, so it is the runner's note alone that makes it unfinished. With
  // an empty note the same end counts as complete.
  runners.running = false;
  window->OnTimer(kEvaluationTimerId);
  EXPECT_EQ(window->EndNote(), "未完成: rb2505: no data in the period");
}

TEST_F(EvaluationRunWindowTest, SwitchingOnOrOffAsksOnlyWhenTheRowShowsTheOtherState) {
  Open({Strategy("A", "rb2505"), Strategy("B", "rb2505", 7)});
  window->OnRunMode(1, 1);  // shows 全自动 already
  window->OnRunMode(2, 7);  // shows 无效 already
  EXPECT_TRUE(runners.modes.empty());
  window->OnRunMode(1, 7);
  window->OnRunMode(2, 1);
  // Rows count from 1 and runners from 0: switching row 1 to mode 7 arrives as {0, 7}, and row 2
  // to mode 1 as {1, 1}.
  EXPECT_EQ(runners.modes, (std::vector<std::pair<int, int>>{{0, 7}, {1, 1}}));
  EXPECT_EQ(view.rows[0][6], "无效");
  EXPECT_EQ(view.rows[1][6], "全自动");
  // With two rows listed, passing this on would make the fake index past the end of its list.
  window->OnRunMode(3, 1);  // no such row
  EXPECT_EQ(runners.modes.size(), 2u);
}

TEST(EvaluationCue, CentredOverTheCurveWithMarginsElseHidden) {
  // Cue 436 x 34: the area must be more than 536 x 134 wide and tall.
  const struct {
    EvaluationCueRect curve;
    bool shown;
    int left, top;
  } cases[] = {
      {{100, 200, 600, 400}, true, 100 + 82, 200 + 200 + 17 - 20},
      {{0, 0, 557, 135}, true, 60, 67 + 17 - 20},
      {{0, 0, 556, 400}, false, 0, 0},  // exactly 120 wider: hidden
      {{0, 0, 800, 134}, false, 0, 0},  // exactly 100 taller: hidden
  };
  for (const auto& c : cases) {
    // Shown only above 436 + 120 = 556 wide and 34 + 100 = 134 tall. Left is half the spare width:
    // (600 - 436) / 2 = 82, and (557 - 436) / 2 = 60 in whole numbers. Top is the middle plus half
    // the cue less 20: 200 + 200 + 17 - 20 = 397 in the first case, so the cue starts 3 above the
    // middle.
    const auto at = Evaluation_PlaceCue(c.curve, 436, 34);
    ASSERT_EQ(at.has_value(), c.shown) << c.curve.width << "x" << c.curve.height;
    if (!at) continue;
    EXPECT_EQ(at->left, c.left);
    EXPECT_EQ(at->top, c.top);
    EXPECT_EQ(at->width, 436);
    EXPECT_EQ(at->height, 34);
  }
}

TEST_F(EvaluationRunWindowTest, TheCueFollowsTheWindowDuringARunOnly) {
  Open({Strategy("A", "rb2505")});
  view.curve = {0, 0, 300, 120};  // a small window
  // A curve too small for the cue does not hinder the start; only the cue is left out.
  ASSERT_TRUE(window->OnStart(true, Week()));
  EXPECT_FALSE(view.cueAt.has_value());
  view.curve = {0, 0, 900, 600};
  window->OnResize();
  ASSERT_TRUE(view.cueAt.has_value());
  // The curve still measures 900 x 600, so it is the minimising and not the size that hides the
  // cue.
  window->OnMinimise();
  EXPECT_FALSE(view.cueAt.has_value());
  window->OnRestore();
  EXPECT_TRUE(view.cueAt.has_value());
  runners.running = false;
  window->OnTimer(kEvaluationTimerId);
  // The area is large enough for the cue, so only the ended run keeps these two calls from
  // bringing it back.
  window->OnResize();
  window->OnRestore();
  EXPECT_FALSE(view.cueAt.has_value());
}

}  // namespace
