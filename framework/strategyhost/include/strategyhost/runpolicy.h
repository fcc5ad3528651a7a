// A strategy that trades automatically: one object that owns an owner key of
// the store, creates its formula instance and the K-line pseudo instance
// beside it, binds both to its contract and cycle and, in live mode, runs a
// worker thread that takes the quotes of its contract from a private queue
// and feeds them to its instances.
//
// Three threads meet here: the one that delivers quotes (PushData, under the
// queue's lock), the worker (Run, a run of its owner: the host lock shared
// with the owner's run lock) and the model or
// window thread that configures, starts and stops the object (under the
// model lock). StopPolicy does not return while the worker may still touch
// the object.
//
// Each quote the worker runs is one log batch (LogBatch, foundation/log.h):
// the order road's lines are queued for the log's thread (the worker copies
// their fields only), the lines it makes itself gathered and written with
// one write; the file holds them in the worker's order, and the crash
// handler writes what is still queued. An order that another thread sends
// for it (the trading core's sender) does not hold the worker up: only
// before it next sends a command itself, or writes lines of its own at once,
// does it wait for that order to have left (the batch's barrier,
// Log_SetBatchBarrier), so the broker sees its commands in its order.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "marketdata/quote_record.h"
#include "settings/strategysettings.h"
#include "strategyhost/host.h"

// How strategy workers wait for their quotes, for the whole process (read
// when a worker starts).
struct StrategyWorkerSettings {
  // After each quote a worker keeps watching its queue for a window learned
  // from how soon its recent quotes came (LearnedWakeSpin), at most this
  // long, then sleeps. Quotes of one contract that come half a second apart
  // (live ticks) teach no window at all, so live workers cost nothing; 0
  // turns the watch off. A watch is a short run of pauses, then the core is
  // yielded between looks, then the worker sleeps on its condition variable.
  // At most a quarter of the cores' worth of workers watch at once (the others
  // sleep at once), so 50 strategies on one contract never fill the machine.
  std::chrono::microseconds spinLimit{1000};
  // The learned watch is kept only while the machine has spare cores (the
  // load average of the last minute below the number of cores, read at most
  // once a second): on a busy machine a watching worker takes a core others
  // wait for, and the scheduler then serves its next quote late. True
  // watches whatever the load.
  bool watchWhenBusy = false;
  // Workers ask for real-time scheduling (SCHED_FIFO at the lowest real-time
  // priority, else nice -5: plat::RaiseThreadPriority, which never fails) so
  // that a quote wakes them ahead of the machine's other threads; the worker
  // logs "策略线程调度=realtime|nice -5|normal". Off by default: it needs the
  // right to (CAP_SYS_NICE), and a real-time worker never watches its queue
  // (it would keep normal threads off its core).
  bool raisePriority = false;
};
void Pm_SetWorkerSettings(const StrategyWorkerSettings& settings);
StrategyWorkerSettings Pm_GetWorkerSettings();

// The watch window taught by the last idle gaps of a worker (microseconds
// from the moment it had nothing to do to the push of its next quote; the
// last QuoteQueue::kGapHistory count, in any order): half as long again as the gap three quarters of them stay within,
// plus 20 us, capped at `limit`; none while fewer than 4 gaps are known or
// when that gap itself is longer than `limit` (most quotes would come after
// the watch and it would only burn the core).
std::chrono::microseconds LearnedWakeSpin(std::span<const std::int64_t> gapsMicros,
                                          std::chrono::microseconds limit);
// Whether a machine of `cores` cores (0: unknown) whose load average is
// `loadAverage` has spare cores for learned watches; an unknown load (below
// 0: unreadable) counts as spare.
bool SpareCoresAtLoad(double loadAverage, unsigned cores);

class QuoteQueue;

// The sleeping workers one quote must wake (QuoteFanOut). The quote thread
// wakes them all, from the last; each worker it woke takes the next ones
// from the first, so the last of many strategies does not wait for the
// quote thread to wake every one before it (a woken worker usually runs at
// once on the quote thread's core and holds it up). A worker held up between
// its turn and its wake-up holds up no one: the quote thread wakes every
// worker not yet woken (one may be woken twice, which does no harm).
class QuoteWakeList {
 public:
  explicit QuoteWakeList(const std::vector<std::shared_ptr<QuoteQueue>>& queues);
  // A woken worker's share: wakes the next worker no one has taken; false
  // when every one was taken.
  bool WakeNext();
  // The quote thread's: wakes every worker not woken yet.
  void WakeRest();

