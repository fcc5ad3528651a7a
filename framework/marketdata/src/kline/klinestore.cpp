// The K-line stores: the process-wide map of bar series, fed by live quotes
// and history playback, read by strategies; bar-file period conversion and
// the recording of a history playback into bar files.
//
// The K-line lock guards the map. Operations that the strategy host calls
// without the lock still look their key up under it; the store they then work
// on is the caller's to keep from being fed or removed by another thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "formula/formula.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/kline.h"
#include "marketdata/tickregistry.h"
#include "marketdata/tickstore.h"
#include "platform/fileio.h"
#include "platform/memory.h"
#include "marketdata/quote_record.h"

namespace {

// One process-wide state under three separate locks: the K-line lock for the live and playback
// stores, recordingLock for the recording of a playback, and hookLock for the two worker hooks.
// Building recording bars therefore never waits for a strategy that is reading the stores.
struct KlineState {
  // Recursive, so a thread that already holds it can call the functions below that lock it again,
  // such as Find.
  std::recursive_mutex lock;  // the K-line lock
  // The map owns each store through a unique_ptr, so a KLineStore keeps its address while other
  // keys are added or removed. The pointers returned by Find and the per-thread cache in
  // Kline_UpdateKLine rely on that.
  std::map<std::string, std::unique_ptr<KLineStore>> stores;
  // Counts the stores taken away (under the lock): a store a thread found
  // before is where it was while the count is unchanged.
  std::uint64_t storesGone = 0;
  std::mutex recordingLock;
  bool recording = false;
  // Keyed by bar period in seconds. The entries outlive the end of a recording, so the recording
  // flag decides whether they are in use, not the presence of a key.
  std::map<int, std::unique_ptr<KLineStore>> recordings;
  std::mutex hookLock;
  std::function<void()> startWorker, stopWorker;
};

// A function-local static is built on first use, so the state exists even when another translation
// unit calls in during its own static initialization.
KlineState& S() {
  static KlineState state;
  return state;
}

// The lock covers the lookup alone and is released on return. The pointer is good only as long as
// nobody deletes the key, calls Kline_Init or calls Kline_Release.
KLineStore* Find(const std::string& key) {
  std::lock_guard guard(S().lock);
  const auto it = S().stores.find(key);
  return it == S().stores.end() ? nullptr : it->second.get();
}

// Gives nullptr both for an unknown key and for a store without a builder, so callers need a
// single test.
KLine* Builder(const std::string& key) {
  KLineStore* store = Find(key);
  return store ? store->m_pKLine.get() : nullptr;
}

}  // namespace

// The builder gets its own code, cycle and flag, and UpdateKLine compares consumers against the
// builder's copies, not the store's.
KLineStore::KLineStore(const std::string& code, int cycle, int priceType, int dataType, int flag)
    : m_pKLine(std::make_unique<KLine>(code, cycle, priceType, flag)),
      m_nCycle(cycle),
      m_strCode(code),
      m_nDataType(dataType),
      m_nFlag(flag) {}

void KLineStore::CopyKLine(FormulaDataFunClass& consumer) {
  // Joining first guarantees that no bar time appears in both parts. Without it the newest history
  // bar could be copied twice, once from each part.
  JoinParts();
  const auto& H = m_pKLine->m_vecHisKBar;
  const auto& L = m_pKLine->m_vecKBar;
  consumer.KBarData.Edit([&](std::vector<TickValue>& into) {
    plat::ReserveLarge(into, H.size() + L.size());
    into.insert(into.end(), H.oldest_first(), H.oldest_first() + H.size());
    into.insert(into.end(), L.begin(), L.end());
  });
  // Taken after the join, which may have shortened the history. UpdateKLine later derives the
  // number of bars the consumer lacks from this count, so it has to match what was copied here.
  consumer.m_hisDataNum = static_cast<int>(H.size());
}

