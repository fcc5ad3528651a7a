// Draw-line orders in a replay: the replay window's words (2026 from the
// draw-order bar, 1136 from the charts, 2028 page templates) and the worker
// `DrawLineOrderThread` that mirrors the trading core's line-order queue onto
// the charts. No widget here: the window hands the messages in, the charts'
// calls go through `ReplayLineChart`, whose program side queues each call to
// the window thread and never blocks.
//
// Locks: the line-order lock is taken only to queue a line (never across a
// box: the questions are asked first) and by the worker around one queue
// entry; the chart calls it makes inside are queued, never waited for.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chart/order_marks.h"
#include "foundation/window_message.h"
#include "shell/line_order_words.h"
#include "tradeapi/records.h"

inline constexpr const char* kReplayTextRunFirst = "请先运行回放！";

// A line record as it came over the window bus, checked by its fields: kind
// 2..15, lots above 0, a price above 0 and a contract code. Null: none came.
// `why` names the first field that failed.
bool Replay_LineRecordUsable(const DrawOrderLine* line, std::string& why);

class ReplayLineOrders {
 public:
  struct Services {
    std::function<bool()> running;
    // One box, caption "温馨提示", warning icon.
    std::function<void(const std::string& text)> box;
    // The words' trading core and page window (LineOrderServices); its
    // queueLine is wrapped to take the line-order lock.
    LineOrderServices words;
    // "ADDTEMPLATE", "ADDTEMPLATE2": a new chart page from the template.
    std::function<void(int templateNumber)> openTemplatePage;
  };
  ReplayLineOrders(Services services, std::mutex& lineOrderLock);

  // 2026 and 1136 answer 0, 2028 1; other messages 0 and nothing done.
  std::intptr_t Handle(const WindowMessage& m);
  void OnDrawOrderMsg(const std::string& word, const DrawOrderLine* line);
  void OnGraphMsgOrderLine(const std::string& word, const DrawOrderLine* line);
  int OnTemplateMsg(const std::string& word, int templateNumber);

  MainLineOrderWords& Words() { return m_words; }

 private:
  Services m_services;
  std::mutex& m_lock;
  MainLineOrderWords m_words;
};

// The charts' side of the worker; each call may come from the worker thread.
struct ReplayLineChart {
  std::function<void(const std::string& code, int orderRef)> removeLine;
  std::function<void(const DrawOrderLine& line)> addLine;
  std::function<void(const std::string& code, int longVol, double longPrice, int shortVol, double shortPrice)>
      positionLines;
  std::function<void()> removeAll;
};

class DrawLineOrderThread {
 public:
  struct Services {
    // One entry of the line-order queue (false: empty).
    std::function<bool(TradeVar& out)> pop;
    // The trading core's position records, two a contract (long, short).
    std::function<std::vector<PositionData>()> positions;
    ReplayLineChart chart;
    // Milliseconds slept on an empty queue.
    int idleMs = 10;
  };
  DrawLineOrderThread(Services services, std::mutex& lineOrderLock);
  ~DrawLineOrderThread();
  DrawLineOrderThread(const DrawLineOrderThread&) = delete;
  DrawLineOrderThread& operator=(const DrawLineOrderThread&) = delete;

  void Start();
  // Clears the run flag and waits for the worker (it ends within one turn).
  void Stop();
  bool Running() const { return m_bRun.load(); }
  // One queue entry by its state (tradeListType): 2 a line removed, 3 added,
  // 0 the position lines (records in pairs, an unpaired last one skipped),
  // 4 every line removed; others nothing. Under the line-order lock.
  void Handle(const TradeVar& entry);
  // Pops and handles one entry; false when the queue was empty.
  bool HandleOne();

 private:
  void Run();

  Services m_services;
  std::mutex& m_lock;
  std::atomic<bool> m_bRun{false};
  std::thread m_thread;
};

// Both services over the trading core: the condition-order queue
// (Trade_GetOrderLineQueue) and the position book.
DrawLineOrderThread::Services DrawLineOrderThread_TradingCore(ReplayLineChart chart);
