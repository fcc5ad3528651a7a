// The follow engine: a fill of a running followed account becomes one order
// of the main account (by the followed account's rules: contracts, hands,
// open/close filter, side, price type), numbered from 920334 each start,
// recorded as a received trade and a sent order in memory and in the
// database, the order's outcome with it. A periodic check asks the followed
// accounts for their funds in trading hours.
//
// Threads: gateways hand fills in (OnTrade) and order refusals
// (OnMainOrderMessage) on their threads; the follow worker sends the orders;
// the record writer writes the records into the database in the order they
// were made (a database write waits on the disk: on the follow worker it
// held up the next fill's order); the check worker asks for funds. The
// follow-queue lock guards only the queue; the records lock only the two
// lists; no lock is held while a quote is fetched, a command sent or the
// database written. The queues are bounded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mirrordesk/logic/account_registry.h"
#include "mirrordesk/logic/follow_records.h"

struct FollowQuote {
  double bid = 0, ask = 0, upper = 0, lower = 0;
};

// The states a sent order's record carries.
inline constexpr const char* kFollowSent = "已报";
inline constexpr const char* kFollowNotSent = "未发送";
inline constexpr const char* kFollowRefused = "已拒绝";
// The first follow order's reference is this plus 1.
inline constexpr int kFollowRefBase = 920333;
inline constexpr std::size_t kFollowQueueLimit = 10000;

// A record's direction: 1 "开空", 2 "平空", 3 "开多", 4 "平多", else "无信号".
std::string Mirrordesk_DirectionText(int direction);

class CFollowEngine {
 public:
  struct Services {
    CAccountRegistry* registry = nullptr;
    std::function<int(const TradeDataRecord&)> addRev;
    std::function<int(const TradeDataRecord&)> addSend;
    // A sent order's state changed (followed account's key, followed trade number).
    std::function<void(const TradeDataRecord&)> sendStateChanged;
    // The contract's latest quote; false when there is none.
    std::function<bool(const std::string& code, FollowQuote& quote)> quote;
    std::function<double(const std::string& code)> priceTick;
    std::function<std::string(const std::string& code)> exchange;
    // True while the domestic market trades (weekdays, its sessions).
    std::function<bool()> tradingTime;
    std::function<void(const char* function, const std::string& line)> log;
    std::function<std::int64_t()> nowSeconds;
    std::function<std::int64_t()> steadyMs;
    // Between two accounts' funds queries of a check.
    int checkPaceMs = 1000;
    // How often a check runs at most.
    int checkIntervalMs = 5000;
  };

  explicit CFollowEngine(Services services);
  ~CFollowEngine();
  CFollowEngine(const CFollowEngine&) = delete;
  CFollowEngine& operator=(const CFollowEngine&) = delete;

  // The lists read from the database; starts both workers.
  void Qry_Init(std::vector<TradeDataRecord> received, std::vector<TradeDataRecord> sent);
  // Wakes and joins the workers; fills still queued are dropped, records
  // still to be written are written first.
  void Qry_Exit();

  // A fill of an account (its registry key): queued when the main account is
  // set and logged in, the reporter is not it and not paused; else dropped.
  void OnTrade(const std::string& key, const TradeRspMsg& msg);
  // An order message of the main account: a follow order refused is recorded so.
  void OnMainOrderMessage(const TradeRspMsg& msg);
  // The command of a fill by the followed account's rules; false: not followed.
  // May give several commands (a close split into earlier and today's lots).
  bool MsgToCommand(const std::string& key, const TradeRspMsg& msg, std::vector<TradeCommand>& commands);
  // Follows what is queued now (the follow worker's pass; tests call it).
  // Without the workers (no Qry_Init) the records are written before it returns.
  void FollowQueued();
  // The periodic check: command 6 to each logged-in followed account in trading hours.
  void Qry_CheckAccounts();

  void Qry_GetRevTradeData(std::vector<TradeDataRecord>& list) const;
  void Qry_GetSendTradeData(std::vector<TradeDataRecord>& list) const;
  std::size_t Queued() const;
  int NextOrderRef() const { return kFollowRefBase + m_counter.load(); }

 private:
  struct QueuedTrade {
    std::string key;
    TradeRspMsg msg;
  };
  void Log(const char* function, const std::string& line) const;
  void FollowOne(const QueuedTrade& q);
  void FollowWorker();
  void CheckWorker();
  void StoreWorker();
  // A database write of a record: by the record writer once it runs, else at once.
  void Store(std::function<void()> write);
  bool Wait(std::int64_t ms);

  Services m_s;
  std::atomic<int> m_counter{1};
  mutable std::mutex m_queueLock;
  std::condition_variable m_wake;
  std::deque<QueuedTrade> m_queue;
  bool m_running = false;
  bool m_overflowTold = false;
  mutable std::mutex m_recordsLock;
  std::vector<TradeDataRecord> m_received, m_sent;
  std::map<int, std::size_t> m_sentByRef;  // follow order reference -> index in m_sent
  std::map<int, std::string> m_refused;    // refusals that came before their rows
  // Held while a sent order's row is made or its state changed (and its
  // write queued, so the writes keep that order).
  std::mutex m_storeLock;
  // The record writer's queue.
  std::mutex m_writeLock;
  std::condition_variable m_writeWake;
  std::deque<std::function<void()>> m_writes;
  bool m_writerRunning = false;
  std::thread m_follow, m_check, m_writer;
};
inline constexpr std::size_t kFollowWriteLimit = 4 * kFollowQueueLimit;
