// The order road in plain C++, the baseline of the strategy road: the same
// formula module's Execute on the same bar, the order's checks, one log line
// written to a file and the command handed to a gateway, on a worker thread
// one hand-off away from the thread that pushes the quotes (as a strategy's
// worker is), without the strategy host, the log batches or the trading core.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "formula/SysFunction.h"
#include "formula/loader.h"
#include "gateways/tradebase.h"
#include "marketdata/quote_record.h"
#include "tradeapi/records.h"

namespace plainroad {

// The plain order step's refusals (0: sent).
enum class Refusal { kNone, kTradingOff, kNoLots, kBadPrice, kUnknownContract, kBadDirection, kNoReference };

// The checks of a strategy order in the broker account, in the order entry's
// order: an opening while trading is off, fewer than 1 lot, a price that is
// not a positive finite number, a contract other than `knownCode`, a
// direction outside 1-4, no order reference left below INT32_MAX. Any thread.
Refusal CheckOrder(bool tradingAllowed, const char* code, const std::string& knownCode, int direction, int lots,
                   double price, std::int64_t nextReference);

class PlainRoad {
 public:
  struct Settings {
    std::string modulePath;  // the formula module
    std::string code;        // its contract, e.g. "rb2410"
    std::string exchange;    // the contract's exchange, e.g. "SHFE"
    TickValue bar;           // the one bar the module runs on
    std::string logPath;     // the log file the order lines are appended to
    // true: the worker watches its queue up to 1 ms after each quote before
    // it sleeps (pauses, then yields between looks); false: straight to sleep.
    bool watch = false;
  };

  // Loads the module, opens the log and starts the worker; `error` says why
  // not (Ok() false). The gateway outlives the road. The constructing thread.
  PlainRoad(const Settings& settings, TradeBaseClass& gateway, std::string& error);
  // Stops and joins the worker.
  ~PlainRoad();
  PlainRoad(const PlainRoad&) = delete;
  PlainRoad& operator=(const PlainRoad&) = delete;

  bool Ok() const { return m_worker.joinable(); }
  // Queues a quote for the worker and wakes it when it sleeps; the quote
  // thread (one at a time).
  void Push(const QuoteRecord& quote);
  // The same without waking the worker (Wake does): a burst queued at once.
  void PushQuiet(const QuoteRecord& quote);
  void Wake() { m_ready.notify_one(); }
  // Orders the checks refused so far (any thread).
  std::uint64_t Refused() const { return m_refused.load(std::memory_order_relaxed); }
  // Lines the log file did not take whole (any thread).
  std::uint64_t FailedWrites() const { return m_failedWrites.load(std::memory_order_relaxed); }

 private:
  // Queues a quote; true when the worker sleeps.
  bool Queue(const QuoteRecord& quote);
  void Run();
  bool WaitPop(QuoteRecord& out);
  void RunQuote(const QuoteRecord& quote);
  // The module's order (call-back entry 1): checks, the line, the command.
  int Order(const char* code, int direction, int lots, double price, int policyId);
  static Bool OrderEntry(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId);

  Settings m_settings;
  TradeBaseClass& m_gateway;
  SysFunction m_sys;
  ExternFunTable m_table;
  std::unique_ptr<formula::FormulaInstance> m_instance;
  FormulaDataFunClass* m_data = nullptr;
  int m_fd = -1;
  TradeCommand m_command;
  std::int64_t m_nextReference = 1;
  std::atomic<std::uint64_t> m_refused{0};
  std::atomic<std::uint64_t> m_failedWrites{0};
  int m_tid = 0;  // the worker's thread id, for its lines

  std::mutex m_lock;
  std::condition_variable m_ready;
  std::deque<QuoteRecord> m_quotes;
  std::atomic<size_t> m_count{0};
  bool m_sleeping = false;
  bool m_stop = false;
  std::atomic<bool> m_stopping{false};
  std::thread m_worker;
};

}  // namespace plainroad
