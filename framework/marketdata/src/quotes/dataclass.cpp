// Subscriptions, latest quotes and cached quotes.
#include "marketdata/dataclass.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <thread>
#include <utility>

#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/tickregistry.h"

namespace {

std::mutex g_bindingLock;
HqBinding g_binding;

}  // namespace

HqBinding Hq_GetBinding() {
  // Returns a copy, so the callbacks inside run without the binding lock and may themselves read
  // or set the binding.
  std::lock_guard guard(g_bindingLock);
  return g_binding;
}

void Hq_SetBinding(HqBinding binding) {
  std::lock_guard guard(g_bindingLock);
  g_binding = std::move(binding);
}

void Data_WriteSubLog(const char* format, ...) {
  char buffer[1000];
  va_list args;
  va_start(args, format);
  // The message is limited to 999 characters and a terminating zero. The time and the line end are
  // added afterwards, so they survive the cut.
  std::vsnprintf(buffer, sizeof(buffer), format, args);  // cut, never overrun
  va_end(args);
  const std::string line = Time_TimeToString(std::time(nullptr), 0) + buffer + "\r\n";
  File_WriteLog("system/error/sub.txt", line.c_str());
}

// The worker loop holds a plain pointer to this object, so it has to end before the members are
// destroyed.
DataClass::~DataClass() { StopWorker(); }

void DataClass::SubInstrument(int count, int kind, const std::string& code, const std::string& caller) {
  Data_WriteSubLog("SubInstrument strInstrument=%s count=%d ,type=%d strFun=%s", code.c_str(), count, kind,
                   caller.c_str());
  // Counting goes by the original contract, so an alias and its contract share one subscription at
  // the quote source. A code without an original is logged but not subscribed.
  const std::string real = CFuturesInstrumentInfo::ToOriginalCode(code);
  if (real.empty()) return;
  // The quote source is asked once per contract, when its first subscription
  // arrives, so that the last release below balances it.
  bool first = false;
  {
    std::lock_guard guard(m_subLock);
    first = SubManage(real, count, caller);
  }
  // The source is asked after m_subLock is released, so a slow request does not block other
  // subscribers.
  if (first) SubCode(real, caller);
  // Kinds are recorded under the code as the caller gave it, not under the contract.
  // UnSubInstrument must therefore be called with the same code and kind.
  AddSubType(code, kind);
}

void DataClass::UnSubInstrument(int count, int kind, const std::string& code, const std::string& caller) {
  Data_WriteSubLog("UnSubInstrument strInstrument=%s count=%d ,type=%d strFun=%s", code.c_str(), count, kind,
                   caller.c_str());
  const std::string real = CFuturesInstrumentInfo::ToOriginalCode(code);
  if (real.empty()) return;
  bool last = false;
  {
    std::lock_guard guard(m_subLock);
    last = UnSubManage(real, count, caller);
  }
  // As with subscribing, the request to the source runs without the lock. It is sent only by the
  // release that brought the count down to 0.
  if (last) UnSubCode(real, caller);
  RemoveSubType(code, kind);
}

// Returns true when the contract has to be requested from the source.
bool DataClass::SubManage(const std::string& realCode, int count, const std::string& caller) {
  // SubInstrument already holds this lock when it calls here, so m_subLock has to remain a
  // recursive mutex. UnSubManage relies on the same.
  std::lock_guard guard(m_subLock);
  const auto it = m_subCountMap.find(realCode);
  if (it == m_subCountMap.end()) {
    m_subCountMap[realCode] = count;
    Data_WriteSubLog("SubManage 第一次 strInstrument=%s m_subCountMap[strInstrument] 订阅次数%d strFun=%s",
                     realCode.c_str(), count, caller.c_str());
    return true;
  }
  const int before = it->second;
  it->second += count;
  Data_WriteSubLog("SubManage strInstrument=%s 订阅次数%d strFun=%s", realCode.c_str(), it->second, caller.c_str());
  // An entry stays in the map at 0 after the last release, so a new subscription has to be
  // recognized from the count. Going from 0 to 1 returns true, from 2 to 3 false.
  return before <= 0 && it->second > 0;
}

bool DataClass::UnSubManage(const std::string& realCode, int count, const std::string& caller) {
  std::lock_guard guard(m_subLock);
  const auto it = m_subCountMap.find(realCode);
  if (it == m_subCountMap.end()) return false;
  const int before = it->second;
  it->second -= count;
  Data_WriteSubLog("UnSubManage strInstrument=%s 取消订阅次数=%d  strFun=%s", realCode.c_str(), it->second,
                   caller.c_str());
  if (it->second > 0) return false;
  Data_WriteSubLog("UnSubManage strInstrument=%s 取消订阅次数=%d 达到次数了,取消订阅吧  strFun=%s", realCode.c_str(),
                   it->second, caller.c_str());
  // Releasing more than was subscribed must not leave a negative count, which would swallow later
  // subscriptions. A count of 1 released by 3 becomes -2, is set to 0 and still returns true.
  it->second = 0;
  // Only the release that ends the subscriptions unsubscribes; a release of
  // a contract already at 0 has nothing left to give back.
  return before > 0;
}

