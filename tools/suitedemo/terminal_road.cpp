// The terminal road (see terminal_road.h). The password of the demo user is
// made for this run, written only into the stand-in's accounts file and the
// drive file (both mode 0600), and never printed.
#include "terminal_road.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "demo_front.h"
#include "front_account.h"
#include "mqtttest/mosquitto_broker.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "strategy_road.h"
#include "wait.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WritePrivate(const fs::path& path, const std::string& text) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
  }
  ::chmod(path.c_str(), 0600);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// A password for this run: letters and digits with a few reserved characters.
std::string MakePassword() {
  static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::string password = "Dm-";
  for (int i = 0; i < 12; ++i) password += kChars[pick(device)];
  return password + "&=#";
}

// The first line of `text` holding `needle` ("" when none).
std::string FirstLineWith(const std::string& text, const std::string& needle) {
  // The drive's own step lines name the text: they do not count.
  auto at = text.find(needle);
  while (at != std::string::npos && text.rfind("drive: ", at) != std::string::npos &&
         text.rfind("drive: ", at) > text.rfind('\n', at))
    at = text.find(needle, at + needle.size());
  if (at == std::string::npos) return {};
  const auto begin = text.rfind('\n', at), end = text.find('\n', at);
  return text.substr(begin == std::string::npos ? 0 : begin + 1,
                     (end == std::string::npos ? text.size() : end) - (begin == std::string::npos ? 0 : begin + 1));
}

int CountOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + needle.size())) ++n;
  return n;
}

// Each line of `text` with four blanks before it.
std::string Indented(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out += "    " + line + "\n";
  return out;
}