// Treats history and live bars as one sequence, oldest first. It does not join the parts itself,
// so overlapping bars show up twice unless JoinParts ran before. With 10 history and 5 live bars,
// from 8 and count 4 copies history bars 8 and 9, then live bars 0 and 1, and returns 4.
size_t KLineStore::ReadJoined(size_t from, TickValue* out, size_t count) const {
  const auto& H = m_pKLine->m_vecHisKBar;
  const auto& L = m_pKLine->m_vecKBar;
  const size_t total = H.size() + L.size();
  if (from >= total) return 0;
  // A request past the end is shortened to what exists, so the return value may be less than the
  // caller asked for.
  count = std::min(count, total - from);
  size_t done = from < H.size() ? std::min(count, H.size() - from) : 0;
  std::copy_n(H.oldest_first() + from, done, out);
  if (done < count) {
    // Turns the joined position into an index in the live part. For from 8, done 2 and 10 history
    // bars it is 8 + 2 - 10 = 0, the first live bar.
    const size_t at = from + done - H.size();
    std::copy_n(L.begin() + static_cast<std::ptrdiff_t>(at), count - done, out + done);
    done = count;
  }
  return done;
}

// Makes the two parts meet without overlap and leaves at least one bar in the live part whenever
// the store has any. Running it again on joined parts changes nothing, so every reader may call
// it.
void KLineStore::JoinParts() {
  auto& H = m_pKLine->m_vecHisKBar;  // H[0] is the newest
  auto& L = m_pKLine->m_vecKBar;     // oldest first
  if (!H.empty() && !L.empty()) {
    // Both parts hold a piece of the same bar. The history piece supplies the open and the other
    // fields, the extremes are taken over both pieces, and close and volume come from the live
    // piece. The result stays in the live part, where later ticks can go on changing it.
    if (std::fabs(H.front().tradeTime - L.front().tradeTime) < 1e-8) {
      TickValue joined = H.front();
      joined.high = std::max(H.front().high, L.front().high);
      joined.low = std::min(H.front().low, L.front().low);
      joined.close = L.front().close;
      joined.volume = L.front().volume;
      L.front() = joined;
      H.drop_newest(1);
    } else if (H.front().tradeTime > L.front().tradeTime) {
      // History reaches into the live bars, and there the live ones win. With live bars starting
      // at 300 and history at 360, 300, 240 from the newest, cut becomes 2 and history ends at
      // 240. Times are compared as whole seconds.
      const auto liveFirst = static_cast<std::int64_t>(L.front().tradeTime);
      size_t cut = 0;
      while (cut < H.size() && static_cast<std::int64_t>(H[cut].tradeTime) >= liveFirst) ++cut;
      H.drop_newest(cut);
    }
  }
  // With history only, its newest bar moves over to the live part. UpdateKLine gives up when the
  // live part is empty, so a consumer would otherwise get nothing from such a store.
  if (!H.empty() && L.empty()) {
    L.push_back(H.front());
    H.drop_newest(1);
  }
}

// Appends to out the bars the consumer has to take over and sets m_IsInsertOneBar to tell it
// whether they are new bars or a new state of its last one. Returns false, with both untouched,
// when cycle or code differ or there is no live bar.
bool KLineStore::UpdateKLine(FormulaDataFunClass& consumer, std::vector<TickValue>& out) {
  if (consumer.m_dlt != m_pKLine->m_nCycle || consumer.m_Exchange_Code != m_pKLine->m_strCode) return false;
  const auto& L = m_pKLine->m_vecKBar;
  if (L.empty()) return false;
  const long n = static_cast<long>(L.size());
  // The consumer should hold its history count plus all live bars. With 100 history bars, 5 live
  // bars and 103 bars held, 100 + 5 - 103 = 2 are missing.
  const long missing = consumer.m_hisDataNum + n - static_cast<long>(consumer.KBarData.size());
  const double last = consumer.KBarData.empty() ? 0.0 : consumer.KBarData.back().tradeTime;
  // The time test keeps a consumer whose last bar already is the newest one from getting it again
  // as an insert. The test on n makes sure the live part can supply all the missing bars.
  if (missing > 0 && last != L.back().tradeTime && n >= missing) {
    // The consumer's last bar may have changed after it was last handed over, so its final state
    // is written before newer bars follow. With 5 live bars and 2 missing, L[2] replaces it and
    // L[3] and L[4] go to out.
    if (!consumer.KBarData.empty() && n - missing - 1 >= 0) consumer.KBarData.MutableBack() = L[n - missing - 1];
    out.insert(out.end(), L.begin() + (n - missing), L.end());
    consumer.m_IsInsertOneBar = true;
  } else {
    // Nothing can be inserted, so only the newest bar is passed on as an update. For a consumer
    // without bars even that one counts as an insert.
    out.push_back(L.back());
    consumer.m_IsInsertOneBar = consumer.KBarData.empty();
  }
  return true;
}

