// The copy-trading program's start-up through recording steps: the order of
// the steps, the early ends (no argument, a short one, another instance) and
// the values each step is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirrordesk/logic/mirrordesk_startup.h"

namespace {

struct Recorder {
  std::vector<std::string> calls;
  bool first = true;
  CMirrordeskApp::Steps Steps(const std::string& argument) {
    CMirrordeskApp::Steps s;
    auto note = [this](std::string what) { calls.push_back(std::move(what)); };
    s.readArgument = [argument] { return argument; };
    s.displayName = [] { return std::string("Quarrix"); };
    s.showLoginBox = [note](const std::string& text) { note("loginBox " + text); };
    s.singleInstance = [this, note](const std::string& user) {
      note("instance " + user);
      return first;
    };
    s.resetLog = [note](const std::string& f) { note("resetLog " + f); };
    s.setLogPath = [note](const std::string& f) { note("logPath " + f); };
    s.fileSettingInitFor = [note](const std::string& m) { note("settings " + m); };
    s.setUserId = [note](const std::string& u, const std::string& c, const std::string& v) {
      note("userId " + u + "/" + c + "/" + v);
    };
    s.setProgramUserId = [note](const std::string& u) { note("programUser " + u); };
    s.tellServerProblem = [note](const std::string& t) { note("problem " + t); };
    s.setServers = [note](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
      note("servers " + a + ":" + b + " " + c + ":" + d);
    };
    s.tradeInit = [note] { note("tradeInit"); };
    s.startDataWorker = [note] { note("startData"); };
    s.runWindow = [note](const std::string& u) {
      note("window " + u);
      return 0;
    };
    s.stopDataWorker = [note] { note("stopData"); };
    return s;
  }
};

TEST(MirrordeskStartup, TheStepsRunInTheirOrder) {
  Recorder r;
  CMirrordeskApp app(r.Steps("K01|10.0.0.1|1883|10.0.0.2|9010"));
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.ExitStatus(), 0);
  const std::vector<std::string> expected = {"instance K01",
                                             "resetLog system/error/decumentary.txt",
                                             "logPath system/error/decumentary.txt",
                                             "settings 1",
                                             "userId K01//1.88",
                                             "programUser K01",
                                             "servers 10.0.0.1:1883 10.0.0.2:9010",
                                             "tradeInit",
                                             "startData",
                                             "window K01",
                                             "stopData"};
  EXPECT_EQ(r.calls, expected);
}

TEST(MirrordeskStartup, AnArgumentThatCannotBeUsedShowsTheLogInBoxOnly) {
  for (const char* argument : {"", "u1", "u1|127.0.0.1|1883|127.0.0.1", "../x|1|2|3|4"}) {
    Recorder r;
    CMirrordeskApp app(r.Steps(argument));
    app.InitInstance();
    EXPECT_EQ(app.ExitStatus(), 1) << argument;
    EXPECT_EQ(r.calls, std::vector<std::string>{"loginBox 请登录Quarrix！"}) << argument;
  }
}

TEST(MirrordeskStartup, AnotherInstanceEndsBeforeTheLogIsTouched) {
  Recorder r;
  r.first = false;
  CMirrordeskApp app(r.Steps("u1|127.0.0.1|1883|127.0.0.1|9010"));
  app.InitInstance();
  EXPECT_EQ(app.ExitStatus(), kProgramOtherInstanceStatus);
  EXPECT_EQ(r.calls, std::vector<std::string>{"instance u1"});
}

TEST(MirrordeskStartup, MarketTypesAndARefusedServerField) {
  const struct {
    const char* user;
    const char* market;
  } cases[] = {{"F9", "1"}, {"K1", "1"}, {"8001", "0"}, {"Axx", "0"}, {"Mx", "0"}, {"Bx", "0"}, {"demo", "d"}};
  for (const auto& c : cases) {
    Recorder r;
    CMirrordeskApp app(r.Steps(std::string(c.user) + "||||"));
    app.InitInstance();
    EXPECT_EQ(r.calls.at(3), std::string("settings ") + c.market) << c.user;
  }
  Recorder r;
  CMirrordeskApp app(r.Steps("u1|host:abc|1883|127.0.0.1|9010"));
  app.InitInstance();
  EXPECT_EQ(r.calls.at(6), "problem 行情服务器地址无效: host:abc");
  EXPECT_EQ(r.calls.at(7), "servers : 127.0.0.1:9010");
}

}  // namespace
