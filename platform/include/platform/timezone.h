// Process set-up that every program does before it reads the clock:
// the exchange time zone and the C number format.
#pragma once

#include <string>

namespace plat {

inline constexpr const char* kDefaultTimeZone = "Asia/Shanghai";

// Set the process time zone (TZ) to `zone` ("" means the default) and apply it.
// Returns false, keeping the default zone, when the zone is not a known name.
bool SetProcessTimeZone(const std::string& zone);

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

}  // namespace plat