// --- lifecycle ---

void Kline_SetWorkerHooks(std::function<void()> start, std::function<void()> stop) {
  // The hooks take effect at the next Kline_Init or Kline_Release. An empty function selects the
  // worker of DataClass instead.
  std::lock_guard guard(S().hookLock);
  S().startWorker = std::move(start);
  S().stopWorker = std::move(stop);
}

void Kline_Init() {
  Tv_InitTickStore();
  // Rules that are already present, for example from TradingTimeRule_SetRules, are kept and the
  // file is not read.
  if (!TradingTimeRule_Rules()) TradingTimeRule_Init();
  {
    std::lock_guard guard(S().lock);
    S().stores.clear();
    // Goes up together with every removal. Otherwise the per-thread cache in Kline_UpdateKLine
    // would go on using pointers to destroyed stores.
    ++S().storesGone;
  }
  // The hook is copied out and called after hookLock is released, so it may itself call
  // Kline_SetWorkerHooks without a deadlock.
  std::function<void()> start;
  {
    std::lock_guard guard(S().hookLock);
    start = S().startWorker;
  }
  if (start)
    start();
  else
    DataClass_Instance().StartWorker();
}

void Kline_Release() {
  // The worker is stopped before the K-line lock is taken. Stopping it while holding the lock
  // could wait forever on a worker that wants the same lock.
  std::function<void()> stop;
  {
    std::lock_guard guard(S().hookLock);
    stop = S().stopWorker;
  }
  if (stop)
    stop();
  else
    DataClass_Instance().StopWorker();
  std::lock_guard guard(S().lock);
  Log_Default("Kline_Release", "释放掉所有的内存");
  S().stores.clear();
  ++S().storesGone;
  Log_Default("Kline_Release", "exit_kbartime_logic");
  TradingTimeRule_Release();
  Log_Default("Kline_Release", "Tv_DeleteTickStore");
  Tv_DeleteTickStore();
  Data_ReleaseAllSeries();
  Log_Default("Kline_Release", "Kline_Release 退出");
}

// --- stores ---

std::string Kline_MakeKey(const std::string& code, int cycle, int priceType, int dataType, std::int64_t owner) {
  // All five parts take part in the identity, so two owners asking for the same bars get separate
  // stores. Code rb2410, cycle 60, price type 1, data type 0 and owner 7 give "rb2410_60_1_0_7".
  return code + "_" + std::to_string(cycle) + "_" + std::to_string(priceType) + "_" + std::to_string(dataType) +
         "_" + std::to_string(static_cast<int>(owner));
}

std::string Kline_AddKLine(const std::string& code, int cycle, int priceType, int dataType, int flag,
                           std::int64_t owner) {
  const std::string key = Kline_MakeKey(code, cycle, priceType, dataType, owner);
  std::lock_guard guard(S().lock);
  // operator[] creates an empty slot for a new key, and that empty slot is what tells a first
  // request from a repeated one. On a repeat only the count goes up, and the flag of the first
  // request stays in force.
  auto& slot = S().stores[key];
  if (slot)
    ++slot->m_nRefCount;
  else
    slot = std::make_unique<KLineStore>(code, cycle, priceType, dataType, flag);
  return key;
}

