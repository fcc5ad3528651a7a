// Publishes quote texts on the MQTT quote topics: each quote goes to the topic
// named by its instrument code, as the 21-field text the quote adapter reads.
// Replay() plays a series of ticks at a chosen speed, the way the quote
// service of the suite would send them live.
//
// A server that feeds quotes links this library, turns its ticks into
// QuoteRecords (marketdata/tick_csv.h reads tick files) and runs Replay() on
// a thread of its own: Replay blocks for the whole series, and a stop flag
// ends it early.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "marketdata/quote_record.h"

struct mosquitto;

namespace quotepub {

class QuotePublisher {
 public:
  struct ReplayOptions {
    double speed = 1.0;            // 1: real time, 10: ten times faster, <= 0: no pauses
    double maxPauseSeconds = 5.0;  // longest wait between two ticks (session breaks)
    double maxRate = 0;            // ticks per second at most (a receiver's pace); <= 0: no limit
    double timeShift = 0;          // seconds added to each tick's time as it goes out (a loop's pass)
    // The contracts whose prices go out mirrored (a loop's odd passes), each
    // with the centre its prices are mirrored about (MirroredQuote).
    std::map<std::string, double, std::less<>> priceMirror;
    // Called with each quote as it went out (its time shifted).
    std::function<void(const QuoteRecord&)> published;
  };
  // Called now and then during a replay with (published, total).
  using Progress = std::function<void(size_t, size_t)>;

  QuotePublisher();
  ~QuotePublisher();
  QuotePublisher(const QuotePublisher&) = delete;
  QuotePublisher& operator=(const QuotePublisher&) = delete;

  // Connect and wait for the broker's answer; false with `error` set when the
  // broker cannot be reached or refuses us.
  bool Connect(const std::string& host, int port, std::string* error = nullptr,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Send what is queued, then disconnect.
  void Disconnect();
  bool connected() const { return m_connected.load(); }

  // QoS (0 or 1) and the retain flag of the following publications.
  void SetQos(int qos) { m_qos = qos; }
  void SetRetain(bool retain) { m_retain = retain; }

  bool Publish(const QuoteRecord& quote);
  bool PublishText(const std::string& topic, std::string_view text);

  // Publish `ticks` in time order (stable for equal times), pausing between
  // them by their time difference / speed. Stops early when `stop` becomes
  // true. Returns the number published.
  size_t Replay(const std::vector<QuoteRecord>& ticks, const ReplayOptions& options,
                const std::atomic<bool>* stop = nullptr, const Progress& progress = {});

  // How far a loop's next pass moves the ticks' times on: their span rounded
  // up to whole weeks, so that each tick keeps its weekday and time of day
  // (and with them its trading day's sessions) and every tick of a pass comes
  // after every tick of the pass before; 0 for no ticks. Pass k of a loop
  // (from 0) replays with timeShift k times this.
  static double LoopShiftSeconds(const std::vector<QuoteRecord>& ticks);
  // Where a loop's odd passes mirror each contract's prices: the sum of its
  // first and last price (in time order). A mirrored pass then starts at the
  // last price of the plain pass before it and ends at the first, where the
  // next plain pass starts: from pass to pass the price goes on where it
  // stood, on the same tick grid and within the ticks' own range, however
  // long the loop runs. A contract whose mirrored prices would not all stay
  // above zero is left out (its passes all go out plain).
  static std::map<std::string, double, std::less<>> LoopPriceMirrors(const std::vector<QuoteRecord>& ticks);
  // `quote` with each price p as centre − p: the last, open, day open,
  // previous close and settlement; the high and the low, the limits, and
  // each depth level's bid and ask trade places (with their volumes). A
  // field without a price (0) stays without; times and volumes stay.
  static QuoteRecord MirroredQuote(const QuoteRecord& quote, double centre);

  uint64_t published() const { return m_published.load(); }
  // Publications the client refused (no connection to the broker, among
  // others): those quotes never left.
  uint64_t failed() const { return m_failed.load(); }

 private:
  static void OnConnect(struct mosquitto*, void* self, int rc);
  static void OnDisconnect(struct mosquitto*, void* self, int rc);

  struct mosquitto* m_mosq = nullptr;
  bool m_loopRunning = false;
  std::atomic<bool> m_connected{false};
  std::atomic<int> m_connackResult{-1};
  int m_qos = 0;
  bool m_retain = false;
  std::atomic<uint64_t> m_published{0};
  std::atomic<uint64_t> m_failed{0};
};

}  // namespace quotepub
