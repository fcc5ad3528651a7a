// Contract details: the property record of a code, and the small questions
// answered from it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/quote_record.h"
#include "marketdata/quotelist.h"
#include "state.h"

using md_detail::InfoState;
using md_detail::State;

namespace {

const std::string& First(const StrListMap& lists, const char* name) {
  static const std::string empty;
  const auto it = lists.find(name);
  return it == lists.end() || it->second.empty() ? empty : it->second.front();
}

// Fill `info` for `key`; false when the contract map does not hold it.
bool FillLocked(const InfoState& s, const std::string& key, InstrumentDetailInfo& info) {
  const auto c = s.contractMap.find(key);
  if (c == s.contractMap.end()) return false;
  const ContractRecord& r = c->second;
  static const StrListMap none;
  const auto p = s.productPropertyMap.find(r.productName);
  const StrListMap& props = p == s.productPropertyMap.end() ? none : p->second;
  info.strInstrumentName = key;
  info.strInstrumentNameCh = r.displayName;
  info.strInstrumentCh = r.productName;
  info.strProductCode = r.productCode;
  info.strExchangeCode = r.exchangeCode;
  info.strExchangeName = r.exchangeName;
  info.strPriceUnit = First(props, "priceunit");
  info.strTradeUnit = First(props, "tradeunit");
  info.strDayStartTime = First(props, "starttime") + ":00";
  info.strDayEndTime = First(props, "endtime") + ":00";
  info.strUpDownLimit = First(props, "updownlimit");
  info.dTradeUnit = std::atof(First(props, "unitworth").c_str());
  info.dMargin = std::atof(First(props, "margin").c_str());
  info.dCtpMargin = std::atof(First(props, "qrxmargin").c_str());
  info.strMinChange = First(props, "minchange");
  info.dMinChange = std::atof(info.strMinChange.c_str());
  info.strTimeremarks = First(props, "timeremarks");
  // A zero minimum change would divide by zero: the money per point stays 0.
  info.dOnePriceMoney = info.dMinChange != 0 ? info.dTradeUnit / info.dMinChange : 0;
  const auto dot = info.strMinChange.find('.');
  info.nReserveNum = dot == std::string::npos ? 0 : static_cast<int>(info.strMinChange.size() - dot - 1);
  info.dPriceScale = Cal_PowInt(info.nReserveNum, 0.1);
  const double q = info.dMinChange / info.dPriceScale;
  const double whole = std::floor(q);
  // The scale is a power of 0.1, so q is a whole number up to binary noise.
  info.nMinMove = static_cast<int>(whole) + (q - whole >= 0.5 - 1e-9 ? 1 : 0);
  const std::string real = md_detail::ToOriginalLocked(s, key);
  if (!s.oneYearGoodsMap.empty()) {
    const auto y = s.oneYearGoodsMap.find(real);
    info.strTradeStartTime = y == s.oneYearGoodsMap.end() ? std::string() : y->second.startDate;
    info.strTradeEndTime = y == s.oneYearGoodsMap.end() ? std::string() : y->second.endDate;
  }
  return true;
}

}  // namespace

double Cal_PowInt(int n, double x) {
  double result = 1;
  unsigned power = static_cast<unsigned>(n < 0 ? -static_cast<long>(n) : n);
  while (power) {
    if (power & 1) result *= x;
    power >>= 1;
    x *= x;
  }
  return n < 0 ? 1 / result : result;
}

bool CFuturesInstrumentInfo::GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) {
  auto& s = State();
  // Made only when the cache misses: a hit copies the kept record alone.
  std::optional<InstrumentDetailInfo> made;
  std::string key = code;
  bool usedMain = false;
  {
    std::shared_lock guard(s.lock);
    const auto cached = s.codeInfoCache.find(code);
    if (cached != s.codeInfoCache.end()) {
      info = cached->second;
      return true;
    }
    InstrumentDetailInfo& record = made.emplace(info);
    if (!s.contractMap.count(key)) {
      const std::string prefix = GetCodePrefix(code);
      const std::string alias = prefix + "ZL";
      if (!s.contractMap.count(alias)) return true;
      usedMain = true;
      key = alias;
    }
    FillLocked(s, key, record);
    if (usedMain) {
      // Described by the main contract, named as asked: rb2601 -> 螺纹钢2601.
      std::string name = Str_ReplaceAll(record.strInstrumentNameCh, "主连", "");
      std::string text = code;
      const std::string prefix = GetCodePrefix(code);
      if (prefix != name) Str_ReplaceAllInPlace(text, prefix, name);
      record.strInstrumentName = code;
      record.strInstrumentNameCh = text;
      key = code;
    }
  }
  InstrumentDetailInfo& record = *made;
  record.isPass = usedMain;
  {
    std::unique_lock guard(s.lock);
    s.codeInfoCache.emplace(key, record);
  }
  info = std::move(record);
  return !usedMain;
}