// Gives back one reference and returns true only when this call removed the store. False means an
// empty or unknown key, or a store that others still hold, so each Kline_AddKLine needs its own
// delete.
bool Kline_DeleteKLine(const std::string& key) {
  if (key.empty()) return false;
  std::lock_guard guard(S().lock);
  const auto it = S().stores.find(key);
  if (it == S().stores.end()) return false;
  if (--it->second->m_nRefCount > 0) return false;
  S().stores.erase(it);
  ++S().storesGone;
  return true;
}

// Empties the bars but keeps the store, its references and its address, so keys and cached
// pointers stay usable.
void Kline_ClearData(const std::string& key) {
  if (key.empty()) return;
  std::lock_guard guard(S().lock);
  const auto it = S().stores.find(key);
  if (it != S().stores.end() && it->second->m_pKLine) it->second->m_pKLine->clear();
}

// Hands out the live bars themselves, not a copy. Every tick fed to the store may change or move
// the elements, so the caller must keep feeding away while it reads.
const std::vector<TickValue>* Kline_GetKLinePtr(const std::string& key) {
  KLine* k = Builder(key);
  return k ? &k->m_vecKBar : nullptr;
}

const std::vector<TickValue>* Kline_ResetKLineTime(const std::string& key) {
  KLine* k = Builder(key);
  if (!k) return nullptr;
  k->reset_time();
  return &k->m_vecKBar;
}

// Puts the bar at the end unchecked and without the builder's period logic, so the caller has to
// keep the times ascending.
bool Kline_AppendKbar(const std::string& key, const TickValue& bar) {
  KLine* k = Builder(key);
  if (!k) return false;
  k->m_vecKBar.push_back(bar);
  return true;
}

bool Kline_AddHisKbar(const std::string& key, bool overlapping, const TickValue* bars, int count) {
  KLine* k = Builder(key);
  if (!k) return false;
  if (overlapping)
    k->add_his_block_overlapping(bars, count);
  else
    k->add_his_block(bars, count);
  return true;
}

bool Kline_LoadHisFiles(const std::string& key, bool overlapping, const std::vector<std::string>& paths,
                        size_t blockBars, const std::vector<DayFileStamp>* stamps) {
  KLine* k = Builder(key);
  if (!k) return false;
  k->load_his_files(paths, overlapping, blockBars, stamps);
  return true;
}

// An unknown key is not reported as empty. The result is true only for a store that exists and has
// neither history nor live bars.
bool Kline_IsEmpty(const std::string& key) {
  KLine* k = Builder(key);
  return k != nullptr && k->m_vecHisKBar.empty() && k->m_vecKBar.empty();
}

HistoryBars::Shared Kline_ShareHisKbar(const std::string& key) {
  KLine* k = Builder(key);
  return k ? k->m_vecHisKBar.shared() : nullptr;
}

HistoryBars::Shared Kline_SharedHisKbar(const std::string& key) {
  // The whole access runs under the K-line lock here, unlike in Kline_ShareHisKbar, which locks
  // for the lookup only.
  std::lock_guard guard(S().lock);
  const auto it = S().stores.find(key);
  if (it == S().stores.end() || !it->second->m_pKLine) return nullptr;
  return it->second->m_pKLine->m_vecHisKBar.shared_bars();
}

// Binds shared history only into a store without any bars, so it can never replace or overlap bars
// already loaded. On false the store is unchanged.
bool Kline_BindHisKbar(const std::string& key, HistoryBars::Shared bars) {
  KLine* k = Builder(key);
  if (!k || !k->m_vecHisKBar.empty() || !k->m_vecKBar.empty()) return false;
  k->share_his(std::move(bars));
  return true;
}

