// dedizirez as a user runs it: off screen, on an installation folder of its
// own (the program and the trading library copied into a fresh folder).
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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
  const std::string why = plat::CopyFolderInUse(from.string(), to.string(), true);
  EXPECT_TRUE(why.empty()) << why;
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

namespace {

// A loopback server in the business server's place: "True" to the login, and
// to every other request (GET or POST) `answerBytes` bytes of nonsense, sent
// in pieces without an announced length.
class AnsweringServer {
 public:
  explicit AnsweringServer(std::size_t answerBytes) {
    const auto answer = [answerBytes](const httplib::Request& request, httplib::Response& response) {
      if (request.path == "/LoginSer.aspx") return response.set_content("True", "text/plain");
      response.set_chunked_content_provider("text/plain", [answerBytes](std::size_t offset, httplib::DataSink& sink) {
        static const std::string piece(64 * 1024, 'x');
        if (offset >= answerBytes) {
          sink.done();
          return true;
        }
        return sink.write(piece.data(), std::min(piece.size(), answerBytes - offset));
      });
    };
    m_server.Get(".*", answer);
    m_server.Post(".*", answer);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    EXPECT_TRUE(suitetest::WaitUntil([this] { return m_server.is_running(); }));
  }
  ~AnsweringServer() {
    m_server.stop();
    m_thread.join();
  }
  int port() const { return m_port; }

