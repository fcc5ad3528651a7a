// The message-centre road of the demo (see msgcentre_road.h).
#include "msgcentre_road.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "localsuite/local_servers.h"
#include "localsuite/terminal_setup.h"
#include "localsuite/wait.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "road_files.h"
#include "strategy_road.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotice = "今晚系统升级";
constexpr const char* kRecipient = "trader@example.com";
// The message centre's socket: the default brand's soft name (an installation
// without config/sysdata.json) and the domestic edition.
constexpr const char* kCentreTitle = "Quarrix量化信息中心-内盘";
constexpr const char* kCentreLog = "system/error/message.txt";

// Every file the sink wrote (session transcripts and messages).
std::string SinkFiles(const fs::path& folder) {
  std::string text;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename() != "port") text += plat::ReadWholeFile(e.path().string()).value_or("");
  return text;
}

}  // namespace

RoadOutcome RunMessageCentreRoad() {
  const fs::path built = plat::ProgramDir();
  const fs::path shot = built.parent_path() / "screenshots/demo/msgcentre_road.png";
  std::printf("message-centre road: notifyhub for user %s, a crash report and a server notice mailed to a local sink\n",
              kDemoUserId);
  TempRoot root("msgcentre");
  if (root.path().empty()) return Road_Failed("no temporary folder");
  // The program copied in (its folder is its installation), the libraries it loads beside it.
  const fs::path install = root.path() / "suite";
  std::error_code ec;
  fs::create_directories(install / "config", ec);
  fs::create_directories(install / "system/error", ec);
  fs::copy_file(built / "notifyhub", install / "notifyhub", ec);
  if (ec) return Road_Failed("cannot copy notifyhub: " + ec.message());
  for (const auto& e : fs::directory_iterator(built, ec))
    if (e.path().filename().string().find(".so") != std::string::npos)
      fs::create_symlink(e.path(), install / e.path().filename(), ec);
  // The business server's notice of the user, unread.
  const fs::path dataDir = root.path() / "serverdata";
  fs::create_directories(dataDir / "md/notice", ec);
  std::ofstream(dataDir / "md/notice" / (std::string(kDemoUserId) + ".json"))
      << R"({"ALLData": [{"title": ")" << kNotice
      << R"(", "status": "0", "id": 1, "createtime": "2025-03-07 20:00:00", "level": "2"}]})";
  const fs::path mails = root.path() / "mails";
  fs::create_directories(mails, ec);
  try {
    localsuite::LocalServers servers({.built = built,
                                      .dataDir = dataDir,
                                      .user = kDemoUserId,
                                      .password = Road_RunPassword("Mc-"),
                                      .quoteRate = 300,
                                      .requestLog = root.path() / "suitesrv.jsonl"});
    std::string error;
    if (!localsuite::WriteTerminalSettings(install, servers.Servers(), &error)) return Road_Failed(error);
    // The local mail server.
    const fs::path ready = mails / "port";
    const plat::SpawnResult sink =
        plat::StartProcess((built / "smtpsink").string(), {"--out", mails.string(), "--ready", ready.string()});
    if (!sink.ok()) return Road_Failed("smtpsink did not start");
    struct StopSink {
      pid_t pid;
      ~StopSink() { plat::StopProcess(pid); }
    } stopSink{sink.pid};
    if (!WaitFor([&] { return !plat::ReadWholeFile(ready.string()).value_or("").empty(); }, std::chrono::seconds(30)))
      return Road_Failed("smtpsink did not get ready");
    const std::string sinkPort = plat::ReadWholeFile(ready.string()).value_or("");
    std::printf("  smtpsink on 127.0.0.1:%s, suitesrv's business server on 127.0.0.1:%d\n", sinkPort.c_str(),
                servers.Servers().web);
    const std::string mailPassword = Road_RunPassword("Mc-");
    if (!WritePrivate(install / "config/MailAccount.json",
                      R"({"primary": {"host": "127.0.0.1", "port": )" + sinkPort +
                          R"(, "sender": "monitor@example.com"}, "login": "monitor", "password": ")" + mailPassword +
                          R"(", "displayName": "监控"})"))
      return Road_Failed("cannot write the mail account");
    fs::create_directories(install / "user" / kDemoUserId, ec);
    std::ofstream(install / "user" / kDemoUserId / "MsgCtrlNotifyList.json")
        << "{\"" << kDemoUserId << "\": \"" << kRecipient << "\"}";
    std::ofstream(install / "system/error/crash.txt") << kDemoUserId << ";\n";

    fs::create_directories(shot.parent_path(), ec);
    fs::remove(shot, ec);
    const std::string steps = std::string("wait-text list1001 ") + kNotice + " 60000\n"
                              "wait-window CMsgWindow 20000\n"
                              "screenshot " + shot.string() + " CNotifyhubDlg\n"
                              "pause 100\n";
    const fs::path drive = root.path() / "msgcentre.drive";
    if (!WritePrivate(drive, steps)) return Road_Failed("cannot write the drive file");
    std::printf("  notifyhub --dir %s --drive %s --notice-interval 1000\n", install.c_str(), drive.c_str());
    const plat::SpawnResult started = plat::StartProcess(
        (install / "notifyhub").string(),
        {"--dir", install.string(), "--drive", drive.string(), "--notice-interval", "1000"});
    if (!started.ok()) return Road_Failed("notifyhub did not start");
    const auto log = [&] { return plat::ReadWholeFile((install / kCentreLog).string()).value_or(""); };
    // The terminal names its user once the centre listens.
    const bool listening = WaitFor([&] { return log().find("接收终端的消息") != std::string::npos; },
                                   std::chrono::seconds(60));
    if (listening) plat::IpcSend(kCentreTitle, 0, kDemoUserId);
    const bool pictured = listening && WaitFor([&] { return log().find("drive: 4 pause") != std::string::npos; },
                                               std::chrono::seconds(120));
    // The notice's mail, and the crash report's (the crash watcher's first pass, 10 s after start).
    if (pictured) WaitFor([&] { return Road_Count(SinkFiles(mails), "C: DATA") >= 2; }, std::chrono::seconds(60));
    plat::IpcSend(kCentreTitle, 1, "");  // the close request
    std::optional<int> ended = plat::WaitProcess(started.pid, std::chrono::seconds(30));
    if (!ended) ended = plat::StopProcess(started.pid);
    const std::string received = SinkFiles(mails);
    const std::string text = log();
    const bool crashMail = text.find(std::string("strTitle=") + kDemoUserId + "账号异常退出消息") != std::string::npos;
    const bool noticeMail =
        text.find(std::string("strTitle=") + kDemoUserId + "通知事件 strContent=" + kNotice) != std::string::npos;
    const std::size_t mailCount = Road_Count(received, "C: DATA");
    std::printf("  mails the sink received: %zu (to %s: %zu); crash report sent: %s, notice sent: %s\n", mailCount,
                kRecipient, Road_Count(received, std::string("RCPT TO:<") + kRecipient + ">"), crashMail ? "yes" : "no",
                noticeMail ? "yes" : "no");
    if (!listening) return Road_Failed("notifyhub did not listen on its socket");
    if (!pictured) return Road_Failed("the notice was not listed and popped up (" + (install / kCentreLog).string() + ")");
    if (ended.value_or(-1) != 0) return Road_Failed("notifyhub ended with status " + std::to_string(ended.value_or(-1)));
    if (mailCount < 2 || !crashMail || !noticeMail) return Road_Failed("the sink did not receive both mails");
    if ((text + received).find(mailPassword) != std::string::npos) return Road_Failed("the mail password was written out");
    if (!fs::exists(shot)) return Road_Failed("no picture " + shot.string());
    std::printf("  picture: %s\n", shot.c_str());
    RoadOutcome outcome;
    outcome.ok = true;
    outcome.figures = std::to_string(mailCount) + " mails received by the local sink (the crash report of " +
                      kDemoUserId + " and the notice), notice " + kNotice + " listed and popped up, picture " +
                      shot.string();
    return outcome;
  } catch (const std::runtime_error& e) {
    return Road_Failed(e.what());
  }
}
