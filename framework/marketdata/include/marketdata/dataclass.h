// The market-data service object: subscription counts per contract and
// subscriber kinds per code, the latest quote of every contract, and the
// cached-quote list polled from the latest-tick server by a worker thread.
//
// Subscriptions reach the quote adapter through a binding (`HqBinding`) that
// the terminal shell fills from the loaded adapter and tests replace.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/loopthread.h"
#include "marketdata/quote_record.h"

struct TickValue;

enum SUB_TYPE { SUB_POLICY = 1, SUB_CONDITION = 8, SUB_QUOTE = 16, SUB_MODAL = 128 };

// The quote adapter's subscription entry points; empty = adapter not loaded.
struct HqBinding {
  std::function<bool(const std::string&)> subCode;
  std::function<bool(const std::string&)> unsubCode;
};
void Hq_SetBinding(HqBinding binding);
// A copy of the current binding (empty functions when no adapter is loaded).
HqBinding Hq_GetBinding();

// "<time><message>" lines of "system/error/sub.txt".
void Data_WriteSubLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

class DataClass {
 public:
  DataClass() = default;
  ~DataClass();
  DataClass(const DataClass&) = delete;
  DataClass& operator=(const DataClass&) = delete;

  void SubInstrument(int count, int kind, const std::string& code, const std::string& caller);
  void UnSubInstrument(int count, int kind, const std::string& code, const std::string& caller);
  bool SubManage(const std::string& realCode, int count, const std::string& caller);
  bool UnSubManage(const std::string& realCode, int count, const std::string& caller);
  bool SubCode(const std::string& realCode, const std::string& caller);
  bool UnSubCode(const std::string& realCode, const std::string& caller);
  void AddSubType(const std::string& code, int kind);
  void RemoveSubType(const std::string& code, int kind);
  int GetSubTypes(const std::string& code);
  // Subscription count of a real code (-1 when it has no entry).
  int GetSubCount(const std::string& realCode);

  void SetTick(const QuoteRecord& quote);
  QuoteRecord GetTick(const std::string& code);
  // GetTick's quote as a tick, read in place while the stored record is
  // held, with no copy of the whole record.
  TickValue GetTickValue(const std::string& code);
  // The quote SetTick last stored for `code`, asking no server; false (out
  // unchanged) when there is none or its last price is 0.
  bool GetStoredTick(const std::string& code, QuoteRecord& out);

  void SubCacheCodes(const std::vector<std::string>& codes);
  void UnSubCacheCodes(const std::vector<std::string>& codes);
  void SubCacheCode(const std::string& code);
  void UnSubCacheCode(const std::string& code);
  void RefreshCacheTicks(bool force);
  QuoteRecord GetCacheTick(const std::string& code);
  std::vector<std::string> CachedCodes();

  // The refresh worker ("Sub_Cache_Instrument_Callback 订阅cache合约").
  void StartWorker();
  void StopWorker();
  bool WorkerRunning() const { return m_worker.HasThread(); }

  // The millisecond tick counter the refresh throttle reads (tests set their own).
  void SetMillisecondClock(std::function<std::uint32_t()> clock);

 private:
  std::uint32_t NowMs() const;

  std::map<std::string, std::int32_t> m_subCountMap;
  std::recursive_mutex m_subLock;
  std::map<std::string, std::map<int, std::int32_t>> m_kindCounts;
  std::map<std::string, std::uint32_t> m_kindMasks;
  std::mutex m_tickLock;  // held only while records are copied
  std::map<std::string, QuoteRecord> m_tickMap;
  // The stored quote of `code` with a last price, else null; m_tickLock held.
  const QuoteRecord* StoredTickLocked(const std::string& code) const;
  LoopThreadClass m_worker;
  std::map<std::string, std::int32_t> m_cacheList;
  std::mutex m_cacheMapLock;  // held only while records are copied
  std::map<std::string, QuoteRecord> m_cacheMap;
  std::recursive_mutex m_cacheLock;
  std::function<std::uint32_t()> m_clock;
  std::atomic<bool> m_refreshed{false};
  std::atomic<std::uint32_t> m_lastRefresh{0};
};

// The process-wide object; its worker is started by Kline_Init and stopped by Kline_Release.
DataClass& DataClass_Instance();
bool Sub_Cache_Instrument_Callback(void* dataClass);
