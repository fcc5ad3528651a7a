// suite-local: the terminal on this machine's own servers, for a trader to
// work with. Starts mosquitto, suitesrv (every service on a free loopback
// port, the sample week's quotes replayed in a loop) and simfront with the
// demo broker account; lays out a terminal installation that names them all;
// starts dedizirez and, once it closes (or on Ctrl-C), stops the servers.
//
//   suite-local [--folder DIR] [--quote-rate N] [-- TERMINAL-ARGS...]
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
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
                                      .requestLog = root / "suitesrv.jsonl"});
    const localsuite::TerminalServers& s = servers.Servers();
    if (!localsuite::WriteTerminalSettings(install, s, &error)) {
      std::fprintf(stderr, "suite-local: %s\n", error.c_str());
      return 1;
    }
    std::printf("suite-local: suitesrv on 127.0.0.1: web %d, history and latest ticks %d, tick %d, static files %d, "
                 "user data %d, client address %d, product configuration %d, radar %d (requests in %s)\n"
                 "suite-local: mosquitto on %s:%d; simfront on %s, broker %s, account %s (requests in %s)\n"
                 "suite-local: the terminal %s, its log %s\n"
                 "suite-local: log in as user demo, the password is in %s\n",
                 s.web, s.history, s.tick, s.staticFiles, s.userData, s.clientIp, s.productConfig, s.radar,
                 servers.RequestLog().c_str(), s.mqttHost.c_str(), s.mqttPort, s.front.c_str(), s.broker.c_str(),
                 s.account.c_str(), servers.FrontRequestLog().c_str(), (install / "dedizirez").c_str(),
                 (install / "system/error/formula.txt").c_str(), passwordFile.c_str());
    std::fflush(stdout);
    std::vector<std::string> args{"-dontupdate"};
    args.insert(args.end(), terminalArgs.begin(), terminalArgs.end());
    plat::ProcessOptions where;
    where.workingDir = install.string();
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