bool DataClass::SubCode(const std::string& realCode, const std::string& caller) {
  Data_WriteSubLog("@@@@@@@@DataClass::SubCode 订阅 strInstrument=%s strFun=%s@@@@", realCode.c_str(), caller.c_str());
  const HqBinding b = Hq_GetBinding();
  // False either because no callback is bound or because the callback refused. SubInstrument does
  // not look at the result, and the count stays raised.
  return b.subCode && b.subCode(realCode);
}

bool DataClass::UnSubCode(const std::string& realCode, const std::string& caller) {
  Data_WriteSubLog(">>>>>>>>>>>>>>>>================注意了:DataClass::UnSubCode 取消订阅 strInstrument=%s "
                   "strFun=%s========================",
                   realCode.c_str(), caller.c_str());
  const HqBinding b = Hq_GetBinding();
  return b.unsubCode && b.unsubCode(realCode);
}

void DataClass::AddSubType(const std::string& code, int kind) {
  std::lock_guard guard(m_subLock);
  ++m_kindCounts[code][kind];
  // Kinds are bits of a mask, so one number can answer which kinds a code has. Kinds 1 and 4
  // together give 5.
  m_kindMasks[code] |= static_cast<std::uint32_t>(kind);
}

void DataClass::RemoveSubType(const std::string& code, int kind) {
  std::lock_guard guard(m_subLock);
  const auto it = m_kindCounts.find(code);
  if (it == m_kindCounts.end()) return;
  const auto k = it->second.find(kind);
  if (k == it->second.end()) return;
  // The bit stays set until the last subscriber of this kind is gone.
  if (--k->second > 0) return;
  m_kindMasks[code] &= ~static_cast<std::uint32_t>(kind);
  // Without any kind left the code disappears from both maps together, so GetSubTypes returns 0
  // for it as for an unknown code.
  if (m_kindMasks[code] == 0) {
    m_kindMasks.erase(code);
    m_kindCounts.erase(it);
  }
}

int DataClass::GetSubTypes(const std::string& code) {
  std::lock_guard guard(m_subLock);
  const auto it = m_kindMasks.find(code);
  return it == m_kindMasks.end() ? 0 : static_cast<int>(it->second);
}

int DataClass::GetSubCount(const std::string& realCode) {
  std::lock_guard guard(m_subLock);
  const auto it = m_subCountMap.find(realCode);
  // -1 means the contract was never subscribed, while 0 means all its subscriptions were given
  // back.
  return it == m_subCountMap.end() ? -1 : it->second;
}

void DataClass::SetTick(const QuoteRecord& quote) {
  const std::string code(quotefeed::InstrumentCode(quote));
  std::lock_guard guard(m_tickLock);
  m_tickMap[code] = quote;
}

// The caller must hold m_tickLock and copy the quote before letting it go, because SetTick may
// overwrite the record at any time after. A close of 0 counts as no quote, so such a record is
// passed over.
const QuoteRecord* DataClass::StoredTickLocked(const std::string& code) const {
  const auto it = m_tickMap.find(code);
  return it != m_tickMap.end() && std::fabs(it->second.close) >= 1e-8 ? &it->second : nullptr;
}

// Prefers the quote stored by SetTick and asks for the last one only when there is none. The
// answer is not stored, so the next call asks again until a live quote arrives.
QuoteRecord DataClass::GetTick(const std::string& code) {
  {
    std::lock_guard guard(m_tickLock);
    if (const QuoteRecord* stored = StoredTickLocked(code)) return *stored;
  }
  return Data_GetCodeLastTick(code);  // no lock held across the request
}

TickValue DataClass::GetTickValue(const std::string& code) {
  TickValue tick;
  {
    std::lock_guard guard(m_tickLock);
    if (const QuoteRecord* stored = StoredTickLocked(code)) {
      // Converted directly from the stored record under the lock, which saves copying the whole
      // QuoteRecord first.
      Data_QuoteToTick(*stored, tick);
      return tick;
    }
  }
  Data_QuoteToTick(Data_GetCodeLastTick(code), tick);  // no lock held across the request
  return tick;
}

// Looks only at what is stored and never sends a request, so it suits callers that must not wait.
// On false, out is unchanged.
bool DataClass::GetStoredTick(const std::string& code, QuoteRecord& out) {
  std::lock_guard guard(m_tickLock);
  const QuoteRecord* stored = StoredTickLocked(code);
  if (stored == nullptr) return false;
  out = *stored;
  return true;
}

void DataClass::SubCacheCodes(const std::vector<std::string>& codes) {
  std::lock_guard guard(m_cacheLock);
  for (const auto& code : codes) ++m_cacheList[code];
  // Forced, so the new codes are fetched at once and not only after the 800 ms pause.
  // RefreshCacheTicks takes m_cacheLock again on this thread, which needs a recursive mutex.
  RefreshCacheTicks(true);
}

