// The time rules of a chart pane: the countdown of the current bar and the
// trading-time ranges a live minute chart shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "marketdata/contracts.h"

// The countdown text of the bar that starts at `barStart` (seconds) for a
// quote at `quoteTime`, on a chart of `cycleValue` × `cycleUnit` seconds per
// bar: "%d时%d分%d秒" with hours left, else "%d分%d秒" with minutes left,
// else "%d秒". Empty when the quote lies beyond the bar's end, when more than
// 23 hours are left, or for daily and longer cycles. Any thread; no errors.
std::string BarCountdownText(int cycleValue, int cycleUnit, double barStart, double quoteTime);

// What a live minute chart shows: the ranges of the trading days it covers.
struct MinuteRanges {
  std::vector<TradeTimeRange> ranges;
  int dayCount = 0;
  double refPrice = 0;
};

// Drops the last trading day from `shown` while `now` is earlier than 40
// minutes before that day's first range opens, so the chart keeps showing
// the previous day until then. Each day holds ranges.size() / dayCount
// ranges; nothing changes without days. Any thread; no errors.
void MinuteRanges_DropUpcomingDay(MinuteRanges& shown, std::int64_t now);

// The ranges of a live minute chart of `code` for the time `time` (0: now,
// by Md_Now): for a history time the trading day is the date four hours
// later and the reference price -1; for now the reference price is the
// contract's latest quote (0 without one) and the upcoming day is dropped as
// above. Window thread; a contract the service does not know gives no ranges.
MinuteRanges MinuteRanges_ForContract(const std::string& code, std::int64_t time);
