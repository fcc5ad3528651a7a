// The time frame of an automatic order run, as the dialog "评测时间设置"
// collects it: `OrderAutoSetting` (the result record) and `OrderTimeCheck`
// (the ten checks of 确定, in order). Every picker value is formatted as
// text (dates "2026-12-28", times "09:00:00") and parsed back before it is
// compared, so dates compare at 00:00:00 and times as times of day on one
// date; the texts kept are the formatted ones. Plain values; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/timeutil.h"

// The result record of the dialog: texts as formatted, the position mode and
// the size of the chosen mode (the other stays 0).
struct OrderAutoSetting {
  std::string testStart, testEnd;   // dates
  std::string tradeStart, tradeEnd;  // times
  std::array<std::string, 2> filter1, filter2, filter3, cleanOut;  // start, end
  std::string positionMode;  // "固定手数" or "自动加减"
  std::int32_t lots = 0;     // the fixed mode's opening lots
  std::int32_t ratio = 0;    // the add-reduce mode's opening ratio in percent
};

// What the pickers and edits hold when 确定 is pressed. A time picker's
// value is a moment whose time of day counts.
struct OrderTimeInputs {
  TimeValue testStart = 0, testEnd = 0;
  std::array<TimeValue, 2> trade{}, filter1{}, filter2{}, filter3{}, cleanOut{};
  bool fixedLots = true;  // radio "仓位模式：固定手数"
  std::string lotsText;   // edit 开仓手数
  std::string ratioText;  // edit 开仓比例
};

class OrderTimeCheck {
 public:
  // The ten checks in order; on success "" and `out` holds the gathered
  // record, else the first failing check's message and `out` is untouched:
  // a test start before today's date (`now`'s) or an end before the start
  // "测试日期输入有误！"; a period whose start is 00:00:00 and whose end picker
  // reads "0:00:00" is not in use, any other needs an end after its start
  // ("交易时段输入有误！", "过滤时段输入有误！", "清仓时间输入有误！"); filters 2
  // and 3, once their start is set, need the filter before them in use and
  // ended no later than their start; lots 0 "开仓手数不能为0！", ratio 0
  // "开仓比例不能为0！".
  static std::string Check(const OrderTimeInputs& in, TimeValue now, OrderAutoSetting& out);
  // A time picker's own text of a moment: the hour without a leading zero ("0:00:00").
  static std::string PickerText(TimeValue t);
};
