// MenuCommands: the main window's commands 3001-3054 over recording services
// (launcher, message box, page window, floating window, toolbar images).
#include "shell/main_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ui_events.h"

namespace {

// Stands in for everything the main window's commands act on. Services() returns lambdas that note
// each call as text and read the members at the time of the call, so a test can change the page,
// the user or a result between two commands. They hold `this`, so the recorder must outlive the
// MainCommands built from them.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<std::string> messages;
  struct Launch {
    std::string program, user, extra;
  };
  std::vector<Launch> launches;
  // The launcher's result; values of 32 and above count as started, so the default is a success.
  int launchResult = 42;
  std::string page = "page1";
  std::string bound = "8001";
  std::string user = "A1001";
  bool foreign = false;
  bool realLogin = false;
  // What the login dialog leaves behind: runRealLogin copies it into realLogin, so false plays a
  // dialog closed without a login.
  bool realLoginAfterDialog = false;
  int graphType = 0;
  bool quickOrder = false;
  bool floatExists = false, floatShown = false;
  std::vector<std::pair<int, int>> images;
  std::vector<bool> sound;

  MainCommandServices Services() {
    MainCommandServices s;
    // The returned lambda keeps its own copy of `what`, because the parameter is gone by the time
    // a command calls it.
    auto note = [this](std::string what) { return [this, what] { calls.push_back(what); }; };
    s.currentPage = [this] { return page; };
    s.back = note("back");
    s.panelCmd = [this](int cmd) { calls.push_back("15000:" + std::to_string(cmd)); };
    s.floatContractsExist = [this] { return floatExists; };
    // Creating the window also shows it. The two flags are separate because a hidden window still
    // exists and must not be made again.
    s.createFloatContracts = [this] {
      floatExists = floatShown = true;
      calls.push_back("float:create");
    };
    s.floatContractsShown = [this] { return floatShown; };
    s.showFloatContracts = [this](bool shown) {
      floatShown = shown;
      calls.push_back(shown ? "float:show" : "float:hide");
    };
    // Reports success, which is what lets the save command show its message.
    s.saveCurrentPage = [this] {
      calls.push_back("save");
      return true;
    };
    s.openQuickOrder = note("quickorder");
    s.refreshCharts = note("refresh");
    s.markIndicatorReload = note("indicators");
    s.setGraphType = [this](int type) {
      graphType = type;
      calls.push_back("type:" + std::to_string(type));
    };
    s.focusedGraphType = [this] { return graphType; };
    s.changeCycle = [this](int count, int unit) {
      calls.push_back("cycle:" + std::to_string(count) + "," + std::to_string(unit));
    };
    s.toggleSignals = note("signals");
    s.setToolbarImage = [this](int id, int image) { images.emplace_back(id, image); };
    s.setSoundOn = [this](bool on) { sound.push_back(on); };
    s.runManager = [this](int kind) { calls.push_back("manager:" + std::to_string(kind)); };
    s.message = [this](const std::string& text, const std::string&) { messages.push_back(text); };
    s.boundAccount = [this] { return bound; };
    s.runRealLogin = [this] {
      calls.push_back("reallogin");
      realLogin = realLoginAfterDialog;
    };
    s.isRealLogin = [this] { return realLogin; };
    s.sendLoginCaption = note("4026");
    s.openMarketPlayback = note("playbackpanel");
    s.quickOrderExists = [this] { return quickOrder; };
    s.enableQuickOrderPriceInput = [this](bool on) { calls.push_back(on ? "price:on" : "price:off"); };
    s.launch = [this](const std::string& program, const std::string& u, const std::string& extra) {
      launches.push_back({program, u, extra});
      return launchResult;
    };
    s.userId = [this] { return user; };
    s.foreignEdition = [this] { return foreign; };
    s.showEvaluationRecords = [this](const std::string& u) { calls.push_back("evaluation:" + u); };
    s.runTradeRecords = note("traderecords");
    s.runSettings = note("settings");
    s.showMessageCentre = note("messagecentre");
    return s;
  }
};

