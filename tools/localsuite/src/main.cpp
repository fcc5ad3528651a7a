// suite-local: the terminal on this machine's own servers, for a trader to
// work with. Starts mosquitto, suitesrv (every service on a free loopback
// port, the sample week's quotes replayed in a loop) and simfront with the
// demo broker account; lays out a terminal installation that names them all;
// starts dedizirez and, once it closes (or on Ctrl-C), stops the servers.
//
//   suite-local [--folder DIR] [--quote-rate N] [--clock "YYYY-MM-DD HH:MM[:SS]"] [-- TERMINAL-ARGS...]
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "localsuite/local_servers.h"
#include "localsuite/terminal_setup.h"
#include "platform/cli.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "platform/timezone.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_stop{0};

void OnStop(int signal) { g_stop = signal; }

// The demo user's password, made at the first start and kept (mode 0600) in `file`.
std::string DemoPassword(const fs::path& file) {
  if (const auto kept = plat::ReadWholeFile(file.string()); kept && !kept->empty()) {
    std::string password = *kept;
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    if (!password.empty()) return password;
  }
  static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::string password = "Dm-";
  for (int i = 0; i < 10; ++i) password += kChars[pick(device)];
  if (!plat::WriteFileAtomic(file.string(), password + "\n", 0600)) return {};
  ::chmod(file.c_str(), 0600);
  return password;
}

