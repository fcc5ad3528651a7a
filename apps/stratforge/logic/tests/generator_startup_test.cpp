// The generator's start-up without a window: the steps in their order through
// the seams, the servers the argument sets, the early ends, the names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stratforge/logic/generator_startup.h"

namespace {

// Replaces each start-up action by one that writes a line, so the whole run becomes a list of
// texts to compare and needs neither window nor server. The functions made here point back to the
// recorder, which therefore has to outlive the app.
struct Recorder {
  std::vector<std::string> steps;
  // The answer of singleInstance. It is read when that step runs, so a test can change it at any
  // time before InitInstance.
  bool first = true;
  CStratforgeApp::Steps Make(const std::string& argument) {
    CStratforgeApp::Steps s;
    // Each step holds its own copy of note, but all copies write to the one steps vector.
    auto note = [this](std::string step) { steps.push_back(std::move(step)); };
    // The argument is captured by value: the reference may be bound to a temporary that is gone
    // once the expression calling Make ends.
    s.readArgument = [note, argument] {
      note("readArgument");
      return argument;
    };
    s.showLoginBox = [note](const std::string& text) { note("login " + text); };
    // Writes no line, so the expected lists have no entry for it; its value shows only in the
    // log-in text.
    s.displayName = [] { return std::string("vod"); };
    s.fileSettingInit = [note] { note("fileSettingInit"); };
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
    s.tellServerProblem = [note](const std::string& text) { note("problem " + text); };
    s.klineInit = [note] { note("klineInit"); };
    s.pmInit = [note](const std::string& owner) { note("pmInit " + owner); };
    s.tradeInit = [note] { note("tradeInit"); };
    s.startDataWorker = [note] { note("dataWorker"); };
    s.initBranding = [note](const std::string& icon, const std::string& logo) { note("branding " + icon + " " + logo); };
    // Returns at once with 0, as if the user had closed the window, so the closing steps follow in
    // the same run.
    s.runWindow = [note](const std::string& user) {
      note("window " + user);
      return 0;
    };
    s.joinDataWorker = [note] { note("joinDataWorker"); };
    s.pmRelease = [note] { note("pmRelease"); };
    s.klineRelease = [note] { note("klineRelease"); };
    return s;
  }
};

TEST(GeneratorStartup, StepsInOrderWithTheFiveFieldServers) {
  Recorder r;
  CStratforgeApp app(r.Make("u7|10.1.2.3|1883|10.1.2.4|9010"));
  // False is the normal result here too: the window has already run and closed inside
  // InitInstance, and the outcome is in ExitStatus.
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.ExitStatus(), 0);
  // The tick server takes the host of field 1 but port 9018, not the 1883 given with it. After the
  // window the worker is joined first, before the two releases, which run in the reverse order of
  // their inits.
  const std::vector<std::string> expected = {
      "readArgument", "fileSettingInit", "instance u7", "resetLog system/error/stratforge.txt",
      "setLogPath system/error/stratforge.txt", "setUserId u7,,1.88", "tick 10.1.2.3:9018",
      "servers 10.1.2.3:1883 10.1.2.4:9010", "klineInit", "pmInit eval", "tradeInit", "dataWorker",
      "branding res/custom/custom.ico res/custom/logo.png", "window u7", "joinDataWorker", "pmRelease",
      "klineRelease"};
  EXPECT_EQ(r.steps, expected);
}

TEST(GeneratorStartup, FewerFieldsKeepTheConfiguredServers) {
  struct Case {
    const char* argument;
    std::vector<std::string> servers;  // the tick and server steps
  };
  // A host without a port is a problem and leaves the pair empty, though the tick server is still
  // set. Fields after the fifth are ignored.
  const Case cases[] = {
      // The tick server follows field 1 even when it is absent; empty pairs leave their servers.
      {"u7", {"tick :9018", "servers : :"}},
      {"u7|10.1.2.3", {"tick 10.1.2.3:9018", "problem 行情服务器端口无效: ", "servers : :"}},
      {"u7|10.1.2.3|1883", {"tick 10.1.2.3:9018", "servers 10.1.2.3:1883 :"}},
      {"u7|||10.1.2.4|9010|extra|fields", {"tick :9018", "servers : 10.1.2.4:9010"}},
      // A quote host that is no address reaches no table: one message, the tick server left too.
      {"u7|h;rm -rf|1883||", {"problem 行情服务器地址无效: h;rm -rf", "servers : :"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    CStratforgeApp app(r.Make(c.argument));
    app.InitInstance();
    std::vector<std::string> servers;
    for (const std::string& step : r.steps)
      if (step.rfind("tick ", 0) == 0 || step.rfind("servers ", 0) == 0 || step.rfind("problem ", 0) == 0)
        servers.push_back(step);
    // Sorting both sides checks which of these steps ran and with what values, not their order,
    // which the test above covers.
    std::sort(servers.begin(), servers.end());
    std::vector<std::string> expected = c.servers;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(servers, expected) << c.argument;
  }
}

TEST(GeneratorStartup, EarlyEnds) {
  // No argument, or a user id that cannot name folders: the log-in box only.
  for (const char* argument : {"", "../x|h|1|h|1", "a/b", "..", "a b"}) {
    // The user id is what stands before the first bar, here "../x" in the second argument. Each of
    // these runs ends before fileSettingInit, so nothing is set up for such a name.
    Recorder r;
    CStratforgeApp app(r.Make(argument));
    app.InitInstance();
    EXPECT_EQ(app.ExitStatus(), 1) << argument;
    EXPECT_EQ(r.steps, (std::vector<std::string>{"readArgument", "login 请登录vod！"})) << argument;
  }
  // A second instance ends before the log is touched.
  Recorder r;
  r.first = false;
  CStratforgeApp app(r.Make("u7|h|1|h|1"));
  app.InitInstance();
  // A status of its own tells this end apart from the 1 of a refused log-in.
  EXPECT_EQ(app.ExitStatus(), kProgramOtherInstanceStatus);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"readArgument", "fileSettingInit", "instance u7"}));
}

TEST(GeneratorStartup, Names) {
  // The flag decides the suffix: only false adds "_Sp".
  EXPECT_EQ(Generator_InstanceName(false), "stratforge_Sp");
  EXPECT_EQ(Generator_InstanceName(true), "stratforge");
  EXPECT_EQ(Generator_WindowTitle("u7"), "Quarrix智能策略平台-u7");
}

}  // namespace
