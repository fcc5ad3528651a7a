// dedizirez as a user runs it: off screen, on an installation folder of its
// own (the program and the trading library copied into a fresh folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

class DedizirezProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path built = fs::path(DEDIZIREZ).parent_path();
    suitetest::PlaceBuilt(DEDIZIREZ, dir.path() + "/dedizirez");
    suitetest::PlaceBuilt(built / "thosttraderapi_se.so", dir.path() + "/thosttraderapi_se.so");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    // These runs look at the start and the main window: the login is off
    // (its own tests below switch it on).
    ASSERT_TRUE(plat::WriteFileAtomic(dir.path() + "/DebugSettings.json", R"({"OpenLoader":false})"));
  }
  plat::ProgramRun Run(const std::vector<std::string>& args) {
    return plat::RunProgramCaptured(dir.path() + "/dedizirez", args);
  }
  suitetest::TempDir dir;
};

}  // namespace

TEST_F(DedizirezProgram, WithoutADisplayItRunsOffScreenAndWritesThePicture) {
  // The folder has no config/: the start goes on with the defaults and says so.
  const std::string shot = dir.path() + "/shot.png";
  const plat::ProgramRun run = Run({"--screenshot", shot, "-dontupdate"});
  EXPECT_EQ(run.status, 0) << run.err;
  // No quote adapter in this folder: the logic's failure is said (off screen,
  // on standard error) and the window opens all the same.
  EXPECT_NE(run.err.find("行情适配器初始化失败,服务器不存在或者失去连接。"), std::string::npos) << run.err;
  const auto png = plat::ReadWholeFile(shot);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const auto log = plat::ReadWholeFile(dir.path() + "/system/error/formula.txt").value_or("");
  EXPECT_NE(log.find("安装目录下没有config目录"), std::string::npos) << log.substr(0, 2000);
  EXPECT_NE(log.find("<CDedizirezDlg::~CDedizirezDlg>:正常退出!"), std::string::npos);
  EXPECT_EQ(plat::ReadWholeFile(dir.path() + "/system/error/qrx_main.log").value_or(""),
            "startparam:-dontupdate\nignore update,Main continue\nMain UI Init\n");
}

