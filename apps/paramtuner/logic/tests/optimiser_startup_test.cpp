// The optimiser's start-up without a window: the six-field argument, the
// market type, the names, and the steps in their order through the seams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paramtuner/logic/optimiser_startup.h"

namespace {

TEST(OptimiserStartup, TheArgumentAndTheMarketType) {
  // The fields are the user, the MQTT host and port, the second server's host and port, and the
  // strategy, split at the bars.
  const OptimiserLaunch six = Optimiser_ReadLaunchArgument("u7|10.0.0.5|1883|10.0.0.6|9010|MaCross");
  EXPECT_EQ(six.program.userId, "u7");
  EXPECT_EQ(six.program.mqttHost + ":" + six.program.mqttPort, "10.0.0.5:1883");
  EXPECT_EQ(six.program.hisHost + ":" + six.program.hisPort, "10.0.0.6:9010");
  EXPECT_EQ(six.strategy, "MaCross");
  // A lone user id is accepted, and the fields that are absent read as empty.
  const OptimiserLaunch one = Optimiser_ReadLaunchArgument("u7");
  EXPECT_TRUE(one.program.accepted);
  EXPECT_EQ(one.program.mqttHost, "");
  EXPECT_EQ(one.strategy, "");
  // Empty fields still hold their places, so the strategy is the sixth field even when the four
  // server fields are blank.
  EXPECT_EQ(Optimiser_ReadLaunchArgument("u7|||||双&&&均线").strategy, "双&&&均线") << "sent as it is";
  const struct {
    const char* user;
    const char* type;
  } types[] = {{"K001", "1"}, {"F9", "1"}, {"8001", "0"}, {"A1", "0"}, {"M1", "0"}, {"B1", "0"}, {"q1", "q"}};
  for (const auto& t : types) EXPECT_EQ(File_GetUserMarketType(t.user), t.type) << t.user;
  EXPECT_EQ(Optimiser_InstanceName(false), "Paramtuner_Sp");
  EXPECT_EQ(Optimiser_InstanceName(true), "Paramtuner");
  EXPECT_EQ(Optimiser_WindowTitle("u7", "双&&&均线"), "策略优化-u7-双&&&均线");
}

// Stands in for every outside step of the start-up and notes each call as one line of text, so a
// test can compare the whole sequence. The callbacks keep a pointer to this object, so it must
// outlive the app and stay where it is.
struct Recorder {
  std::vector<std::string> steps;
  bool first = true;
  CParamtunerApp::Steps Make(const std::string& argument) {
    CParamtunerApp::Steps s;
    auto note = [this](std::string step) { steps.push_back(std::move(step)); };
    s.readArgument = [note, argument] {
      note("readArgument");
      return argument;
    };
    s.showLoginBox = [note](const std::string& text) { note("login " + text); };
    // Leaves no note, so this call never shows in the sequence; its value is seen only inside the
    // login text.
    s.displayName = [] { return std::string("Duroverovu"); };
    s.singleInstance = [note, this](const std::string& user) {
      note("instance " + user);
      return first;
    };
    s.resetLog = [note](const std::string& f) { note("resetLog " + f); };
    s.setLogPath = [note](const std::string& f) { note("setLogPath " + f); };
    s.fileSettingInitFor = [note](const std::string& type) { note("settings " + type); };
    s.log = [note](const std::string& line) { note("log " + line); };
    s.setUserId = [note](const std::string& u, const std::string& c, const std::string& v) {
      note("setUserId " + u + "," + c + "," + v);
    };
    s.tellServerProblem = [note](const std::string& text) { note("problem " + text); };
    s.setTickServer = [note](const std::string& host, const std::string& port) { note("tick " + host + ":" + port); };
    s.setServers = [note](const std::string& mh, const std::string& mp, const std::string& hh, const std::string& hp) {
      note("servers " + mh + ":" + mp + " " + hh + ":" + hp);
    };
    s.klineInit = [note] { note("klineInit"); };
    s.pmInit = [note](const std::string& owner) { note("pmInit " + owner); };
    s.tradeInit = [note] { note("tradeInit"); };
    s.startDataWorker = [note] { note("dataWorker"); };
    s.runWindow = [note](const std::string& user, const std::string& strategy) {
      note("window " + user + " " + strategy);
      return 0;
    };
    s.joinDataWorker = [note] { note("join"); };
    return s;
  }
};

TEST(OptimiserStartup, StepsInOrder) {
  Recorder r;
  CParamtunerApp app(r.Make("K7|10.0.0.5|1883|10.0.0.6|9010|MaCross"));
  // False even after a complete start, since the window has already run and closed inside this
  // call.
  EXPECT_FALSE(app.InitInstance());
  // The instance check comes before the log is reset, so a second copy can't clear the log of the
  // first. The settings type 1 follows from the user K7, the tick server takes the MQTT host but
  // port 9018, and the data worker is joined only after the window returns.
  const std::vector<std::string> expected = {
      "readArgument", "instance K7", "resetLog system/error/optimize.txt", "setLogPath system/error/optimize.txt",
      "settings 1", "log K7|10.0.0.5|1883|10.0.0.6|9010|MaCross 导入参数", "setUserId K7,,1.88",
      "tick 10.0.0.5:9018", "servers 10.0.0.5:1883 10.0.0.6:9010", "klineInit", "pmInit Optimize", "tradeInit", "dataWorker",
      "window K7 MaCross", "join"};
  EXPECT_EQ(r.steps, expected);
}

TEST(OptimiserStartup, EarlyEnds) {
  // No user at all and two user ids with path separators: each ends at the login box, before the
  // instance check, with status 1.
  for (const char* argument : {"", "../x|h|1|h|1|S", "a/b"}) {
    Recorder r;
    CParamtunerApp app(r.Make(argument));
    app.InitInstance();
    EXPECT_EQ(app.ExitStatus(), 1) << argument;
    EXPECT_EQ(r.steps, (std::vector<std::string>{"readArgument", "login 请登录Duroverovu！"})) << argument;
  }
  // A second instance ends before the log is touched.
  Recorder r;
  r.first = false;
  CParamtunerApp app(r.Make("u7|||||S"));
  app.InitInstance();
  // A status of its own, and no login box, tells this end apart from a refused argument.
  EXPECT_EQ(app.ExitStatus(), kProgramOtherInstanceStatus);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"readArgument", "instance u7"}));
}

}  // namespace