// A clock text "YYYY-MM-DD HH:MM[:SS]" of the process's (exchange) time zone
// as seconds since 1970; none when it is no such time.
std::optional<std::int64_t> ClockStart(const std::string& text) {
  static const std::regex kForm(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})(?::(\d{2}))?)");
  std::smatch m;
  if (!std::regex_match(text, m, kForm)) return std::nullopt;
  const auto part = [&m](int i) { return m[i].matched ? std::stoi(m[i].str()) : 0; };
  std::tm tm{};
  tm.tm_year = part(1) - 1900, tm.tm_mon = part(2) - 1, tm.tm_mday = part(3);
  tm.tm_hour = part(4), tm.tm_min = part(5), tm.tm_sec = part(6);
  tm.tm_isdst = -1;
  const std::tm asked = tm;
  const std::time_t t = std::mktime(&tm);
  // mktime moves an impossible time on (the 31st of April, 25:00): such a text is refused.
  if (t <= 0 || tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday ||
      tm.tm_hour != asked.tm_hour || tm.tm_min != asked.tm_min || tm.tm_sec != asked.tm_sec)
    return std::nullopt;
  return static_cast<std::int64_t>(t);
}

}  // namespace

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"Runs the terminal dedizirez on this machine's own servers: mosquitto, suitesrv (every\n"
               "service on a free loopback port, the sample week's quotes replayed in a loop) and simfront\n"
               "with the demo broker account. Lays out the terminal's installation in the folder with every\n"
               "setting naming those servers, prints the demo user and where its password is, starts the\n"
               "terminal, and stops the servers when it closes (Ctrl-C too).",
               "suite-local"};
  plat::SetUpCommandLine(app);
  const fs::path suite = plat::ProgramDir();
  std::string folder = (suite.parent_path() / "local").string();
  double rate = 300;
  std::vector<std::string> terminalArgs;
  app.add_option("--folder", folder,
                 "folder of the terminal's installation (terminal/) and the servers' data, kept between runs")
      ->capture_default_str()
      ->type_name("DIR");
  app.add_option("--quote-rate", rate, "quotes a second at most of the replay")
      ->check(plat::Number(1))
      ->capture_default_str()
      ->type_name("N");
  std::string clock;
  app.add_option("--clock", clock,
                 "the servers' clock at start (exchange time), running on from there: suitesrv's server time, by "
                 "which the terminal keeps its trading sessions, and simfront's trade times (default: this "
                 "machine's), e.g. to work a session outside trading hours")
      ->check([](const std::string& text) { return ClockStart(text) ? "" : "not YYYY-MM-DD HH:MM[:SS]: \"" + text + "\""; })
      ->type_name("\"YYYY-MM-DD HH:MM[:SS]\"");
  app.add_option("terminal-args", terminalArgs, "given to dedizirez after -dontupdate (after --)")
      ->type_name("-- ARGS");
  app.footer("Exit status: the terminal's own; 1 a server or the installation could not be set up; 2 misuse.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;

  const fs::path root = fs::absolute(folder), install = root / "terminal";
  std::error_code ec;
  fs::create_directories(root, ec);
  const fs::path passwordFile = root / "demo-password.txt";
  const std::string password = DemoPassword(passwordFile);
  if (password.empty()) {
    std::fprintf(stderr, "suite-local: cannot write %s\n", passwordFile.c_str());
    return 1;
  }
  std::string error;
  if (!localsuite::LayOutTerminal(suite, install, &error)) {
    std::fprintf(stderr, "suite-local: %s\n", error.c_str());
    return 1;
  }
  plat::InstallStopHandler(OnStop, false);
  try {
    localsuite::LocalServers servers({.built = suite,
                                      .dataDir = root / "serverdata",
                                      .user = "demo",
                                      .password = password,
                                      .quoteRate = rate,
                                      .requestLog = root / "suitesrv.jsonl",
                                      .ownProcessGroups = true,
                                      .clockStart = clock.empty() ? 0 : ClockStart(clock).value_or(0)});
    const localsuite::TerminalServers& s = servers.Servers();
    if (!localsuite::WriteTerminalSettings(install, s, &error)) {
      std::fprintf(stderr, "suite-local: %s\n", error.c_str());
      return 1;
    }
    std::printf("suite-local: suitesrv on 127.0.0.1: web %d, history and latest ticks %d, tick %d, static files %d, "
                 "user data %d, client address %d, product configuration %d, radar %d, editor %d (requests in %s)\n"
                 "suite-local: mosquitto on %s:%d; simfront on %s, broker %s, account %s (requests in %s)\n"
                 "suite-local: the terminal %s, its log %s\n"
                 "suite-local: log in as user demo, the password is in %s\n",
                 s.web, s.history, s.tick, s.staticFiles, s.userData, s.clientIp, s.productConfig, s.radar, s.editor,
                 servers.RequestLog().c_str(), s.mqttHost.c_str(), s.mqttPort, s.front.c_str(), s.broker.c_str(),
                 s.account.c_str(), servers.FrontRequestLog().c_str(), (install / "dedizirez").c_str(),
                 (install / "system/error/formula.txt").c_str(), passwordFile.c_str());
    std::fflush(stdout);
    std::vector<std::string> args{"-dontupdate"};
    args.insert(args.end(), terminalArgs.begin(), terminalArgs.end());
    // The terminal too leads a group of its own: a Ctrl-C at the console
    // reaches this program alone, which closes the terminal (as its close
    // button does: the pages saved, the log-out sent) and then stops the
    // servers, none of which the Ctrl-C reached.
    plat::ProcessOptions where;
    where.workingDir = install.string();
    where.ownProcessGroup = true;
    const plat::SpawnResult terminal = plat::StartProcess((install / "dedizirez").string(), args, where);
    if (!terminal.ok()) {
      std::fprintf(stderr, "suite-local: dedizirez did not start\n");
      return 1;
    }
    std::optional<int> status;
    std::optional<std::chrono::steady_clock::time_point> asked;
    while (!(status = plat::WaitProcess(terminal.pid, std::chrono::milliseconds(200)))) {
      if (g_stop.load() != 0 && !asked) {
        // Ctrl-C or SIGTERM: the terminal is asked to close, then the servers stop.
        std::printf("suite-local: %s: closing the terminal\n", plat::StopSignalName(g_stop.load()).c_str());
        std::fflush(stdout);
        ::kill(terminal.pid, SIGTERM);
        asked = std::chrono::steady_clock::now();
      } else if (asked && std::chrono::steady_clock::now() - *asked > std::chrono::seconds(20)) {
        status = plat::StopProcess(terminal.pid, std::chrono::milliseconds(0));
        break;
      }
    }
    std::printf("suite-local: the terminal ended (%d); stopping the servers\n", *status);
    std::fflush(stdout);
    return *status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "suite-local: %s\n", e.what());
    return 1;
  }
}
