// The main window's playback commands over a recording page side and engine.
#include "shell/playback_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "strategyhost/host.h"
#include "testing/suite_test.h"

namespace {

// The key the fake page side hands out. It must not be 0, because Chart() answers 0 when there is
// no playback.
constexpr PolicyOwnerKey kChart = 4711;

// A page side that records calls by name and keeps just enough state to answer: the current page,
// the shown pages and the chart's period. Its messages are those the page side gives itself, apart
// from the ones in the fixture.
struct FakePages : PlaybackPages {
  std::string current = "自选";
  // The first member of an entry tells the chart kind: the tests use 0 for a K-line chart and 1
  // for a minute chart. The second is the chart's layout.
  std::vector<FocusedChart> focused;
  std::vector<std::string> shown{"自选"};
  int cycleValue = 1, cycleUnit = 60;
  std::vector<std::string> calls;
  PlaybackRequest built;
  std::vector<Json::Value> builtLayout;
  std::vector<std::string> messages;

  std::string CurrentPage() const override { return current; }
  std::vector<FocusedChart> FocusedCharts() override { return focused; }
  void AddPlaybackPage() override {
    calls.push_back("add");
    shown.push_back("历史回放");
    current = "历史回放";
  }
  PolicyOwnerKey BuildPlaybackPage(const PlaybackRequest& r, const std::vector<Json::Value>& layout) override {
    calls.push_back("build");
    built = r;
    builtLayout = layout;
    // Charts built from a layout keep the period they already have, while a page built without one
    // takes it from the request. The period tests depend on this difference.
    if (layout.empty()) {
      cycleValue = r.nCycleValue;
      cycleUnit = r.nCycleUnit;
    }
    return kChart;
  }
  int ChartPeriod(PolicyOwnerKey) override { return cycleValue * cycleUnit; }
  void ResetPlayCursor(PolicyOwnerKey) override { calls.push_back("cursor"); }
  void SetPaintAllowed(PolicyOwnerKey, bool allowed) override { calls.push_back(allowed ? "paint" : "nopaint"); }
  void DeletePlaybackPage() override {
    calls.push_back("delete");
    if (shown.size() == 1) {
      messages.push_back("无法删除唯一显示工作区！");
      return;
    }
    // Removing the last entry is enough, because AddPlaybackPage appends the page. The current
    // page is left as it was.
    shown.pop_back();
  }
  void ClearPlaybackLists() override { calls.push_back("lists"); }
  void RefreshNoteLists(int code) override { calls.push_back("refresh" + std::to_string(code)); }
};

// An engine without a thread: the flags change only through the calls or when a test sets them,
// and time passes only as the queued progress values are read. It starts out stopped, as before a
// first playback.
struct FakeEngine : PlaybackEngine {
  bool dbOpens = true;
  bool stopped = true;
  bool paused = false;
  int stepResult = 1;
  std::deque<int> progress;  // what Progress answers, in turn (the last repeats)
  std::vector<std::string> calls;
  std::vector<int> periods;
  std::vector<int> speeds;
  // Environment 0 is playback and 1 is live, so 1 is also the state before any call. A capital of
  // -1 marks that SetEnvironment was never called, which differs from the 0 that a close hands
  // over.
  int env = 1;
  double capital = -1;
  int soundClears = 0;
  std::vector<std::string> logs;
  std::string startText, endText;

