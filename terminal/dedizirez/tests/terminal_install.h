// What the tests that run the real dedizirez as a child share: mosquitto,
// suitesrv (the login, the quote replay of the sample data, the user-data
// server the terminal's settings name) and simfront on
// free ports, and a throw-away installation of the built program whose
// gateway login file "Hq_Config.ini" names simfront's account 8001 and the
// quote broker. The suite user is "demo" with the password `secret`.
#pragma once

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

#include "localsuite/terminal_setup.h"
#include "quotefeed/mosquitto_broker.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace terminaltest {

// Writes a file readable by its owner only (a drive file, the login file).
inline std::string WritePrivate(const std::string& path, const std::string& text) {
  EXPECT_TRUE(plat::WriteFileAtomic(path, text));
  ::chmod(path.c_str(), 0600);
  return path;
}

class TerminalInstall {
 public:
  const std::string secret = "Road-pw7";

  // `heldPositions`: simfront's "positions" list of account 8001 (JSON), its
  // lots held before the terminal starts; `accountMembers`: more members of
  // that account (",\"fundPassword\":…"); `frontFiles`: more files of
  // simfront's data folder (its contract banks).
  explicit TerminalInstall(const std::string& heldPositions = "", const std::string& accountMembers = "",
                           const std::map<std::string, std::string>& frontFiles = {}) {
    namespace fs = std::filesystem;
    const fs::path built = suitetest::BuiltSuiteDir();
    std::error_code ec;
    // suitesrv's data: the sample data (its ticks are replayed) and the user.
    const std::string data = root.path() + "/serverdata";
    fs::copy(built / "serverdata", data, fs::copy_options::recursive, ec);
    fs::create_directories(data + "/cloud");
    WritePrivate(data + "/cloud/accounts.json", "{\"demo\":\"" + secret + "\"}");
    suitetest::SuiteServer::Options serverOptions;
    serverOptions.dataDir = data;
    // One listener for the history-data and the latest-tick server, as deployed.
    serverOptions.ownLatestPort = false;
    serverOptions.extraArgs = {"--mqtt-host", broker.host(), "--mqtt-port", std::to_string(broker.port()),
                               "--quote-speed", "0", "--quote-rate", "300", "--quote-loop"};
    server = std::make_unique<suitetest::SuiteServer>(serverOptions);
    suitetest::SimFront::Options frontOptions;
    frontOptions.mqttPort = broker.port();
    frontOptions.files["accounts.json"] =
        R"({"accounts":[{"broker":"9999","user":"8001","password":"pw8001","name":"路测","preBalance":1000000)" +
        (heldPositions.empty() ? std::string() : ",\"positions\":" + heldPositions) + accountMembers + "}]}";
    for (const auto& [name, text] : frontFiles) frontOptions.files[name] = text;
    front = std::make_unique<suitetest::SimFront>(frontOptions);

    install = root.path() + "/suite";
    // The installation and its settings as the local command and the demo lay them out: every
    // server the terminal asks is this test's (no request goes to a default port).
    std::string error;
    EXPECT_TRUE(localsuite::LayOutTerminal(built, install, &error)) << error;
    EXPECT_TRUE(localsuite::WriteTerminalSettings(install, Servers(), &error)) << error;
  }

  // The servers of this installation, as its settings name them.
  localsuite::TerminalServers Servers() const {
    localsuite::TerminalServers s;
    s.web = server->port("web"), s.history = server->port("history"), s.tick = server->port("tick");
    s.staticFiles = server->port("static"), s.userData = server->port("userdata");
    s.clientIp = server->port("clientip"), s.productConfig = server->port("productconfig");
    s.radar = server->port("radar");
    s.mqttHost = broker.host(), s.mqttPort = broker.port();
    s.front = front->front(), s.broker = "9999", s.account = "8001", s.accountPassword = "pw8001";
    return s;
  }

  // Rewrites the gateway login file to name the quote broker only: no real
  // account logs in at start (the history playback refuses while one is).
  void QuoteBrokerOnly() const {
    localsuite::TerminalServers s = Servers();
    s.front.clear();
    std::string error;
    EXPECT_TRUE(localsuite::WriteTerminalSettings(install, s, &error)) << error;
  }

  // The drive steps that log "demo" in and wait for the main window. On a
  // later start (`firstStart` false) the login window shows the account it
  // remembered and the disclaimer, once agreed, does not come again.
  std::string LoginSteps(bool firstStart = true) const {
    std::string steps = "password " + secret + "\nwait-window CQRXLoaderDlg 30000\n";
    if (firstStart) steps += "type account demo\n";
    steps += "type-password password\npress login\n";
    if (firstStart) steps += "wait-window CDlgDisclaimer 30000\npress agree\npress ok\n";
    return steps + "wait-window CDedizirezDlg 60000\n";
  }

  // In the automatic-trading set-up: 选择合约, `code` typed and taken from
  // the picker, 5 分钟 and fixed lots of `lots`; the drive steps.
  static std::string SetUpContractAndLotsSteps(const std::string& code, int lots) {
    return "press button8202\nwait-window CSelectContractDlg\ntype code " + code +
           "\nkey Down\nkey Down\npress ok\nwait-text edit8201 " + code +
           "\ntype edit8222 5\npress radio8208\ntype edit8206 " + std::to_string(lots) + "\n";
  }

  // Runs the terminal with a drive file of these steps (sent the signal
  // `stop` holds once it is set, when given).
  plat::ProgramRun Run(const std::string& name, const std::string& steps,
                       const std::atomic<int>* stop = nullptr) const {
    const std::string drive = WritePrivate(root.path() + "/" + name + ".drive", steps);
    return plat::RunProgramCaptured((install / "dedizirez").string(), {"-dontupdate", "--drive", drive}, stop);
  }

  // The terminal's log.
  std::string Log() const { return plat::ReadWholeFile(install / "system/error/formula.txt").value_or(""); }

  suitetest::TempDir root;
  mqtttest::MosquittoBroker broker;
  std::unique_ptr<suitetest::SuiteServer> server;
  std::unique_ptr<suitetest::SimFront> front;
  std::filesystem::path install;
};

// Ends the program whose log `logFile` holds `marker` (its lines begin with
// its process id). A program the terminal started and nothing can close would
// keep the terminal's output streams, and the test would wait for it.
inline void EndProgramOfLogLine(const std::string& logFile, const std::string& marker) {
  const std::string log = plat::ReadWholeFile(logFile).value_or("");
  const auto at = log.find(marker);
  if (at == std::string::npos) return;
  const auto start = log.rfind('\n', at);
  const long pid = std::atol(log.c_str() + (start == std::string::npos ? 0 : start + 1));
  if (pid > 1) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace terminaltest
