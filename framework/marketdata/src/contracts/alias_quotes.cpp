// The fan-out of a real contract's quote to the aliases that stand for it.
#include <cstring>

#include "marketdata/quote_record.h"
#include "state.h"

using md_detail::State;

namespace {

bool IsAliasKind(const std::string& key) {
  return key == "ZL" || key == "CL" || key == "DY" || key == "LX" || key == "XY";
}

}  // namespace

bool CFuturesInstrumentInfo::MakeAliasQuotes(const QuoteRecord& quote, std::vector<QuoteRecord>& out) {
  out.clear();
  const std::string exchange(quote.exchangeCode, ::strnlen(quote.exchangeCode, sizeof quote.exchangeCode));
  if (exchange.size() < 2) return false;
  const std::string code(quotefeed::InstrumentCode(quote));
  auto& s = State();
  {
    std::shared_lock guard(s.lock);
    const auto it = s.aliasQuoteMap.find(code);
    if (it != s.aliasQuoteMap.end()) {
      for (const std::string& alias : it->second) out.push_back(quotefeed::WithInstrumentCode(quote, alias));
      return !it->second.empty();
    }
  }
  if (!code.empty() && !(code.back() >= '0' && code.back() <= '9')) return false;

  std::vector<std::string> found;
  bool stop = false;
  {
    std::shared_lock guard(s.lock);
    const GoodsInfo* g = nullptr;
    for (const GoodsInfo& candidate : s.goodsList)
      if (candidate.code == exchange) {
        g = &candidate;
        break;
      }
    if (!g) return false;
    for (const GoodsProductInfo& d : g->products) {
      if (!found.empty() || stop) break;
      for (const GoodsAliasInfo& l : d.lists) {
        if (stop) break;
        if (!IsAliasKind(l.key)) continue;
        for (const std::string& v : l.values) {
          const auto open = v.find('(');
          if (open == std::string::npos) {
            stop = true;  // a malformed list ends the search
            break;
          }
          if (v.substr(open + 1, v.size() - open - 2) == code) found.push_back(d.code + l.key);
        }
      }
    }
  }
  if (!found.empty()) {
    std::unique_lock guard(s.lock);
    auto& stored = s.aliasQuoteMap[code];
    if (stored.empty()) stored = found;
  }
  for (const std::string& alias : found) out.push_back(quotefeed::WithInstrumentCode(quote, alias));
  return stop || !out.empty();
}