// A temporary folder of our own, removed when the road ends.
class TempRoot {
 public:
  TempRoot() {
    std::string pattern = (fs::temp_directory_path() / "suitedemo-terminal-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TempRoot() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

}  // namespace

bool RunTerminalRoad() {
  const fs::path suite = plat::ProgramDir();
  std::printf("terminal road: dedizirez against suitesrv and mosquitto, driven through its login as %s\n",
              kDemoUserId);
  TempRoot root;
  if (root.path().empty()) {
    std::printf("  no temporary folder\n");
    return false;
  }
  std::error_code ec;
  // The stand-in's data: the sample data and the demo user's account.
  const fs::path data = root.path() / "serverdata";
  fs::copy(suite / "serverdata", data, fs::copy_options::recursive, ec);
  fs::create_directories(data / "cloud", ec);
  const std::string password = MakePassword();
  if (!WritePrivate(data / "cloud/accounts.json", std::string("{\"") + kDemoUserId + "\":\"" + password + "\"}")) {
    std::printf("  cannot write the accounts file\n");
    return false;
  }
  // A throw-away installation of the terminal.
  const fs::path install = root.path() / "suite";
  fs::create_directories(install, ec);
  for (const char* file : {"dedizirez", "thosttraderapi_se.so", "quotefeed.so", "spapidllm32.so"})
    if (fs::exists(suite / file)) fs::copy_file(suite / file, install / file, ec);
  for (const char* folder : {"config", "res", "resource"})
    if (fs::exists(suite / folder)) fs::copy(suite / folder, install / folder, fs::copy_options::recursive, ec);
  // The demo user's strategies and the model row the trading road left for
  // the real account (MaCross on rb2505), and the formula catalogue and
  // standard modules (shared, not copied: the terminal only reads them).
  const fs::path user = fs::path("system/user") / kDemoUserId;
  fs::create_directories(install / "system/formula", ec);
  fs::create_directories(install / "system/user", ec);
  // The fills of earlier runs stay behind: the road waits for the model's own.
  if (fs::exists(suite / user)) fs::copy(suite / user, install / user, fs::copy_options::recursive, ec);
  fs::remove_all(install / user / "policyTrade", ec);
  // The demo user's page "螺纹", shown and current: one rb2505 chart at one
  // minute with K线, MA and Vol (the page store's file format).
  const fs::path pages = install / "user" / kDemoUserId / "workSpace";
  fs::create_directories(pages, ec);
  if (!WritePrivate(pages / "螺纹.json",
                    R"({"version_number": 1, "space_name": "螺纹", "arryLinePoint": [], "arryRectLine": [)"
                    R"({"rectLine": [-1, -1, -1, -1, 1, {"cycleValue": 1, "cycleUnit": 60, "graphType": 0,)"
                    R"( "showQuotation": false, "LinkWnd": false, "chief": {"contractCode": "rb2505", "idctrArry": [)"
                    R"({"chName": "K线", "name": "K线", "numShowRect": 0},)"
                    R"( {"chName": "MA 移动平均线组合", "name": "MAGroup", "numShowRect": 0},)"
                    R"( {"chName": "Vol 成交量", "name": "Vol", "numShowRect": 1}]}}]}]})") ||
      !WritePrivate(pages / "workSpaceList.jn",
                    R"({"all_workSpace": ["螺纹"], "show_workSpace": ["螺纹"], "showingSpace": "螺纹"})")) {
    std::printf("  cannot write the page 螺纹\n");
    return false;
  }
  for (const char* folder : {"lib", "sample"})
    fs::copy(suite / "system/formula" / folder, install / "system/formula" / folder, fs::copy_options::recursive, ec);
  fs::create_directory_symlink(suite / "system/formula/include", install / "system/formula/include", ec);
  // The standard modules as links one by one in a folder of the installation's
  // own: the terminal writes the modules' property files beside them, which
  // must not land in the built suite.
  fs::create_directories(install / "system/formula/standard", ec);
  for (const auto& entry : fs::directory_iterator(suite / "system/formula/standard", ec))
    if (entry.path().extension() == ".so")
      fs::create_symlink(entry.path(), install / "system/formula/standard" / entry.path().filename(), ec);

  try {
    mqtttest::MosquittoBroker broker;
    const int web = plat::FreeLoopbackPort(), history = plat::FreeLoopbackPort();
    const int tick = plat::FreeLoopbackPort(), staticFiles = plat::FreeLoopbackPort();
    const fs::path requestLog = root.path() / "suitesrv.jsonl";
    const fs::path ready = root.path() / "suitesrv.ready";
    const auto server = plat::StartProcess(
        (suite / "suitesrv").string(),
        {"--web-port", std::to_string(web), "--history-port", std::to_string(history), "--tick-port",
         std::to_string(tick), "--static-port", std::to_string(staticFiles), "--data", data.string(), "--log",
         requestLog.string(), "--ready", ready.string(), "--mqtt-host", broker.host(), "--mqtt-port",
         std::to_string(broker.port()), "--quote-speed", "0", "--quote-rate", "300", "--quote-loop"});
    if (!server.ok() || !WaitFor([&] { return fs::exists(ready); }, std::chrono::seconds(30))) {
      std::printf("  suitesrv did not start\n");
      if (server.ok()) plat::StopProcess(server.pid);
      return false;
    }
    std::printf("  suitesrv: web %d, history %d, tick %d, static %d; mosquitto on %s:%d\n", web, history, tick,
                staticFiles, broker.host().c_str(), broker.port());
    // The installation's settings (the quote adapter's switch among them) and
    // the business web server.
    std::ofstream(install / "config/config.ini", std::ios::app) << "\n[BusinessServer]\nIP=127.0.0.1\nPort=" << web << "\n";
    // The broker front; the gateway login file beside the program names it
    // for the real account and the demo's broker for the quote adapter.
    DemoFront front;
    if (!front.Start(broker.host(), broker.port())) {
      plat::StopProcess(server.pid);
      return false;
    }
    if (!WritePrivate(install / "Hq_Config.ini",
                      std::string("[CTP TRADE]\nUser=") + kAccount + "\nPassword=" + kAccountPassword +
                          "\nIP=tcp://127.0.0.1:" + std::to_string(front.Port()) + "\nPort=" + kBroker +
                          "\n\n[HQ MQTT]\nIP=" + broker.host() + "\nPort=" + std::to_string(broker.port()) + "\n")) {
      std::printf("  cannot write the gateway login file\n");
      plat::StopProcess(server.pid);
      return false;
    }
    std::printf("  simfront on 127.0.0.1:%d (broker %s, account %s), named by Hq_Config.ini with the quote broker\n",
                front.Port(), kBroker, kAccount);

    // The picture goes to build/screenshots/demo/.
    const fs::path shots = suite.parent_path() / "screenshots/demo";
    fs::create_directories(shots, ec);
    const fs::path shot = shots / "terminal.png";
    fs::remove(shot, ec);
    const bool desktop = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    std::string steps = "password " + password +
                        "\n"
                        "wait-window CQRXLoaderDlg 30000\n"
                        "type account " + std::string(kDemoUserId) +
                        "\n"
                        "type-password password\n"
                        "press login\n"
                        "wait-window CDlgDisclaimer 30000\n"
                        "press agree\n"
                        "press ok\n"
                        "wait-window CDedizirezDlg 120000\n"
                        "wait-log 首个行情 60000\n"
                        "wait-quotes StockGraph 20 60000\n"
                        "wait-fill MaCross 30000\n"
                        "screenshot " + shot.string() + " CDedizirezDlg\n";
    // On a desktop the terminal stays open for the user, who closes it.
    if (!desktop) steps += "close CDedizirezDlg\n";
    const fs::path drive = root.path() / "terminal.drive";
    if (!WritePrivate(drive, steps)) {
      std::printf("  cannot write the drive file\n");
      plat::StopProcess(server.pid);
      return false;
    }
    std::printf("  dedizirez -dontupdate --drive %s (%s)\n", drive.string().c_str(),
                desktop ? "on the desktop: close the terminal to end the demo" : "off screen");
    const plat::ProgramRun run = plat::RunProgramCaptured((install / "dedizirez").string(),
                                                          {"-dontupdate", "--drive", drive.string()});
    plat::StopProcess(server.pid);

    const std::string log = ReadAll(install / "system/error/formula.txt");
    const bool loggedIn = log.find("登陆返回信息'True'") != std::string::npos &&
                          ReadAll(install / "system/error/qrx_main.log").find("Loader UI Destory") != std::string::npos;
    std::printf("  login of %s: %s\n", kDemoUserId, loggedIn ? "accepted by the login page" : "MISSING");
    const bool pictured = fs::exists(shot) && fs::file_size(shot, ec) > 0;
    std::printf("  picture: %s%s\n", shot.string().c_str(), pictured ? "" : " MISSING");
    int logouts = 0;
    for (std::istringstream lines(ReadAll(requestLog)); !lines.eof();) {
      std::string line;
      std::getline(lines, line);
      if (line.find("/Login/reclogininfoB.ashx") != std::string::npos &&
          line.find(std::string(kDemoUserId) + "|-1|") != std::string::npos)
        ++logouts;
    }
    std::printf("  log-out reports suitesrv received: %d\n", logouts);
    const std::string quoteLine = FirstLineWith(log, "首个行情");
    // The page the terminal showed: its chart took rb2505's quotes, and the
    // page was saved again at the close.
    const bool pageShown = quoteLine.find("rb2505") != std::string::npos &&
                           ReadAll(pages / "螺纹.json").find("rb2505") != std::string::npos;
    std::printf("  page: %s\n", pageShown ? "螺纹, its rb2505 chart at one minute, saved at the close" : "螺纹 NOT SHOWN");
    std::printf("  quotes on the chart: %s\n", quoteLine.empty() ? "NONE" : quoteLine.c_str());
    const std::string fronts = ReadAll(front.RequestLog());
    const int orders = CountOf(fronts, "ReqOrderInsert");
    // The real account logs in from the gateway login file; its saved model
    // is reloaded paused (the trader checks its settings before it trades).
    const bool realLogin = log.find("实盘账户" + std::string(kAccount) + "按登录文件登录") != std::string::npos &&
                           log.find("<CDedizirezDlg::OnHandleLoginOut>:实盘退出处理") != std::string::npos;
    std::printf("  real account %s at simfront: %s\n", kAccount, realLogin ? "logged in from Hq_Config.ini" : "NOT LOGGED IN");
    const bool reloaded = log.find("MaCross策略设置参数 合约=rb2505") != std::string::npos;
    std::printf("  model MaCross on rb2505 of the last run: %s\n", reloaded ? "reloaded for the real account" : "NOT RELOADED");
    std::printf("  simfront: %d order(s) of the model received\n", orders);
    int fills = 0;
    for (const auto& entry : fs::directory_iterator(install / user / "policyTrade", ec))
      if (entry.path().filename().string().rfind("MaCross_", 0) == 0) {
        const std::string lines = ReadAll(entry.path());
        fills += CountOf(lines, "\n");
        std::printf("  fills booked to %s:\n%s", entry.path().stem().string().c_str(), Indented(lines).c_str());
      }
    std::printf("  fills of the model: %d\n", fills);
    const fs::path markers = install / "system/user" / kDemoUserId;
    const bool markersGone = loggedIn && !fs::exists(markers / "login_stat.mark") && !fs::exists(markers / "pid.txt");
    std::printf("  login markers: %s\n", markersGone ? "gone after the close" : "STILL THERE");
    // simfront's own account of the demo broker account after the close.
    TradeAccountInfo account;
    const bool accounted = AskFrontAccount(front.Port(), account);
    if (accounted) PrintFrontAccount(account);
    const bool ok = run.status == 0 && loggedIn && pictured && logouts >= 1 && markersGone && !quoteLine.empty() &&
                    pageShown && realLogin && reloaded && accounted;
    if (run.status != 0) std::printf("  dedizirez ended with %d: %s\n", run.status, run.err.c_str());
    return ok;
  } catch (const std::exception& e) {
    std::printf("  %s\n", e.what());
    return false;
  }
}
