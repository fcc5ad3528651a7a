// The quote service of the stand-in: replays the sample ticks of the data
// folder ("md/ticks/*.csv", the quote publisher's tick files) as quote texts on
// the instrument topics of an MQTT broker, at a chosen speed. A loop moves
// each pass's times on by whole weeks (never back), and the last two quotes
// that went out for each contract are what the latest-tick services answer.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "marketdata/quote_record.h"

namespace suitesrv {

class Server;

struct QuoteFeedOptions {
  std::string brokerHost = "127.0.0.1";
  int brokerPort = 0;       // 0: no quote service
  double speed = 1.0;       // 1 real time, N times faster, 0 without pauses
  double rate = 0;          // quotes per second at most; 0: no limit
  bool loop = false;        // start again after the last tick, the times a whole number of weeks on
  int firstPass = 0;        // the first replay is the loop's pass N (its times N shifts on)
  std::string ticksDir;     // folder of tick files
};

class QuoteFeed {
 public:
  explicit QuoteFeed(QuoteFeedOptions options);
  ~QuoteFeed();
  QuoteFeed(const QuoteFeed&) = delete;
  QuoteFeed& operator=(const QuoteFeed&) = delete;

  // Start the replay on a thread of its own; it waits up to 30 s for the broker.
  void Start();
  // Ends the replay: once it returns no quote goes out any more. Any thread.
  void Stop();
  // POST "/_suitesrv/quotes/stop" on every port: Stop, answered "stopped"
  // once the last quote has gone out (a road holds the market still).
  void AddControlRoutes(Server& server);
  // The last quotes that went out for `code`, at most two, the newest last;
  // none before the replay sent one. Any thread.
  std::vector<QuoteRecord> Latest(const std::string& code) const;

 private:
  void Run();

  QuoteFeedOptions m_options;
  std::atomic<bool> m_stop{false};
  std::mutex m_stopLock;  // one caller joins the replay thread
  std::thread m_thread;
  mutable std::mutex m_latestLock;
  std::map<std::string, std::vector<QuoteRecord>, std::less<>> m_latest;  // by code, under m_latestLock
};

}  // namespace suitesrv