// Tells whether the loaded history starts before t. If not, day is the start of the day of the
// oldest bar, or 0 when there is no history or no store.
bool Kline_HisDataCovers(const std::string& key, std::int64_t t, std::int64_t& day) {
  day = 0;
  KLine* k = Builder(key);
  if (!k || k->m_vecHisKBar.empty()) return false;
  // History is stored newest first, so back() is the oldest bar. If that bar is from 09:00, m is
  // 00:00 of its day. A t equal to m is not covered and day returns m.
  const std::int64_t m = Time_GetDayStart(static_cast<std::int64_t>(k->m_vecHisKBar.back().tradeTime));
  if (t > m) return true;
  day = m;
  return false;
}

void Kline_AddTick(const std::string& key, TickValue& tick) {
  // The builder works on the caller's tick and may move its time to the bar key. Callers that need
  // the original afterwards have to pass a copy.
  if (KLine* k = Builder(key)) k->add_tick(tick);
}

void Kline_CopyKLine(FormulaDataFunClass& consumer) {
  std::lock_guard guard(S().lock);
  const auto it = S().stores.find(consumer.m_kDataHandle);
  if (it != S().stores.end() && it->second->m_pKLine) it->second->CopyKLine(consumer);
}

size_t Kline_JoinKLine(const std::string& key, int& hisCount) {
  HistoryBars::Shared shared;
  return Kline_JoinKLine(key, hisCount, shared);
}

// Joins the parts and reports their sizes without copying bars, so the caller can make room and
// then fetch them with Kline_ReadKLine. For an unknown key the count is 0, shared is null and the
// result is 0.
size_t Kline_JoinKLine(const std::string& key, int& hisCount, HistoryBars::Shared& shared) {
  hisCount = 0;
  shared.reset();
  std::lock_guard guard(S().lock);
  const auto it = S().stores.find(key);
  if (it == S().stores.end() || !it->second->m_pKLine) return 0;
  it->second->JoinParts();
  const KLine& k = *it->second->m_pKLine;
  hisCount = static_cast<int>(k.m_vecHisKBar.size());
  // Taken after JoinParts under the same lock, so the shared history and hisCount describe the
  // same bars.
  shared = k.m_vecHisKBar.shared_bars();
  return k.m_vecHisKBar.size() + k.m_vecKBar.size();
}

// Reads under the lock but does not join, so Kline_JoinKLine has to come first. Fewer bars than
// count, or 0, come back at the end of the series.
size_t Kline_ReadKLine(const std::string& key, size_t from, TickValue* out, size_t count) {
  std::lock_guard guard(S().lock);
  const auto it = S().stores.find(key);
  if (it == S().stores.end() || !it->second->m_pKLine) return 0;
  return it->second->ReadJoined(from, out, count);
}

void Kline_UpdateKLine(FormulaDataFunClass& consumer, std::vector<TickValue>& out) {
  if (consumer.m_kDataHandle.empty()) return;
  auto& state = S();
  std::lock_guard guard(state.lock);
  // The stores this thread's strategies read, found again without the map
  // while none was taken away (a worker updates the same few on every quote).
  struct Found {
    // The highest value marks an unused entry. storesGone counts up from 0, so it does not match
    // before any store was cached.
    std::uint64_t gone = ~std::uint64_t{0};
    std::string key;
    KLineStore* store = nullptr;
  };
  // One small cache per thread needs no lock of its own. The pointers are still used only under
  // the K-line lock, so the store cannot be removed between the check and the use.
  thread_local std::array<Found, 4> found;
  thread_local size_t next = 0;
  KLineStore* store = nullptr;
  for (const Found& f : found) {
    // The count is compared before the key because it is cheap, and one removal anywhere makes
    // every older entry unusable. Added stores do not matter, since they leave the others where
    // they are.
    if (f.gone == state.storesGone && f.key == consumer.m_kDataHandle) {
      store = f.store;
      break;
    }
  }
  if (store == nullptr) {
    const auto it = state.stores.find(consumer.m_kDataHandle);
    // A miss is not cached, so a store added later under this key is found by the next call.
    if (it == state.stores.end()) return;
    store = it->second.get();
    found[next] = {state.storesGone, consumer.m_kDataHandle, store};
    // Replaces entries in turn. With four entries next runs 0, 1, 2, 3 and then 0 again, so a
    // fifth key displaces the one cached first.
    next = (next + 1) % found.size();
  }
  if (store->m_pKLine) store->UpdateKLine(consumer, out);
}

