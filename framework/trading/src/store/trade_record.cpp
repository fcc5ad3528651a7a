// The fill list and the strategies' fills.
#include "trading/traderecord.h"

void TradeRecordClass::AddFill(const TradeFillRecord& record) {
  std::lock_guard lock(m_lock);
  m_fills.push_front(record);
  ++m_fillsVersion;
}

void TradeRecordClass::AddRecord(const std::string& policyName, const TradeFillRecord& record) {
  {
    std::lock_guard lock(m_lock);
    m_policyFills[policyName].push_front(record);
  }
  AppendRecordFile(policyName, record);
}

std::vector<TradeFillRecord> TradeRecordClass::GetFills() const {
  std::lock_guard lock(m_lock);
  return {m_fills.begin(), m_fills.end()};
}

std::vector<TradeFillRecord> TradeRecordClass::GetRecords(const std::string& policyName) const {
  std::lock_guard lock(m_lock);
  const auto it = m_policyFills.find(policyName);
  if (it == m_policyFills.end()) return {};
  return {it->second.begin(), it->second.end()};
}

void TradeRecordClass::GetTradeTable(TradeTable& out) const {
  out.clear();
  out.push_back({"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"});
  std::lock_guard lock(m_lock);
  int row = 0;
  for (const TradeFillRecord& f : m_fills)
    out.push_back({std::to_string(++row), f.strCode, f.strCodeCh, f.strDirect, f.price, f.realTradedVol,
                   f.dCommision, f.strTime, f.strOp});
}

void TradeRecordClass::ClearFills() {
  std::lock_guard lock(m_lock);
  m_fills.clear();
  ++m_fillsVersion;
}

TradeRecordClass& Trade_GetTradeRecord() {
  static TradeRecordClass records;
  return records;
}

int Trade_GetTradeTable(TradeTable& out) {
  Trade_GetTradeRecord().GetTradeTable(out);
  return static_cast<int>(out.size());
}
