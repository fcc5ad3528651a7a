// Contract aliases: a product code followed by a two-letter kind ("ZL" the main
// contract; "CL", "DY", "LX", "XY" from the contract file) stands for a real contract.
#include <optional>
#include <string>
#include <utility>

#include "foundation/install.h"
#include "state.h"

using md_detail::State;

namespace {

// The real code of `code` where the alias table need not be asked: the code
// itself (a real code, or every code of market type 4), nothing for no code;
// none for an alias.
std::optional<std::string> RealWithoutTable(const std::string& code) {
  if (File_GetSystemType() == 4) return code;
  if (code.empty()) return std::string();
  if (CFuturesInstrumentInfo::IsOriginalCode(code)) return code;
  return std::nullopt;
}

// The real contract of an alias; the caller holds the tables' lock.
std::string AliasLocked(const md_detail::InfoState& s, const std::string& alias) {
  if (s.mainAliasMap.empty()) return alias;
  const auto it = s.mainAliasMap.find(alias);
  return it == s.mainAliasMap.end() ? std::string() : it->second;
}

}  // namespace

namespace md_detail {
std::string ToOriginalLocked(const InfoState& s, const std::string& code) {
  if (std::optional<std::string> real = RealWithoutTable(code)) return std::move(*real);
  return AliasLocked(s, code);
}
}  // namespace md_detail

std::string CFuturesInstrumentInfo::ToOriginalCode(const std::string& code) {
  // Only an alias asks the shared tables (every order asks for its code).
  if (std::optional<std::string> real = RealWithoutTable(code)) return std::move(*real);
  std::shared_lock guard(State().lock);
  return AliasLocked(State(), code);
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