// The counterpart of Kline_UpdateKLine for callers that keep other threads off the store. It
// returns whether a bar was delivered and looks the key up in the map on each call.
bool Kline_UpdateKLineNoLock(FormulaDataFunClass& consumer, std::vector<TickValue>& out) {
  KLineStore* store = Find(consumer.m_kDataHandle);
  return store && store->m_pKLine && store->UpdateKLine(consumer, out);
}

size_t Kline_StoreCount() {
  std::lock_guard guard(S().lock);
  return S().stores.size();
}

// --- feeding ---

namespace {

// Every store gets its own copy of the tick: a builder rewrites the time of
// a tick that opens a bar to the bar key, which must not move the tick for
// the stores after it.
void OfferTick(const TickValue& tick, int dataType) {
  // The code may fill its array without a terminating zero, so the length is limited to the array
  // size.
  const std::string_view code(tick.instrumentCode, ::strnlen(tick.instrumentCode, sizeof(tick.instrumentCode)));
  std::lock_guard guard(S().lock);
  for (auto& [key, store] : S().stores) {
    // The data type keeps live quotes out of playback stores and the other way round, even when
    // both are for the same contract.
    if (store->m_nDataType != dataType || !store->m_pKLine || store->m_pKLine->m_strCode != code) continue;
    TickValue copy = tick;
    store->m_pKLine->add_tick(copy);
  }
}

}  // namespace

void Kline_AddData(const QuoteRecord& quote) {
  TickValue tick;
  Data_QuoteToTick(quote, tick);
  OfferTick(tick, REAL_DATA);
}

int Kline_AddHisDataPlayback(const TickValue& tick) {
  OfferTick(tick, HIS_DATA);
  return 0;
}

// --- files ---

bool Kline_ReadBarFile(const std::string& path, std::vector<TickValue>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Room for the file's records (grown as a vector grows), then the file read
  // through a small buffer and appended: the records are written once, not
  // zero-filled first and read over.
  struct stat st {};
  const size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  const size_t at = out.size();
  // Growing to at least twice the old capacity keeps repeated calls that append many files to one
  // vector from reallocating for each file.
  if (out.capacity() - at < size / sizeof(TickValue)) out.reserve(std::max(at + size / sizeof(TickValue), 2 * out.capacity()));
  constexpr size_t kRecords = 256;
  alignas(TickValue) unsigned char buffer[kRecords * sizeof(TickValue)];
  size_t held = 0;  // bytes in the buffer, less than one record after each append
  for (;;) {
    // Less than one record is ever held over, so there is always room in the buffer, and a result
    // of 0 can only mean the end of the file.
    const ssize_t n = ::read(fd, buffer + held, sizeof buffer - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.resize(at);
      return false;
    }
    if (n == 0) break;
    held += static_cast<size_t>(n);
    const size_t whole = held / sizeof(TickValue);
    const TickValue* records = reinterpret_cast<const TickValue*>(buffer);
    out.insert(out.end(), records, records + whole);
    held -= whole * sizeof(TickValue);
    // A read may stop in the middle of a record. The leftover bytes move to the front, so the next
    // read completes that record at the start of the buffer.
    if (held != 0) std::memmove(buffer, buffer + whole * sizeof(TickValue), held);
  }
  ::close(fd);
  return true;  // a partial last record is left out
}

bool Kline_WriteBarFile(const std::string& path, const std::vector<TickValue>& bars) {
  // The records are written as their raw memory, so a file can only be read back by code with the
  // same TickValue layout.
  return plat::WriteFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(TickValue)));
}

