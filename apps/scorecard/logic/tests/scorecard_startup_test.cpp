// The evaluation program's start-up without a window: the launch argument's
// fields and their checks, and the start-up steps in their order, recorded
// through the seams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scorecard/logic/scorecard_startup.h"

namespace {

// Launch strings go through the argument reader and every resulting field is compared, then the
// application class runs with each of its outside steps replaced by a callback. The callbacks of
// one recorder append a line to one shared list, so a single vector comparison checks which steps
// ran, in what order and with what values. A recorder has to outlive the application built from
// it, since the callbacks write back into it.
TEST(ScorecardStartup, ArgumentFields) {
  struct Case {
    const char* argument;
    bool accepted;
    const char* user;
    const char* mqtt;  // host:port taken, "" none
    const char* his;
    std::size_t problems;
  };
  const Case cases[] = {
      {"u1|10.0.0.5|1883|10.0.0.6|9010", true, "u1", "10.0.0.5:1883", "10.0.0.6:9010", 0},
      {"u1", true, "u1", "", "", 0},                          // one field: the user, servers unchanged
      {"u1|||10.0.0.6|9010", true, "u1", "", "10.0.0.6:9010", 0},  // empty quote fields left alone
      {"u1|host:abc|1883|h|9010", true, "u1", "", "h:9010", 1},   // a host with ":" refused
      {"u1|h|0|h|65536", true, "u1", "", "", 2},                  // ports outside 1-65535
      {"u1|h|65535|h|1", true, "u1", "h:65535", "h:1", 0},        // the bounds themselves
      {"u1|h|18x3||", true, "u1", "", "", 1},
      {"", false, "", "", "", 0},
      {"../x|h|1|h|1", false, "", "h:1", "h:1", 0},
      {"a/b", false, "", "", "", 0},
      {"a b", false, "", "", "", 0},
  };
  for (const Case& c : cases) {
    // Acceptance hangs on the user field alone: "../x|h|1|h|1" is refused with an empty user, yet
    // both servers are still read from it.
    const ScorecardLaunch launch = Scorecard_ReadLaunchArgument(c.argument);
    EXPECT_EQ(launch.accepted, c.accepted) << c.argument;
    EXPECT_EQ(launch.userId, c.user) << c.argument;
    // Five fields are expected whatever was passed, so even "" and "u1" give a list of full
    // length.
    EXPECT_EQ(launch.fields.size(), 5u) << c.argument;
    // An empty host gives "" rather than ":", which lets the table write a pair that was not taken
    // as "".
    const auto pair = [](const std::string& h, const std::string& p) { return h.empty() ? h : h + ":" + p; };
    EXPECT_EQ(pair(launch.mqttHost, launch.mqttPort), c.mqtt) << c.argument;
    EXPECT_EQ(pair(launch.hisHost, launch.hisPort), c.his) << c.argument;
    // A refused user adds no problem; the count is one per bad server pair, so ports 0 and 65536
    // together give 2.
    EXPECT_EQ(launch.problems.size(), c.problems) << c.argument;
  }
  EXPECT_EQ(Scorecard_ReadLaunchArgument("u1|host:abc|1883").problems.at(0), "行情服务器地址无效: host:abc");
  EXPECT_EQ(Scorecard_ReadLaunchArgument("u1|||h|70000").problems.at(0), "历史数据服务器端口无效: 70000");
}

TEST(ScorecardStartup, Names) {
  EXPECT_EQ(Scorecard_InstanceName(false), "scorecard");
  EXPECT_EQ(Scorecard_InstanceName(true), "scorecard_Sp");
  EXPECT_EQ(Scorecard_WindowTitle(kScorecardCaption, "u1"), "Veltra评测系统-u1");
  EXPECT_EQ(Scorecard_LoginText("Veltra"), "请登录Veltra！");
}

// The callbacks hold this object's address, so it must stay in place while they can be called.
struct Recorder {
  std::vector<std::string> steps;
  bool first = true;
  CScorecardApp::Steps Make(const std::string& argument) {
    CScorecardApp::Steps s;
    auto note = [this](std::string step) { steps.push_back(std::move(step)); };
    // The argument is captured by value because callers pass a temporary string that is gone
    // before InitInstance runs.
    s.readArgument = [note, argument] {
      note("readArgument");
      return argument;
    };
    s.showLoginBox = [note](const std::string& text) { note("login " + text); };
    // Records nothing, so calls to it never show in the expected lists; its text shows only inside
    // the login message.
    s.displayName = [] { return std::string("Veltra"); };
    s.fileSettingInit = [note] { note("fileSettingInit"); };
    // The flag is read at the call, not in Make, so a test may change it until the application
    // starts.
    s.singleInstance = [note, this](const std::string& user) {
      note("instance " + user);
      return first;
    };
    s.resetLog = [note](const std::string& f) { note("resetLog " + f); };
    s.setLogPath = [note](const std::string& f) { note("setLogPath " + f); };
    s.setUserId = [note](const std::string& u, const std::string& c, const std::string& v) {
      note("setUserId " + u + "," + c + "," + v);
    };
    s.setTickServer = [note](const std::string& h, const std::string& p) { note("tick " + h + ":" + p); };
    s.setServers = [note](const std::string& mh, const std::string& mp, const std::string& hh, const std::string& hp) {
      note("servers " + mh + ":" + mp + " " + hh + ":" + hp);
    };
    s.tellServerProblem = [note](const std::string& t) { note("problem " + t); };
    s.klineInit = [note] { note("klineInit"); };
    s.pmInit = [note](const std::string& o) { note("pmInit " + o); };
    s.tradeInit = [note](int e) { note("tradeInit " + std::to_string(e)); };
    s.startDataWorker = [note] { note("dataWorker"); };
    s.runWindow = [note](const std::string& u) {
      note("window " + u);
      return 0;
    };
    return s;
  }
};

TEST(ScorecardStartup, StepsInOrder) {
  Recorder r;
  CScorecardApp app(r.Make("demo|127.0.0.1|1883|127.0.0.2|9010"));
  // False is expected even after a complete run; the outcome is told by ExitStatus.
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.ExitStatus(), 0);
  // The tick step gets the first server's host with port 9018, which the argument does not carry,
  // in place of 1883.
  const std::vector<std::string> expected = {
      "readArgument",  "fileSettingInit", "instance demo", "resetLog system/error/eval.txt",
      "setLogPath system/error/eval.txt", "setUserId demo,,1.88", "tick 127.0.0.1:9018",
      "servers 127.0.0.1:1883 127.0.0.2:9010", "klineInit", "pmInit eval", "tradeInit 0", "dataWorker",
      "window demo"};
  EXPECT_EQ(r.steps, expected);
}