void DataClass::UnSubCacheCodes(const std::vector<std::string>& codes) {
  std::lock_guard guard(m_cacheLock);
  for (const auto& code : codes) UnSubCacheCode(code);
}

void DataClass::SubCacheCode(const std::string& code) {
  std::lock_guard guard(m_cacheLock);
  ++m_cacheList[code];
}

void DataClass::UnSubCacheCode(const std::string& code) {
  std::lock_guard guard(m_cacheLock);
  const auto it = m_cacheList.find(code);
  // A code leaves the list with its last subscriber. Its last quote remains in m_cacheMap, so
  // GetCacheTick still returns it, though no longer refreshed.
  if (it != m_cacheList.end() && --it->second <= 0) m_cacheList.erase(it);
}

std::vector<std::string> DataClass::CachedCodes() {
  std::lock_guard guard(m_cacheLock);
  std::vector<std::string> codes;
  for (const auto& [code, count] : m_cacheList) codes.push_back(code);
  return codes;
}

void DataClass::RefreshCacheTicks(bool force) {
  const std::uint32_t now = NowMs();
  // The unsigned difference stays right when the 32-bit counter wraps: now 100 and last 4294967196
  // give 200. m_refreshed lets the very first call through whatever the clock says.
  if (m_refreshed && static_cast<std::uint32_t>(now - m_lastRefresh) <= 800 && !force) return;
  std::map<std::string, QuoteRecord> fetched;
  // The latest quotes are kept by contract: an alias (rbZL) gets its
  // contract's, under its own code, as its live quotes reach it.
  std::vector<std::pair<std::string, std::string>> aliases;  // alias, contract
  {
    std::lock_guard guard(m_cacheLock);
    // A set, so a contract that is subscribed directly and through several aliases is requested
    // only once.
    std::set<std::string> asked;
    for (const auto& [code, count] : m_cacheList) {
      const std::string real = CFuturesInstrumentInfo::ToOriginalCode(code);
      if (real.empty() || real == code) {
        asked.insert(code);
        continue;
      }
      asked.insert(real);
      aliases.emplace_back(code, real);
    }
    Data_GetCodesLastTick(std::vector<std::string>(asked.begin(), asked.end()), fetched);
  }
  for (const auto& [alias, real] : aliases)
    if (const auto it = fetched.find(real); it != fetched.end() && fetched.count(alias) == 0)
      fetched.emplace(alias, quotefeed::WithInstrumentCode(it->second, alias));
  {
    std::lock_guard guard(m_cacheMapLock);
    for (const auto& [code, record] : fetched) {
      const auto it = m_cacheMap.find(code);
      if (it == m_cacheMap.end())
        m_cacheMap.emplace(code, record);
      else if (std::fabs(it->second.tradeTime - record.tradeTime) >= 1e-8)
        it->second = record;
    }
  }
  // The time from before the request is stored, so the 800 ms run from the start of one refresh to
  // the next.
  m_lastRefresh = now;
  m_refreshed = true;
}

QuoteRecord DataClass::GetCacheTick(const std::string& code) {
  std::lock_guard guard(m_cacheMapLock);
  const auto it = m_cacheMap.find(code);
  // An unknown code gives an empty quote and does not trigger a request.
  return it == m_cacheMap.end() ? quotefeed::EmptyQuote() : it->second;
}

// The worker reads the clock without a lock, so it has to be set before StartWorker. An empty
// function selects the steady clock.
void DataClass::SetMillisecondClock(std::function<std::uint32_t()> clock) { m_clock = std::move(clock); }

std::uint32_t DataClass::NowMs() const {
  if (m_clock) return m_clock();
  // A steady clock does not jump when the system time is changed. Cut to 32 bits it wraps after
  // about 49.7 days, which the unsigned difference in RefreshCacheTicks allows for.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

bool Sub_Cache_Instrument_Callback(void* dataClass) {
  // Most passes return at once because of the 800 ms limit. The pause of 10 ms keeps the loop from
  // using a whole processor and sets how late a due refresh can start.
  static_cast<DataClass*>(dataClass)->RefreshCacheTicks(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return true;
}

void DataClass::StartWorker() {
  // A second start while the thread exists does nothing, so Kline_Init may be called repeatedly.
  if (m_worker.HasThread()) return;
  m_worker.CreateLoopThread(Sub_Cache_Instrument_Callback, "Sub_Cache_Instrument_Callback 订阅cache合约", 0, this);
}

void DataClass::StopWorker() { m_worker.Stop(); }

DataClass& DataClass_Instance() {
  // Built on first use, with the language guaranteeing a single construction across threads. Its
  // destructor stops the worker at program exit if Kline_Release did not.
  static DataClass instance;
  return instance;
}
