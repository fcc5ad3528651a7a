// Strategy objects and their worker threads.
#include "strategyhost/runpolicy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "foundation/indicators.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "marketdata/tickregistry.h"
#include "platform/thread.h"
#include "strategyhost/policyids.h"

namespace {

// Runs each strategy on a worker thread that is fed through its own quote queue. A quote passes
// from PushQuiet, which filters by contract code, into a lane of QuoteQueue, and Run takes it out
// with WaitPop, turns it into a tick and recalculates the formula; playback ticks enter through
// OnData instead. An idle worker first watches the queue for a learned time and then sleeps, while
// QuoteFanOut stores a quote in all queues before it wakes anyone and lets woken workers help wake
// the others. Parameters come first, then CreateFormula, then StartPolicy. The worker is joined
// before its queue or instances are cleared.
constexpr std::int64_t kStrategyCapital = 100000000;

// A parameter value: a whole decimal number text, nothing else.
bool ParseNumber(const std::string& text, double& out) {
  // Without this test empty text would pass as a number: strtod consumes nothing, so end equals
  // both the start and the end of the text.
  if (text.empty()) return false;
  // strtod sets errno on a range error but does not clear it, so an old value would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // "12x" fails because end stops at the x; "1e999" fails because errno becomes ERANGE.
  return errno == 0 && end == text.c_str() + text.size();
}

}  // namespace

// --- QuoteQueue ---

namespace {

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::mutex g_workerSettingsLock;
StrategyWorkerSettings g_workerSettings;

// Workers of the process watching their queues now, and how many may: a
// quarter of the cores (at least one), so that many strategies on one
// contract never fill the machine with watching threads; the others sleep.
std::atomic<int> g_watching{0};
// 16 cores give 4 and 2 cores give 0, raised to 1; the same raise covers hardware_concurrency
// returning 0 for unknown.
const int kMostWatching = std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 4));

}  // namespace

// StartPolicy takes a copy of these settings, so a worker already running keeps the ones it
// started with.
void Pm_SetWorkerSettings(const StrategyWorkerSettings& settings) {
  std::lock_guard guard(g_workerSettingsLock);
  g_workerSettings = settings;
}

StrategyWorkerSettings Pm_GetWorkerSettings() {
  std::lock_guard guard(g_workerSettingsLock);
  return g_workerSettings;
}

// Picks how long a worker should watch before sleeping. With gaps 10, 20, 30, 400 and limit 200,
// the index is (12 + 3) / 4 - 1 = 2, the gap is 30 and the result is 30 + 15 + 20 = 65. With 10,
// 20, 400, 400 the gap is 400, beyond the limit, so the result is 0: watching would mostly be
// wasted.
std::chrono::microseconds LearnedWakeSpin(std::span<const std::int64_t> gapsMicros, std::chrono::microseconds limit) {
  // The array below holds kGapHistory values, so a longer span has to be cut before the copy; the
  // latest gaps are kept.
  if (gapsMicros.size() > QuoteQueue::kGapHistory) gapsMicros = gapsMicros.last(QuoteQueue::kGapHistory);
  const size_t n = gapsMicros.size();
  if (limit.count() <= 0 || n < 4) return std::chrono::microseconds(0);
  std::array<std::int64_t, QuoteQueue::kGapHistory> sorted{};
  std::copy(gapsMicros.begin(), gapsMicros.end(), sorted.begin());
  // The gap three quarters of them stay within: the ceil(3n/4)-th smallest.
  const size_t at = (3 * n + 3) / 4 - 1;
  // The range ends at n, not at the array's end, because the unused places hold zeros that would
  // pull the result down.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at),
                   sorted.begin() + static_cast<std::ptrdiff_t>(n));
  const std::int64_t gap = std::max<std::int64_t>(sorted[at], 0);
  if (gap > limit.count()) return std::chrono::microseconds(0);
  // Half the gap plus 20 microseconds is the margin for a slightly late quote, capped by the
  // limit: a gap of 150 with limit 200 gives 245, cut to 200.
  return std::chrono::microseconds(std::min<std::int64_t>(limit.count(), gap + gap / 2 + 20));
}

