// The fund panel's trade report (交易报告): the replay's fills paired, each
// close against the earliest open of the same contract and side made before
// it, and 26 figures from them (dates, capital, profits, counts, rates,
// ratios, the best run and the largest position). No widgets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tradeapi/records.h"

struct TradeReportInput {
  double capital = 0;                    // the window's initial capital
  std::vector<TradeFillRecord> records;  // the trading core's fills, newest first
  std::string firstDay, lastDay;         // the date pickers, "YYYY-MM-DD"
  // The margin of `lots` at `price` (CFuturesInstrumentInfo::CalMargin).
  std::function<double(const std::string& code, double price, int lots)> margin;
  // value x the contract's money per price point (Trade_CalValueByUnit).
  std::function<double(const std::string& code, double value)> valueByUnit;
};

// The 26 value texts in the report's row order; 26 empty texts without fills.
// The fills are read from a copy; kinds: 1 sell to open, 2 buy to close, 3 buy
// to open, 4 sell to close.
std::vector<std::string> Replay_CalcTradeReport(const TradeReportInput& input);
