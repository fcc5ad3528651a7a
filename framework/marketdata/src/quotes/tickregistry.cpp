// Tick series references and the quote subscriptions they hold.
#include "marketdata/tickregistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/tickstore.h"

namespace {

struct Registry {
  std::mutex lock;                                  // outlives every release
  std::map<std::string, int> codeMap;               // series keys of subscribed codes
  std::map<std::string, TickSeriesRecord> series;   // series key -> record
};

Registry& R() {
  static Registry registry;
  return registry;
}

constexpr size_t kKeySuffix = 4;  // "_<digit>_<digit>"

std::string CodeOfKey(const std::string& key) {
  return key.size() > kKeySuffix ? key.substr(0, key.size() - kKeySuffix) : std::string();
}

// With the registry lock held.
bool ReleaseLocked(Registry& r, const std::string& key, const std::string& code) {
  auto it = r.series.find(key);
  if (it == r.series.end()) return false;
  TickSeriesRecord& rec = it->second;
  if (rec.refCount > 0) --rec.refCount;
  if (rec.refCount > 0) return false;
  rec.ticks1.clear();
  rec.ticks2.clear();
  rec.firstTime = 0;
  rec.secondTime = 0;
  if (code.find("ZL") == std::string::npos) return true;
  // An alias shares its contract's quotes with that contract's own series.
  const std::string real = CFuturesInstrumentInfo::CalOriginalCode(code);
  if (real.empty() || key.size() < kKeySuffix) return true;
  const auto other = r.series.find(real + key.substr(key.size() - kKeySuffix));
  return other == r.series.end() || other->second.refCount <= 0;
}

}  // namespace

void Data_InitTickRegistry() {
  Data_ClearCodeMap();
  Data_ClearSeriesMap();
}

void Data_FreeTickRegistry() {
  Data_ClearCodeMap();
  Data_ClearSeriesMap();
}

void Data_ClearCodeMap() {
  std::lock_guard guard(R().lock);
  R().codeMap.clear();
}

void Data_ClearSeriesMap() {
  std::lock_guard guard(R().lock);
  R().series.clear();
}

void Tv_FormatTickStoreKey(std::string& key, const std::string& code, int first, int second) {
  key = Tv_MakeTickStoreKey(code, first, second);
}

void Tv_AddTickStoreRef(const std::string& key) {
  std::lock_guard guard(R().lock);
  ++R().series[key].refCount;
}

bool Tv_ReleaseTickStoreRef(const std::string& key, const std::string& code) {
  std::lock_guard guard(R().lock);
  return ReleaseLocked(R(), key, code);
}

int Tv_TickStoreRefCount(const std::string& key) {
  std::lock_guard guard(R().lock);
  const auto it = R().series.find(key);
  return it == R().series.end() ? -1 : it->second.refCount;
}

void Data_UnSubscribeQuote(const std::string& code, std::string& resolved) {
  resolved = CFuturesInstrumentInfo::CalOriginalCode(code);
  if (resolved.empty()) resolved = code;
  const HqBinding binding = Hq_GetBinding();
  if (binding.unsubCode) binding.unsubCode(resolved);
}

void Data_ReleaseSeries(const std::string& key) {
  const std::string code = CodeOfKey(key);
  if (!Tv_ReleaseTickStoreRef(key, code)) return;
  std::string resolved;
  Data_UnSubscribeQuote(code, resolved);
}

void Data_ReleaseAllSeries() {
  // Release every series under the lock, collecting the contracts to give up,
  // then call the adapter outside it, once per contract.
  std::set<std::string> unneeded;
  {
    std::lock_guard guard(R().lock);
    Registry& r = R();
    for (const auto& [key, unused] : r.codeMap) {
      const std::string code = CodeOfKey(key);
      if (ReleaseLocked(r, key, code)) unneeded.insert(code);
    }
    r.codeMap.clear();
    for (auto& [key, rec] : r.series) {
      if (rec.refCount <= 0) continue;  // already given up
      rec.refCount = 1;
      const std::string code = CodeOfKey(key);
      if (ReleaseLocked(r, key, code)) unneeded.insert(code);
    }
    r.series.clear();
  }
  for (const std::string& code : unneeded) {
    std::string resolved;
    Data_UnSubscribeQuote(code, resolved);
  }
}

bool Data_HasTickCode(const std::string& key) {
  std::lock_guard guard(R().lock);
  return R().series.count(key) != 0;
}

QuoteRecord Data_TickToQuote(const TickValue& tick) {
  // Every byte zero, then the code as far as its end or the room (a bounded
  // copy: the replay makes a quote of every tick it sends).
  QuoteRecord quote{};
  std::memcpy(quote.instrumentCode, tick.instrumentCode,
              std::min(strnlen(tick.instrumentCode, sizeof tick.instrumentCode), sizeof quote.instrumentCode - 1));
  quote.tradeTime = tick.tradeTime;
  quote.open = tick.open;
  quote.close = tick.close;
  quote.high = tick.high;
  quote.low = tick.low;
  quote.volume = tick.volume;
  quote.interest = tick.interest;
  quote.bidPrice[0] = tick.buyPrice;
  quote.bidVolume[0] = tick.buyVolume;
  quote.askPrice[0] = tick.sellPrice;
  quote.askVolume[0] = tick.sellVolume;
  return quote;
}

void Data_QuoteToTick(const QuoteRecord& quote, TickValue& tick) {
  // The code as far as its end or the room, always ended.
  std::memset(tick.instrumentCode, 0, sizeof tick.instrumentCode);
  std::memcpy(tick.instrumentCode, quote.instrumentCode,
              std::min(strnlen(quote.instrumentCode, sizeof quote.instrumentCode), sizeof tick.instrumentCode - 1));
  tick.tradeTime = quote.tradeTime;
  tick.open = quote.open;
  tick.close = quote.close;
  tick.high = quote.high;
  tick.low = quote.low;
  tick.volume = quote.volume;
  tick.interest = quote.interest;
  tick.buyPrice = quote.bidPrice[0];
  tick.buyVolume = quote.bidVolume[0];
  tick.sellPrice = quote.askPrice[0];
  tick.sellVolume = quote.askVolume[0];
}