// An unknown core count (0) or an unreadable load (negative) counts as spare. A load equal to the
// core count does not.
bool SpareCoresAtLoad(double loadAverage, unsigned cores) {
  return cores == 0 || loadAverage < 0 || loadAverage < static_cast<double>(cores);
}

namespace {

// SpareCoresAtLoad for this machine now, the load read at most once a
// second by whichever worker finds the last reading old.
bool SpareCores() {
  static std::atomic<std::int64_t> readAtNs{-1'000'000'000};  // read at the first look
  static std::atomic<bool> spare{true};
  const std::int64_t now = SteadyNanos();
  std::int64_t last = readAtNs.load(std::memory_order_relaxed);
  // The exchange lets one worker win the refresh; the others go on with the previous answer rather
  // than reading the load as well.
  if (now - last >= 1'000'000'000 && readAtNs.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
    double load = -1;
    if (::getloadavg(&load, 1) != 1) load = -1;
    spare.store(SpareCoresAtLoad(load, std::thread::hardware_concurrency()), std::memory_order_relaxed);
  }
  return spare.load(std::memory_order_relaxed);
}

}  // namespace

// The entries are sized once and never grow, so workers can index them without a lock while others
// do the same.
QuoteWakeList::QuoteWakeList(const std::vector<std::shared_ptr<QuoteQueue>>& queues) : m_entries(queues.size()) {
  for (size_t i = 0; i < queues.size(); ++i) m_entries[i].queue = queues[i];
}

void QuoteWakeList::WakeEntry(Entry& entry) {
  // The list does not keep a queue alive; one that has gone is skipped and still marked as woken.
  if (const auto queue = entry.queue.lock()) queue->Notify();
  // Set after the Notify, so an entry seen as woken has already had its call. Two threads may both
  // notify the same entry, which costs no more than an extra wake-up.
  entry.woken.store(true, std::memory_order_release);
}

// Each call claims a different index through the counter. True means that an entry was claimed,
// even if it had been woken before; false means that the list is used up.
bool QuoteWakeList::WakeNext() {
  const size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
  if (i >= m_entries.size()) return false;
  if (!m_entries[i].woken.load(std::memory_order_acquire)) WakeEntry(m_entries[i]);
  return true;
}

// Goes from the back while WakeNext goes from the front, so the caller and the woken workers meet
// in the middle and share the work.
void QuoteWakeList::WakeRest() {
  for (size_t i = m_entries.size(); i-- > 0;)
    if (!m_entries[i].woken.load(std::memory_order_acquire)) WakeEntry(m_entries[i]);
}

// A plain record: copied as its bytes, a block's room left unwritten.
static_assert(std::is_trivially_copyable_v<QuoteRecord>);

std::unique_ptr<QuoteLane::Block> QuoteLane::TakeBlock() {
  if (m_spare) return std::move(m_spare);
  return std::make_unique_for_overwrite<Block>();
}

// At most one block is kept for reuse; a further one is freed when the parameter goes out of
// scope.
void QuoteLane::KeepBlock(std::unique_ptr<Block> block) {
  if (!m_spare) m_spare = std::move(block);
}

// m_head is the read place in the front block and m_tail the write place in the back block. A new
// block is needed when there is none or the back one is full.
void QuoteLane::push_back(const QuoteRecord& quote) {
  if (m_blocks.empty() || m_tail == kBlock) {
    m_blocks.push_back(TakeBlock());
    m_tail = 0;
  }
  std::memcpy(&(*m_blocks.back())[m_tail], &quote, sizeof quote);
  ++m_tail;
  ++m_size;
}

// The lane must not be empty, or m_size would run below zero; Take checks this first.
void QuoteLane::pop_front() {
  ++m_head;
  // Tested before the block end: when the last quote also ends its block, the block stays in place
  // and is reused instead of being removed.
  if (--m_size == 0) {
    // The one block left is written again from its start.
    m_head = 0;
    m_tail = 0;
  } else if (m_head == kBlock) {
    KeepBlock(std::move(m_blocks.front()));
    m_blocks.pop_front();
    m_head = 0;
  }
}

void QuoteLane::clear() {
  for (auto& block : m_blocks) KeepBlock(std::move(block));
  m_blocks.clear();
  m_head = 0;
  m_tail = 0;
  m_size = 0;
}

// Returns whether a worker sleeps, in which case the caller owes a notify. The sleeper count is
// read under the lock that stored the quote, so a worker either finds the quote in its own check
// or is counted here; no wake-up is lost.
bool QuoteQueue::Add(QuoteLane& lane, const QuoteRecord& quote) {
  // Noted before the quote can be taken, so the worker reads this push's time.
  if (m_adaptiveLimitMicros.load(std::memory_order_relaxed) > 0)
    m_lastPushNs.store(SteadyNanos(), std::memory_order_relaxed);
  bool sleeper;
  {
    std::lock_guard guard(m_lock);
    lane.push_back(quote);
    // The release pairs with the acquire load of a watching worker, which looks at this count
    // without the lock.
    m_count.fetch_add(1, std::memory_order_release);
    sleeper = m_sleepers > 0;
  }
  // The notify is left to the caller, outside the lock, so that a woken worker does not run
  // straight into a lock still held.
  return sleeper;
}

// A worker that watches the queue or runs a quote sees it without a wake-up.
void QuoteQueue::Push(const QuoteRecord& quote) {
  if (Add(m_normal, quote)) m_ready.notify_one();
}

void QuoteQueue::PushUrgent(const QuoteRecord& quote) {
  if (Add(m_urgent, quote)) m_ready.notify_one();
}

// When this returns true the worker stays asleep until the caller notifies the queue.
bool QuoteQueue::PushQuiet(const QuoteRecord& quote) { return Add(m_normal, quote); }

void QuoteQueue::SetWakeList(std::shared_ptr<QuoteWakeList> list) {
  std::lock_guard guard(m_lock);
  m_wakeList = std::move(list);
}

// The caller holds m_lock. Urgent quotes go first; within a lane the order of arrival is kept.
bool QuoteQueue::Take(QuoteRecord& out) {
  QuoteLane& lane = m_urgent.empty() ? m_normal : m_urgent;
  if (lane.empty()) return false;
  out = lane.front();
  lane.pop_front();
  m_count.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

bool QuoteQueue::Pop(QuoteRecord& out) {
  std::lock_guard guard(m_lock);
  return Take(out);
}

std::chrono::microseconds QuoteQueue::CurrentSpin() const {
  if (m_adaptiveLimitMicros.load(std::memory_order_relaxed) > 0) return std::chrono::microseconds(m_learnedMicros);
  return std::chrono::microseconds(m_spinMicros.load(std::memory_order_relaxed));
}

// Adds one idle time to the history and learns the window again. Idle since 5,000,000 ns with the
// latest push at 5,180,000 ns gives a gap of 180 microseconds.
void QuoteQueue::NoteGap(std::int64_t idleSinceNs) {
  // A quote pushed before the worker fell idle waited for it: a gap of 0.
  const std::int64_t gap =
      std::max<std::int64_t>(m_lastPushNs.load(std::memory_order_relaxed) - idleSinceNs, 0) / 1000;
  if (m_gaps.size() < kGapHistory) {
    m_gaps.push_back(gap);
  } else {
    // Once full, the history is a ring that overwrites its oldest gap. The mixed order does no
    // harm, since the learning looks at sizes and not at order.
    m_gaps[m_nextGap] = gap;
    m_nextGap = (m_nextGap + 1) % kGapHistory;
  }
  const std::int64_t limit = m_adaptiveLimitMicros.load(std::memory_order_relaxed);
  m_learnedMicros = LearnedWakeSpin(m_gaps, std::chrono::microseconds(limit)).count();
}

// Watches for a while if allowed, then sleeps until a quote comes or running is no longer 1. False
// means woken without a quote. A quote still queued at a stop can be returned, so the caller tests
// running itself.
bool QuoteQueue::WaitPop(QuoteRecord& out, const std::atomic<int>& running) {
  const bool learning = m_adaptiveLimitMicros.load(std::memory_order_relaxed) > 0;
  const std::int64_t idleSince = learning ? SteadyNanos() : 0;  // the clock is read for the learning only
  std::int64_t spin = CurrentSpin().count();
  // A learned window is dropped on a loaded machine unless the settings ask to watch anyway; a
  // fixed window is not subject to this test.
  if (spin > 0 && learning && !m_watchWhenBusy.load(std::memory_order_relaxed) && !SpareCores()) spin = 0;
  bool watching = false;
  if (spin > 0 && m_count.load(std::memory_order_acquire) == 0) {
    // fetch_add returns the count before this worker: with room for 2, the third sees 2, fails the
    // test and takes itself off again.
    watching = g_watching.fetch_add(1, std::memory_order_relaxed) < kMostWatching;
    if (!watching) g_watching.fetch_sub(1, std::memory_order_relaxed);  // enough watch already: sleep
  }
  if (watching) {
    // A short run of pauses, then the core goes to any other thread that
    // wants it between looks, until the window closes.
    plat::WatchUntil([this] { return m_count.load(std::memory_order_acquire) != 0; },
                     [&running] { return running.load(std::memory_order_relaxed) != 1; },
                     std::chrono::steady_clock::now() + std::chrono::microseconds(spin));
    // The place is given back before the possible sleep below, so another worker can watch
    // meanwhile.
    g_watching.fetch_sub(1, std::memory_order_relaxed);
  }
  bool got;
  std::shared_ptr<QuoteWakeList> wakeList;
  {
    std::unique_lock lock(m_lock);
    // Raised and lowered under the lock, so a pusher, which needs the same lock, sees it above
    // zero just when a worker is really waiting.
    ++m_sleepers;
    m_ready.wait(lock, [&] { return !m_urgent.empty() || !m_normal.empty() || running.load() != 1; });
    --m_sleepers;
    got = Take(out);
    // Taking the list out means that this queue uses it once; the waking itself happens after the
    // lock is released.
    wakeList.swap(m_wakeList);
  }
  // Woken with a quote offered to many: two more of them are woken first.
  if (wakeList && wakeList->WakeNext()) wakeList->WakeNext();
  if (got && learning) NoteGap(idleSince);
  return got;
}

// The caller clears the running flag first; otherwise the worker would find nothing changed and go
// back to sleep.
void QuoteQueue::Wake() {
  // Taken and left so that a worker between its check and its wait sees the flag.
  { std::lock_guard guard(m_lock); }
  m_ready.notify_all();
}

void QuoteQueue::Clear() {
  std::lock_guard guard(m_lock);
  m_wakeList.reset();
  m_urgent.clear();
  m_normal.clear();
  // The count has to follow the lanes, or a watching worker would take an empty queue for a filled
  // one.
  m_count.store(0, std::memory_order_relaxed);
}

size_t QuoteQueue::Size() const {
  std::lock_guard guard(m_lock);
  return m_urgent.size() + m_normal.size();
}

// --- PolicyManagerBaseClass ---

PolicyManagerBaseClass::PolicyManagerBaseClass() : m_formulaPtr(Pm_NewOwnerKey()) {
  Log_Default("PolicyManagerBaseClass", "对象生成的Key m_formulaPtr=%lld ", static_cast<long long>(m_formulaPtr));
  // Reset also sets the starting values, and it passes the owner key on, so the key has to exist
  // by now.
  Reset();
}

PolicyManagerBaseClass::~PolicyManagerBaseClass() {
  // Goes before Reset because it clears the data under the current run mode, which Reset sets back
  // to REAL_DATA.
  StopPolicy();
  Reset();
}

// Returns a copy made under the lock, since feeding threads compare the code in PushQuiet while it
// may change.
std::string PolicyManagerBaseClass::Code() const {
  std::lock_guard guard(m_codeLock);
  return strCode;
}

void PolicyManagerBaseClass::SetCode(const std::string& code) {
  std::lock_guard guard(m_codeLock);
  strCode = code;
}

// CreateFormula uses the code and run mode stored here, so this goes first. The trade mode is
// merely noted; StartPolicy applies it at its end.
void PolicyManagerBaseClass::SetAutoTradeParam(const AutoTradeParam& param) {
  strName = param.strPolicyModel;
  m_autoTradeParam = param;
  SetCode(param.strCode);
  m_runMode = param.hrType;
  m_requestedMode = param.emTradeMode;
}

// Creates the strategy's instance and, beside it, a K-line instance for the same contract and
// cycle. The direct way skips the hidden instances for imported indicators, which the other way
// also makes. Returns the policy id of the owner's instance 0, or a negative value on failure.
int PolicyManagerBaseClass::CreateFormula(const std::string& name, int cycle, bool direct) {
  const std::string code = Code();
  // A count of 0 or 1 lets the call through, so a third formula is refused until Reset.
  if (code.empty() || m_createdCount > 1 || name.empty()) return -1;
  const std::string path = Pm_ModulePathOfName(name);
  if (path.empty()) {
    Log_Default("CreateFormula", "策略=%s strDllPath=%s 指标不存在", name.c_str(), path.c_str());
    return -1;
  }
  const PolicyOwnerKey key = m_formulaPtr;
  int index;
  if (direct) {
    // m_policyId is passed by reference: -1 draws a new id and stores it here, while any other
    // value is used again.
    index = Pm_CreateIndicatorFun(key, path, m_runMode, "", m_policyId);
  } else {
    index = Pm_CreatePolicyIndicator(key, path, m_runMode);
    if (index >= 0) {
      const PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, index);
      m_hasImports = info != nullptr && !info->strImportIndicator.empty();
    }
  }
  Log_Default("CreateFormula", "policyIndex=%d", index);
  if (index < 0) return index;

  IndicatorInfo* block = Pm_GetIndicatorInfo(key, index);
  if (block != nullptr) {
    block->ownerKey = key;
    block->indicatorID = index;
    // Indicators not drawn on the main chart get a pane of their own.
    if (!File_GetIndicatorInfo(name).isMain) block->numShowRect = 1;
  }
  m_klineKey = Pm_ModifyDataToPolicy(key, index, 0, code, cycle, NOW_PRICE, kStrategyCapital);
  const int result = GetPolicyId();
  if (index == 0) m_policyId = result;

  m_current = PolicyVarInfo{};
  m_current.strName = name;
  m_current.ownerKey = key;
  m_current.policyIndex = index;
  m_current.indicatorInfo = block;
  m_current.bCreated = 1;
  m_current.strCode = code;
  m_current.nCycle = cycle;
  ++m_createdCount;
  m_lastPolicyId = result;

  if (name != kKlinePseudoIndicator) {
    const int kIndex = Pm_CreateIndicatorFun(key, kKlinePseudoIndicator, m_runMode, kPolicyKind, m_klinePolicyId);
    if (kIndex >= 0) {
      IndicatorInfo* kBlock = Pm_GetIndicatorInfo(key, kIndex);
      if (kBlock != nullptr) {
        kBlock->ownerKey = key;
        kBlock->indicatorID = kIndex;
      }
      Pm_ModifyDataToPolicy(key, kIndex, 0, code, cycle, NOW_PRICE, kStrategyCapital);
      m_current.klineIndicatorInfo = kBlock;
    }
  } else {
    // The strategy is the K-line indicator itself, so one block serves both roles and no second
    // instance is made.
    m_klinePolicyId = result;
    m_current.klineIndicatorInfo = block;
  }
  m_instances[index] = m_current;
  return result;
}

// Loads history if asked, starts a worker in REAL_DATA mode and then applies the requested trade
// mode. The result tells whether a worker was started, so false in another mode is no failure.
bool PolicyManagerBaseClass::StartPolicy(const std::string& start, const std::string& end, bool loadHistory) {
  // A second start replaces the worker of the first.
  JoinWorker();
  // Set after JoinWorker, which clears it, and before the thread is made, since Run ends at once
  // when it is not 1.
  m_running = 1;
  m_startText = start;
  m_endText = end;
  m_startValue = std::strtoll(start.c_str(), nullptr, 10);
  m_endTime = Time_StringToTime(end, 4);
  const std::string code = Code();
  if (loadHistory) {
    if (m_runMode != REAL_DATA) {
      std::vector<std::string> days;
      std::map<std::string, std::vector<std::string>> byContract;
      CFuturesInstrumentInfo::CalValidateTradeDayFromDay(code, start, end, days, byContract);
      // Ten trade days give a window of 25; with no days found the earlier window stays.
      if (!days.empty()) m_tradeDayWindow = 2 * static_cast<int>(days.size()) + 5;
    }
    Log_Default("StartPolicy", "<<<<<<<导入策略数据 ");
    if (m_autoTradeParam.bUseTickData) {
      Pm_HistoryPlaybackForModal(m_formulaPtr, code, start, end, m_current.nCycle, m_policyId);
    } else {
      // Without tick data the start text is read as a number of bars, not as a time.
      m_hisBarCount = static_cast<int>(m_startValue);
      Pm_UseHisCalPolicyFromKbarNum(m_formulaPtr, 0, m_hisBarCount, m_runMode);
    }
  }
  bool started = false;
  if (m_runMode == REAL_DATA) {
    const StrategyWorkerSettings settings = Pm_GetWorkerSettings();
    if (!m_fixedSpin) m_quoteQueue->SetAdaptiveWakeSpin(settings.spinLimit, settings.watchWhenBusy);
    // raise is captured by value because settings is gone before the worker ends.
    m_worker = std::thread([this, raise = settings.raisePriority] {
      if (raise) {
        const plat::ThreadPriority priority = plat::RaiseThreadPriority();
        Log_Default("StartPolicy", "策略线程调度=%s", plat::ThreadPriorityText(priority));
        // A real-time worker wakes at once; watching its queue would keep
        // every normal thread off its core.
        if (priority == plat::ThreadPriority::Realtime) m_quoteQueue->SetWakeSpin(std::chrono::microseconds(0));
      }
      Run();
    });
    started = true;
  }
  ChangeRunMode(m_requestedMode);
  return started;
}

bool PolicyManagerBaseClass::StartPolicyByTime(std::int64_t start, std::int64_t end, bool loadHistory) {
  // The end is settled first, because a start of 0 takes its value: both 0 means from now to now.
  if (end == 0) end = std::time(nullptr);
  if (start == 0) start = end;
  return StartPolicy(std::to_string(start), Time_TimeToString(end, 4), loadHistory);
}

// Modes 1 and 2 switch the data to live and 7 to history; any other mode is just recorded. The
// mode is also kept as the requested one, so a later StartPolicy applies it again.
void PolicyManagerBaseClass::ChangeRunMode(int mode) {
  if (m_policyId >= 0) Pm_GetPolicyIdTable().SetRunMode(m_policyId, mode);
  if (mode == 1 || mode == 2) {
    Log_Default("ChangeRunMode", "切换状态 REAL_DATA");
    Pm_SetHandleDataType(m_formulaPtr, REAL_DATA);
  } else if (mode == 7) {
    Log_Default("ChangeRunMode", "切换状态 HIS_DATA");
    Pm_SetHandleDataType(m_formulaPtr, HIS_DATA);
  }
  m_autoTradeParam.emTradeMode = mode;
  m_requestedMode = mode;
}

// The order is flag, wake, join: with the flag still 1 the worker would sleep on and the join
// would never end. It must not be called on the worker itself, which cannot join itself.
void PolicyManagerBaseClass::JoinWorker() {
  m_running = 0;
  if (!m_worker.joinable()) return;
  m_quoteQueue->Wake();
  m_worker.join();
}

void PolicyManagerBaseClass::StopPolicy() {
  // Read before the join, after which the thread is no longer joinable. Data is cleared here just
  // when a worker existed.
  const bool hadWorker = m_worker.joinable();
  JoinWorker();
  if (hadWorker) Pm_ClearData(m_formulaPtr, true, m_runMode);
}

void PolicyManagerBaseClass::Reset() {
  // Nothing may run on instances that are about to go.
  JoinWorker();
  // Quotes left over from the old contract must not reach the next strategy.
  m_quoteQueue->Clear();
  m_hisBarCount = 1000;
  m_runMode = REAL_DATA;
  SetCode("");
  m_createdCount = 0;
  m_instances.clear();
  m_tradeDayWindow = 1;
  m_hasImports = false;
  m_policyId = -1;
  m_klinePolicyId = -1;
  Pm_ClearData(m_formulaPtr, true, 0);
  Pm_ReleaseOwner(m_formulaPtr);
}

int PolicyManagerBaseClass::GetPolicyId() { return Pm_GetPolicyId(m_formulaPtr, 0); }

void PolicyManagerBaseClass::GetTradeList(std::vector<TradeType>& out) {
  Pm_GetPolicyDataText(m_current.ownerKey, m_current.policyIndex, out);
}

std::vector<TradeType> PolicyManagerBaseClass::TakeTradeList() {
  return Pm_TakePolicyTrades(m_current.ownerKey, m_current.policyIndex);
}

// --- RunPolicyClass ---

RunPolicyClass::~RunPolicyClass() {
  // The worker runs this class's Run: it stops before the class goes.
  JoinWorker();
}

// Handles one quote at a time, reusing the same quote and tick objects. A WaitPop without a quote
// leads back to the running test, which ends the loop after a stop.
void RunPolicyClass::Run() {
  QuoteRecord quote;
  TickValue tick;
  while (m_running.load() == 1) {
    if (!m_quoteQueue->WaitPop(quote, m_running)) continue;
    // The lines one quote's run makes itself are written together; its order
    // road's lines go to the log's thread.
    LogBatch logBatch;
    Data_QuoteToTick(quote, tick);
    Pm_UpdatePolicyOfKey(m_formulaPtr, tick);
    // Counted after the formula has run, so the number stands for finished quotes.
    m_handledQuotes.fetch_add(1);
  }
}

// True is returned for a quote of another contract too, so it does not tell whether the quote was
// queued.
bool RunPolicyClass::PushData(const QuoteRecord& quote) {
  if (PushQuiet(quote)) m_quoteQueue->Notify();
  return true;
}

// Returns the queue when its worker sleeps and the caller has to wake it. Null means either that
// the quote is for another contract or that the worker is awake and will see it.
std::shared_ptr<QuoteQueue> RunPolicyClass::PushQuiet(const QuoteRecord& quote) {
  bool own;
  {
    std::lock_guard guard(m_codeLock);
    // A strategy without a code takes no quotes.
    own = !strCode.empty() && quotefeed::InstrumentCode(quote) == strCode;
  }
  if (own && m_quoteQueue->PushQuiet(quote)) return m_quoteQueue;
  return nullptr;
}

// --- QuoteFanOut ---

void QuoteFanOut::Offer(RunPolicyClass& policy, const QuoteRecord& quote) {
  if (auto queue = policy.PushQuiet(quote)) m_sleeping.push_back(std::move(queue));
}

void QuoteFanOut::Offer(const std::shared_ptr<QuoteQueue>& queue, const QuoteRecord& quote) {
  if (queue->PushQuiet(quote)) m_sleeping.push_back(queue);
}

// Called after the quote has been offered to all strategies, so no wake-up delays the storing for
// the rest.
void QuoteFanOut::Wake() {
  if (m_sleeping.empty()) return;
  if (m_sleeping.size() == 1) {
    m_sleeping.front()->Notify();
  } else {
    // Every queue gets the whole list before the first wake-up, so no
    // worker reads it while it grows.
    auto list = std::make_shared<QuoteWakeList>(m_sleeping);
    for (const auto& queue : m_sleeping) queue->SetWakeList(list);
    list->WakeRest();
  }
  // Makes the object ready for the next quote; a queue left here would be woken again without
  // cause.
  m_sleeping.clear();
}

// The bar and the imported indicators take the tick before the formula runs, so that it calculates
// on values that include this tick.
void RunPolicyClass::OnData(TickValue& tick) {
  // A playback driver that records its own bars sets the fed-by-playback
  // flag; its ticks do not go into the live K-line store.
  if (!m_fedByPlayback) {
    Kline_AddTick(m_klineKey, tick);
    if (m_hasImports) {
      Pm_UpdateImportForPolicy(m_policyId, tick);
      Pm_UpdateImport(tick);
    }
  }
  Pm_PlayBackCalPolicy(m_formulaPtr, tick);
}

// Takes the parameters as numbers parted by slashes, such as "5/10/20" for three. A wrong count or
// a bad number returns false and leaves the old values in place.
bool RunPolicyClass::SetVar(const std::string& text) {
  Log_Default("SetVar", "智能加载策略参数=%s", text.c_str());
  if (text.empty()) Log_Default("SetVar", "智能加载策略参数为空");
  IndicatorInfo* block = GetIndicatorInfo().indicatorInfo;
  if (block == nullptr) return false;
  const int count = block->nArryParSize;
  if (count == 0) return true;
  std::vector<std::string> pieces;
  if (!text.empty()) Str_Split("/", text, pieces);
  // All pieces are parsed before any is stored, so a bad last piece cannot leave the block half
  // changed.
  std::vector<double> values(pieces.size());
  bool numbers = pieces.size() == static_cast<size_t>(count);
  for (size_t i = 0; numbers && i < pieces.size(); ++i) numbers = ParseNumber(pieces[i], values[i]);
  if (!numbers) {
    Log_Default("SetVar", "智能加载策略参数和指标的个数不一致 外部参数=%s nParam=%d", text.c_str(), count);
    return false;
  }
  for (int i = 0; i < count; ++i) block->arryPar[i].par = values[static_cast<size_t>(i)];
  ApplyVar(m_autoTradeParam.strCode, m_current.nCycle);
  // What the formula instance took, read back from it: name=value per parameter.
  const std::vector<double> taken = Pm_GetFormulaVars(m_formulaPtr, 0);
  std::string shown;
  for (int i = 0; i < count && static_cast<size_t>(i) < taken.size(); ++i)
    shown += Str_Format("%s%s=%g", i ? " " : "", block->arryPar[i].name, taken[static_cast<size_t>(i)]);
  Log_Default("SetVar", "策略%s参数生效 %s", m_autoTradeParam.strPolicyModel.c_str(), shown.c_str());
  return true;
}

// Index 0 is the strategy and index 1 the K-line instance made beside it. The second does not
// exist when the strategy is the K-line indicator itself, hence the name test.
void RunPolicyClass::ApplyVar(const std::string& code, int cycle) {
  SetCode(code);
  m_current.strCode = code;
  m_current.nCycle = cycle;
  Pm_SetVar(m_formulaPtr, 0);
  const std::string key = Pm_ModifyDataToPolicyFun(m_formulaPtr, 0, 0, code, cycle, NOW_PRICE, kStrategyCapital);
  // An empty key would leave OnData adding ticks under no K-line, so the old one is kept.
  if (!key.empty()) m_klineKey = key;
  if (strName != kKlinePseudoIndicator)
    Pm_ModifyDataToPolicyFun(m_formulaPtr, 1, 0, code, cycle, NOW_PRICE, kStrategyCapital);
}

PolicyIndicatorInfo RunPolicyClass::GetIndicatorInfo() {
  PolicyIndicatorInfo info;
  info.strName = m_current.strName;
  info.indicatorInfo = m_current.indicatorInfo;
  info.klineIndicatorInfo = m_current.klineIndicatorInfo;
  info.indicatorList = m_current.indicatorList;
  info.strCode = m_current.strCode;
  info.nCycle = m_current.nCycle;
  return info;
}

void RunPolicyClass::AddShownIndicator(IndicatorInfo* block) {
  m_current.indicatorList.push_back(block);
  // m_instances holds a copy of m_current made at creation, so the list has to be stored in both.
  m_instances[m_current.policyIndex].indicatorList = m_current.indicatorList;
}

// An index that is not in the list changes nothing. The block itself is not freed, just taken off
// the list.
void RunPolicyClass::RemoveShownIndicator(int policyIndex) {
  auto& list = m_current.indicatorList;
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const IndicatorInfo* b) { return b != nullptr && b->indicatorID == policyIndex; });
  if (it == list.end()) return;
  list.erase(it);
  m_instances[m_current.policyIndex].indicatorList = list;
}
