// The main window's life: set-up, timers, close and destroy, with the
// services a test gives and suitesrv as the login service.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/loginstate.h"
#include "foundation/messagelog.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "platform/ipc.h"
#include "shell/main_window.h"
#include "shell/main_window_steps.h"
#include "shell/startup.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;

namespace {

// Also part of the paths under user/ and system/user/, and the name under which the login service
// records its reports.
constexpr const char* kUser = "u7";

// Starts a login service and a temporary installation for each test, so reports and files never
// carry over from one test to the next.
class MainWindowLife : public ::testing::Test {
 protected:
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    // The port is known only once the service runs, so the setting is written here. It has to be
    // on disk before File_InitSysSet reads it.
    install.write("config/sysset.json",
                  "{\"LoginInfoServer\":\"127.0.0.1:" + std::to_string(server.port("web")) + "\"}");
    File_InitSysSet();
    User_ResetLoginState();
    CFuturesInstrumentInfo::SetUserId(kUser, "", "1.0", 0, "");
    UI_CustomBrandInfo() = CustomBrandInfo{};
    // Appears in the window title and in the message centre's title, which the tests compare
    // literally.
    UI_CustomBrandInfo().strSoftName = "测试";
  }
  void TearDown() override {
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
    UI_CustomBrandInfo() = CustomBrandInfo{};
    User_ResetLoginState();
    File_SetLogFilePath("");
    File_InitSysSet();
  }

  suitetest::SuiteServer server;
  suitetest::TempInstallDir install;
};

}  // namespace

TEST_F(MainWindowLife, ThePlaybackCapitalIsKeptInItsRange) {
  // Both limits belong to the range. A value outside it, above or below, becomes 100000 and is not
  // cut to the nearer limit: 1000000001 gives 100000, not 1000000000.
  const struct {
    const char* file;  // CapitalManage.json (nullptr: none)
    int capital;
  } cases[] = {
      {R"({"nPlaybackInitCapital":99999})", 100000},       {R"({"nPlaybackInitCapital":100000})", 100000},
      {R"({"nPlaybackInitCapital":1000000000})", 1000000000}, {R"({"nPlaybackInitCapital":1000000001})", 100000},
      {R"({"nPlaybackInitCapital":250000})", 250000},      {nullptr, 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    const std::string file = std::string("user/") + kUser + "/CapitalManage.json";
    if (c.file)
      install.write(file, c.file);
    else
      fs::remove(install / file);
    // A value none of the cases expects, so a read that left the process value alone would show up
    // below.
    Shell_SetPlaybackInitCapital(1);
    EXPECT_EQ(Shell_ReadPlaybackInitCapital(), c.capital);
    EXPECT_EQ(Shell_GetPlaybackInitCapital(), c.capital);
  }
}

TEST_F(MainWindowLife, SavePlaybackCapitalWritesTheProcessValueThroughItsSettingsGroup) {
  const std::string file = std::string("user/") + kUser + "/CapitalManage.json";
  // Stored as text here and as a number in the test above.
  install.write(file, R"({"nPlaybackInitCapital":"250000"})");
  // Differs from the file, so the check shows that the save takes the value from the process.
  Shell_SetPlaybackInitCapital(777000);
  ASSERT_TRUE(SavePlaybackCapital());
  Json::Value saved;
  std::istringstream in(install.read(file));
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &saved, nullptr));
  EXPECT_EQ(saved["nPlaybackInitCapital"].asString(), "777000");

  // A save cut off anywhere keeps the file as it was.
  Shell_SetPlaybackInitCapital(888000);
  suitetest::RunWriteFaults({[] { return SavePlaybackCapital(); }, {install / file}});
  // After the interrupted attempts one save did go through, so the new value is in the file.
  EXPECT_NE(install.read(file).find("888000"), std::string::npos);
  // The capital is a process-wide value; this puts back the default for later tests.
  Shell_SetPlaybackInitCapital(100000);
}

TEST_F(MainWindowLife, TheColourSchemeFollowsSchemeType) {
  const std::string config = install.path() + "/config/";
  // Without a schemeType.ini the first scheme applies, the same as for type 0. The number in the
  // file name is the type plus one.
  EXPECT_EQ(Shell_ColorSchemePath(), config + "colorScheme1.ini");
  install.write("config/schemeType.ini", "[SchemeType]\ntype=1\n");
  EXPECT_EQ(Shell_ColorSchemePath(), config + "colorScheme2.ini");
  install.write("config/schemeType.ini", "[SchemeType]\ntype=0\n");
  EXPECT_EQ(Shell_ColorSchemePath(), config + "colorScheme1.ini");
}

