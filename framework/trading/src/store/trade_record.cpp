// The fill list and the strategies' fills.
#include "trading/trade_record.h"

#include <algorithm>

#include "trading/trade_env.h"

namespace {

// A fill with a trade number: its contract, number and time.
std::string TradeKey(const TradeFillRecord& f) { return f.strCode + '\n' + f.strTradeNo + '\n' + f.strTime; }
// Any fill: its contract, time, price and lots.
std::string LotsKey(const TradeFillRecord& f) {
  return f.strCode + '\n' + f.strTime + '\n' + f.price + '\n' + f.realTradedVol;
}

}  // namespace

// A numbered fill is added once: insert reports whether its key is new, so the check and the
// remembering are one step under the lock. A fill without a number skips the check and is added
// each time it is passed in.
bool TradeRecordClass::AddFill(const TradeFillRecord& record) {
  std::lock_guard lock(m_lock);
  if (!record.strTradeNo.empty() && !m_fillKeys.insert(TradeKey(record)).second) return false;
  m_fills.push_front(record);
  // The version rises whenever the own or server fills change, so a reader can compare it instead
  // of the lists.
  ++m_fillsVersion;
  return true;
}

// The file is appended after the block has released the lock, so other users of the lists do not
// wait for it.
void TradeRecordClass::AddRecord(const std::string& policyName, const TradeFillRecord& record) {
  {
    std::lock_guard lock(m_lock);
    m_policyFills[policyName].push_front(record);
  }
  AppendRecordFile(policyName, record);
}

// Merges the own fills with the server's, leaving out those already held. Without server fills the
// own list comes back in arrival order, newest first, and is not sorted by time.
std::vector<TradeFillRecord> TradeRecordClass::GetFills() const {
  std::lock_guard lock(m_lock);
  std::vector<TradeFillRecord> out(m_fills.begin(), m_fills.end());
  if (m_serverFills.empty()) return out;
  std::unordered_set<std::string> lots;
  for (const TradeFillRecord& f : m_fills) lots.insert(LotsKey(f));
  for (const TradeFillRecord& f : m_serverFills) {
    // The server fill's own number decides which key is compared. The same number with another
    // contract or time counts as a different fill.
    const bool held = f.strTradeNo.empty() ? lots.count(LotsKey(f)) != 0 : m_fillKeys.count(TradeKey(f)) != 0;
    if (!held) out.push_back(f);
  }
  // Newest first by the time text ("YYYY-MM-DD hh:mm:ss"); equal times keep their order.
  std::stable_sort(out.begin(), out.end(),
                   [](const TradeFillRecord& a, const TradeFillRecord& b) { return a.strTime > b.strTime; });
  return out;
}

// find is used rather than operator[], so asking for an unknown strategy returns an empty list and
// does not register it.
std::vector<TradeFillRecord> TradeRecordClass::GetRecords(const std::string& policyName) const {
  std::lock_guard lock(m_lock);
  const auto it = m_policyFills.find(policyName);
  if (it == m_policyFills.end()) return {};
  return {it->second.begin(), it->second.end()};
}

// An existing strategy keeps its fills; try_emplace adds an empty list only for a new name.
void TradeRecordClass::EnsurePolicy(const std::string& policyName) {
  std::lock_guard lock(m_lock);
  m_policyFills.try_emplace(policyName);
}

bool TradeRecordClass::HasPolicy(const std::string& policyName) const {
  std::lock_guard lock(m_lock);
  return m_policyFills.count(policyName) != 0;
}

// Builds the rows from the copy GetFills returns, without holding the lock. The header comes
// first, so three fills give four rows.
void TradeRecordClass::GetTradeTable(TradeTable& out) const {
  const std::vector<TradeFillRecord> fills = GetFills();
  out.clear();
  out.reserve(fills.size() + 1);
  out.push_back({"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"});
  int row = 0;
  for (const TradeFillRecord& f : fills)
    out.push_back({std::to_string(++row), f.strCode, f.strCodeCh, f.strDirect, f.price, f.realTradedVol,
                   f.dCommision, f.strTime, f.strOp});
}

void TradeRecordClass::ClearFills() {
  std::lock_guard lock(m_lock);
  m_fills.clear();
  // The keys must go with the fills, or a numbered fill arriving again after the clearing would be
  // refused. The strategies' fills stay.
  m_fillKeys.clear();
  m_serverFills.clear();
  ++m_fillsVersion;
}

void TradeRecordClass::SetServerFills(std::vector<TradeFillRecord> fills) {
  std::lock_guard lock(m_lock);
  m_serverFills = std::move(fills);
  ++m_fillsVersion;
}

// The match includes the old commission, so a fill that already carries a different one is left
// alone.
void TradeRecordClass::SetFillCommission(const TradeFillRecord& fill, const std::string& commission) {
  const auto same = [&fill](const TradeFillRecord& f) {
    return f.strCode == fill.strCode && f.strTradeNo == fill.strTradeNo && f.strReportNo == fill.strReportNo &&
           f.nDirection == fill.nDirection && f.price == fill.price && f.realTradedVol == fill.realTradedVol &&
           f.dTradeTime == fill.dTradeTime && f.dCommision == fill.dCommision;
  };
  std::vector<std::string> policies;  // whose records changed, for their files
  TradeFillRecord now = fill;
  now.dCommision = commission;
  {
    std::lock_guard lock(m_lock);
    bool changed = false;
    for (TradeFillRecord& f : m_fills)
      if (same(f)) {
        f.dCommision = commission;
        changed = true;
      }
    for (auto& [name, fills] : m_policyFills)
      for (TradeFillRecord& f : fills)
        if (same(f)) {
          f.dCommision = commission;
          // The fills of one strategy are visited together, so comparing with the last name is
          // enough to list each strategy once.
          if (policies.empty() || policies.back() != name) policies.push_back(name);
        }
    if (changed) ++m_fillsVersion;
  }
  // With an unchanged commission the old and new lines are equal and no file needs rewriting.
  if (commission == fill.dCommision) return;
  for (const std::string& name : policies) RewriteRecordLine(name, fill, now);
}

TradeRecordClass& Trade_GetTradeRecord() {
  static TradeRecordClass records;
  return records;
}

int Trade_GetTradeTable(TradeTable& out) {
  Trade_GetTradeRecord().GetTradeTable(out);
  // The count includes the header row: an empty fill list gives 1.
  return static_cast<int>(out.size());
}

std::string Trade_GetTradeListStatus() {
  if (tradeEnv != ENV_REAL || !Trade_GetTradeRecord().HistoryServerUnreached()) return {};
  return "历史成交服务器未连接";
}

bool Trade_GetPolicyTradeRecords(std::vector<TradeFillRecord>& out, const std::string& policyName) {
  TradeRecordClass& records = Trade_GetTradeRecord();
  // Registers the strategy before reading, so a name without fills yields an empty list and is
  // known to HasPolicy afterwards.
  records.EnsurePolicy(policyName);
  out = records.GetRecords(policyName);
  return true;
}
