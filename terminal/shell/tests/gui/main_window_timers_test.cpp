// The main window's start-up timers with their services given by the test:
// the server checks of timer 1, the reload of the last run, the real-account
// login state (15005, 4026, the login from the gateway login file) and timer
// 6006's panel.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The non-zero flag matters to the tests: createModal records the flag it receives, so a recorded
// 0 can only mean that the window cleared it.
AutoTradeParam Option(const std::string& model, const std::string& code) {
  AutoTradeParam p;
  p.strPolicyModel = model;
  p.strCode = code;
  p.nModelFlag = 5;  // cleared before the model is created
  return p;
}

// What the terminal around the window holds and what the window asked of it.
struct World {
  // Kind 0 answers for the data server and kind 1 for the user information server, as the message
  // texts in the cases below show. With both present timer 1 raises no message.
  std::set<int> servers{0, 1};
  std::map<int, std::vector<AutoTradeParam>> saved;  // by environment
  std::set<std::string> expired;
  // Negative results are failures: -2 is an indicator of another version, whose option stays
  // saved, and -1 is a missing indicator, whose option is deleted.
  std::map<std::string, int> createResult;  // by model; a missing model gets the next index
  bool loginFile = false;
  std::vector<int> loginStates;  // answered in turn, the last one for ever

  std::vector<int> readEnvs;
  std::vector<std::string> deleted, created, run, calls;
  std::vector<int> flagsAtCreate;
  std::string caption;
  int storeRowsAsked = 0, keysAsked = 0;
  std::pair<std::int64_t, std::int64_t> span{0, 0};
  int nextIndex = 0;

  // The callbacks capture this world by pointer and read it when they are called, so a test can
  // change span or loginStates while the window is open. The world must outlive the window, which
  // Run ensures by keeping the window local.
  std::shared_ptr<MainWindowTimerServices> Services() {
    auto s = std::make_shared<MainWindowTimerServices>();
    s->hasServer = [this](int kind) { return servers.count(kind) > 0; };
    s->readModalOptions = [this](std::vector<AutoTradeParam>& out, int env) {
      readEnvs.push_back(env);
      // operator[] adds an empty list for an environment without saved options, so such a read
      // gives 0 and leaves out unchanged.
      for (const AutoTradeParam& p : saved[env]) out.push_back(p);
      return static_cast<int>(saved[env].size());
    };
    s->contractExpired = [this](const std::string& code) { return expired.count(code) > 0; };
    s->deleteModalOption = [this](const AutoTradeParam& p) { deleted.push_back(p.strPolicyModel); };
    s->createModal = [this](AutoTradeParam& p) {
      created.push_back(p.strPolicyModel);
      flagsAtCreate.push_back(p.nModelFlag);
      const auto it = createResult.find(p.strPolicyModel);
      // A model listed in createResult does not use up an index, so the models that succeed are
      // numbered 0, 1, 2 without gaps.
      return it != createResult.end() ? it->second : nextIndex++;
    };
    s->runModal = [this](int index, AutoTradeParam& p) { run.push_back(p.strPolicyModel + "#" + std::to_string(index)); };
    s->refreshActiveTabs = [this](int code) { calls.push_back("refresh " + std::to_string(code)); };
    s->destroyOpenDialogs = [this] { calls.push_back("close dialogs"); };
    s->startRealFromLoginFile = [this] {
      calls.push_back("login file");
      return loginFile;
    };
    s->realLoginState = [this] {
      const int state = loginStates.empty() ? 0 : loginStates.front();
      // The last state is never removed. With {0, 0, 1} the polls get 0, 0, 1, 1 and so on,
      // however often the window asks.
      if (loginStates.size() > 1) loginStates.erase(loginStates.begin());
      return state;
    };
    s->loginAccount = [] { return std::string("8001"); };
    s->setLoginCaption = [this](const std::string& text) { caption = text; };
    s->storeKeys = [this] {
      ++keysAsked;
      return std::vector<std::string>{"3", "7"};
    };
    s->storeRows = [this](int selection) {
      ++storeRowsAsked;
      return Rows{{"sel", std::to_string(selection)}};
    };
    s->storeRowsAt = [](std::int64_t start) { return Rows{{"at", std::to_string(start)}}; };
    s->storeSpan = [this] { return span; };
    s->modelStartSpacingMs = 20;
    s->realLoginPollMs = 10;
    // The limit is 200 times the poll interval, so the few polls a test scripts are answered long
    // before the wait gives up.
    s->realLoginLimitMs = 2000;
    return s;
  }
};