 private:
  httplib::Server m_server;
  int m_port = -1;
  std::thread m_thread;
};

// The peak resident memory of a running process in KiB (/proc's VmHWM), 0
// once it has ended.
long PeakResidentKiB(pid_t pid) {
  const std::string status = plat::ReadWholeFile("/proc/" + std::to_string(pid) + "/status").value_or("");
  const auto at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

struct StartFigures {
  int status = -1;
  std::chrono::milliseconds toMainWindow{-1};  // the main window's picture written, from the start
  long peakKiB = 0;
};

// Runs the terminal in `folder` (login by `steps`, then the main window's
// picture and its close) and measures it from the outside.
StartFigures MeasureStart(const std::string& folder, const std::string& steps) {
  const std::string shot = folder + "/main.png";
  fs::remove(shot);
  const std::string drive =
      WriteDrive(folder + "/start.drive", steps + "screenshot " + shot + " CDedizirezDlg\nclose CDedizirezDlg\n");
  StartFigures figures;
  const auto start = std::chrono::steady_clock::now();
  const plat::SpawnResult child = plat::StartProcess(folder + "/dedizirez", {"-dontupdate", "--drive", drive});
  EXPECT_TRUE(child.ok());
  if (!child.ok()) return figures;
  for (;;) {
    figures.peakKiB = std::max(figures.peakKiB, PeakResidentKiB(child.pid));
    if (figures.toMainWindow.count() < 0 && fs::exists(shot))
      figures.toMainWindow =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (const auto status = plat::WaitProcess(child.pid, std::chrono::milliseconds(50))) {
      figures.status = *status;
      break;
    }
  }
  return figures;
}

}  // namespace

// Every start-up request answered with 64 MiB: each answer is read up to its
// bound and no further, the start goes on with the installation's files, and
// the main window comes about as soon as with a server whose answers are
// short, the terminal well within 300 MiB all along.
TEST_F(DedizirezProgram, SixtyFourMebibyteAnswersAtTheStartCostNeitherTimeNorMemory) {
  const fs::path built = suitetest::BuiltSuiteDir();
  const std::string steps =
      "password Big-answers1\n"
      "wait-window CQRXLoaderDlg 20000\n"
      "type account demo\n"
      "type-password password\n"
      "press login\n"
      "wait-window CDedizirezDlg 60000\n";
  // A first start in a folder of its own whose every server is `port`, the
  // disclaimer accepted before.
  const auto startOn = [&](const std::string& name, int port) {
    const std::string folder = dir.path() + "/" + name;
    const std::string p = std::to_string(port);
    fs::create_directories(folder);
    suitetest::PlaceBuilt(DEDIZIREZ, folder + "/dedizirez");
    suitetest::PlaceBuilt(built / "thosttraderapi_se.so", folder + "/thosttraderapi_se.so");
    CopyTree(built / "config/startview", folder + "/config/startview");
    CopyTree(built / "res/public", folder + "/res/public");
    EXPECT_TRUE(plat::WriteFileAtomic(folder + "/config/config.ini", "[BusinessServer]\nIP=127.0.0.1\nPort=" + p + "\n"));
    EXPECT_TRUE(plat::WriteFileAtomic(folder + "/config/hqip.txt", "127.0.0.1"));
    EXPECT_TRUE(plat::WriteFileAtomic(
        folder + "/config/sysset.json",
        "{\"DisclaimerStatus\":\"1\",\"HisServerPort\":\"" + p + "\",\"TickServerPort\":\"" + p +
            "\",\"StaticFileServerHost\":\"127.0.0.1\",\"StaticFileServerPort\":\"" + p +
            "\",\"UserDataServer\":\"127.0.0.1:" + p + "\",\"ClientIpServer\":\"127.0.0.1:" + p + "\"}\n"));
    return MeasureStart(folder, steps);
  };
  StartFigures quick;
  {
    AnsweringServer server(2);
    quick = startOn("quick", server.port());
  }
  EXPECT_EQ(quick.status, 0);
  ASSERT_GE(quick.toMainWindow.count(), 0) << "no main window with short answers";

  AnsweringServer server(std::size_t{64} << 20);
  const StartFigures big = startOn("big", server.port());
  EXPECT_EQ(big.status, 0);
  ASSERT_GE(big.toMainWindow.count(), 0) << "no main window with 64 MiB answers";
  EXPECT_LE(big.toMainWindow, quick.toMainWindow + std::chrono::seconds(5))
      << "short answers: " << quick.toMainWindow.count() << " ms";
  // No answer is held whole: they add well under 100 MiB to the start's
  // memory; the 300 MiB hold for a plain build (the address sanitizer's
  // shadow and quarantine take their own).
  EXPECT_LT(big.peakKiB, quick.peakKiB + 100 * 1024) << "short answers: " << quick.peakKiB << " KiB";
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(big.peakKiB, 300 * 1024) << "short answers: " << quick.peakKiB << " KiB";
#endif
  // The main window as the 64 MiB answers left it: build/screenshots/start_bounds/.
  const fs::path pictures = fs::path(SCREENSHOT_DIR).parent_path() / "start_bounds";
  std::error_code ec;
  fs::create_directories(pictures, ec);
  fs::copy_file(dir.path() + "/big/main.png", pictures / "main_window_after_64mib_answers.png",
                fs::copy_options::overwrite_existing, ec);
  const std::string log = plat::ReadWholeFile(dir.path() + "/big/system/error/formula.txt").value_or("");
  EXPECT_NE(log.find("应答过大"), std::string::npos);
  EXPECT_LT(log.size(), std::size_t{16} << 20) << "no answer went whole into the log";
}

// The user's watch list made a FIFO: the start never waits on it; it goes
// on without the list, which the log names.
TEST_F(DedizirezProgram, AWatchListThatIsAFifoIsPassedOverAndTheStartGoesOn) {
  suitetest::SuiteServer server;
  const std::string login = PrepareLogin(dir.path(), server, "Fifo&pw=1");
  fs::create_directories(dir.path() + "/user/demo");
  const std::string fifo = dir.path() + "/user/demo/userSel.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const StartFigures run = MeasureStart(dir.path(), login);
  EXPECT_EQ(run.status, 0);
  EXPECT_GE(run.toMainWindow.count(), 0) << "no main window";
  const std::string log = plat::ReadWholeFile(dir.path() + "/system/error/formula.txt").value_or("");
  EXPECT_NE(log.find("文件未读取 " + fifo + ": not a regular file (a FIFO)"), std::string::npos) << log.substr(0, 4000);
}
