// The checks of the automatic order time settings (see order_time_check.h).
#include "settings/ui/order_time_check.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* kMidnightPicker = "0:00:00";

// A date as its text, and the text read back (00:00:00 of that date).
std::string DateText(TimeValue t) { return Time_TimeToString(t, 1); }
// A time of day as its text, and the text read back (on the current date).
std::string TimeText(TimeValue t) { return Time_TimeToString(t, 2); }

int ToInt(const std::string& text) {
  const char* p = text.c_str();
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  if (end == p) return 0;
  if (v > 2147483647L) return 2147483647;
  if (v < -2147483647L) return -2147483647;
  return static_cast<int>(v);
}

bool IsMidnight(const std::string& timeText) { return timeText == "00:00:00"; }

// A period that is not in use (00:00:00 to a picker reading "0:00:00") or
// whose end lies after its start.
bool PeriodValid(const std::array<TimeValue, 2>& period) {
  const std::string start = TimeText(period[0]), end = TimeText(period[1]);
  if (IsMidnight(start) && OrderTimeCheck::PickerText(period[1]) == kMidnightPicker) return true;
  return Time_ParseTime(end) > Time_ParseTime(start);
}

// Filter 2 or 3 after the filter before it: a set start needs that filter
// in use and ended no later; an unset start only an unset end.
bool FollowingFilterValid(const std::array<TimeValue, 2>& before, const std::array<TimeValue, 2>& filter) {
  const std::string start = TimeText(filter[0]);
  if (OrderTimeCheck::PickerText(filter[0]) != kMidnightPicker) {
    const std::string beforeEnd = TimeText(before[1]);
    if (IsMidnight(beforeEnd)) return false;
    if (Time_ParseTime(beforeEnd) > Time_ParseTime(start)) return false;
  }
  if (IsMidnight(start)) return OrderTimeCheck::PickerText(filter[1]) == kMidnightPicker;
  return Time_ParseTime(TimeText(filter[1])) > Time_ParseTime(start);
}

}  // namespace

std::string OrderTimeCheck::PickerText(TimeValue t) {
  const std::time_t at = static_cast<std::time_t>(t);
  std::tm local{};
  localtime_r(&at, &local);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

std::string OrderTimeCheck::Check(const OrderTimeInputs& in, TimeValue now, OrderAutoSetting& out) {
  OrderAutoSetting record;
  record.testStart = DateText(in.testStart);
  record.testEnd = DateText(in.testEnd);
  const TimeValue today = Time_ParseDate(DateText(now));
  if (Time_ParseDate(record.testStart) < today) return "测试日期输入有误！";
  if (Time_ParseDate(record.testEnd) < Time_ParseDate(record.testStart)) return "测试日期输入有误！";
  if (!PeriodValid(in.trade)) return "交易时段输入有误！";
  if (!PeriodValid(in.filter1)) return "过滤时段输入有误！";
  if (!FollowingFilterValid(in.filter1, in.filter2)) return "过滤时段输入有误！";
  if (!FollowingFilterValid(in.filter2, in.filter3)) return "过滤时段输入有误！";
  if (!PeriodValid(in.cleanOut)) return "清仓时间输入有误！";
  if (in.fixedLots) {
    record.positionMode = "固定手数";
    record.lots = ToInt(in.lotsText);
    if (record.lots == 0) return "开仓手数不能为0！";
  } else {
    record.positionMode = "自动加减";
    record.ratio = ToInt(in.ratioText);
    if (record.ratio == 0) return "开仓比例不能为0！";
  }
  record.tradeStart = TimeText(in.trade[0]);
  record.tradeEnd = TimeText(in.trade[1]);
  const auto texts = [](const std::array<TimeValue, 2>& p) { return std::array<std::string, 2>{TimeText(p[0]), TimeText(p[1])}; };
  record.filter1 = texts(in.filter1);
  record.filter2 = texts(in.filter2);
  record.filter3 = texts(in.filter3);
  record.cleanOut = texts(in.cleanOut);
  out = record;
  return "";
}