class MenuCommands : public ::testing::Test {
 protected:
  // Subscriptions are shared by the process, and one test subscribes a lambda that refers to a
  // local counter. Dropping them here keeps a later test's event from calling it.
  void TearDown() override { UiEvent_Clear(); }
  Recorder rec;
};

// First checks MainCommand_IgnoredInPlayback for the whole range of ids, then sends a few through
// OnMenuCommand to show that the dispatcher obeys it.
TEST_F(MenuCommands, OnThePlaybackPageTheIgnoredIdsDoNothingAndTheOthersRun) {
  struct Row {
    int id;
    bool runs;
  };
  // Independent of the code: the ids the page "历史回放" ignores.
  const std::vector<int> ignored = {3001, 3002, 3005, 3006, 3008, 3009, 3010, 3011, 3028, 3029, 3030, 3031, 3032,
                                    3033, 3036, 3037, 3039, 3040, 3041, 3051, 3052, 3053, 3054};
  for (int id = 3001; id <= 3054; ++id) {
    const bool expectIgnored = std::find(ignored.begin(), ignored.end(), id) != ignored.end();
    EXPECT_EQ(MainCommand_IgnoredInPlayback(id), expectIgnored) << id;
  }
  rec.page = "历史回放";
  MainCommands commands(rec.Services());
  // Saving would show a message off this page, so the empty message list below shows that the
  // command stopped before its work.
  commands.OnMenuCommand(3006);
  commands.OnMenuCommand(3028);
  commands.OnMenuCommand(3001);
  commands.OnMenuCommand(3054);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_TRUE(rec.messages.empty());
  // Two ids missing from the ignored list: 3019 asks for a cycle of 5 units of 60 seconds, 3007
  // opens the quick order.
  commands.OnMenuCommand(3019);
  commands.OnMenuCommand(3007);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"cycle:5,60", "quickorder"}));
  // Off the playback page the same save runs and tells it.
  rec.page = "page1";
  // The same object now runs the command it ignored before, so the page is asked for at each
  // command and not remembered.
  commands.OnMenuCommand(3006);
  EXPECT_EQ(rec.messages, std::vector<std::string>{"保存成功！"});
}

// A cycle is a count and a unit in seconds, passed on separately and not multiplied: 3022 must
// arrive as "cycle:30,60", and 3028 as "cycle:1,432000", from 5 * 86400.
TEST_F(MenuCommands, TheCycleTable) {
  const int minute = 60, hour = 3600, day = 86400;
  const std::vector<std::pair<int, CommandCycle>> table = {
      {3013, {5, 1}},          {3014, {10, 1}},         {3015, {15, 1}},        {3016, {30, 1}},
      {3017, {1, minute}},     {3018, {3, minute}},     {3019, {5, minute}},    {3020, {10, minute}},
      {3021, {15, minute}},    {3022, {30, minute}},    {3023, {1, hour}},      {3024, {2, hour}},
      {3025, {3, hour}},       {3026, {4, hour}},       {3027, {1, day}},       {3028, {1, 5 * day}},
      {3029, {1, 30 * day}},   {3030, {3, 30 * day}},   {3031, {1, 300 * day}},
  };
  MainCommands commands(rec.Services());
  for (const auto& [id, cycle] : table) {
    rec.calls.clear();
    commands.OnMenuCommand(id);
    EXPECT_EQ(rec.calls, std::vector<std::string>{"cycle:" + std::to_string(cycle.count) + "," +
                                                  std::to_string(cycle.unit)})
        << id;
  }
  // The ids on either side of the table, 3012 and 3032, have no cycle and give the default value.
  EXPECT_EQ(MainCommand_Cycle(3012), CommandCycle{});
  EXPECT_EQ(MainCommand_Cycle(3032), CommandCycle{});
}