  bool OpenReplayDb() override { return dbOpens; }
  bool Start(PolicyOwnerKey, const std::string&, const std::string& start, const std::string& end, int,
             PlaybackCallback, int period) override {
    calls.push_back("start");
    periods.push_back(period);
    startText = start;
    endText = end;
    stopped = false;
    paused = false;
    return true;
  }
  void SetSpeed(PolicyOwnerKey, int speed) override { speeds.push_back(speed); }
  void Pause(PolicyOwnerKey) override {
    calls.push_back("pause");
    // Pausing a stopped playback leaves the flag alone, so the two states are not both set by this
    // call.
    if (!stopped) paused = true;
  }
  void Resume(PolicyOwnerKey) override {
    calls.push_back("resume");
    paused = false;
  }
  void Stop(PolicyOwnerKey) override {
    calls.push_back("stop");
    stopped = true;
    paused = false;
  }
  bool IsStopped(PolicyOwnerKey) override { return stopped; }
  bool IsPaused(PolicyOwnerKey) override { return paused; }
  int Progress(PolicyOwnerKey) override {
    // An empty queue answers 0 each time, which looks like a thread that has already settled.
    // Tests that do not care about the wait get it over quickly this way.
    if (progress.empty()) return 0;
    const int p = progress.front();
    if (progress.size() > 1) progress.pop_front();
    return p;
  }
  int StepBack(PolicyOwnerKey) override {
    calls.push_back("stepback");
    return stepResult;
  }
  // The bar count becomes part of the recorded name, so one comparison checks both the order of
  // the calls and how many bars each asked for.
  void Back(PolicyOwnerKey, std::int64_t, int barCount) override { calls.push_back("back" + std::to_string(barCount)); }
  void ClearData(PolicyOwnerKey) override { calls.push_back("clear"); }
  void Recompute(PolicyOwnerKey, std::int64_t, int barCount) override {
    calls.push_back("recompute" + std::to_string(barCount));
  }
  std::vector<AutoTradeParam> settings;  // what SetStrategySettings was given, in turn
  void SetStrategySettings(const AutoTradeParam& p, const std::string&, int) override { settings.push_back(p); }
  void GetParam(std::string& code, std::string&, std::string&) override { code = "rb2505"; }
  void SetEnvironment(bool playback, double c) override {
    env = playback ? 0 : 1;
    capital = c;
  }
  void ClearSounds() override { ++soundClears; }
  void Log(const char* text) override { logs.push_back(text); }
};

// The fixture has the same name as the class under test, so inside it and its tests the plain name
// means the fixture. The class itself has to be written with a leading ::.
struct PlaybackCommands : ::testing::Test {
  std::shared_ptr<FakePages> pages = std::make_shared<FakePages>();
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  std::vector<std::string> messages;
  // Calls waiting on the window thread's timer, with their delays.
  std::vector<std::pair<int, std::function<void()>>> later;
  // Declared last and therefore destroyed first, while the message list and the timer queue that
  // its callbacks write to still exist.
  std::unique_ptr<::PlaybackCommands> commands;

