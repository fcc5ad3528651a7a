// suitesrv: the local stand-in for the suite's HTTP services and quote service.
// `suitesrv --help` lists the options.
//
// With --trade-mqtt-port the cloud trade responder answers the cloud
// gateways' commands on that MQTT broker (cloud_trade.h).
// With --mqtt-port the quote service replays the sample ticks of
// "<data>/md/ticks/" as quote texts on that MQTT broker (speed 1 real time,
// N times faster, 0 without pauses; --quote-loop starts again at the end,
// each pass a whole number of weeks on; --quote-pass N starts as pass N).
// Ports default to the suite's own numbers (web 80, history 9010, tick 9018,
// static files 1316; the latest-tick server shares the history-data server's
// port unless given its own); 0 leaves a server out. Each route answers only
// on the port of its server. The data folder defaults to
// "serverdata" in the installation folder; the request log to standard output.
// The servers' "today" (whose bars the history-data server sends in its
// replies) is the date of the exchange-time clock unless --today fixes it;
// --clock-start sets that clock at start (it runs on from there).
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/cli.h"
#include "platform/installdir.h"
#include "platform/timezone.h"
#include "cloud_trade.h"
#include "quote_feed.h"
#include "server.h"

int main(int argc, char** argv) {
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"The local stand-in for the suite's HTTP services (business web, history data, ticks,\n"
               "latest ticks, static files) and, with --mqtt-port, its quote service.",
               "suitesrv"};
  plat::SetUpCommandLine(app);
  suitesrv::Options options;
  options.dataDir = plat::ProgramDir() + "/serverdata";
  suitesrv::QuoteFeedOptions quotes;
  app.add_option("--host", options.host, "address the servers listen on")->type_name("HOST");
  for (const auto& [server, help] : {std::pair{suitesrv::kWeb, "business web server"},
                                     {suitesrv::kHistory, "history-data server"},
                                     {suitesrv::kTick, "tick server"},
                                     {suitesrv::kLatest, "latest-tick server (default: the history-data port)"},
                                     {suitesrv::kStatic, "static file server"},
                                     {suitesrv::kUserData, "user-data server (default: left out)"},
                                     {suitesrv::kClientIp, "client-address service (default: left out)"},
                                     {suitesrv::kLoginStatus, "login-status and login-count services (the suite's 1315; default: left out)"},
                                     {suitesrv::kProductConfig, "per-user product configuration server (the suite's 2000; default: left out)"},
                                     {suitesrv::kRadar, "market-radar server (the suite's 9015; default: left out)"},
                                     {suitesrv::kEditor, "the strategy editor's code-library server (the suite's 1450; default: left out)"},
                                     {suitesrv::kHelp, "the editor's function help pages (the suite's 2100; default: left out)"},
                                     {suitesrv::kTutorial, "the editor's tutorial pages (the suite's 2200; default: left out)"}}) {
    auto* option = app.add_option(std::string("--") + server + "-port", options.ports[server],
                                  std::string("port of the ") + help + "; 0 leaves it out")
                       ->check(plat::WholeNumber(0, 65535))
                       ->type_name("PORT");
    if (options.ports[server] == suitesrv::kSameAsHistory) option->default_str("");
  }
  app.add_option("--data", options.dataDir, "data folder served")->type_name("DIR");
  app.add_option("--log", options.logFile, "request log, one JSON line per request (default: standard output)")
      ->type_name("FILE");
  app.add_option("--ready", options.readyFile, "file written with the ports once every server listens")
      ->type_name("FILE");
  app.add_option("--capture", options.captureDir, "folder that keeps each POST's raw body")->type_name("DIR");
  app.add_flag("--deflate", options.deflate, "send static and data replies zlib-compressed");
  app.add_option("--workers", options.workers, "requests served at once on each port")
      ->check(plat::WholeNumber(1, 4096))
      ->type_name("N");
  app.add_option("--read-timeout", options.readTimeoutSeconds, "seconds a worker waits for a client's next bytes")
      ->check(plat::WholeNumber(1, 3600))
      ->type_name("S");
  app.add_option("--today", options.today, "the servers' date (default: the exchange-time clock's)")
      ->check([](const std::string& v) {
        return v.size() == 8 && v.find_first_not_of("0123456789") == std::string::npos ? ""
                                                                                          : "not YYYYMMDD: \"" + v + "\"";
      })
      ->type_name("YYYYMMDD");
  app.add_option("--clock-start", options.clockStart,
                 "the servers' clock at start, seconds since 1970, running on from there (default: the machine's)")
      ->check(plat::WholeNumber(1, 4102444800))
      ->type_name("SECONDS");
  app.add_option("--mqtt-host", quotes.brokerHost, "MQTT broker of the quote service")->type_name("HOST");
  app.add_option("--mqtt-port", quotes.brokerPort, "MQTT broker port; the quote service runs when it is given")
      ->check(plat::WholeNumber(0, 65535))
      ->type_name("PORT");
  app.add_option("--quote-speed", quotes.speed, "1 real time, N times faster, 0 without pauses")
      ->check(plat::Number(0))
      ->type_name("S");
  app.add_option("--quote-rate", quotes.rate, "quotes per second at most (0: no limit)")
      ->check(plat::Number(0))
      ->type_name("N");
  app.add_flag("--quote-loop", quotes.loop,
               "start the ticks again at the end, their times a whole number of weeks on, every other pass's "
               "prices mirrored so each pass starts where the one before ended");
  app.add_option("--quote-pass", quotes.firstPass,
                 "the replay starts as the loop's pass N would: the ticks' times that many loop shifts on "
                 "(1: the live quotes follow the history the sample week's files hold, from its last price)")
      ->check(plat::WholeNumber(0, 1000))
      ->type_name("N");
  suitesrv::CloudTradeOptions cloud;
  app.add_option("--trade-mqtt-port", cloud.brokerPort,
                 "MQTT broker port of the cloud trade responder (on --mqtt-host); it runs when given")
      ->check(plat::WholeNumber(0, 65535))
      ->type_name("PORT");
  app.add_option_function<std::vector<std::string>>(
         "--trade-topic",
         [&cloud](const std::vector<std::string>& topics) {
           cloud.topics.insert(cloud.topics.end(), topics.begin(), topics.end());
         },
         "a further command topic of the cloud trade responder (a MOM server address); repeatable")
      ->type_name("TOPIC");
  app.footer("At start each server's address is printed on standard error as\n"
             "\"listening on HOST:PORT (server)\"; SIGTERM or SIGINT stops them.\n\n"
             "Exit status: 0 stopped by a signal; 1 a port could not be listened on (the reason is\n"
             "printed); 2 misuse.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;

  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (!options.captureDir.empty()) std::filesystem::create_directories(options.captureDir, ec);

  // SIGTERM and SIGINT are taken by one waiting thread (every other thread
  // inherits the blocked mask), which stops the listeners.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  cloud.brokerHost = quotes.brokerHost;
  suitesrv::Server server(options);
  suitesrv::CloudTradeResponder cloudTrade(server, cloud);
  cloudTrade.AddControlRoutes(server);
  cloudTrade.Start();
  quotes.ticksDir = options.dataDir + "/md/ticks";
  suitesrv::QuoteFeed quoteFeed(quotes);
  quoteFeed.AddControlRoutes(server);
  server.SetLiveQuotes([&quoteFeed](const std::string& code) { return quoteFeed.Latest(code); });
  quoteFeed.Start();
  std::atomic<bool> signalled{false};
  std::thread stopper([&server, &signalled, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    signalled = true;
    server.Stop();
  });
  const bool ok = server.Run();
  // Wake the waiting thread when the server ended on its own.
  if (!signalled) ::kill(::getpid(), SIGTERM);
  stopper.join();
  quoteFeed.Stop();
  cloudTrade.Stop();
  return ok ? 0 : 1;
}
