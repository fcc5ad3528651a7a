// The trade records of the trading core: the fill list the simulated-trading
// windows show (newest first) and the fills of each strategy (newest first),
// with the display table of the fill list. One process-wide object
// (`Trade_GetTradeRecord()`); every operation takes its own lock.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "trading/records.h"

// One display table: the header row, then one row of texts per fill.
using TradeTable = std::vector<std::vector<std::string>>;

class TradeRecordClass {
 public:
  // A fill of the history simulation: put at the front of the fill list.
  void AddFill(const TradeFillRecord& record);
  // A fill of a strategy: put at the front of the strategy's list.
  void AddRecord(const std::string& policyName, const TradeFillRecord& record);
  // The fill list, newest first.
  std::vector<TradeFillRecord> GetFills() const;
  // The strategy's fills, newest first (empty for an unknown name).
  std::vector<TradeFillRecord> GetRecords(const std::string& policyName) const;
  // The header row ("序号", "合约", "名称", "方向", "价格", "手数", "手续费",
  // "成交时间", "条件"), then one row per fill of the fill list, numbered from 1.
  void GetTradeTable(TradeTable& out) const;
  // Empties the fill list (a new environment or playback); the strategies'
  // lists stay.
  void ClearFills();

 private:
  mutable std::mutex m_lock;
  std::deque<TradeFillRecord> m_fills;
  std::map<std::string, std::deque<TradeFillRecord>> m_policyFills;
};

TradeRecordClass& Trade_GetTradeRecord();

// The fill list's display table; the number of rows (the header included).
int Trade_GetTradeTable(TradeTable& out);