  // Everything is made anew and not just initialised, because the step-back table calls this again
  // for each row. Clearing the queue also drops calls left by the previous commands object before
  // that object is replaced.
  void SetUp() override {
    pages = std::make_shared<FakePages>();
    engine = std::make_shared<FakeEngine>();
    messages.clear();
    later.clear();
    PlaybackServices s;
    s.pages = pages;
    s.engine = engine;
    s.message = [this](const std::string& t) { messages.push_back(t); };
    // Nothing sleeps: the call is stored with its delay and runs when a test drains the queue, so
    // the waiting can be measured exactly.
    s.later = [this](int ms, std::function<void()> call) { later.emplace_back(ms, std::move(call)); };
    s.capital = [] { return 500000; };
    commands = std::make_unique<::PlaybackCommands>(s);
  }
  static PlaybackRequest Request() {
    PlaybackRequest r;
    r.dStartTime = 1736121600;  // 2025-01-06 08:00 (Asia/Shanghai)
    // Four days after the start: 4 * 86400 = 345600 seconds.
    r.dEndTime = 1736467200;
    r.strCode = "rb2505";
    return r;
  }
  std::intptr_t Send(const std::string& word, std::any payload = {}, std::intptr_t code = 0) {
    return commands->Handle(WindowMessage(2025, code, word, std::move(payload)));
  }
  // Runs the queued timer calls until none is left; the milliseconds they waited.
  int RunLater() {
    int waited = 0;
    while (!later.empty()) {
      // The call is moved out and its entry erased before it runs, because it may queue another
      // one. That would change the vector while one of its own elements was executing.
      auto [ms, call] = std::move(later.front());
      later.erase(later.begin());
      waited += ms;
      call();
    }
    return waited;
  }
};

// One minute chart among the focused ones is enough to refuse, even though the first is a K-line
// chart. The refusal comes before anything is changed: no page is added, no chart is kept and the
// engine is not called.
TEST_F(PlaybackCommands, MinuteChartIsRefusedWithoutAPage) {
  pages->focused = {{0, Json::Value("a")}, {1, Json::Value("b")}};
  EXPECT_EQ(Send("PLAYBACK", Request()), -1);
  EXPECT_EQ(messages, std::vector<std::string>{"回放操作需切换到K线图!"});
  EXPECT_TRUE(pages->calls.empty());
  EXPECT_EQ(commands->Chart(), 0);
  EXPECT_TRUE(engine->calls.empty());
}

TEST_F(PlaybackCommands, FocusedKlineChartsBecomeThePlaybackLayout) {
  pages->focused = {{0, Json::Value("first")}, {0, Json::Value("second")}};
  EXPECT_EQ(Send("PLAYBACK", Request()), 0);
  EXPECT_EQ(pages->calls.front(), "add");
  ASSERT_EQ(pages->builtLayout.size(), 2u);
  EXPECT_EQ(pages->builtLayout[1].asString(), "second");
  EXPECT_EQ(commands->Chart(), kChart);
  EXPECT_EQ(engine->env, 0);
  EXPECT_EQ(engine->capital, 500000);
  // The order matters: old data is cleared first, then 1000 bars are computed, and only then does
  // the playback start on top of them.
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"clear", "recompute1000", "start"}));
  // The start goes to the engine as local time text, year to second. The same instant written in
  // UTC would end in 000000 instead of 080000.
  EXPECT_EQ(engine->startText, "20250106080000");
  EXPECT_EQ(pages->calls.back(), "refresh101");
  EXPECT_EQ(commands->StartTime(), 1736121600);
}

TEST_F(PlaybackCommands, OnThePlaybackPageOneChartOfTheRequest) {
  pages->current = "历史回放";
  pages->focused = {{1, Json::Value("minute")}};  // not looked at on the playback page
  PlaybackRequest r = Request();
  r.nCycleValue = 15;
  EXPECT_EQ(Send("PLAYBACK", r), 0);
  EXPECT_TRUE(pages->builtLayout.empty());
  EXPECT_EQ(pages->built.strCode, "rb2505");
  // With no layout the request sets the period: 15 * 60 = 900 seconds.
  EXPECT_EQ(engine->periods, std::vector<int>{900});
  EXPECT_EQ(std::count(pages->calls.begin(), pages->calls.end(), "add"), 0);
}

TEST_F(PlaybackCommands, SecondPlaybackStopsTheFirstAndReusesThePage) {
  Send("PLAYBACK", Request());
  // The records are emptied so that the checks below see the second playback alone. The first one
  // left the playback page current, which is why no page is added now.
  engine->calls.clear();
  pages->calls.clear();
  EXPECT_EQ(Send("PLAYBACK", Request()), 0);
  EXPECT_EQ(engine->calls.front(), "stop");
  EXPECT_EQ(std::count(pages->calls.begin(), pages->calls.end(), "add"), 0);
  EXPECT_EQ(pages->shown, (std::vector<std::string>{"自选", "历史回放"}));
}

// The period handed over is read from the built chart, 5 * 60 = 300, and not from the request.
// Because the page is built from a layout, the fake leaves the chart's 5 in place. The replay must
// ask the chart again and get the same value.
TEST_F(PlaybackCommands, FiveMinuteChartHandsPeriod300AtStartAndReplay) {
  pages->cycleValue = 5;
  pages->focused = {{0, Json::Value("k5")}};
  Send("PLAYBACK", Request());
  Send("PLAYBACK_REPLAY", Request());
  EXPECT_EQ(engine->periods, (std::vector<int>{300, 300}));
  // The list holds a single entry after both commands, so the first start writes no log line and
  // the replay writes this one.
  EXPECT_EQ(engine->logs, std::vector<std::string>{"PLAYBACK_LABEL"});
  // The restart keeps the stored start.
  PlaybackRequest later = Request();
  // The replay request starts a day later, yet StartTime() must still give the moment of the first
  // start.
  later.dStartTime += 86400;
  Send("PLAYBACK_REPLAY", later);
  EXPECT_EQ(commands->StartTime(), 1736121600);
}