 private:
  struct Entry {
    std::weak_ptr<QuoteQueue> queue;
    std::atomic<bool> woken{false};
  };
  void WakeEntry(Entry& entry);
  std::vector<Entry> m_entries;
  std::atomic<size_t> m_next{0};
};

// Quotes waiting for a strategy's worker: an urgent lane served first and a
// normal lane, under one lock. The worker sleeps until a quote arrives; with
// a wake spin it first watches the queue for that long (bounded, then it
// sleeps), so a quote that comes meanwhile costs no sleep and wake-up. A
// quote is pushed without waking anyone when no worker sleeps. The watch is
// either fixed (SetWakeSpin) or learned from the worker's idle gaps up to a
// limit (SetAdaptiveWakeSpin); while watching, the worker gives its core to
// any other thread that wants it.
// A first-in first-out row of quotes in blocks of kBlock records: queueing
// allocates one block for kBlock quotes (a quote is larger than a list
// node's room, which would take one allocation a quote), and a queue that
// grows moves no quote. An emptied block is kept for the next ones (one
// spare, besides the block an empty lane writes next). Not locked: its
// queue's lock guards it.
class QuoteLane {
 public:
  static constexpr size_t kBlock = 16;
  bool empty() const { return m_size == 0; }
  size_t size() const { return m_size; }
  // Quotes the blocks it holds take, the spare one included.
  size_t room() const { return (m_blocks.size() + (m_spare ? 1 : 0)) * kBlock; }
  void push_back(const QuoteRecord& quote);
  // The oldest quote; the lane is not empty.
  const QuoteRecord& front() const { return (*m_blocks.front())[m_head]; }
  void pop_front();
  // Empties the lane, keeping one spare block.
  void clear();

 private:
  using Block = std::array<QuoteRecord, kBlock>;
  std::unique_ptr<Block> TakeBlock();
  void KeepBlock(std::unique_ptr<Block> block);

  std::deque<std::unique_ptr<Block>> m_blocks;
  std::unique_ptr<Block> m_spare;
  size_t m_head = 0;  // the oldest quote's place in the first block
  size_t m_tail = 0;  // quotes written in the last block
  size_t m_size = 0;
};

class QuoteQueue {
 public:
  static constexpr size_t kGapHistory = 16;
  // A fixed watch: the longest a waiting worker watches the queue before it sleeps (0: none).
  void SetWakeSpin(std::chrono::microseconds spin) {
    m_adaptiveLimitMicros.store(0);
    m_spinMicros.store(spin.count());
  }
  // A learned watch of at most `limit` (0: none), kept on a busy machine
  // only with `whenBusy` (StrategyWorkerSettings::watchWhenBusy).
  void SetAdaptiveWakeSpin(std::chrono::microseconds limit, bool whenBusy = false) {
    m_spinMicros.store(0);
    m_watchWhenBusy.store(whenBusy);
    m_adaptiveLimitMicros.store(limit.count());
  }
  void Push(const QuoteRecord& quote);
  void PushUrgent(const QuoteRecord& quote);
  // Queues a quote without waking the worker; true when the worker sleeps
  // (it waits for Notify).
  bool PushQuiet(const QuoteRecord& quote);
  // Hands a sleeping worker the list it helps wake once it has its quote.
  void SetWakeList(std::shared_ptr<QuoteWakeList> list);
  // Wakes the sleeping worker.
  void Notify() { m_ready.notify_one(); }
  // The first urgent quote, else the first normal one; false when both are empty.
  bool Pop(QuoteRecord& out);
  // Waits until a quote is there or `running` is no longer 1 (after Wake);
  // false when it returns without one. Only the worker calls it.
  bool WaitPop(QuoteRecord& out, const std::atomic<int>& running);
  // Wakes a waiting worker so it sees a changed running flag.
  void Wake();
  void Clear();
  size_t Size() const;
  // The window the worker's next wait watches the queue for (the worker's thread).
  std::chrono::microseconds CurrentSpin() const;

