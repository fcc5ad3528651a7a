// The terminal's start from the first step to the main window, on a
// throw-away installation, with a main window that closes once shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/programs.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/updater.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/public_define.h"

namespace fs = std::filesystem;

namespace {

// Plays the updater for a start and records what was asked of it. The test keeps its own shared
// pointer, so the counts can still be read after the terminal object is gone.
class FakeUpdater : public UpdaterInteface {
 public:
  int CheckUpdate() override {
    ++checks;
    return answer;
  }
  bool RunUpdater() override {
    ++runs;
    // The result is the reverse of the field: false reports a started updater and ends the
    // terminal, true reports that it could not start and lets the start go on to the main window.
    return !starts;
  }
  int answer = 1;
  bool starts = true;
  int checks = 0;
  int runs = 0;
};

// The system's release line, read here on its own.
std::string ReleaseLine() {
  // The prefix up to and including the opening quote is 13 characters long. Taking size - 14
  // characters from there also drops the closing quote, so PRETTY_NAME="X" with its 15 characters
  // gives X. Without such a line the result is empty.
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("PRETTY_NAME=\"", 0) == 0) return line.substr(13, line.size() - 14);
  return {};
}

struct StartRun {
  int status = -1;
  bool windowRan = false;
};

// Runs one whole start and returns what came of it. The hooks write into run by reference, which
// works because the main window runs inside InitInstance, before run is returned.
StartRun Start(const std::vector<std::string>& args, std::shared_ptr<FakeUpdater> updater) {
  StartRun run;
  CDedizirezApp::Hooks hooks;
  hooks.updater = updater;
  hooks.screenDpi = [] { return 120; };
  hooks.businessHost = "127.0.0.1";
  hooks.runMainWindow = [&] {
    run.windowRan = true;
    CDedizirezDlg::Services services;
    // Closing the window as soon as it is shown makes DoModal return; otherwise the start would
    // wait for a user.
    services.onShown = [](CDedizirezDlg& window) { window.close(); };
    CDedizirezDlg window(std::move(services));
    return window.DoModal();
  };
  CDedizirezApp app(std::move(hooks));
  run.status = app.InitInstance(args);
  // The options are dropped after each start, so that the next one in the same process does not go
  // on with the old DebugSettings.json.
  StartupOptions::ReleaseInstance();
  return run;
}

class ShellStartup : public ::testing::Test {
 protected:
  // Also covers the test that builds its terminal without Start. The log path is cleared while the
  // installation still exists, because fixture members are destroyed only after TearDown.
  void TearDown() override {
    StartupOptions::ReleaseInstance();
    File_SetLogFilePath("");
  }
  suitetest::TempInstallDir install;
};

}  // namespace

// The start removes log_files as a whole, but in system/temp only the folders: keep.txt, which
// lies directly in it, must survive with its content.
TEST_F(ShellStartup, TidiesTheLastRunAndLogsTheStart) {
  install.write("log_files/old/run.log", "old");
  install.write("log_files/top.log", "old");
  install.write("system/temp/cloud/user/u1/x.zip", "zip");
  install.write("system/temp/plain/a.txt", "");
  install.write("system/temp/keep.txt", "stays");
  auto updater = std::make_shared<FakeUpdater>();
  const StartRun run = Start({"-dontupdate"}, updater);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.windowRan);

  EXPECT_FALSE(fs::exists(install / "log_files"));
  EXPECT_FALSE(fs::exists(install / "system/temp/cloud"));
  EXPECT_FALSE(fs::exists(install / "system/temp/plain"));
  EXPECT_EQ(install.read("system/temp/keep.txt"), "stays");
  // The 120 comes from the screenDpi hook in Start: 24 above 96, which gives a scale of about
  // 1.25.
  EXPECT_DOUBLE_EQ(CPublicDefine::GetInstance().GetScale(), (120 - 96) * 1.041666 / 100 + 1);

  const std::string log = install.read("system/error/formula.txt");
  EXPECT_NE(log.find(">>>>>>>>>>>>>>>>>>>>重新启动 操作系统版本=" + ReleaseLine() + ">>>>>>>>>>>>>>>>>>>>"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("<CDedizirezApp::InitInstance>:安装目录=" + install.path() + "/"), std::string::npos) << log;
  EXPECT_NE(log.find("参数值=-dontupdate"), std::string::npos);
  EXPECT_NE(log.find("登录框切换到主界面"), std::string::npos);
  // The whole file is compared, so an extra, missing or reordered line fails here.
  EXPECT_EQ(install.read("system/error/qrx_main.log"),
            "startparam:-dontupdate\nignore update,Main continue\nMain UI Init\n");
  EXPECT_EQ(updater->checks, 0);
}

