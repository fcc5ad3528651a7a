// The replay program's start-up without a window: the numerals of the capital
// tooltip, the launch argument, the instance notice and the start-up steps in
// their order, recorded through the seams.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/program_instance.h"
#include "tickreel/logic/replay_startup.h"

namespace {

// Returns what NumToChinese leaves in its output string. The string starts as "stale", so a
// conversion that appends, or returns without writing, shows up as a mismatch. A negative value
// must therefore clear the text.
std::string Chinese(std::int64_t value) {
  std::string text = "stale";
  NumToChinese(value, text);
  return text;
}

TEST(ReplayStartup, NumToChineseTable) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  // The value is read in groups of four digits, each followed by its unit. 987654321 splits into
  // 9, 8765 and 4321, giving 九亿, 八千七百六十五万 and 四千三百二十一. A lower group under 1000 is joined with 零:
  // 10100 is 1 and 100, so 一万零一百. An empty group adds no unit: 100000001 is 1, 0 and 1, with a
  // single 零 between 一亿 and 一.
  const Case cases[] = {
      {0, "零"},
      {1, "一"},
      {10, "十"},
      {15, "一十五"},
      {205, "二百零五"},
      {1000, "一千"},
      {1010, "一千零一十"},
      {10001, "一万零一"},
      {10100, "一万零一百"},
      {11000, "一万一千"},  // a group of exactly 1000 needs no 零
      {15000, "一万五千"},
      {20000, "二万"},
      {100000, "十万"},
      {1000000, "一百万"},
      {10000000, "一千万"},
      {100000000, "一亿"},
      {100000001, "一亿零一"},
      {987654321, "九亿八千七百六十五万四千三百二十一"},
      {1000000000000LL, "一万亿"},
      {-1, ""},
      {-1000000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Chinese(c.value), c.text) << c.value;
}

TEST(ReplayStartup, NumToChineseSectionGroups) {
  struct Case {
    std::uint32_t value;
    const char* text;
  };
  // One group of up to four digits, without its unit. Zero gives an empty text here, so the 零 for
  // a whole value of zero has to come from NumToChinese. A bare ten is 十, but eleven keeps its
  // leading 一.
  const Case cases[] = {{0, ""}, {10, "十"}, {11, "一十一"}, {205, "二百零五"}, {1010, "一千零一十"},
                        {1001, "一千零一"}, {9999, "九千九百九十九"}};
  for (const Case& c : cases) {
    std::string text = "stale";
    NumToChineseSection(c.value, text);
    EXPECT_EQ(text, c.text) << c.value;
  }
}

// Values beyond the group units are clamped, never read past the table.
TEST(ReplayStartup, NumToChineseClampsHugeValues) {
  const std::string largest = "九千九百九十九万亿九千九百九十九亿九千九百九十九万九千九百九十九";
  // Sixteen nines fill four groups of 9999, the largest value the units 万亿, 亿 and 万 can express.
  // One more would need a fifth group, so it keeps the same text.
  EXPECT_EQ(Chinese(9'999'999'999'999'999LL), largest);
  EXPECT_EQ(Chinese(10'000'000'000'000'000LL), largest);
  EXPECT_EQ(Chinese(INT64_MAX), largest);
}

TEST(ReplayStartup, CapitalTip) {
  struct Case {
    const char* edit;
    const char* tip;
  };
  // The number is taken from the front of the text and its fraction dropped: "205abc" reads as
  // 205, and text with no leading number as 0. Neither 1e30 nor nan fits a 64-bit integer, and
  // converting such a double directly is undefined in C++, so these rows pin a definite result for
  // both.
  const Case cases[] = {{"1000000", "一百万"}, {"1000000.9", "一百万"}, {"abc", "零"},    {"", "零"},
                        {"205abc", "二百零五"}, {"-5", ""},              {"1e30", "九千九百九十九万亿九千九百九十九亿九千九百九十九万九千九百九十九"},
                        {"nan", "零"}};
  for (const Case& c : cases) EXPECT_EQ(Replay_CapitalTip(c.edit), c.tip) << c.edit;
}

TEST(ReplayStartup, LaunchArgument) {
  struct Case {
    const char* argument;
    const char* userId;  // "" refused
  };
  // The user id is what stands before the first "|". Single dots inside it pass, as in
  // "a.b@c-d_9", while "." alone, a double dot, a slash, a space or non-ASCII text refuses the
  // whole argument.
  const Case cases[] = {
      {"u1", "u1"},  // without "|": the whole argument
      {"u1|127.0.0.1|1883|&&&|9010", "u1"},
      {"a.b@c-d_9|x", "a.b@c-d_9"},
      {"", ""},
      {"|127.0.0.1", ""},
      {"../etc|x", ""},
      {"a/b", ""},
      {"..", ""},
      {".", ""},
      {"a..b", ""},
      {"用户", ""},
      {"u 1", ""},
  };
  for (const Case& c : cases) {
    const ReplayLaunch launch = Replay_ReadLaunchArgument(c.argument);
    EXPECT_EQ(launch.userId, c.userId) << c.argument;
    // The flag and the id must agree: a refused launch carries an empty id, not the rejected text.
    EXPECT_EQ(launch.accepted, std::string(c.userId) != "") << c.argument;
  }
  // The length limit is inclusive: 64 characters pass, 65 do not.
  EXPECT_TRUE(Replay_IsAcceptedUserId(std::string(64, 'a')));
  EXPECT_FALSE(Replay_IsAcceptedUserId(std::string(65, 'a')));
}

TEST(ReplayStartup, InstanceNamesAndRaiseNotice) {
  EXPECT_EQ(Replay_InstanceName(false), "tickreel");
  EXPECT_EQ(Replay_InstanceName(true), "tickreel_Sp");
  EXPECT_EQ(Replay_RaiseNotice("u1"), "raise u1");
  EXPECT_TRUE(Replay_NoticeRaises("raise u1", "u1"));
  EXPECT_FALSE(Replay_NoticeRaises("raise u1", "u10"));  // a prefix is not the user
  EXPECT_FALSE(Replay_NoticeRaises("raise u10", "u1"));
  // An empty user matches nothing, even though the notice is exactly the prefix with an empty name
  // after it.
  EXPECT_FALSE(Replay_NoticeRaises("raise ", ""));
  EXPECT_FALSE(Replay_NoticeRaises("u1", "u1"));
  EXPECT_EQ(Replay_WindowTitle("dizazidi", "u1"), "dizazidi-u1");
  EXPECT_EQ(Replay_WindowTitle("dizazidi", ""), "dizazidi");
  EXPECT_EQ(Replay_LoginText("Quarrix量化"), "请登录Quarrix量化！");
}

// Steps recorded as "name" or "name:value"; the window returns `windowStatus`.
struct Recorder {
  std::vector<std::string> steps;
  std::string argument;
  bool firstInstance = true;
  int windowStatus = 0;

  CTickreelApp::Steps Steps() {
    // Each lambda below takes a copy of note, and each copy holds this recorder's address, so the
    // recorder must stay in place and outlive the app.
    auto note = [this](const std::string& step) { steps.push_back(step); };
    CTickreelApp::Steps s;
    // Captures the recorder, not the argument's value, so the text is read when the step runs.
    s.readArgument = [this, note] {
      note("argument");
      return argument;
    };
    s.showLoginBox = [note](const std::string& text) { note("login:" + text); };
    // Not recorded, so the expected lists show its result only inside the login text.
    s.displayName = [] { return std::string("Quarrix量化"); };
    s.singleInstance = [this, note](const std::string& user) {
      note("instance:" + user);
      return firstInstance;
    };
    s.setUserId = [note](const std::string& user) { note("SetUserId:" + user); };
    s.fileSettingInit = [note] { note("UI_FileSettingInit"); };
    s.needToUpdateFile = [note] { note("UI_NeedToUpdateFile"); };
    s.setDataServers = [note](const std::string& port) { note("servers:" + port); };
    s.goodsDataInit = [note] { note("Goods_Data_Init"); };
    s.klineInit = [note] { note("Kline_Init"); };
    s.readAccountInfoInit = [note] { note("ReadAccuntInfoInit"); };
    s.resetLog = [note](const std::string& file) { note("resetLog:" + file); };
    s.setLogPath = [note](const std::string& file) { note("logPath:" + file); };
    s.tradeInit = [note](int environment) { note("Trade_Init:" + std::to_string(environment)); };
    s.pmInit = [note](const std::string& owner) { note("Pm_Init:" + owner); };
    s.modalLock = [note] { note("Modal_Lock"); };
    s.runWindow = [this, note](const std::string& user) {
      note("window:" + user);
      return windowStatus;
    };
    return s;
  }
};

TEST(ReplayStartup, StepsInOrder) {
  Recorder recorder;
  recorder.argument = "u1|127.0.0.1|1883|&&&|9010";
  CTickreelApp app(recorder.Steps());
  // False even after a complete run; the outcome is read from ExitStatus.
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.ExitStatus(), 0);
  EXPECT_EQ(app.UserId(), "u1");
  // The whole list is compared, so an added, missing, repeated or moved step fails. The servers
  // step gets 9018 although the argument ends in 9010: that port is not taken from the argument.
  const std::vector<std::string> expected = {"argument",
                                             "instance:u1",
                                             "SetUserId:u1",
                                             "UI_FileSettingInit",
                                             "UI_NeedToUpdateFile",
                                             "servers:9018",
                                             "Goods_Data_Init",
                                             "Kline_Init",
                                             "ReadAccuntInfoInit",
                                             "resetLog:system/error/trainning.txt",
                                             "logPath:system/error/trainning.txt",
                                             "Trade_Init:3",
                                             "Pm_Init:main",
                                             "Modal_Lock",
                                             "window:u1"};
  EXPECT_EQ(recorder.steps, expected);
}

TEST(ReplayStartup, EndsEarly) {
  struct Case {
    const char* argument;
    bool firstInstance;
    std::vector<std::string> steps;
    int status;
  };
  // A refused argument shows the login box and ends with status 1 before the instance check. A
  // second instance ends right after that check, without a login box and before any set-up step.
  const Case cases[] = {
      {"", true, {"argument", "login:请登录Quarrix量化！"}, 1},
      {"../x|1", true, {"argument", "login:请登录Quarrix量化！"}, 1},
      {"u1", false, {"argument", "instance:u1"}, kProgramOtherInstanceStatus},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    recorder.argument = c.argument;
    recorder.firstInstance = c.firstInstance;
    CTickreelApp app(recorder.Steps());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(recorder.steps, c.steps) << c.argument;
    EXPECT_EQ(app.ExitStatus(), c.status) << c.argument;
  }
}

TEST(ReplayStartup, WindowStatusIsTheProgramsStatus) {
  Recorder recorder;
  recorder.argument = "u1";
  // Differs from the 0 and 1 expected in the other tests, so a fixed status cannot pass.
  recorder.windowStatus = 3;
  CTickreelApp app(recorder.Steps());
  app.InitInstance();
  EXPECT_EQ(app.ExitStatus(), 3);
}

}  // namespace
