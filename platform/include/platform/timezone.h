// Process set-up that every program does before it reads the clock:
// the exchange time zone and the C number format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

inline constexpr const char* kDefaultTimeZone = "Asia/Shanghai";

// Set the process time zone (TZ) to `zone` ("" means the default) and apply it.
// Returns false, keeping the default zone, when the zone is not a known name.
bool SetProcessTimeZone(const std::string& zone);
// How many times SetProcessTimeZone ran in this process: a cache of local-time
// texts made before the last change holds another zone's texts. Any thread.
unsigned TimeZoneChanges();

// Keep number parsing and printing independent of the user's locale.
void PinNumericLocale();

// Days of the month in the Gregorian calendar; 0 for a month outside 1-12.
constexpr int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A time stamp the suite's files may hold: a calendar date from 1970 to 9999
// and a clock from 00:00:00 to 23:59:59 (no leap second: no exchange has one).
constexpr bool IsPlausibleStamp(int year, int month, int day, int hour, int minute, int second) {
  return year >= 1970 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 &&
         minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// "YYYY-MM-DD hh:mm:ss" of `seconds` since 1970 in the process's local time,
// as strftime gives it; "" when the C library has no local time for it.
// Any thread; no errors.
std::string FormatLocalTime(double seconds);

// FormatLocalTime for many times in a row (lists of trades, bars, fills):
// the zone's offset from UTC is looked up once per day of UTC (once per hour
// on a day whose offset changes) instead of once per time, since the C
// library's conversion is the costly part and takes a process-wide lock.
// Empty for a time without a local text. One object per thread.
class LocalTimeText {
 public:
  // Valid until the next call.
  std::string_view Format(double seconds);
  std::string_view Format(std::int64_t seconds) { return Format(static_cast<double>(seconds)); }

 private:
  void Learn(std::int64_t hour);
  bool LearnHours(std::int64_t firstHour, std::int64_t lastHour);
  std::string_view Slow(double seconds);

  char m_text[20] = {};
  // The hours of UTC (counted from 1970) whose offset is known.
  std::int64_t m_firstHour = 1, m_lastHour = 0;
  long m_offset = 0;    // seconds east of UTC through those hours
  bool m_even = false;  // the offset holds through them
  std::int64_t m_day = INT64_MIN;  // the local day whose date m_text holds
  std::string m_slow;
};

}  // namespace plat