// 设置 before 启动: the run set-up reaches the engine with the start; one
// during the playback goes to the engine at once.
TEST_F(PlaybackCommands, RunSetUpBeforeTheStartGoesWithTheStart) {
  AutoTradeParam fixed;
  fixed.emBuyType = 5;
  fixed.nBuyNum = 2;
  // Before a start the settings are accepted with reply 0 but only kept: neither the settings list
  // nor the call list of the engine may change.
  EXPECT_EQ(Send("PLAYBACK_VOICE", fixed), 0);
  EXPECT_TRUE(engine->settings.empty());
  EXPECT_TRUE(engine->calls.empty());
  ASSERT_EQ(Send("PLAYBACK", Request()), 0);
  ASSERT_FALSE(engine->settings.empty());
  EXPECT_EQ(engine->settings.back().emBuyType, 5);
  EXPECT_EQ(engine->settings.back().nBuyNum, 2);
  AutoTradeParam custom;
  custom.emBuyType = 6;
  custom.nBuyNum = 0;
  // The count is taken here because the start may hand the settings over more than once. What
  // matters is that a change during playback adds exactly one more.
  const std::size_t before = engine->settings.size();
  Send("PLAYBACK_VOICE", custom);
  ASSERT_EQ(engine->settings.size(), before + 1);
  EXPECT_EQ(engine->settings.back().emBuyType, 6);
}

// With no chart these words reply 0 and reach neither the engine nor the pages. A close still
// empties the lists, but it does not try to delete a page or stop anything.
TEST_F(PlaybackCommands, WordsBeforeAnyStartChangeNothingButCloseClearsTheLists) {
  for (const char* word : {"PLAYBACK_SPEED", "PLAYBACK_PAUSE", "PLAYBACK_STOP", "PLAYBACK_BACKPLAY", "ADDTIME"})
    EXPECT_EQ(Send(word, Request(), 100), 0) << word;
  EXPECT_TRUE(engine->calls.empty());
  EXPECT_TRUE(engine->speeds.empty());
  EXPECT_EQ(engine->soundClears, 0);
  EXPECT_TRUE(pages->calls.empty());
  Send("PLAYBACK_CLOSE", {}, 200);
  EXPECT_EQ(pages->calls, std::vector<std::string>{"lists"});
  EXPECT_EQ(engine->capital, -1);  // the account untouched
}

// The page side refuses to delete its only page, and the close has to finish regardless: the
// playback is stopped, the environment is live again with capital 0, the chart is forgotten and
// the lists are cleared last.
TEST_F(PlaybackCommands, CloseOnTheOnlyShownPageKeepsThePage) {
  pages->current = "历史回放";
  pages->shown = {"历史回放"};
  Send("PLAYBACK", Request());
  Send("PLAYBACK_CLOSE", {}, 200);
  EXPECT_EQ(pages->messages, std::vector<std::string>{"无法删除唯一显示工作区！"});
  EXPECT_EQ(pages->shown, std::vector<std::string>{"历史回放"});
  EXPECT_TRUE(engine->stopped);
  EXPECT_EQ(engine->env, 1);
  EXPECT_EQ(engine->capital, 0);
  EXPECT_EQ(commands->Chart(), 0);
  EXPECT_EQ(pages->calls.back(), "lists");
}

// The database is tried before any page is added or the environment switched, so a failed start
// leaves nothing to undo.
TEST_F(PlaybackCommands, ReplayDatabaseThatDoesNotOpen) {
  engine->dbOpens = false;
  EXPECT_EQ(Send("PLAYBACK", Request()), -1);
  EXPECT_EQ(messages, std::vector<std::string>{::PlaybackCommands::kReplayDbText});
  EXPECT_EQ(messages[0], "回放数据异常,请到\"设置->清除历史数据\",清除数据再重新回放!");
  EXPECT_TRUE(pages->calls.empty());
  EXPECT_EQ(engine->env, 1);
}