TEST_F(MainWindowLife, TheBrandNamesTheMessageCentreAndTheApplication) {
  EXPECT_EQ(Shell_MessageCentreTitle(), "测试信息中心-内盘");
  EXPECT_EQ(UI_BrandAppName(), "量化");
  // The switch is set together with the name; while it was off, the application name was 量化.
  UI_CustomBrandInfo().bCustomBrand = true;
  UI_CustomBrandInfo().strJianCheng = "星河";
  EXPECT_EQ(UI_BrandAppName(), "星河");
}

TEST_F(MainWindowLife, SetUpRunsInOrderAndTheCloseReleasesEverything) {
  // Both files stand for a running login; the close has to remove them.
  install.write(std::string("system/user/") + kUser + "/login_stat.mark", "1");
  install.write(std::string("system/user/") + kUser + "/pid.txt", "42");
  // Old logs that the window must clear away, while other.log below has to survive, which shows
  // that the folder is not simply emptied.
  for (const char* old : {"debug_notify_hub.log", "debug_policy_sync.log", "update_api_release_log.log"})
    install.write(std::string("system/error/") + old, "old");
  install.write(std::string("system/error/OnlineReqeust") + kUser + ".log", "old");
  install.write("system/error/other.log", "stays");

  std::string error;
  // Listens under the message centre's title before the window starts, so the notice finds a
  // receiver. The ASSERT comes first because the code below uses centre without a further check.
  auto centre = plat::IpcListener::Listen(Shell_MessageCentreTitle(), error);
  ASSERT_TRUE(centre) << error;

  std::vector<std::string> calls;
  auto answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer prompts(answerer);
  CDedizirezDlg::Services services;
  services.timerScale = 0.02;  // the user notice after 200 ms
  // Records whether set-up had finished when the logic started: "logic 0" means it had not. A
  // non-empty return is a failure text, to be shown in a message box without stopping the window.
  services.startLogic = [&](CDedizirezDlg& window) {
    calls.push_back("logic " + std::to_string(window.m_bInitDone.load()));
    return std::string("行情适配器初始化失败,服务器不存在或者失去连接。");
  };
  services.releaseLogic = [&] { calls.push_back("release"); };
  services.savePages = [&] { calls.push_back("pages"); };
  services.saveAlertSettings = [&] { calls.push_back("alerts"); };
  services.saveFloatPosition = [&] { calls.push_back("float"); };
  // Returns success. The recorded order below shows that the upload comes last, after everything
  // has been saved and the logic released.
  services.uploadConfig = [&] {
    calls.push_back("upload");
    return true;
  };
  // Copied out of the callback, since the window's state can no longer be read after it is gone.
  bool shownWithAll = false;
  int notices = 0;
  std::string noticeBytes;
  services.onShown = [&](CDedizirezDlg& window) {
    shownWithAll = window.m_bInitDone == 1 && window.m_wndPages && window.m_wndNoteList && window.m_dlgMenu &&
                   window.TimerArmed(CDedizirezDlg::kTimerUserNotice) &&
                   window.TimerArmed(CDedizirezDlg::kTimerStartStep) && window.TimerArmed(CDedizirezDlg::kTimerPanel);
    // The menu bar, first placed at (1, 1) 1917 x 29, spans the top once the frame is laid out.
    EXPECT_EQ(window.m_dlgMenu->geometry(), QRect(0, 0, 1600, 30));
    EXPECT_EQ(window.m_nNoteListHeight, 200);
    EXPECT_EQ(window.windowTitle().toStdString(), "测试Darvex量化版");
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(44, 44, 44));
    // The user notice goes once, about ten (here 0.2) seconds on.
    auto take = [&] {
      // Takes all notices waiting at the moment without blocking, so a second one sent by mistake
      // would be counted too.
      while (auto notice = centre->Receive(std::chrono::milliseconds(0))) {
        ++notices;
        noticeBytes = notice->bytes;
      }
      return notices > 0;
    };
    EXPECT_TRUE(suitetest::WaitForGui(take, 5000));
    // The condition never holds, so this just keeps the event loop running for the full 600 ms,
    // three times the scaled 200 ms.
    suitetest::WaitForGui([] { return false; }, 600);  // three more periods: no second notice
    take();
    suitetest::SaveScreenshot("main_window", window);
    window.close();
  };
  {
    // The inner block ends the window's life before the checks; the destructor's log line is among
    // the things checked.
    CDedizirezDlg window(std::move(services));
    EXPECT_EQ(window.DoModal(), 0);
    EXPECT_TRUE(shownWithAll);
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(noticeBytes, kUser);
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);  // the logic's failure, and the window opened anyway
  EXPECT_EQ(answerer->messageBoxes[0].text, "行情适配器初始化失败,服务器不存在或者失去连接。");
  // The logic starts before set-up is done. On closing, the three saves come first, then the
  // release, then the upload.
  EXPECT_EQ(calls, (std::vector<std::string>{"logic 0", "float", "pages", "alerts", "release", "upload"}));
  // A single report for the whole run, the one made when the user leaves.
  EXPECT_EQ(server.loginReportKinds(kUser), (std::vector<std::string>{"-1"}));
  EXPECT_FALSE(install.exists(std::string("system/user/") + kUser + "/login_stat.mark"));
  EXPECT_FALSE(install.exists(std::string("system/user/") + kUser + "/pid.txt"));
  for (const char* old : {"debug_notify_hub.log", "debug_policy_sync.log", "update_api_release_log.log"})
    EXPECT_FALSE(install.exists(std::string("system/error/") + old)) << old;
  EXPECT_FALSE(install.exists(std::string("system/error/OnlineReqeust") + kUser + ".log"));
  EXPECT_TRUE(install.exists("system/error/other.log"));
  EXPECT_NE(MessagePublicClass_Instance().LastMessage().find("Quarrix量化系统启动成功!"), std::string::npos);

  const std::string log = install.read("system/error/formula.txt");
  std::size_t at = 0;
  for (const int mark : {0, 1, 2, 3, 41, 42, 43, 5, 6, 7, 8}) {
    // Each search starts where the last mark was found, so the marks must appear in this order and
    // not merely exist. The " use " after the number keeps a mark from matching a longer one that
    // starts with the same digits.
    at = log.find(" OnInitDialog_" + std::to_string(mark) + " use ", at);
    EXPECT_NE(at, std::string::npos) << "mark " << mark;
    // Going on from npos would make every later search fail as well and hide which mark was
    // missing first.
    if (at == std::string::npos) break;
  }
  const std::size_t close = log.find("<CDedizirezDlg::OnClose>:OnClose");
  const std::size_t destroy = log.find("<CDedizirezDlg::OnDestroy>:OnDestroy");
  const std::size_t end = log.find("<CDedizirezDlg::~CDedizirezDlg>:正常退出!");
  // Close, destroy and destructor must have logged in that order; the whole log is printed if they
  // did not.
  EXPECT_TRUE(close != std::string::npos && destroy > close && end != std::string::npos && end > destroy) << log;
}

