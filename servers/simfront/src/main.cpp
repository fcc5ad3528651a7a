// simfront: the simulated broker front behind our CTP-shaped trading library.
//
//   simfront [--host H] [--port N] [--control N] [--sp-port N] [--data DIR] [--log FILE]
//            [--md-port N] [--ready FILE] [--scenario SPEC]... [--trading-day YYYYMMDD] [--clock-start SECONDS]
//            [--login-lock SECONDS] [--mqtt-host H] [--mqtt-port N]
//
// data.h describes the data folder and the scenarios, engine.h the broker's
// behaviour, server.h the ports, the ready file and the request log;
// README.md the wire protocols and the control commands. --mqtt-port: quotes
// come from that broker (quote_feed.h). --login-lock: how long five failed
// logins in a row lock an account (default 60 s). Exit status: 0 stopped by
// SIGTERM/SIGINT, 1 the data folder is missing or cannot be read (its path on
// standard error) or a port cannot be opened, 2 usage (a bad --scenario among
// them).
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "data.h"
#include "platform/cli.h"
#include "platform/installdir.h"
#include "platform/timezone.h"
#include "quote_feed.h"
#include "server.h"

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);

  CLI::App app{"Simulated broker front for the CTP-shaped trading library.", "simfront"};
  plat::SetUpCommandLine(app);
  simfront::ServerOptions options;
  std::string dataDir = plat::ProgramDir() + "/simfrontdata";
  std::vector<std::string> scenarios;
  std::string tradingDay, mqttHost = "127.0.0.1";
  int mqttPort = 0;
  int loginLockSeconds = simfront::Data{}.loginLockSeconds;
  app.add_option("--host", options.host, "address to listen on")->capture_default_str();
  app.add_option("--port", options.port, "front port, 0 picks a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--control", options.controlPort,
                 "port of the test-command listener on 127.0.0.1, 0 picks a free one (default: none)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--sp-port", options.spPort,
                 "port of the Sharp-Point-shaped side, 0 picks a free one (default: none)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--md-port", options.mdPort,
                 "port of the market-data front, 0 picks a free one (default: none)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--data", dataDir, "data folder (accounts, instruments, quotes, scenario)")
      ->capture_default_str();
  app.add_option("--log", options.logFile, "request log, one JSON line each (default: standard output)");
  app.add_option("--ready", options.readyFile, "file written once the ports listen");
  app.add_option("--scenario", scenarios, "scenario name or key=value, repeatable");
  app.add_option("--trading-day", tradingDay,
                 "trading day YYYYMMDD (default: today, or the next weekday that is no holiday of the data folder)")
      ->check([](const std::string& v) {
        return simfront::IsDateText(v) ? std::string() : "not a date YYYYMMDD: \"" + v + "\"";
      });
  app.add_option("--clock-start", options.clockStart,
                 "the broker's clock at start, seconds since 1970, running on from there: its trading day, trade "
                 "and order times (default: the machine's)")
      ->check(CLI::Range(std::int64_t{1}, std::int64_t{4102444800}))
      ->type_name("SECONDS");
  app.add_option("--login-lock", loginLockSeconds, "seconds five failed logins in a row lock an account")
      ->check(CLI::Range(1, 86400))
      ->capture_default_str();
  app.add_option("--mqtt-host", mqttHost, "MQTT broker of the quotes")->capture_default_str();
  app.add_option("--mqtt-port", mqttPort, "MQTT broker port (default: no quotes from MQTT)")
      ->check(CLI::Range(0, 65535));
  app.footer("Exit status: 0 stopped by SIGTERM/SIGINT; 1 the data folder is missing or cannot be read,\n"
             "or a port cannot be listened on; 2 misuse (a bad --scenario among them).");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;

  simfront::Data data;
  std::string error;
  options.dataDir = dataDir;
  if (!simfront::LoadDataFolder(dataDir, data, error)) {
    std::fprintf(stderr, "simfront: %s\n", error.c_str());
    return 1;
  }
  for (const auto& spec : scenarios)
    if (!simfront::ApplyScenarioSpec(data.scenario, spec, error)) {
      std::fprintf(stderr, "simfront: --scenario %s: %s\n", spec.c_str(), error.c_str());
      return 2;
    }
  if (!tradingDay.empty()) data.scenario.tradingDay = tradingDay;
  data.loginLockSeconds = loginLockSeconds;
  std::vector<std::string> codes;
  for (const auto& in : data.instruments) codes.push_back(in.code);

  // SIGTERM and SIGINT go to one waiting thread; every other thread inherits
  // the blocked mask.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  simfront::Server server(options, std::move(data));
  if (!server.Start(error)) {
    std::fprintf(stderr, "simfront: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "simfront: listening on %s:%d (front)\n", options.host.c_str(), server.port());
  if (options.controlPort >= 0)
    std::fprintf(stderr, "simfront: listening on 127.0.0.1:%d (control)\n", server.controlPort());
  if (options.spPort >= 0)
    std::fprintf(stderr, "simfront: listening on %s:%d (Sharp Point side)\n", options.host.c_str(), server.spPort());
  if (options.mdPort >= 0)
    std::fprintf(stderr, "simfront: listening on %s:%d (market data)\n", options.host.c_str(), server.mdPort());

  simfront::QuoteFeed quotes(mqttHost, mqttPort, codes,
                             [&server](const std::string& code, const simfront::Quote& q) {
                               server.PostQuote(code, q);
                             });
  if (mqttPort > 0 && !quotes.Start(error)) {
    std::fprintf(stderr, "simfront: %s\n", error.c_str());
    return 1;
  }

  std::thread stopper([&server, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (signal != 0) server.Stop();
  });
  server.Run();
  quotes.Stop();
  // Wake the waiting thread if the loop ended on its own.
  ::kill(::getpid(), SIGTERM);
  stopper.join();
  return 0;
}