TEST_F(ShellStartup, TheUpdateCheckRunsUnlessSwitchedOff) {
  const struct {
    std::vector<std::string> args;
    const char* options;  // DebugSettings.json (nullptr: none)
    int answer;           // CheckUpdate's
    bool starts;          // whether the updater starts
    int checks, runs;
    bool windowRan;
  } cases[] = {
      {{"-dontupdate"}, nullptr, 0, true, 0, 0, true},
      {{"-DontUpdate"}, nullptr, 1, true, 1, 0, true},           // the switch is case-sensitive
      {{"-dontupdate", "x"}, nullptr, 1, true, 1, 0, true},      // and must stand alone
      {{}, R"({"OpenUpdater":false})", 0, true, 0, 0, true},     // switched off
      {{}, nullptr, 0, true, 1, 1, false},                       // an update: the terminal ends
      {{}, nullptr, 0, false, 1, 1, true},                       // the updater cannot start: go on
      {{}, nullptr, 2, true, 1, 0, true},                        // no update list: go on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + (c.options ? c.options : ""));
    if (c.options)
      install.write("DebugSettings.json", c.options);
    else
      fs::remove(install / "DebugSettings.json");
    // A new updater for each case keeps the counts from adding up. The installation is shared by
    // all cases, which is why a settings file left by the case before is removed first.
    auto updater = std::make_shared<FakeUpdater>();
    updater->answer = c.answer;
    updater->starts = c.starts;
    const StartRun run = Start(c.args, updater);
    EXPECT_EQ(updater->checks, c.checks);
    EXPECT_EQ(updater->runs, c.runs);
    EXPECT_EQ(run.windowRan, c.windowRan);
    EXPECT_EQ(run.status, 0);
  }
}

// Leaving the login is no error: the status is 0, as after a normal run, and only LoginLeft tells
// the two apart.
TEST_F(ShellStartup, ALeftLoginEndsTheStartBeforeTheMainWindow) {
  bool loginAsked = false, windowRan = false;
  CDedizirezApp::Hooks hooks;
  hooks.updater = std::make_shared<FakeUpdater>();
  hooks.runLogin = [&] {
    loginAsked = true;
    return false;
  };
  hooks.runMainWindow = [&] {
    windowRan = true;
    return 0;
  };
  CDedizirezApp app(std::move(hooks));
  EXPECT_EQ(app.InitInstance({"-dontupdate"}), 0);
  EXPECT_TRUE(loginAsked);
  EXPECT_TRUE(app.LoginLeft());
  EXPECT_FALSE(windowRan);

  // With the login switched off the main window opens without it.
  install.write("DebugSettings.json", R"({"OpenLoader":false})");
  // This test calls InitInstance directly, so it must drop the first start's options itself before
  // the new settings file can count.
  StartupOptions::ReleaseInstance();
  loginAsked = false;
  CDedizirezApp::Hooks again;
  again.updater = std::make_shared<FakeUpdater>();
  // The assignment is also the result, so a login that was asked would succeed and the window
  // would open all the same. Only loginAsked shows that it was skipped.
  again.runLogin = [&] { return loginAsked = true; };
  again.runMainWindow = [&] { return windowRan = true, 0; };
  CDedizirezApp second(std::move(again));
  EXPECT_EQ(second.InitInstance({"-dontupdate"}), 0);
  EXPECT_FALSE(loginAsked);
  EXPECT_TRUE(windowRan);
}
