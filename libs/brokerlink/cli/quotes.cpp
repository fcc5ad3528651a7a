// brokerlink-cli quotes: the library's market-data client from the command line.
//   brokerlink-cli quotes --front tcp://HOST:PORT --sub CODE [--sub CODE]... [--count N] [--timeout SECONDS]
// One line per tick ("tick CODE LAST BID ASK VOLUME HH:MM:SS.mmm"), one per
// status text ("status TEXT"). Exit status: 0 N ticks came; 1 they did not
// within the time-out (or the front is refused); 2 usage.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "brokerlink/brokerlink.h"
#include "cli.h"

namespace {

namespace bl = BrokerlinkApi;

// What the library's callback (a plain function) reports to the waiting main thread.
struct TickLog {
  std::mutex lock;
  std::condition_variable changed;
  int ticks = 0;
};

TickLog& Log() {
  static TickLog log;
  return log;
}

void OnTick(bl::TickData* tick, std::string* text) {
  TickLog& log = Log();
  std::lock_guard guard(log.lock);
  if (tick) {
    const std::time_t seconds = static_cast<std::time_t>(tick->tickTime);
    std::tm local{};
    localtime_r(&seconds, &local);
    char when[32];
    std::snprintf(when, sizeof when, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>((tick->tickTime - static_cast<double>(seconds)) * 1000 + 0.5) % 1000);
    std::printf("tick %s %.2f %.2f %.2f %.0f %s\n", tick->instrumentId, tick->lastPrice, tick->bidPrice[0],
                tick->askPrice[0], tick->volume, when);
    ++log.ticks;
  } else if (text) {
    std::printf("status %s\n", brokerlink_cli::Utf8(*text).c_str());
  }
  std::fflush(stdout);
  log.changed.notify_all();
}

int QuotesUsage(const std::string& why) {
  std::cerr << "brokerlink-cli: " << why << "\n"
            << "usage: brokerlink-cli quotes --front tcp://HOST:PORT --sub CODE [--sub CODE]... [--count N]"
               " [--timeout SECONDS]\n";
  return 2;
}

}  // namespace

namespace brokerlink_cli {

int RunQuotes(const std::vector<std::string>& args) {
  std::string front;
  std::vector<std::string> codes;
  int count = 1;
  int timeout = 10;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return QuotesUsage(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--front") front = v;
    else if (a == "--sub") codes.push_back(v);
    else if (a == "--count") count = std::atoi(v.c_str());
    else if (a == "--timeout") timeout = std::atoi(v.c_str());
    else return QuotesUsage("unknown option " + a);
  }
  if (front.empty() || codes.empty()) return QuotesUsage("--front and --sub are needed");
  if (!IsFront(front)) return QuotesUsage("the front must be tcp://HOST:PORT, not " + front);
  if (count < 1 || count > 10000000 || timeout < 1 || timeout > 3600)
    return QuotesUsage("--count 1-10000000, --timeout 1-3600");
  if (!bl::InitTradeApi("")) {
    std::cerr << "brokerlink-cli: the work folder cannot be made beside the program\n";
    return 1;
  }
  if (!bl::LoginData(front, &OnTick, timeout)) {
    std::cerr << "brokerlink-cli: no market-data client for " << front << "\n";
    bl::ReleasData();
    return 1;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
  // The login may still be on its way: each code is asked for until the front takes it.
  std::vector<bool> asked(codes.size(), false);
  int got = 0;
  for (;;) {
    for (size_t i = 0; i < codes.size(); ++i)
      if (!asked[i]) asked[i] = bl::Sub(codes[i]);
    std::unique_lock lock(Log().lock);
    Log().changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return Log().ticks >= count; });
    got = Log().ticks;
    if (got >= count || std::chrono::steady_clock::now() >= end) break;
  }
  bl::ReleasData();
  bl::ReleaseTradeApi();
  if (got < count) {
    std::cerr << "brokerlink-cli: " << got << " of " << count << " ticks within " << timeout << " s\n";
    return 1;
  }
  return 0;
}

}  // namespace brokerlink_cli