// The command chooses between three cases: no window yet creates one, a shown one is hidden and a
// hidden one is shown.
TEST_F(MenuCommands, WatchedContractsTwiceHidesAThirdTimeShows) {
  MainCommands commands(rec.Services());
  commands.OnMenuCommand(3005);
  commands.OnMenuCommand(3005);
  EXPECT_FALSE(rec.floatShown);
  commands.OnMenuCommand(3005);
  EXPECT_TRUE(rec.floatShown);
  // Made once; shown again in place rather than made anew.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"float:create", "float:hide", "float:show"}));
}

TEST_F(MenuCommands, SignalsTwiceRestoresTheChartsAndTheImage) {
  MainCommands commands(rec.Services());
  // Sets the starting images, 1 for 3034 and 3 for 3035, which are the first two pairs in the
  // expected list.
  commands.SetToolbarButtons();
  commands.OnMenuCommand(3034);
  EXPECT_FALSE(commands.SignalShown());
  commands.OnMenuCommand(3034);
  EXPECT_TRUE(commands.SignalShown());
  // The service is a plain toggle without an argument, so both directions look the same here.
  // Which state holds is known from SignalShown() and from the image, 0 for hidden and 1 for
  // shown.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"signals", "signals"}));
  const std::vector<std::pair<int, int>> images = {{3034, 1}, {3035, 3}, {3034, 0}, {3034, 1}};
  EXPECT_EQ(rec.images, images);
}

// The sound starts switched on, so the first command turns it off with image 2 and the second
// turns it on again with image 3. SetToolbarButtons is not called, so no starting images appear in
// the list.
TEST_F(MenuCommands, SoundTogglesThePlayersSwitchAndImage) {
  MainCommands commands(rec.Services());
  commands.OnMenuCommand(3035);
  commands.OnMenuCommand(3035);
  EXPECT_EQ(rec.sound, (std::vector<bool>{false, true}));
  EXPECT_EQ(rec.images, (std::vector<std::pair<int, int>>{{3035, 2}, {3035, 3}}));
}

TEST_F(MenuCommands, RealLoginNeedsABoundAccountThenTellsTheWindowAndTheGrid) {
  int grids = 0;
  // Counts the refresh events of the account grid. They go through the shared event table and not
  // through a service, so the recorder does not see them.
  UiEvent_Subscribe("fresh_acc_info_grid", [&grids] { ++grids; });
  {
    // Without a bound account the command stops before the dialog: no call and no grid event, only
    // a message whose wording depends on the edition.
    rec.bound.clear();
    MainCommands commands(rec.Services());
    commands.OnMenuCommand(3002);
    rec.foreign = true;
    commands.OnMenuCommand(3002);
    EXPECT_EQ(rec.messages, (std::vector<std::string>{"M类模拟账户不支持实盘登录,请使用A类账户登录",
                                                      "F类模拟账户不支持实盘登录,请使用K类账户登录"}));
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(grids, 0);
  }
  rec.bound = "8001";
  MainCommands commands(rec.Services());
  // The dialog closed without a login: no caption, the grid still refreshed.
  commands.OnMenuCommand(3002);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"reallogin"});
  EXPECT_EQ(grids, 1);
  // The bound account stays the same, but now the dialog ends in a login, so the caption is sent
  // as well and the grid count goes from 1 to 2.
  rec.calls.clear();
  rec.realLoginAfterDialog = true;
  commands.OnMenuCommand(3002);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"reallogin", "4026"}));
  EXPECT_EQ(grids, 2);
}

// The two refusals are tested one at a time, each with its own message and with no call, so the
// panel is not opened first and closed again.
TEST_F(MenuCommands, MarketPlaybackRefusesAMinuteChartAndARealLogin) {
  MainCommands commands(rec.Services());
  rec.graphType = 1;
  commands.OnMenuCommand(3042);
  rec.graphType = 0;
  rec.realLogin = true;
  commands.OnMenuCommand(3042);
  EXPECT_EQ(rec.messages,
            (std::vector<std::string>{"回放操作需切换到K线图!", "您已登录实盘，请先退出实盘，再进行行情回放"}));
  EXPECT_TRUE(rec.calls.empty());
  rec.realLogin = false;
  // With a quick-order window present, its price input is switched off after the panel opens. The
  // recorder's default is no such window, and then the call has nothing to act on.
  rec.quickOrder = true;
  commands.OnMenuCommand(3042);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"playbackpanel", "price:off"}));
}

