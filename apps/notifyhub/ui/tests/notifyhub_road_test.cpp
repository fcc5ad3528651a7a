// NotifyhubRoad: the real message centre as a child, off screen, in a
// throw-away installation with a mail account on a local smtpsink and the
// business server a suitesrv on free ports, driven by a drive file: the
// terminal's user notice on the socket, a crash hand-off mailed, a notice the
// server holds for the user listed, popped up and mailed, a row another
// program adds listed; the close request ends it with status 0.
// Screenshot build/screenshots/notifyhub/notifyhub_road.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "localsuite/terminal_setup.h"
#include "notifystore/msgdb.h"
#include "platform/fileio.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "testing/built_libraries.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Read(const fs::path& file) { return plat::ReadWholeFile(file.string()).value_or(""); }

// Every file the sink wrote (transcripts and messages).
std::string Mails(const fs::path& folder) {
  std::string text;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename() != "port") text += Read(e.path());
  return text;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

TEST(NotifyhubRoad, CrashNoticeAndNewRowsAreMailedListedAndPoppedUp) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  suitetest::TempInstallDir install;  // also the installation this process writes its row into
  suitetest::TempDir root;
  suitetest::PrivateRuntimeDir runtime(root.path());
  // The program copied in (its folder is its installation), the libraries it loads beside it.
  fs::copy_file(suitetest::BuiltSuiteDir() + "/notifyhub", install / "notifyhub");
  suitetest::LinkBuiltLibraries(install.path());

  // The business server: one unread notice of level 2 for user q1.
  suitetest::SuiteServer server;
  fs::create_directories(fs::path(server.dataDir()) / "md/notice");
  std::ofstream(fs::path(server.dataDir()) / "md/notice/q1.json")
      << R"({"ALLData": [{"title": "今晚系统升级", "status": "0", "id": 31, "createtime": "2026-12-30 20:00:00",)"
         R"( "level": "2"}]})";
  localsuite::TerminalServers servers;
  servers.web = server.port("web");
  servers.history = server.port("history");
  servers.tick = server.port("tick");
  servers.staticFiles = server.port("static");
  servers.userData = server.port("userdata");
  servers.clientIp = server.port("clientip");
  servers.mqttPort = 1;
  std::string error;
  ASSERT_TRUE(localsuite::WriteTerminalSettings(install.path(), servers, &error)) << error;

  // The mail account on the sink, the user's recipients, a crash hand-off of the user.
  suitetest::TempDir sink;
  const pid_t sinkPid = suitetest::StartUntilReady(suitetest::BuiltProgram("smtpsink"),
                                                   {"--out", sink.path(), "--ready", sink.path() + "/port"},
                                                   sink.path() + "/port");
  ASSERT_GT(sinkPid, 0);
  struct Stop {
    pid_t pid;
    ~Stop() {
      if (pid > 0) plat::StopProcess(pid);
    }
  } stopSink{sinkPid};
  const std::string sinkPort = Read(fs::path(sink.path()) / "port");
  install.write("config/MailAccount.json",
                R"({"primary": {"host": "127.0.0.1", "port": )" + sinkPort +
                    R"(, "sender": "monitor@example.com"}, "login": "monitor", "password": "road-secret-7",)"
                    R"( "displayName": "监控"})");
  fs::permissions(install / "config/MailAccount.json", fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  install.write("user/q1/MsgCtrlNotifyList.json", R"({"q1": "trader@example.com"})");
  install.write("system/error/crash.txt", "q1;\n");

  const fs::path go = fs::path(root.path()) / "go";
  const fs::path shot = fs::path(suitetest::BuiltSuiteDir()).parent_path() / "screenshots/notifyhub/notifyhub_road.png";
  fs::create_directories(shot.parent_path());
  fs::remove(shot);
  const fs::path drive = fs::path(root.path()) / "road.drive";
  // Limits with room for a loaded machine: each step goes on as soon as it is met.
  std::ofstream(drive) << "wait-text list1001 今晚系统升级 60000\n"
                          "wait-window CMsgWindow 20000\n"
                          "wait-file " + go.string() + " 60000\n"
                          "wait-text list1001 另一程序的消息 20000\n"
                          "screenshot " + shot.string() + " CNotifyhubDlg\n"
                          "pause 100\n";
  fs::permissions(drive, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

  const plat::SpawnResult started = plat::StartProcess(
      (install / "notifyhub"), {"--dir", install.path(), "--drive", drive.string(), "--notice-interval", "1000"});
  ASSERT_TRUE(started.ok());
  Stop stopCentre{started.pid};  // a step that failed leaves no program behind
  const fs::path log = install / "system/error/message.txt";
  // The terminal names its user on the socket once the centre listens.
  const std::string title = "Quarrix量化信息中心-内盘";
  ASSERT_TRUE(suitetest::WaitUntil([&] { return fs::exists(plat::IpcSocketPath(runtime.path() + "/suite", title)); },
                                   60s))
      << Read(log);
  EXPECT_TRUE(plat::IpcSend(title, 0, "q1"));
  // Once the notice is listed and popped up, another program adds a row.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Read(log).find("wait-file") != std::string::npos; }, 120s))
      << Read(log);
  ASSERT_EQ(MsgDb_Open(""), 1);
  EXPECT_EQ(MsgDb_AddMessage("通知事件", "另一程序的消息", "2026-12-30 21:00:00", 1), 1);
  MsgDb_Close();
  std::ofstream(go) << "go";
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Read(log).find("drive: 6 pause") != std::string::npos; }, 60s))
      << Read(log);
  // Two mails reach the sink: the notice (the newest row of its pass) and the
  // crash report (the crash watcher's first pass, 10 s after start).
  EXPECT_TRUE(suitetest::WaitUntil([&] { return Count(Mails(sink.path()), "C: DATA") >= 2; }, 60s))
      << Mails(sink.path()) << Read(log);
  EXPECT_TRUE(plat::IpcSend(title, 1, ""));
  std::optional<int> ended = plat::WaitProcess(started.pid, 30s);
  if (!ended) ended = plat::StopProcess(started.pid);
  stopCentre.pid = -1;
  EXPECT_EQ(ended.value_or(-1), 0) << Read(log);
  const std::string mails = Mails(sink.path());
  EXPECT_EQ(Count(mails, "RCPT TO:<trader@example.com>"), Count(mails, "C: DATA"));
  const std::string text = Read(log);
  EXPECT_NE(text.find("strTitle=q1账号异常退出消息"), std::string::npos) << text;
  EXPECT_NE(text.find("strTitle=q1通知事件 strContent=今晚系统升级"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(install / "system/error/crash.txt"));
  EXPECT_EQ(Read(install / "system/error/crash.txt.bak"), "q1;\n");
  EXPECT_GE(server.countRequests("/Notice/GetNotice.ashx"), 1);
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_EQ((text + mails).find("road-secret-7"), std::string::npos) << "no password in the log or the mails";
}

}  // namespace