class Timers : public ::testing::Test {
 protected:
  // The log path is relative to the temporary installation, which already exists because the
  // fixture's members are built before SetUp runs. The tests read the same file back through
  // install.
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    CFuturesInstrumentInfo::SetUserId("u9", "", "1.0", 0, "");
    UI_CustomBrandInfo() = CustomBrandInfo{};
  }
  // User and log path are set through static or free functions and would carry over into the next
  // test. The path is cleared while the temporary directory still exists, since members are
  // destroyed after TearDown.
  void TearDown() override {
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
    File_SetLogFilePath("");
  }
  // Opens the window with the world's services and runs `body` once it is
  // shown (timer 1 fires 30 ms on; the panel's timer every 10 ms); closes it.
  void Run(const std::function<void(CDedizirezDlg&)>& body) {
    // DoModal does not return until the window closes, so capturing body by reference is sound. A
    // failed ASSERT inside body returns from that lambda alone: the window is still closed and the
    // expectations after Run are still checked.
    CDedizirezDlg::Services services;
    services.timers = world.Services();
    services.timerScale = 0.01;
    services.onShown = [&](CDedizirezDlg& window) {
      body(window);
      window.close();
    };
    CDedizirezDlg window(std::move(services));
    window.DoModal();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const MessageBoxRequest& r : answerer->messageBoxes) out.push_back(r.text);
    return out;
  }
  // The search resumes one byte after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  static int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
    return n;
  }

  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  // Declared after answerer because it is built from it; members are initialised in the order of
  // declaration.
  ScopedPromptAnswerer prompts{answerer};
  World world;
};

constexpr const char* kReloadNotice = "重新加载上次运行的策略,请注意参数是否正确!";
constexpr const char* kReloadEnd = "==============重新加载策略模型结束==============";

}  // namespace

TEST_F(Timers, MissingServersAreShownAndTheLastRunIsReloadedModelByModel) {
  world.servers.clear();
  // One option for each outcome: expired contract, success, version mismatch (-2) and missing
  // indicator (-1). A failure must not stop the options behind it.
  world.saved[ENV_REAL_SIM] = {Option("甲", "rb2401"), Option("乙", "rb2505"), Option("丙", "m2509"),
                               Option("丁", "sc2506")};
  world.expired = {"rb2401"};
  world.createResult = {{"丙", -2}, {"丁", -1}};
  Run([&](CDedizirezDlg&) {
    ASSERT_TRUE(suitetest::WaitForGui([&] { return install.read("system/error/formula.txt").find(kReloadEnd) != std::string::npos; }));
  });
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "数据服务器信息错误,请检查网络是否正常,并请关闭软件再重启.",
                         "用户信息服务器信息错误,请检查网络是否正常,并请关闭软件再重启.",
                         kReloadNotice,
                         "rb2401已经过期,甲模型无法生成.",
                         "丙策略指标的版本不一致,请重新编译指标!",
                         "丁指标不存在,请确认!",
                     }));
  // Timer 1 reads the simulated account alone; the real account waits for a login, which the login
  // file does not give here.
  EXPECT_EQ(world.readEnvs, (std::vector<int>{ENV_REAL_SIM}));
  // The expired contract's model is never created; its option and the one of
  // the missing indicator go, the other version's stays.
  EXPECT_EQ(world.created, (std::vector<std::string>{"乙", "丙", "丁"}));
  EXPECT_EQ(world.flagsAtCreate, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(world.deleted, (std::vector<std::string>{"甲", "丁"}));
  // 乙 gets index 0 although it is the second option, because the expired 甲 never reached
  // createModal.
  EXPECT_EQ(world.run, (std::vector<std::string>{"乙#0"}));
  EXPECT_EQ(world.calls, (std::vector<std::string>{"refresh 101", "login file"}));
  const std::string log = install.read("system/error/formula.txt");
  EXPECT_EQ(Count(log, "数据服务器信息错误"), 1);
  // The three log lines must come in this order. If the opening line were missing, begin would be
  // npos and no position could exceed it, so the check fails. A missing end line is caught by the
  // count below.
  const auto check = log.find("启动定时检查是否有模型"), begin = log.find(">>>>>>>>>>>>>>>重新加载策略模型>>>>>>>>>>>>");
  EXPECT_TRUE(check != std::string::npos && begin > check && log.find(kReloadEnd) > begin) << log;
  EXPECT_EQ(Count(log, kReloadEnd), 1);
}

