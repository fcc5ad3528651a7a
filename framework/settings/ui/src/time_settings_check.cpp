// The checks of the evaluation time settings (see time_settings_check.h).
#include "settings/ui/time_settings_check.h"

#include "settings/ui/order_time_check.h"

namespace {

// Indexed like TimeSettingsInputs::periods: 0 is the trade period, 1 to 3 the filters, 4 the
// clean-out.
constexpr const char* kPeriodMessages[] = {
    "交易时段有误！开始时段必须小于结束时段",  "过滤时段1有误！开始时段必须小于结束时段",
    "过滤时段2有误！开始时段必须小于结束时段", "过滤时段3有误！开始时段必须小于结束时段",
    "清仓时段有误！开始时段必须小于结束时段",
};

bool DatesValid(const TimeSettingsInputs& in, TimeValue now) {
  // Equal dates pass. The dialog gives the end date as its midnight, so today is not after now,
  // but tomorrow is.
  return in.testStart <= in.testEnd && in.testEnd <= now;
}

}  // namespace

const char* TimeSettingsCheck::PeriodMessage(int index) {
  return index >= 0 && index < 5 ? kPeriodMessages[index] : "";
}

TimeValue TimeSettingsCheck::PickerValue(const std::string& text, int typeCode, TimeValue now) {
  if (text.empty()) return Time_GetDayStart(now);
  if (typeCode > 10) return 0;
  return Time_StringToTime(text, typeCode);
}

std::string TimeSettingsCheck::Check(const TimeSettingsInputs& in, TimeValue now, TimeSettingsRecord& out) {
  if (!DatesValid(in, now)) return kTimeSettingsDateError;
  TimeSettingsRecord fresh;
  fresh[0] = Time_TimeToString(in.testStart, 1);
  fresh[1] = Time_TimeToString(in.testEnd, 1);
  for (std::size_t i = 0; i < in.periods.size(); ++i) {
    const auto& [start, end] = in.periods[i];
    // A start at midnight exempts the period, so an unset 0:00:00 to 0:00:00 passes, while
    // 10:15:00 to 10:15:00 is refused. The first failing period ends the check.
    if (start >= end && OrderTimeCheck::PickerText(start) != "0:00:00") return kPeriodMessages[i];
    fresh[2 + 2 * i] = Time_TimeToString(start, 2);
    fresh[3 + 2 * i] = Time_TimeToString(end, 2);
  }
  // Written only after every period has passed, so a refusal leaves the caller's record alone.
  out = fresh;
  return "";
}

std::string TimeSettingsCheck::CheckDates(const TimeSettingsInputs& in, TimeValue now, TimeSettingsRecord& out) {
  if (!DatesValid(in, now)) return kTimeSettingsDatesOnlyError;
  // The period texts stay empty here.
  TimeSettingsRecord fresh;
  fresh[0] = Time_TimeToString(in.testStart, 1);
  fresh[1] = Time_TimeToString(in.testEnd, 1);
  out = fresh;
  return "";
}
