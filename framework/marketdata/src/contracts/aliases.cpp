// Contract aliases: a product code followed by a two-letter kind ("ZL" the main
// contract; "CL", "DY", "LX", "XY" from the contract file) stands for a real contract.
#include "foundation/install.h"
#include "state.h"

using md_detail::State;

namespace md_detail {
std::string ToOriginalLocked(const InfoState& s, const std::string& code) {
  if (File_GetSystemType() == 4) return code;
  if (code.empty()) return {};
  if (CFuturesInstrumentInfo::IsOriginalCode(code)) return code;
  if (s.mainAliasMap.empty()) return code;
  const auto it = s.mainAliasMap.find(code);
  return it == s.mainAliasMap.end() ? std::string() : it->second;
}
}  // namespace md_detail

std::string CFuturesInstrumentInfo::ToOriginalCode(const std::string& code) {
  std::shared_lock guard(State().lock);
  return md_detail::ToOriginalLocked(State(), code);
}

std::string CFuturesInstrumentInfo::CalOriginalCode(const std::string& code) {
  std::shared_lock guard(State().lock);
  const auto& s = State();
  if (!s.goodsReady) return {};
  if (code.empty()) return {};
  // Every alias kind counts here, not only "ZL": a code ending in a digit is real.
  if (code.back() >= '0' && code.back() <= '9') return code;
  if (code.size() < 2) return {};
  const std::string prefix = code.substr(0, code.size() - 2);
  const std::string kind = code.substr(code.size() - 2);
  const std::string exchange = md_detail::ExchangeByPrefixLocked(s, prefix);
  for (const GoodsInfo& g : s.goodsList) {
    if (g.code != exchange) continue;
    for (const GoodsProductInfo& d : g.products) {
      if (d.code != prefix) continue;
      for (const GoodsAliasInfo& l : d.lists) {
        if (l.key != kind || l.values.empty()) continue;
        const std::string& v = l.values.front();
        const auto open = v.find('(');
        if (open == std::string::npos) return {};
        return v.substr(open + 1, v.size() - open - 2);
      }
    }
  }
  return {};
}