namespace {
// A thread's latest answer found in the tables for one code, kept while the
// tables have not changed since (InfoState::contractChanges): an order asks
// for its contract's name and exchange on every quote.
struct KeptAnswer {
  std::uint64_t changes = ~std::uint64_t{0};
  std::string code;
  std::string answer;
  [[gnu::always_inline]] bool Holds(std::uint64_t now, const std::string& asked) const {
    return changes == now && code == asked;
  }
  void Keep(std::uint64_t seen, const std::string& asked, const std::string& found) {
    changes = seen;
    code = asked;
    answer = found;
  }
};
}  // namespace

std::string CFuturesInstrumentInfo::GetCodeNameCh(const std::string& code) {
  {
    auto& s = State();
    thread_local KeptAnswer kept;
    // Read before the look-up: a change after it makes the next call look again.
    const std::uint64_t changes = s.contractChanges.load(std::memory_order_acquire);
    if (kept.Holds(changes, code)) return kept.answer;
    std::shared_lock guard(s.lock);
    const auto cached = s.codeInfoCache.find(code);
    if (cached != s.codeInfoCache.end()) {
      kept.Keep(changes, code, cached->second.strInstrumentNameCh);
      return cached->second.strInstrumentNameCh;
    }
  }
  InstrumentDetailInfo info;
  GetCodeInfo(code, info);
  return info.strInstrumentNameCh;
}

std::string CFuturesInstrumentInfo::GetExchangeCode(const std::string& code) {
  {
    auto& s = State();
    thread_local KeptAnswer kept;
    const std::uint64_t changes = s.contractChanges.load(std::memory_order_acquire);
    if (kept.Holds(changes, code)) return kept.answer;
    std::shared_lock guard(s.lock);
    const auto it = s.contractMap.find(code);
    if (it != s.contractMap.end()) {
      kept.Keep(changes, code, it->second.exchangeCode);
      return it->second.exchangeCode;
    }
  }
  InstrumentDetailInfo info;
  GetCodeInfo(code, info);
  return info.strExchangeCode;
}

bool CFuturesInstrumentInfo::IsShfeOrIne(const std::string& code) {
  InstrumentDetailInfo info;
  GetCodeInfo(code, info);
  return info.strExchangeCode == "SHFE" || info.strExchangeCode == "INE";
}

bool CFuturesInstrumentInfo::IsNightTradingNow(const std::string& code) {
  InstrumentDetailInfo info;
  GetCodeInfo(code, info);
  const std::string now = Time_TimeToString(Md_Now(), 2);
  const std::string& start = info.strDayStartTime;
  const std::string& end = info.strDayEndTime;
  if (now >= start && end < start) return true;
  return now >= "00:00:00" && now < "05:00:00";
}

bool CFuturesInstrumentInfo::IsMainContract(const std::string& code) {
  {
    std::shared_lock guard(State().lock);
    if (State().mainContracts.count(code)) return true;
  }
  QuoteRecord quote = quotefeed::EmptyQuote();
  std::strncpy(quote.instrumentCode, code.c_str(), sizeof quote.instrumentCode - 1);
  const std::string exchange = GetExchangeCode(code);
  std::strncpy(quote.exchangeCode, exchange.c_str(), sizeof quote.exchangeCode - 1);
  std::vector<QuoteRecord> copies;
  MakeAliasQuotes(quote, copies);
  for (const QuoteRecord& copy : copies) {
    if (quotefeed::InstrumentCode(copy).find("ZL") != std::string_view::npos) {
      std::unique_lock guard(State().lock);
      State().mainContracts.insert(code);
      return true;
    }
  }
  return false;
}