// A stopped playback is refused at once with -1. Otherwise the reply is 0 whatever the step
// returns, since the step runs later from the timer and its result can only show as a message: -1
// and -2 each have a text, a positive result has none.
TEST_F(PlaybackCommands, StepBackResults) {
  struct Case {
    bool stop;
    int result;
    std::intptr_t reply;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {true, 1, -1, {"行情回放已经停止,请启动再执行此功能"}},
      {false, -1, 0, {"指标数据异常,回放出错!"}},
      {false, -2, 0, {"已到播放的起始时间!"}},
      {false, 3, 0, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    Send("PLAYBACK", Request());
    if (c.stop) Send("PLAYBACK_STOP");
    engine->paused = !c.stop;
    engine->stepResult = c.result;
    // Counted after the optional stop, because a stop empties the sounds as well. The press itself
    // must then add exactly one, even when it is refused.
    const int clears = engine->soundClears;
    EXPECT_EQ(Send("PLAYBACK_BACKPLAY", Request()), c.reply) << c.result;
    RunLater();
    EXPECT_EQ(messages, c.said) << c.result;
    EXPECT_EQ(engine->soundClears, clears + 1);
  }
}

TEST_F(PlaybackCommands, StepBackWaitsForThePausePointOnTheTimer) {
  Send("PLAYBACK", Request());
  // The step has to wait until two readings agree. The press sees 10, the polls see 11, 12 and 12,
  // so the third poll settles it and the wait is three poll intervals.
  engine->progress = {10, 11, 12, 12};  // two more ticks before the thread sits in its pause
  EXPECT_EQ(Send("PLAYBACK_BACKPLAY", Request()), 0);
  // Nothing stepped while the window thread returns to its events.
  EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "stepback"), 0);
  EXPECT_EQ(engine->calls.back(), "pause");
  ASSERT_EQ(later.size(), 1u);
  // A second press while waiting adds no second step.
  Send("PLAYBACK_BACKPLAY", Request());
  const int waited = RunLater();
  EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "stepback"), 1);
  EXPECT_EQ(waited, 3 * ::PlaybackCommands::kPausePollMs);
  EXPECT_TRUE(engine->paused);
}

// The wait has a limit, and reaching it does not cancel the step: it is made once anyway. The
// readings 0 to 999 never repeat, so agreement cannot end the wait early.
TEST_F(PlaybackCommands, StepBackGivesUpWaitingAfterASecond) {
  Send("PLAYBACK", Request());
  engine->progress.clear();
  for (int i = 0; i < 1000; ++i) engine->progress.push_back(i);  // never settles
  Send("PLAYBACK_BACKPLAY", Request());
  EXPECT_EQ(RunLater(), ::PlaybackCommands::kPauseWaitMs);
  EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "stepback"), 1);
}

TEST_F(PlaybackCommands, StepBackDroppedWhenThePlaybackStopsMeanwhile) {
  Send("PLAYBACK", Request());
  engine->progress = {1, 2};
  Send("PLAYBACK_BACKPLAY", Request());
  // The stop arrives between the press and the timer call. The queued call therefore has to look
  // at the state again when it runs, and end without stepping or queuing itself for ever.
  Send("PLAYBACK_STOP");
  RunLater();
  EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "stepback"), 0);
}

// The order shows that a stopped playback still owns its chart: pause and close come after the
// stop and still empty the queue, whereas before any start a pause clears nothing.
TEST_F(PlaybackCommands, SoundQueueEmptiedOnStopPauseAndClose) {
  Send("PLAYBACK", Request());
  for (const char* word : {"PLAYBACK_STOP", "PLAYBACK_PAUSE", "PLAYBACK_CLOSE"}) {
    const int before = engine->soundClears;
    Send(word);
    EXPECT_EQ(engine->soundClears, before + 1) << word;
  }
}

