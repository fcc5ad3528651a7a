/*
 * Works out two time displays of a chart: the text that counts down to a bar's end, and the
 * trading-time ranges a minute chart spans. The ranges come from the contract service for a
 * yyyymmdd date. When they are asked for the present, a last day that is still far off is cut
 * again. No state is kept between calls.
 */
#include "workspace/bar_clock.h"

#include <cstdio>
#include <ctime>

#include "marketdata/dataserver.h"

// Empty text means no countdown: a unit of a day or more, a bar already over, or 24 hours and more
// left. With 5 × 60 from 1000 and a quote at 1100.5, the 199.5 left is cut to 199 and shown as
// 3分19秒.
std::string BarCountdownText(int cycleValue, int cycleUnit, double barStart, double quoteTime) {
  if (cycleUnit >= 86400) return {};
  const auto left = static_cast<long long>(static_cast<double>(cycleValue) * cycleUnit + barStart - quoteTime);
  if (left < 0) return {};
  const long long h = left / 3600, m = (left % 3600) / 60, s = left % 60;
  if (h > 23) return {};
  char text[64];
  if (h > 0) {
    std::snprintf(text, sizeof text, "%lld时%lld分%lld秒", h, m, s);
  } else if (m > 0) {
    std::snprintf(text, sizeof text, "%lld分%lld秒", m, s);
  } else {
    std::snprintf(text, sizeof text, "%lld秒", s);
  }
  return text;
}

// Takes the ranges as evenly spread over the days: 8 ranges in 2 days make 4 a day, so the last
// day begins at index 4. It goes only while now is more than 2400 seconds before that day's first
// start, and dayCount falls with it so the two stay in step.
void MinuteRanges_DropUpcomingDay(MinuteRanges& shown, std::int64_t now) {
  if (shown.dayCount <= 0 || shown.ranges.empty()) return;
  const std::size_t perDay = shown.ranges.size() / static_cast<std::size_t>(shown.dayCount);
  if (perDay == 0 || perDay > shown.ranges.size()) return;
  const std::size_t lastDayFirst = shown.ranges.size() - perDay;
  if (now < shown.ranges[lastDayFirst].first - 2400) {
    shown.ranges.resize(lastDayFirst);
    --shown.dayCount;
  }
}

namespace {

std::string DayText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

}  // namespace

// A time of 0 means the present and brings the last tick's preSettlement as reference price. Any
// other time is moved on by 14400 seconds, so a moment from 20:00 local time on belongs to the
// next date; then refPrice is -1 and no day is cut.
MinuteRanges MinuteRanges_ForContract(const std::string& code, std::int64_t time) {
  MinuteRanges shown;
  if (time != 0) {
    shown.dayCount = CFuturesInstrumentInfo::CalValidateTradeDayTimeZone(
        DayText(static_cast<std::time_t>(time + 14400)), code, shown.ranges);
    shown.refPrice = -1.0;
    return shown;
  }
  shown.refPrice = Data_GetCodeLastTick(code).preSettlement;
  const std::time_t now = Md_Now();
  shown.dayCount = CFuturesInstrumentInfo::CalValidateTradeDayTimeZone(DayText(now), code, shown.ranges);
  MinuteRanges_DropUpcomingDay(shown, now);
  return shown;
}