 private:
  // Queues the quote; true when the worker sleeps.
  bool Add(QuoteLane& lane, const QuoteRecord& quote);
  bool Take(QuoteRecord& out);
  void NoteGap(std::int64_t idleSinceNs);

  mutable std::mutex m_lock;
  std::condition_variable m_ready;
  QuoteLane m_urgent;
  QuoteLane m_normal;
  std::atomic<size_t> m_count{0};  // quotes in both lanes, read while spinning
  int m_sleepers = 0;              // workers asleep on m_ready
  std::shared_ptr<QuoteWakeList> m_wakeList;  // what the worker helps wake when it wakes
  std::atomic<std::int64_t> m_spinMicros{0};
  std::atomic<std::int64_t> m_adaptiveLimitMicros{0};
  std::atomic<bool> m_watchWhenBusy{false};
  std::atomic<std::int64_t> m_lastPushNs{0};  // steady clock of the latest push
  // The worker's own: its latest idle gaps (a ring) and the window they teach.
  std::vector<std::int64_t> m_gaps;
  size_t m_nextGap = 0;
  std::int64_t m_learnedMicros = 0;
};

// One instance of the object: the strategy's, or the K-line's.
struct PolicyVarInfo {
  std::string strName;
  PolicyOwnerKey ownerKey = 0;
  int policyIndex = 0;
  IndicatorInfo* indicatorInfo = nullptr;       // the strategy instance's block
  IndicatorInfo* klineIndicatorInfo = nullptr;  // the K-line pseudo instance's block
  std::vector<IndicatorInfo*> indicatorList;
  int bCreated = 0;
  std::string strCode;
  int nCycle = 0;  // seconds
};

// What the model windows get of a strategy object.
struct PolicyIndicatorInfo {
  std::string strName;
  IndicatorInfo* indicatorInfo = nullptr;
  IndicatorInfo* klineIndicatorInfo = nullptr;
  std::vector<IndicatorInfo*> indicatorList;
  std::string strCode;
  std::string strText;
  int nCycle = 0;
  std::vector<TradeType>* tradeList = nullptr;  // an evaluation runner's trades
};

class PolicyManagerBaseClass {
 public:
  PolicyManagerBaseClass();
  virtual ~PolicyManagerBaseClass();
  PolicyManagerBaseClass(const PolicyManagerBaseClass&) = delete;
  PolicyManagerBaseClass& operator=(const PolicyManagerBaseClass&) = delete;

  // The worker loop.
  virtual void Run() = 0;
  // One tick from a playback driver.
  virtual void OnData(TickValue& tick) = 0;

  void SetAutoTradeParam(const AutoTradeParam& param);
  // Creates the strategy instance (index 0) and, unless the name is "K线",
  // the K-line pseudo instance (index 1) under the object's key, bound to
  // the contract and `cycle`. The strategy's policy id, or a negative result.
  int CreateFormula(const std::string& name, int cycle, bool direct);
  // Loads history when asked, starts the worker in live mode, switches the
  // run mode; true when a worker was started.
  bool StartPolicy(const std::string& start, const std::string& end, bool loadHistory);
  bool StartPolicyByTime(std::int64_t start, std::int64_t end, bool loadHistory);
  // 1 or 2: the formulas handle live data; 7: history data; every mode is recorded.
  void ChangeRunMode(int mode);
  void StopPolicy();
  void Reset();
  int GetPolicyId();
  void GetTradeList(std::vector<TradeType>& out);
  // The book's trades moved out (the book left empty).
  std::vector<TradeType> TakeTradeList();

