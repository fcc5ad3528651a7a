// The local servers (see local_servers.h).
#include "localsuite/local_servers.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/http.h"
#include "quotefeed/mosquitto_broker.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace localsuite {
namespace {

// A free loopback port, or an exception.
int FreePort() {
  const int port = plat::FreeLoopbackPort();
  if (port <= 0) throw std::runtime_error("no free loopback port");
  return port;
}

// The last trading day of the sample data (md/tradedates.txt): the history
// server's "today", whose bars its replies carry. The replay starts a week on
// from the sample's ticks, so the live quotes follow that history.
std::string LastSampleDay(const fs::path& dataDir) {
  const std::string dates = plat::ReadWholeFile((dataDir / "md/tradedates.txt").string()).value_or("");
  std::string last;
  std::istringstream words(dates);
  for (std::string day; words >> day;)
    if (day.size() == 8 && day.find_first_not_of("0123456789") == std::string::npos) last = day;
  if (last.empty()) throw std::runtime_error("no trade dates in " + (dataDir / "md/tradedates.txt").string());
  return last;
}

}  // namespace

LocalServers::LocalServers(Options options) : m_options(std::move(options)), m_front(m_options.built.string()) {
  std::error_code ec;
  if (m_options.requestLog.empty()) m_options.requestLog = m_options.dataDir.parent_path() / "suitesrv.jsonl";
  fs::create_directories(m_options.dataDir / "cloud", ec);
  fs::copy(m_options.built / "serverdata", m_options.dataDir,
           fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  if (ec) throw std::runtime_error("cannot lay out suitesrv's data in " + m_options.dataDir.string() + ": " + ec.message());
  Json::Value accounts(Json::objectValue);
  accounts[m_options.user] = m_options.password;
  if (!plat::WriteFileAtomic((m_options.dataDir / "cloud/accounts.json").string(), accounts.toStyledString(), 0600))
    throw std::runtime_error("cannot write the suite user's account");

  m_broker = std::make_unique<mqtttest::MosquittoBroker>(
      mqtttest::MosquittoBroker::Options{.ownProcessGroup = m_options.ownProcessGroups});
  TerminalServers& s = m_servers;
  s.mqttHost = m_broker->host();
  s.mqttPort = m_broker->port();
  s.web = FreePort(), s.history = FreePort(), s.tick = FreePort(), s.staticFiles = FreePort();
  s.userData = FreePort(), s.clientIp = FreePort(), s.productConfig = FreePort(), s.radar = FreePort();
  s.editor = FreePort();
  const fs::path ready = m_options.requestLog.string() + ".ready";
  fs::remove(ready, ec);
  char rate[32];
  std::snprintf(rate, sizeof rate, "%g", m_options.quoteRate);
  plat::ProcessOptions how;
  how.ownProcessGroup = m_options.ownProcessGroups;
  std::vector<std::string> args{
      "--web-port", std::to_string(s.web), "--history-port", std::to_string(s.history), "--tick-port",
      std::to_string(s.tick), "--static-port", std::to_string(s.staticFiles), "--userdata-port",
      std::to_string(s.userData), "--clientip-port", std::to_string(s.clientIp), "--productconfig-port",
      std::to_string(s.productConfig), "--radar-port", std::to_string(s.radar), "--editor-port", std::to_string(s.editor), "--data", m_options.dataDir.string(),
      "--log", m_options.requestLog.string(), "--ready", ready.string(), "--mqtt-host", s.mqttHost, "--mqtt-port",
      std::to_string(s.mqttPort), "--quote-speed", "0", "--quote-rate", rate, "--quote-loop", "--quote-pass", "1",
      "--today", LastSampleDay(m_options.dataDir)};
  if (m_options.clockStart != 0) args.insert(args.end(), {"--clock-start", std::to_string(m_options.clockStart)});
  const plat::SpawnResult started = plat::StartProcess((m_options.built / "suitesrv").string(), args, how);
  if (!started.ok()) throw std::runtime_error("suitesrv did not start");
  m_suitesrv = started.pid;
  bool up = false;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !up && plat::ProcessAlive(m_suitesrv) && std::chrono::steady_clock::now() < until;) {
    up = fs::exists(ready);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!up) {
    plat::StopProcess(m_suitesrv);
    m_suitesrv = -1;
    throw std::runtime_error("suitesrv did not get ready (see its messages above)");
  }
  m_front.SetOwnProcessGroup(m_options.ownProcessGroups);
  m_front.SetClockStart(m_options.clockStart);
  for (const FrontAccount& account : m_options.moreAccounts) m_front.AddAccount(account);
  if (!m_front.Start(s.mqttHost, s.mqttPort)) {
    plat::StopProcess(m_suitesrv);
    m_suitesrv = -1;
    throw std::runtime_error("simfront did not start");
  }
  s.front = "tcp://127.0.0.1:" + std::to_string(m_front.Port());
  s.broker = kBroker;
  s.account = kAccount;
  s.accountPassword = kAccountPassword;
}

LocalServers::~LocalServers() {
  if (m_suitesrv > 0) plat::StopProcess(m_suitesrv);
}

bool LocalServers::HoldMarket() const {
  std::string answer;
  CHttpClient().Post("http://127.0.0.1:" + std::to_string(m_servers.web) + "/_suitesrv/quotes/stop", "", answer);
  return answer == "stopped";
}

}  // namespace localsuite