bool Kline_CreatKbarData(const std::string& code, int cycle, const std::string& source,
                         const std::string& destination) {
  // The conversion works on a builder of its own, so live quotes keep
  // flowing into the stores meanwhile.
  std::vector<TickValue> bars;
  if (!Kline_ReadBarFile(source, bars)) return false;
  KLine builder(code, cycle, NOW_PRICE, File_GetSystemType());
  for (TickValue& bar : bars) {
    // Every bar gets the target code, whatever the source file says. The array is zeroed first and
    // one byte is kept back, so the code is terminated and no old characters remain behind a
    // shorter one.
    std::memset(bar.instrumentCode, 0, sizeof(bar.instrumentCode));
    std::memcpy(bar.instrumentCode, code.data(), std::min(code.size(), sizeof(bar.instrumentCode) - 1));
    builder.add_his_bar(bar);
  }
  return Kline_WriteBarFile(destination, builder.m_vecKBar);
}

std::string Kline_PlaybackFilePath(int cycle) {
  std::string dataDir = File_GetConfigValue("DataDir");
  if (dataDir.empty()) dataDir = "hisdata";
  for (char& c : dataDir)
    if (c == '\\') c = '/';
  if (dataDir.back() != '/') dataDir += '/';
  int count = 0;
  char unit = 0;
  Cycle_SecondsToValueUnit(cycle, count, unit);
  std::string dir = File_GetInstallDir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // Each period has its own file below a folder named after the cycle unit. Without DataDir and
  // without a unit, cycle 60 gives "hisdata/f/60_file.dat" below the install folder.
  return dir + dataDir + std::string(1, unit ? unit : 'f') + "/" + std::to_string(cycle) + "_file.dat";
}

void Kline_InitPlaybackStores(const std::string& code) {
  std::lock_guard guard(S().recordingLock);
  // Only three base periods are recorded, and the others are converted from them on writing.
  // Assigning new stores drops the bars of an earlier recording.
  for (int period : {5, 60, 3600})
    S().recordings[period] = std::make_unique<KLineStore>(code, period, NOW_PRICE, HIS_DATA, File_GetSystemType());
  S().recording = true;
}

void Kline_AddPlaybackTick(const TickValue& tick) {
  std::lock_guard guard(S().recordingLock);
  if (!S().recording) return;
  for (auto& [period, store] : S().recordings) {
    // add_tick may change the time of the tick, so each period starts from the original values.
    TickValue copy = tick;
    store->m_pKLine->add_tick(copy);
  }
}

// Writes the recorded base bars and, if another cycle is wanted, converts them to it. It returns
// the path of the file for that cycle, or an empty string when nothing is being recorded or a
// write fails. The recording lock is held throughout, so playback ticks wait until the files are
// done.
std::string Kline_WritePlaybackKbarFile(const std::string& code, int cycle) {
  std::lock_guard guard(S().recordingLock);
  if (!S().recording) return {};
  // Picks the recorded period to build from: 15 uses the 5-second bars, 300 the 60-second bars and
  // 7200 the 3600-second bars.
  const int base = cycle >= 3600 ? 3600 : (cycle >= 5 && cycle <= 59) ? 5 : 60;
  const auto it = S().recordings.find(base);
  if (it == S().recordings.end()) return {};
  const std::string baseFile = Kline_PlaybackFilePath(base);
  std::string folder = baseFile.substr(0, baseFile.rfind('/'));
  File_CreateDirectories(folder);
  // The base file is written even when another cycle was asked for, because the conversion takes
  // its input from that file.
  if (!Kline_WriteBarFile(baseFile, it->second->m_pKLine->m_vecKBar)) return {};
  if (cycle == base) return baseFile;
  const std::string file = Kline_PlaybackFilePath(cycle);
  File_CreateDirectories(file.substr(0, file.rfind('/')));
  if (!Kline_CreatKbarData(code, cycle, baseFile, file)) return {};
  return file;
}

void Kline_ReleasePlaybackStores() {
  std::lock_guard guard(S().recordingLock);
  // Frees the bars but leaves the stores in the map. Clearing the flag is what makes later ticks
  // and writes do nothing until the next Kline_InitPlaybackStores.
  for (auto& [period, store] : S().recordings) store->m_pKLine->clear();
  S().recording = false;
}
