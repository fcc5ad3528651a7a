// The texts of the range statistics dialog, made from the statistics record
// the chart control hands over with "Kline_rect". Plain code, any thread.
#pragma once

#include <array>
#include <string>

#include "chart/tool_items.h"

// The rows' labels in box order (ids 276 to 286).
extern const std::array<const char*, 11> kRangeStatsLabels;

struct RangeStatsText {
  // 起始时间, 结束时间 (local time, "%Y-%m-%d %H:%M:%S"); 期初价, 最高价, 最低价,
  // 期末价 (the record's decimals); 成交量 (whole); 仓差 ("d / p%"); 加权均价;
  // 区间涨跌, 区间振幅 ("d / p%" on the opening price).
  std::array<std::string, 11> boxes;
  // "周期 %d个", "阳线 %d个", "阴线 %d个", "平盘 %d个".
  std::array<std::string, 4> counts;
};

// The dialog's texts. A percentage whose base (the opening price, the open
// interest at the start) is 0 shows "--"; decimals outside 0 to 10 are
// taken as 0 and 10.
RangeStatsText RangeStats_Format(const SelRectStat& stat);