// Each program is started three times: with 42 and 32, both taken as started, and with 31, the
// highest result that counts as a failure and brings up the message.
TEST_F(MenuCommands, SatelliteProgramsStartWithTheUserAndTellTheirFailure) {
  const struct {
    int id;
    std::string program, failure;
  } table[] = {
      {3043, "tickreel", "打开dizazidi失败 !"},
      {3044, "scorecard", "打开Veltra评测系统失败 !"},
      {3045, "stratforge", "打开快捷组合策略生成器失败 !"},
      {3046, "scriptstudio", "打开Quillex失败 !"},
      {3051, "pairdesk", "打开套利系统失败 !"},
  };
  MainCommands commands(rec.Services());
  for (const auto& row : table) {
    // The recorder is shared by all rows, so what the previous row launched and said is removed
    // first.
    rec.launches.clear();
    rec.messages.clear();
    rec.launchResult = 42;
    commands.OnMenuCommand(row.id);
    ASSERT_EQ(rec.launches.size(), 1u) << row.id;
    EXPECT_EQ(rec.launches[0].program, row.program);
    EXPECT_EQ(rec.launches[0].user, "A1001");
    EXPECT_EQ(rec.launches[0].extra, "");
    EXPECT_TRUE(rec.messages.empty());
    // Below 32: not started (File_OpenProgram's 2, file not found, among them).
    rec.launchResult = 32;
    commands.OnMenuCommand(row.id);
    EXPECT_TRUE(rec.messages.empty()) << row.id;
    rec.launchResult = 31;
    commands.OnMenuCommand(row.id);
    EXPECT_EQ(rec.messages, std::vector<std::string>{row.failure}) << row.id;
  }
}

// The user id begins with M, and the refusal comes before the launcher is called. The table above
// starts the same command for A1001.
TEST_F(MenuCommands, SpreadTradingRefusesAnMUser) {
  rec.user = "M2002";
  MainCommands commands(rec.Services());
  commands.OnMenuCommand(3051);
  EXPECT_TRUE(rec.launches.empty());
  EXPECT_EQ(rec.messages, std::vector<std::string>{"M类模拟账户不支持套利，请使用A实盘类账户操作 !"});
}

// Each row lists the calls in the order they must arrive, so 3008 refreshes the charts before it
// marks the indicators. An empty list means the command reaches no recorded service; 3000 and 3055
// lie just outside the range and must be harmless.
TEST_F(MenuCommands, TheOtherCommandsReachTheirWindows) {
  const std::vector<std::pair<int, std::vector<std::string>>> table = {
      {3001, {"back"}},          {3003, {"15000:4003"}},        {3004, {"15000:4002"}},
      {3007, {"quickorder"}},    {3008, {"refresh", "indicators"}}, {3009, {"type:2"}},
      {3010, {"type:1"}},        {3011, {"type:0"}},            {3039, {"manager:1"}},
      {3040, {"manager:0"}},     {3050, {"manager:3"}},         {3047, {"evaluation:A1001"}},
      {3048, {"traderecords"}},  {3049, {"settings"}},          {3054, {"messagecentre"}},
      {3036, {}},                {3037, {}},                    {3041, {}},
      {3052, {}},                {3053, {}},                    {3000, {}},
      {3055, {}},
  };
  MainCommands commands(rec.Services());
  for (const auto& [id, expected] : table) {
    rec.calls.clear();
    commands.OnMenuCommand(id);
    EXPECT_EQ(rec.calls, expected) << id;
    // Checked for every row, so a command that does nothing must also do it silently.
    EXPECT_TRUE(rec.messages.empty()) << id;
    EXPECT_TRUE(rec.launches.empty()) << id;
  }
}

}  // namespace