  PolicyOwnerKey OwnerKey() const { return m_formulaPtr; }
  int RunMode() const { return m_runMode; }
  int RequestedMode() const { return m_requestedMode; }
  bool WorkerRunning() const { return m_worker.joinable(); }
  size_t QueuedQuotes() const { return m_quoteQueue->Size(); }
  // How long the worker watches its queue before it sleeps: fixed from now
  // on (else learned up to the process's StrategyWorkerSettings::spinLimit).
  void SetWakeSpin(std::chrono::microseconds spin) {
    m_fixedSpin = true;
    m_quoteQueue->SetWakeSpin(spin);
  }
  const AutoTradeParam& GetAutoTradeParam() const { return m_autoTradeParam; }
  const std::string& KlineKey() const { return m_klineKey; }
  int CreatedCount() const { return m_createdCount; }
  int TradeDayWindow() const { return m_tradeDayWindow; }
  // Run-time values of the object.
  int LastPolicyId() const { return m_lastPolicyId; }
  int KlinePolicyId() const { return m_klinePolicyId; }
  void SetFedByPlayback(bool fed) { m_fedByPlayback = fed; }

 protected:
  // Stops the worker and waits until it has left its loop.
  void JoinWorker();
  std::string Code() const;
  void SetCode(const std::string& code);

  std::string strCode;
  std::string strName;
  int m_runMode = REAL_DATA;
  int m_requestedMode = 1;
  std::thread m_worker;
  std::atomic<int> m_running{0};
  // Shared with the wake lists of quotes offered to many objects (QuoteFanOut).
  std::shared_ptr<QuoteQueue> m_quoteQueue = std::make_shared<QuoteQueue>();
  bool m_fixedSpin = false;  // SetWakeSpin was called
  std::map<int, PolicyVarInfo> m_instances;
  std::string m_startText, m_endText;
  std::int64_t m_startValue = 0;
  std::int64_t m_endTime = 0;
  PolicyOwnerKey m_formulaPtr;
  int m_createdCount = 0;
  int m_hisBarCount = 1000;
  int m_tradeDayWindow = 1;
  PolicyVarInfo m_current;
  AutoTradeParam m_autoTradeParam;
  std::string m_klineKey;
  bool m_hasImports = false;
  int m_lastPolicyId = -1;
  int m_policyId = -1;
  int m_klinePolicyId = -1;
  bool m_fedByPlayback = false;
  mutable std::mutex m_codeLock;  // strCode, which PushData reads on the quote thread
};

class RunPolicyClass final : public PolicyManagerBaseClass {
 public:
  RunPolicyClass() = default;
  ~RunPolicyClass() override;

  void Run() override;
  void OnData(TickValue& tick) override;
  // Queues a quote of the object's contract; always true.
  bool PushData(const QuoteRecord& quote);
  // The same without waking the worker: its queue when the worker sleeps
  // (to be woken by the caller), else null.
  std::shared_ptr<QuoteQueue> PushQuiet(const QuoteRecord& quote);
  // Parameter values "5/20/0.5", one per parameter of the strategy; false
  // (nothing changed) for another count or a value that is no number.
  bool SetVar(const std::string& text);
  // Moves both instances to a contract and cycle, taking the block's values.
  void ApplyVar(const std::string& code, int cycle);
  PolicyIndicatorInfo GetIndicatorInfo();
  // Quotes the worker has run the strategy on since the object was made.
  std::uint64_t HandledQuotes() const { return m_handledQuotes.load(); }
  // Indicators shown beside the strategy (an evaluation's), in the order added.
  void AddShownIndicator(IndicatorInfo* block);
  // Takes the first one of that policy index off the list.
  void RemoveShownIndicator(int policyIndex);

 private:
  std::atomic<std::uint64_t> m_handledQuotes{0};
};

// One quote offered to many strategy objects (the model list does so with
// every quote): Offer queues it for each object of its contract without a
// wake-up, Wake then wakes the workers that sleep (QuoteWakeList): the
// quote thread wakes them all, and every worker woken wakes up to two more
// before it runs its quote, so the wake-ups of 50 strategies spread over the
// threads that already run instead of queuing behind the quote thread's.
class QuoteFanOut {
 public:
  void Offer(RunPolicyClass& policy, const QuoteRecord& quote);
  // The same for a queue alone.
  void Offer(const std::shared_ptr<QuoteQueue>& queue, const QuoteRecord& quote);
  // Wakes the sleeping workers of the offers so far (each woken one helps);
  // returns once every one was woken.
  void Wake();

 private:
  std::vector<std::shared_ptr<QuoteQueue>> m_sleeping;
};
