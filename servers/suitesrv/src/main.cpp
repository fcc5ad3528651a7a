// suitesrv [--host H] [--web-port N] [--history-port N] [--tick-port N]
//          [--latest-port N] [--static-port N] [--data DIR] [--log FILE] [--ready FILE]
//          [--capture DIR] [--deflate] [--today YYYYMMDD]
//          [--mqtt-host H] [--mqtt-port N] [--quote-speed S] [--quote-loop]
//
// With --mqtt-port the quote service replays the sample ticks of
// "<data>/md/ticks/" as quote texts on that MQTT broker (speed 1 real time,
// N times faster, 0 without pauses; --quote-loop starts again at the end).
// Ports default to the suite's own numbers (web 80, history 9010, tick 9018,
// static files 1316; the latest-tick server shares the history-data server's
// port unless given its own); 0 leaves a server out. Each route answers only
// on the port of its server. The data folder defaults to
// "serverdata" in the installation folder; the request log to standard output.
// The servers' "today" (whose bars the history-data server sends in its
// replies) is the date of the exchange-time clock unless --today fixes it.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/installdir.h"
#include "platform/timezone.h"
#include "quote_feed.h"
#include "server.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: suitesrv [--host H] [--web-port N] [--history-port N] [--tick-port N]\n"
               "                [--latest-port N] [--static-port N] [--data DIR] [--log FILE]\n"
               "                [--ready FILE]\n"
               "                [--capture DIR] [--deflate] [--today YYYYMMDD]\n"
               "                [--mqtt-host H] [--mqtt-port N] [--quote-speed S] [--quote-loop]\n");
  return 2;
}

bool ParsePort(const char* text, int& port) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  suitesrv::Options options;
  options.dataDir = plat::ProgramDir() + "/serverdata";
  suitesrv::QuoteFeedOptions quotes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--deflate") {
      options.deflate = true;
      continue;
    }
    if (arg == "--quote-loop") {
      quotes.loop = true;
      continue;
    }
    if (!(v = value())) return Usage();
    if (arg == "--mqtt-host") {
      quotes.brokerHost = v;
    } else if (arg == "--mqtt-port") {
      if (!ParsePort(v, quotes.brokerPort)) return Usage();
    } else if (arg == "--quote-speed") {
      char* end = nullptr;
      quotes.speed = std::strtod(v, &end);
      if (!end || *end) return Usage();
    } else if (arg == "--host") {
      options.host = v;
    } else if (arg.size() > 7 && arg.compare(arg.size() - 5, 5, "-port") == 0 &&
               arg.compare(0, 2, "--") == 0) {
      const std::string service = arg.substr(2, arg.size() - 7);
      if (!options.ports.count(service) || !ParsePort(v, options.ports[service])) return Usage();
    } else if (arg == "--data") {
      options.dataDir = v;
    } else if (arg == "--log") {
      options.logFile = v;
    } else if (arg == "--ready") {
      options.readyFile = v;
    } else if (arg == "--capture") {
      options.captureDir = v;
    } else if (arg == "--today") {
      options.today = v;
      if (options.today.size() != 8 ||
          options.today.find_first_not_of("0123456789") != std::string::npos)
        return Usage();
    } else {
      return Usage();
    }
  }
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

  suitesrv::Server server(options);
  quotes.ticksDir = options.dataDir + "/md/ticks";
  suitesrv::QuoteFeed quoteFeed(quotes);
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
  return ok ? 0 : 1;
}