TEST(ScorecardStartup, EarlyEnds) {
  // No argument or a refused id: the box, nothing else (no lock, log or thread).
  for (const char* argument : {"", "..", "a/b|h|1|h|1"}) {
    Recorder r;
    CScorecardApp app(r.Make(argument));
    app.InitInstance();
    EXPECT_EQ(app.ExitStatus(), 1) << argument;
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"readArgument", "login 请登录Veltra！"})) << argument;
  }
  // Another instance runs: ends before its log is touched.
  Recorder second;
  second.first = false;
  CScorecardApp app(second.Make("demo"));
  app.InitInstance();
  EXPECT_EQ(app.ExitStatus(), kProgramOtherInstanceStatus);
  EXPECT_EQ(second.steps, (std::vector<std::string>{"readArgument", "fileSettingInit", "instance demo"}));
  // A bad field: one message naming it, the tick server not moved to it.
  Recorder bad;
  CScorecardApp badApp(bad.Make("demo|host:abc|1883||"));
  badApp.InitInstance();
  // Steps 0 to 5 run from readArgument to setUserId, so 6 and 7 are the next two. A tick step
  // before the servers step would land in this slice and fail the comparison. "servers : :" is
  // four empty strings: port 1883 is dropped along with its refused host.
  const std::vector<std::string> tail(bad.steps.begin() + 6, bad.steps.begin() + 8);
  EXPECT_EQ(tail, (std::vector<std::string>{"problem 行情服务器地址无效: host:abc", "servers : :"}));
}

}  // namespace