TEST_F(MainWindowLife, AFailedToolBarEndsTheWindowWithTwoAfterTheSetUp) {
  CDedizirezDlg::Services services;
  // Reports that the toolbar could not be made. No onShown is needed to close the window, because
  // DoModal returns by itself in this case.
  services.createToolBar = [](QWidget&) { return false; };
  CDedizirezDlg window(std::move(services));
  EXPECT_EQ(window.DoModal(), 2);
  // The failure does not cut the set-up short: the note list exists and the start message was
  // still sent.
  EXPECT_EQ(window.m_bInitDone.load(), 1);  // the rest of the set-up ran
  EXPECT_TRUE(window.m_wndNoteList != nullptr);
  EXPECT_NE(MessagePublicClass_Instance().LastMessage().find("Quarrix量化系统启动成功!"), std::string::npos);
}

TEST_F(MainWindowLife, OnlyARestoreFromMinimisedBringsTheFloatingWindowsBack) {
  CDedizirezDlg::Services services;
  int restored = 0;
  std::vector<int> seen;  // after: minimised, restored, maximised, back to normal
  services.onRestored = [&] { ++restored; };
  services.onShown = [&](CDedizirezDlg& window) {
    // The count is taken straight after each change of state, so the hook must have run within the
    // call.
    window.setWindowState(Qt::WindowMinimized);
    seen.push_back(restored);
    window.setWindowState(Qt::WindowNoState);
    seen.push_back(restored);
    window.setWindowState(Qt::WindowMaximized);
    seen.push_back(restored);
    window.setWindowState(Qt::WindowNoState);
    seen.push_back(restored);
    window.close();
  };
  CDedizirezDlg window(std::move(services));
  EXPECT_EQ(window.DoModal(), 0);
  // Only the second change, out of the minimised state, raises the count. Going back to normal
  // from maximised also ends in the normal state but must not count.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1}));
}