// Play picks its path by whether the engine is stopped. A paused run goes back over 300 bars and
// resumes, while a stopped one goes through the whole start again, with 300 bars instead of the
// 1000 of a first start.
TEST_F(PlaybackCommands, PlayResumesARunningPlaybackAndRestartsAStoppedOne) {
  Send("PLAYBACK", Request());
  Send("PLAYBACK_PAUSE");
  engine->calls.clear();
  Send("PLAYBACK_PLAY", Request());
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"back300", "resume"}));
  EXPECT_EQ(engine->logs.back(), "Pm_ResumePlayback");
  Send("PLAYBACK_STOP");
  engine->calls.clear();
  Send("PLAYBACK_PLAY", Request());
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"stop", "clear", "recompute300", "start"}));
  EXPECT_EQ(engine->env, 0);
}

// The speed travels in the message code and is passed on unchanged. For ADDTIME the cursor is
// reset first, then painting is switched off and on again around the work. Page and engine calls
// are recorded in separate lists, so each list gives only its own order.
TEST_F(PlaybackCommands, SpeedAndAddTime) {
  Send("PLAYBACK", Request());
  Send("PLAYBACK_SPEED", {}, 198);
  EXPECT_EQ(engine->speeds, std::vector<int>{198});
  pages->calls.clear();
  engine->calls.clear();
  Send("ADDTIME");
  EXPECT_EQ(pages->calls, (std::vector<std::string>{"cursor", "nopaint", "paint"}));
  EXPECT_EQ(engine->calls, std::vector<std::string>{"recompute1000"});
}

TEST(PlaybackRequestTest, NewRequestCoversFiveDays) {
  const PlaybackRequest r = PlaybackRequest::New(1000000);
  // Five days are 5 * 86400 = 432000 seconds.
  EXPECT_EQ(r.dEndTime - r.dStartTime, 432000);
  EXPECT_EQ(r.strCode, "rbZL");
  EXPECT_EQ(r.nSpeed, 1);
  EXPECT_EQ(r.nCycleUnit, 60);
  EXPECT_EQ(r.nCycleValue, 1);
}

}  // namespace

// The playback chart is its own loader: the default engine's recomputations
// (the start, 重放, a resume after a step back) ask the history for nothing,
// where a bar-count request would hand the newest (live) days and draw the
// replayed ones after them. The same owner asked through the history loader
// does reach the history: the check sees the requests.
TEST(PlaybackEngineDefault, ThePlaybackChartIsComputedOverItsReplayedBarsAndAsksTheHistoryNothing) {
  // Declared first and so destroyed last, after the log path has been set back at the end of the
  // test.
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  Pm_Init("main", nullptr);
  std::vector<PolicyHistoryRequest> requests;
  // The source only notes each request and supplies no bars. It holds a reference to the local
  // vector, so it has to be removed before that vector goes out of scope.
  Pm_SetHistorySource([&](const PolicyHistoryRequest& r, std::vector<std::string>&) { requests.push_back(r); });
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int kline = -1;
  ASSERT_EQ(Pm_CreateIndicatorFun(key, "K线", HIS_DATA, kPolicyKind, kline), 0);
  Pm_ModifyDataToPolicy(key, 0, 0, "rb2410", 60, NOW_PRICE, 5000);
  // Creating the indicator and feeding it a live price may ask the history too. Those requests are
  // dropped so that only the engine's own calls are counted.
  requests.clear();
  constexpr std::int64_t kStart = 1740931200;  // 2025-03-03 00:00 in Shanghai
  // This is the engine with its default behaviour, not the fake. The calls below go through
  // clearing, the first computation, a step back and the shorter recomputation for a resume.
  PlaybackEngine engine;
  engine.ClearData(key);
  engine.Recompute(key, kStart, 1000);
  engine.StepBack(key);
  engine.Back(key, kStart, 300);
  EXPECT_TRUE(requests.empty()) << requests.size() << " history requests";
  Pm_UseHisCalPolicyFromKbarNum(key, kStart, 1000, HIS_DATA);
  EXPECT_FALSE(requests.empty());
  Pm_SetHistorySource(nullptr);
  Pm_Release();
  File_SetLogFilePath("");
}