TEST_F(Timers, EachMissingServerIsNamedAndNothingSavedShowsNothingMore) {
  const struct {
    std::set<int> servers;
    std::vector<std::string> texts;
  } cases[] = {
      {{0, 1}, {}},
      {{1}, {"数据服务器信息错误,请检查网络是否正常,并请关闭软件再重启."}},
      {{0}, {"用户信息服务器信息错误,请检查网络是否正常,并请关闭软件再重启."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.size());
    // A fresh world clears the calls and reads of the previous case. The answerer is not part of
    // it, so its message boxes are cleared separately.
    world = World{};
    world.servers = c.servers;
    answerer->messageBoxes.clear();
    Run([&](CDedizirezDlg&) {
      // Two calls, the tab refresh and the login file, mark the end of timer 1's work that is
      // checked here.
      ASSERT_TRUE(suitetest::WaitForGui([&] { return world.calls.size() >= 2; }));
    });
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(world.readEnvs, (std::vector<int>{ENV_REAL_SIM}));
  }
  // All three runs append to one log file, and the reload writes its end line even when nothing is
  // saved: one per run.
  EXPECT_EQ(Count(install.read("system/error/formula.txt"), kReloadEnd), 3);
}

TEST_F(Timers, ModelsStartOnTimerTicksNotAllAtOnce) {
  // These are saved for the real account, so timer 1, which reads the simulated one, cannot start
  // them a second time.
  world.saved[ENV_REAL] = {Option("一", "rb2505"), Option("二", "rb2505"), Option("三", "rb2505")};
  Run([&](CDedizirezDlg& window) {
    EXPECT_TRUE(window.ReRunModal(ENV_REAL));
    // The first model started within the call; the others wait for the timer.
    EXPECT_EQ(world.run, (std::vector<std::string>{"一#0"}));
    EXPECT_TRUE(window.TimerArmed(CDedizirezDlg::kTimerModelStart));
    ASSERT_TRUE(suitetest::WaitForGui([&] { return world.run.size() == 3; }));
    // The timer has to disarm itself after the third model; otherwise it would go on ticking with
    // nothing left to start.
    ASSERT_TRUE(suitetest::WaitForGui([&] { return !window.TimerArmed(CDedizirezDlg::kTimerModelStart); }));
  });
  EXPECT_EQ(world.run, (std::vector<std::string>{"一#0", "二#1", "三#2"}));
  // The notice belongs to the reload as a whole, so three models still give one message.
  EXPECT_EQ(Texts(), (std::vector<std::string>{kReloadNotice}));
}

TEST_F(Timers, TheLoginStateMessageReloadsTheRealAccountOnlyAfterALogin) {
  // State 2 stands for a completed login and reloads the real account. State 1 does not, yet tabs
  // and dialogs are handled alike for both.
  const struct {
    int state;
    std::vector<int> reads;
    std::vector<std::string> run;
  } cases[] = {
      {2, {ENV_REAL}, {"实#0"}},
      {1, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    world = World{};
    world.saved[ENV_REAL] = {Option("实", "rb2505")};
    world.servers = {0, 1};
    Run([&](CDedizirezDlg& window) {
      // Timer 1 ran first (its own reload of the simulated account).
      ASSERT_TRUE(suitetest::WaitForGui([&] { return world.calls.size() >= 2; }));
      // Without this the simulated account's read and timer 1's two calls would be mixed with what
      // the message causes.
      world.readEnvs.clear();
      world.calls.clear();
      EXPECT_EQ(window.OnHandleLoginOut(c.state), 1);
      // For state 1 the condition is 0 >= 0 and holds from the start; the wait matters for state
      // 2, whose model may start later.
      suitetest::WaitForGui([&] { return world.run.size() >= c.run.size(); });
    });
    EXPECT_EQ(world.readEnvs, c.reads);
    EXPECT_EQ(world.run, c.run);
    EXPECT_EQ(world.calls, (std::vector<std::string>{"refresh 101", "close dialogs"}));
  }
}

TEST_F(Timers, TheRealAccountLogsInFromTheLoginFileAndIsHandledAsTheLoginWindowWould) {
  world.loginFile = true;
  // Two polls find the login still pending and the third finds it done.
  world.loginStates = {0, 0, 1};
  world.saved[ENV_REAL] = {Option("实盘均线", "rb2505")};
  Run([&](CDedizirezDlg& window) {
    ASSERT_TRUE(suitetest::WaitForGui([&] { return !world.caption.empty(); }));
    EXPECT_FALSE(window.TimerArmed(CDedizirezDlg::kTimerRealLoginWait));
    EXPECT_EQ(window.m_strLoginCaption, "账号：8001");
  });
  EXPECT_EQ(world.caption, "账号：8001");
  // Timer 1's reload of the simulated account comes first, then the real account's once the login
  // has succeeded.
  EXPECT_EQ(world.readEnvs, (std::vector<int>{ENV_REAL_SIM, ENV_REAL}));
  EXPECT_EQ(world.run, (std::vector<std::string>{"实盘均线#0"}));
  // The last two calls are the same pair that OnHandleLoginOut produces in the test above.
  EXPECT_EQ(world.calls, (std::vector<std::string>{"refresh 101", "login file", "refresh 101", "close dialogs"}));
  EXPECT_NE(install.read("system/error/formula.txt").find("实盘退出处理"), std::string::npos);
}

TEST_F(Timers, ALoginFileWithoutAUserOrARefusedLoginReloadsNothing) {
  const struct {
    bool file;
    // In the first case state 1 would mean success if it were asked for, so the missing login
    // shows that the file's answer decides. In the second the login starts but is refused with -1.
    int state;
  } cases[] = {{false, 1}, {true, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    world = World{};
    world.loginFile = c.file;
    world.loginStates = {c.state};
    world.saved[ENV_REAL] = {Option("实盘均线", "rb2505")};
    Run([&](CDedizirezDlg& window) {
      ASSERT_TRUE(suitetest::WaitForGui([&] { return world.calls.size() >= 2; }));
      ASSERT_TRUE(suitetest::WaitForGui([&] { return !window.TimerArmed(CDedizirezDlg::kTimerRealLoginWait); }));
      // The condition never holds, so this simply runs the event loop for 100 ms and gives an
      // unwanted reload time to show up.
      suitetest::WaitForGui([] { return false; }, 100);
    });
    EXPECT_EQ(world.readEnvs, (std::vector<int>{ENV_REAL_SIM}));
    EXPECT_TRUE(world.caption.empty());
  }
}

TEST_F(Timers, ThePanelGetsTheKeysAndTheRowsItAsksForOrThoseOfANewSpan) {
  Run([&](CDedizirezDlg& window) {
    // No panel: the store is not asked.
    suitetest::WaitForGui([] { return false; }, 60);
    // 60 ms is about six ticks of the panel's timer, so the zero is not just a matter of asking
    // too early.
    EXPECT_EQ(world.keysAsked, 0);
    auto panel = std::make_shared<RunInfoPanel>();
    window.m_pLoadCfgDlg = panel;
    // Nothing asked and the span unchanged: the key list only.
    ASSERT_TRUE(suitetest::WaitForGui([&] { return world.keysAsked >= 2; }));
    // The keys arrive on a plain tick, without any request from the panel.
    EXPECT_EQ(panel->m_vecKeys, (std::vector<std::string>{"3", "7"}));
    EXPECT_FALSE(panel->m_bRowsChanged);
    EXPECT_TRUE(panel->m_vecRows.empty());
    // A refresh request: the rows of every watched strategy.
    panel->m_bRefreshRequested = true;
    ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->m_bRowsChanged; }));
    EXPECT_FALSE(panel->m_bRefreshRequested);
    // Selection 0 stands for all watched strategies, so the fake store answers with "sel", "0".
    EXPECT_EQ(panel->m_vecRows, (Rows{{"sel", "0"}}));
    // A requested selection: its rows, the request reset.
    panel->m_bRowsChanged = false;
    panel->m_nRequestedSelection = 7;
    ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->m_bRowsChanged; }));
    // -1 means that no selection is requested; were 7 left standing, the next tick would ask
    // again.
    EXPECT_EQ(panel->m_nRequestedSelection, -1);
    EXPECT_EQ(panel->m_vecRows, (Rows{{"sel", "7"}}));
    // A new span: the rows at its start, once.
    panel->m_bRowsChanged = false;
    world.span = {1717380060, 12};
    ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->m_bRowsChanged; }));
    // The "at" row comes from storeRowsAt, which takes the start of the span; storeRows is not
    // used for this.
    EXPECT_EQ(panel->m_vecRows, (Rows{{"at", "1717380060"}}));
    EXPECT_EQ(window.m_vecPanelRows, panel->m_vecRows);
    panel->m_bRowsChanged = false;
    const int keys = world.keysAsked;
    // Three more ticks with the same span must bring no rows. The flag was cleared by hand just
    // before, so it would show a repeat.
    ASSERT_TRUE(suitetest::WaitForGui([&] { return world.keysAsked >= keys + 3; }));
    EXPECT_FALSE(panel->m_bRowsChanged);
    // A span whose end alone changed counts as new too.
    world.span = {1717380060, 13};
    ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->m_bRowsChanged; }));
  });
  // One call for the refresh and one for selection 7. Both span changes went through storeRowsAt,
  // which is not counted.
  EXPECT_EQ(world.storeRowsAsked, 2);
}
