// The time frame of an evaluation as the dialog "时间设置" edits it: the
// twelve texts of a test-settings record in key order (test dates, trading
// period, three filter periods, clear-position period; dates "2026-12-28",
// times "09:00:00", the formats of order_time_check.h) and the checks of
// 确定. Plain values; any thread.
#pragma once

#include <array>
#include <string>

#include "foundation/timeutil.h"

// "strTestDate1", "strTestDate2", "strTradeTime1", "strTradeTime2",
// "strFilterTime1" ... "strFilterTime6", "strSellTime1", "strSellTime2".
using TimeSettingsRecord = std::array<std::string, 12>;

inline constexpr const char* kTimeSettingsDateError =
    "测试日期有误！开始日期不能大于结束日期，且结束日期不能大于今天";
// The optimiser's form checks only the test dates.
inline constexpr const char* kTimeSettingsDatesOnlyError = "测试日期输入有误！";

// What the twelve pickers hold when 确定 is pressed: full moments (a date
// picker's clock time counts too; the time pickers share one date).
struct TimeSettingsInputs {
  TimeValue testStart = 0, testEnd = 0;
  std::array<std::array<TimeValue, 2>, 5> periods{};  // trading, filter 1-3, clear position: start, end
};

class TimeSettingsCheck {
 public:
  // The value a picker starts at for its record text: an empty text today
  // (`now`'s date) at 00:00:00, a format code above 10 the time value 0,
  // otherwise the text read with the format (1 dates, 2 times of day).
  static TimeValue PickerValue(const std::string& text, int typeCode, TimeValue now);
  // 确定: the test dates (start no later than end, end no later than `now`),
  // then the five periods in order; the first failure's message and `out`
  // untouched, or "" and `out` the whole fresh record. A period fails when
  // its start is not earlier than its end, unless its start picker reads
  // "0:00:00" (a period not set).
  static std::string Check(const TimeSettingsInputs& in, TimeValue now, TimeSettingsRecord& out);
  // The optimiser's 确定: the test dates only ("测试日期输入有误！"); `out`
  // holds only the two dates.
  static std::string CheckDates(const TimeSettingsInputs& in, TimeValue now, TimeSettingsRecord& out);
  // The message of period `index` (0 trading ... 4 clear position).
  static const char* PeriodMessage(int index);
};