TEST_F(DedizirezProgram, APictureThatCannotBeWrittenIsOneMessage) {
  const plat::ProgramRun run = Run({"--screenshot", dir.path() + "/no/such/folder/shot.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(dir.path() + "/no/such/folder/shot.png"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(fs::exists(dir.path() + "/system/error/formula.txt"));  // nothing started

  const plat::ProgramRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--screenshot"), std::string::npos);
  EXPECT_EQ(Run({"--screenshot"}).status, 2);  // a missing value is misuse
}

TEST_F(DedizirezProgram, APublishedVersionStartsTheUpdaterInsteadOfTheTerminal) {
  suitetest::SuiteServer server;
  fs::create_directories(server.dataDir() + "/www/release");
  ASSERT_TRUE(plat::WriteFileAtomic(server.dataDir() + "/www/release/list.json", R"({"strVer":"1.2.4"})"));
  fs::create_directories(dir.path() + "/config");
  ASSERT_TRUE(plat::WriteFileAtomic(dir.path() + "/config/update.json", R"({"Ver":"1.2.3"})"));
  ASSERT_TRUE(plat::WriteFileAtomic(dir.path() + "/config/preupdate.json",
                                    "{\"download_update_list_url\":\"" + server.url("static") +
                                        "/release/list.json\",\"updater_module\":\"updater\"}"));
  fs::copy_file(ARGDUMP_PATH, dir.path() + "/updater");
  const plat::ProgramRun run = Run({"--screenshot", dir.path() + "/shot.png"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(suitetest::WaitUntil([&] { return fs::exists(dir.path() + "/argdump.txt"); }));
  EXPECT_EQ(plat::ReadWholeFile(dir.path() + "/argdump.txt").value_or(""), "1\n-quarrix\n");
  EXPECT_FALSE(fs::exists(dir.path() + "/shot.png"));  // no main window
  EXPECT_EQ(plat::ReadWholeFile(dir.path() + "/system/error/qrx_main.log").value_or(""), "");

  // The same version published: the terminal opens.
  ASSERT_TRUE(plat::WriteFileAtomic(server.dataDir() + "/www/release/list.json", R"({"strVer":"1.2.3"})"));
  fs::remove(dir.path() + "/argdump.txt");
  const plat::ProgramRun same = Run({"--screenshot", dir.path() + "/shot.png"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_TRUE(fs::exists(dir.path() + "/shot.png"));
  EXPECT_FALSE(fs::exists(dir.path() + "/argdump.txt"));
}

TEST_F(DedizirezProgram, WithTheLoginOnAMissingStartPictureEndsTheTerminal) {
  fs::remove(dir.path() + "/DebugSettings.json");
  const std::string shot = dir.path() + "/shot.png";
  const plat::ProgramRun run = Run({"--screenshot", shot, "-dontupdate"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("启动资源丢失！"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(shot)) << "no main window";
  const std::string mainLog = plat::ReadWholeFile(dir.path() + "/system/error/qrx_main.log").value_or("");
  EXPECT_EQ(mainLog.find("Main UI Init"), std::string::npos) << mainLog;
}

namespace {

// A drive file of the user's own (mode 0600).
std::string WriteDrive(const std::string& path, const std::string& text) {
  EXPECT_TRUE(plat::WriteFileAtomic(path, text));
  ::chmod(path.c_str(), 0600);
  return path;
}

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A folder the login window can run in against `server`, where the user
// "demo" has the password `secret`; returns the drive steps that log in and
// accept the disclaimer, up to the main window.
std::string PrepareLogin(const std::string& folder, suitetest::SuiteServer& server, const std::string& secret) {
  fs::remove(folder + "/DebugSettings.json");
  fs::create_directories(server.dataDir() + "/cloud");
  EXPECT_TRUE(plat::WriteFileAtomic(server.dataDir() + "/cloud/accounts.json", "{\"demo\":\"" + secret + "\"}"));
  const fs::path built = suitetest::BuiltSuiteDir();
  CopyTree(built / "config/startview", folder + "/config/startview");
  CopyTree(built / "res/public", folder + "/res/public");
  EXPECT_TRUE(plat::WriteFileAtomic(folder + "/config/config.ini",
                                    "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server.port("web")) + "\n"));
  return "password " + secret + "\n"
         "wait-window CQRXLoaderDlg 20000\n"
         "type account demo\n"
         "type-password password\n"
         "press login\n"
         "wait-window CDlgDisclaimer 20000\n"
         "press agree\n"
         "press ok\n"
         "wait-window CDedizirezDlg 60000\n";
}

}  // namespace

// A new user as the demo drives the terminal: the login, the disclaimer,
// the main window's picture, the close.
TEST_F(DedizirezProgram, ADriveFileLogsInAcceptsTheDisclaimerAndPicturesTheMainWindow) {
  suitetest::SuiteServer server;
  const std::string secret = "Dr1ve&pw=%";
  const std::string login = PrepareLogin(dir.path(), server, secret);
  const std::string shot = dir.path() + "/terminal.png";
  const std::string drive = WriteDrive(dir.path() + "/login.drive",
                                       login +
                                       "screenshot " + shot + " CDedizirezDlg\n"
                                       "close CDedizirezDlg\n");
  const plat::ProgramRun run = Run({"-dontupdate", "--drive", drive});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto png = plat::ReadWholeFile(shot);
  ASSERT_TRUE(png) << run.err;
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_NE(plat::ReadWholeFile(dir.path() + "/config/sysset.json").value_or("").find("\"DisclaimerStatus\" : \"1\""),
            std::string::npos);
  const std::string mainLog = plat::ReadWholeFile(dir.path() + "/system/error/qrx_main.log").value_or("");
  EXPECT_NE(mainLog.find("Loader UI Destory\nMain UI Init\n"), std::string::npos) << mainLog;
  EXPECT_EQ(server.countRequests("/LoginSer.aspx", "web"), 1);
  // The password is in no file but the drive file, and in no request the server logged.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file() || entry.path() == drive) continue;
    const std::string text = plat::ReadWholeFile(entry.path()).value_or("");
    EXPECT_EQ(text.find("Dr1ve"), std::string::npos) << entry.path();
  }
  for (const std::string& line : server.requestLines()) EXPECT_EQ(line.find("Dr1ve"), std::string::npos) << line;
}

TEST_F(DedizirezProgram, ADriveStepThatTimesOutEndsWithThree) {
  const plat::ProgramRun late = Run({"-dontupdate", "--drive",
                                     WriteDrive(dir.path() + "/late.drive", "wait-window nowhere 300\n")});
  EXPECT_EQ(late.status, 3) << late.err;
  EXPECT_NE(late.err.find("drive: line 1 'wait-window nowhere' did not finish within 300 ms"), std::string::npos)
      << late.err;
  const std::string open = dir.path() + "/open.drive";
  ASSERT_TRUE(plat::WriteFileAtomic(open, "key Return\n"));
  ::chmod(open.c_str(), 0644);
  const plat::ProgramRun refused = Run({"-dontupdate", "--drive", open});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("mode 0600"), std::string::npos) << refused.err;
}

// The contract search of the running terminal: a letter on the main window
// opens the picker searched for it; the pick goes to the chart pane, which
// says the contract it now shows. The picker's picture is kept as
// build/screenshots/contract_picker/terminal_single.png.
TEST_F(DedizirezProgram, PickersInTerminalALetterOpensThePickerAndTheChartTakesThePick) {
  suitetest::SuiteServer server;
  const std::string login = PrepareLogin(dir.path(), server, "Pick&pw=1");
  fs::create_directories(dir.path() + "/update");
  fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "update/Instrument.json", dir.path() + "/update/Instrument.json");
  const std::string picker = dir.path() + "/terminal_single.png";
  const std::string drive = WriteDrive(dir.path() + "/pick.drive",
                                       login +
                                       "key r\n"
                                       "wait-window CSelectContractDlg\n"
                                       "key b\n"
                                       "key Down\n"
                                       "key Down\n"
                                       "screenshot " + picker + " CSelectContractDlg\n"
                                       "press ok\n"
                                       "wait-log 图表合约 rb2505\n"
                                       "close CDedizirezDlg\n");
  const plat::ProgramRun run = Run({"-dontupdate", "--drive", drive});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(picker)) << run.err;
  // The pick is remembered as the user's recent contract.
  const std::string recent = plat::ReadWholeFile(dir.path() + "/user/demo/SelectedContract.json").value_or("");
  EXPECT_NE(recent.find("rb2505"), std::string::npos) << recent;
  std::error_code ec;
  fs::create_directories(fs::path(SCREENSHOT_DIR), ec);
  fs::copy_file(picker, fs::path(SCREENSHOT_DIR) / "terminal_single.png", fs::copy_options::overwrite_existing, ec);
}
