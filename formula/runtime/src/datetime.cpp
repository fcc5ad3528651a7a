// Date and time functions of the formula language. Bar times are read in the
// local time zone of the process; a bar time with no local calendar date (not
// a number, or out of range) gives the invalid value.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "formula/formula.h"

namespace {

// Converts between packed numbers, texts and seconds since 1970. A packed date is YYYYMMDD, a
// packed time 0.HHMMSS, and their sum holds both. Packed values are mostly taken apart by printing
// them and reading digits at fixed positions, which rounds away binary fractions; calendar work on
// seconds goes through LocalTime. DateTimeToString, TimeToString and DayFromDateTime take seconds,
// while the other functions with a date or time argument take packed values or text. Bad input
// yields a fallback value, not an error.
constexpr int kMonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Fallback for dates that cannot be read, and also the lowest date the text parsers accept.
constexpr Integer kDefaultDate = 19000101;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The local calendar time of a bar time, or nothing.
std::optional<struct tm> LocalTime(double barTime) {
  // Checked before the cast, because converting a NaN or an out-of-range double to an integer is
  // undefined.
  if (!std::isfinite(barTime) || std::fabs(barTime) > 1e14) return std::nullopt;
  const time_t t = static_cast<time_t>(std::trunc(barTime));
  struct tm out {};
  if (localtime_r(&t, &out) == nullptr) return std::nullopt;
  return out;
}

// Two digits of a text at `pos` as an integer (0 when the text is too short).
int TwoDigits(const std::string& text, size_t pos) {
  if (text.size() < pos + 2) return 0;
  return std::atoi(text.substr(pos, 2).c_str());
}

// The six digits after the decimal point of "%lf" as hour, minute, second.
int SecondsOfDay(double v) {
  // Large enough for the longest finite double, which prints over 300 digits before the point.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%lf", v);
  const std::string text = buf;
  const size_t point = text.find('.');
  // NaN and infinity print without a point and count as 0 seconds. Otherwise 0.093015 gives the
  // digits 093015, so 9 * 3600 + 30 * 60 + 15 = 34215.
  if (point == std::string::npos) return 0;
  const std::string digits = text.substr(point + 1);
  return TwoDigits(digits, 0) * 3600 + TwoDigits(digits, 2) * 60 + TwoDigits(digits, 4);
}

// Characters 2..7 of "%.8lf" of the fractional part of x, as (hh, mm, ss).
int FractionField(double x, size_t pos) {
  if (!std::isfinite(x)) return 0;
  double whole = 0;
  const double frac = std::modf(x, &whole);
  char buf[64];
  // The text starts with "0.", so hours sit at position 2, minutes at 4 and seconds at 6. Rounding
  // to eight places hides the error a double has beside an eight-digit date.
  std::snprintf(buf, sizeof buf, "%.8lf", frac);
  return TwoDigits(buf, pos);
}

// Leading decimal digits of a text as an integer (0 when there are none).
long long LeadingDigits(const std::string& text) {
  long long v = 0;
  for (char c : text) {
    // The size limit stops the loop long before v could overflow.
    if (c < '0' || c > '9' || v > 100000000000LL) break;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string Without(std::string text, char c) {
  std::string out;
  for (char ch : text) {
    if (ch != c) out += ch;
  }
  return out;
}

}  // namespace

int Date2DaysCount(int y, int m, int d) {
  // Months outside 1..12 roll into the neighbouring years.
  long long year = y;
  // Counting months from 0 makes the roll plain division: month 13 becomes January of the next
  // year, month 0 December of the year before.
  long long month = m - 1;
  year += month >= 0 ? month / 12 : -((11 - month) / 12);
  month = ((month % 12) + 12) % 12 + 1;
  long long days = 0;
  if (year > 1901) {
    // Whole years since 1901 plus their leap days. For 2024-03-15: 123 * 365 + 30 = 44925, then 60
    // days for January and February and 15 for the day give 45000.
    const long long prev = year - 1;
    const auto leapsUpTo = [](long long n) { return n / 4 - n / 100 + n / 400; };
    days += (year - 1901) * 365 + (leapsUpTo(prev) - leapsUpTo(1900));
  }
  for (long long k = 1; k < month; ++k) {
    days += (k == 2 && IsLeap(static_cast<int>(year))) ? 29 : kMonthDays[k];
  }
  days += d;
  if (days > INT32_MAX) return INT32_MAX;
  if (days < INT32_MIN) return INT32_MIN;
  return static_cast<int>(days);
}

bool NumToDateStruct(Integer nDate, DateStruct& sDate) {
  char buf[32];
  // Left-aligned and padded to eight places, with the blanks then turned into zeros: 202403
  // becomes 20240300, whose day 0 is corrected to 1.
  std::snprintf(buf, sizeof buf, "%-8d", nDate);
  std::string text = buf;
  for (char& c : text) {
    if (c == ' ') c = '0';
  }
  sDate.year = std::atoi(text.substr(0, 4).c_str());
  sDate.month = TwoDigits(text, 4);
  sDate.day = TwoDigits(text, 6);
  if (sDate.month < 1 || sDate.month > 12) sDate.month = 1;
  if (sDate.day < 1 || sDate.day > 31) sDate.day = 1;
  return true;
}

bool NumToTimeStruct(Numeric fTime, TimeStruct& sTime) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.8lf", fTime);
  const std::string text = buf;
  // Positions are fixed, so fTime must have one digit before the point: 0.093015 prints as
  // 0.09301500 and gives 9, 30 and 15.
  sTime.hour = TwoDigits(text, 2);
  sTime.minute = TwoDigits(text, 4);
  sTime.second = TwoDigits(text, 6);
  if (sTime.hour > 23 || sTime.hour < 0) sTime.hour = 0;
  if (sTime.minute > 59 || sTime.minute < 0) sTime.minute = 0;
  if (sTime.second > 59 || sTime.second < 0) sTime.second = 0;
  return true;
}

Integer FormulaBase::CurrentDate() const {
  const auto now = LocalTime(static_cast<double>(std::time(nullptr)));
  if (!now) return kDefaultDate;
  return (now->tm_year + 1900) * 10000 + (now->tm_mon + 1) * 100 + now->tm_mday;
}

Numeric FormulaBase::SystemDateTime() const {
  const auto now = LocalTime(static_cast<double>(std::time(nullptr)));
  if (!now) return kDefaultDate;
  const double date = (now->tm_year + 1900) * 10000 + (now->tm_mon + 1) * 100 + now->tm_mday;
  return date + now->tm_hour / 100.0 + now->tm_min / 10000.0 + now->tm_sec / 1000000.0;
}

Integer FormulaBase::MakeDate(Integer nYear, Integer nMonth, Integer nDay) const {
  if (nYear < 1900 || nYear > 9999) nYear = 1900;
  if (nMonth < 1 || nMonth > 12) nMonth = 1;
  // The day is tested against 31 only, not against the length of the month.
  if (nDay < 1 || nDay > 31) nDay = 1;
  return nYear * 10000 + nMonth * 100 + nDay;
}

Numeric FormulaBase::MakeTime(Integer nHour, Integer nMinute, Integer nSecond) const {
  if (nHour < 0 || nHour > 23) nHour = 0;
  if (nMinute < 0 || nMinute > 59) nMinute = 0;
  if (nSecond < 0 || nSecond > 59) nSecond = 0;
  char buf[32];
  // Going through text gives the same double as the written literal, such as 0.093015.
  std::snprintf(buf, sizeof buf, "0.%02d%02d%02d", nHour, nMinute, nSecond);
  return std::strtod(buf, nullptr);
}

Numeric FormulaBase::MakeDateTime(Integer nDate, Numeric fTime) const {
  DateStruct d;
  TimeStruct t;
  NumToDateStruct(nDate, d);
  NumToTimeStruct(fTime, t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d%02d%02d.%02d%02d%02d", d.year, d.month, d.day, t.hour, t.minute, t.second);
  return std::strtod(buf, nullptr);
}

Integer FormulaBase::DateAdd(Integer date, Integer Number) const {
  struct tm tmv {};
  tmv.tm_year = date / 10000 - 1900;
  tmv.tm_mon = (date % 10000) / 100 - 1;
  // Summed in 64 bits, since Number may be near the limits of an int.
  const long long day = static_cast<long long>(date % 100) + Number;
  if (day > INT32_MAX || day < INT32_MIN) return kDefaultDate;
  tmv.tm_mday = static_cast<int>(day);
  // A mid-morning hour keeps a one-hour daylight-saving shift from changing the date.
  tmv.tm_hour = 10;
  tmv.tm_min = 30;
  tmv.tm_sec = 1;
  tmv.tm_isdst = 0;
  // mktime carries surplus days into months and years: 20240228 plus 2 is February 30, which
  // becomes 20240301.
  if (mktime(&tmv) == static_cast<time_t>(-1)) return kDefaultDate;
  const long long result = (tmv.tm_year + 1900LL) * 10000 + (tmv.tm_mon + 1) * 100 + tmv.tm_mday;
  if (result > INT32_MAX || result < INT32_MIN) return kDefaultDate;
  return static_cast<Integer>(result);
}

Integer FormulaBase::DateDiff(Integer date1, Integer date2) const {
  // Dates before 1970 give 0. Otherwise the result is positive when date2 is later: 20240228 to
  // 20240301 is 2.
  if (date1 <= 19700100 || date2 <= 19700100) return 0;
  const auto days = [](Integer date) {
    return static_cast<long long>(Date2DaysCount(date / 10000, (date % 10000) / 100, date % 100));
  };
  return static_cast<Integer>(days(date2) - days(date1));
}

// Only the digits after the point count, so a date part is ignored; the result is negative when
// Time2 is the earlier time of day.
Integer FormulaBase::TimeDiff(Numeric Time1, Numeric Time2) const { return SecondsOfDay(Time2) - SecondsOfDay(Time1); }

String FormulaBase::DateToString(Integer nDate) const {
  DateStruct d;
  NumToDateStruct(nDate, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

String FormulaBase::DateTimeToString(Numeric dtDateTime) const {
  // The argument is seconds since 1970, not a packed date, and only the date is written.
  const auto t = LocalTime(dtDateTime);
  if (!t) return kInvalidValueText;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday);
  return buf;
}

String FormulaBase::TimeToString(Numeric fTime) const {
  const auto t = LocalTime(fTime);
  if (!t) return kInvalidValueText;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t->tm_hour, t->tm_min, t->tm_sec);
  return buf;
}

Integer FormulaBase::StringToDate(const String& str) const {
  if (str.size() != 10 || str[4] != '-' || str[7] != '-') return kDefaultDate;
  const long long v = LeadingDigits(Without(str, '-'));
  // Reading stops at the first non-digit, so 2024-0x-15 yields 20240, which is below the limit and
  // becomes the default.
  if (v < kDefaultDate || v > INT32_MAX) return kDefaultDate;
  return static_cast<Integer>(v);
}

Numeric FormulaBase::StringToDateTime(const String& str) const {
  if (str.size() != 19 || str[4] != '-' || str[7] != '-' || str[10] != ' ' || str[13] != ':' || str[16] != ':') {
    return kDefaultDate;
  }
  std::string text = str;
  // Turns "2024-03-15 09:30:15" into 20240315.093015 once the dashes and colons are gone.
  text[10] = '.';
  text = Without(Without(text, '-'), ':');
  const double v = std::strtod(text.c_str(), nullptr);
  if (!(v >= kDefaultDate)) return kDefaultDate;
  return v;
}

Numeric FormulaBase::StringToTime(const String& str) const {
  if (str.size() != 8 || str[2] != ':' || str[5] != ':') return 0.0;
  const std::string text = "0." + Without(str, ':');
  const double v = std::strtod(text.c_str(), nullptr);
  // Written as a negation so that NaN is refused too; 23:59:59 is the latest time accepted.
  if (!(v <= 0.235959)) return 0.0;
  return v;
}

Integer FormulaBase::YearFromDateTime(Numeric x) const {
  if (!std::isfinite(x) || std::fabs(x) > 1e15) return 0;
  return static_cast<Integer>(static_cast<long long>(x) / 10000);
}

Integer FormulaBase::MonthFromDateTime(Numeric x) const {
  if (!std::isfinite(x) || std::fabs(x) > 1e15) return 0;
  return static_cast<Integer>((static_cast<long long>(x) % 10000) / 100);
}

Integer FormulaBase::HourFromDateTime(Numeric x) const { return FractionField(x, 2); }
Integer FormulaBase::MinuteFromDateTime(Numeric x) const { return FractionField(x, 4); }
Integer FormulaBase::SecondFromDateTime(Numeric x) const { return FractionField(x, 6); }

Integer FormulaBase::WeekdayFromDateTime(Numeric x) const {
  // Keeps the cast below within the 32-bit range.
  if (!std::isfinite(x) || std::fabs(x) > 2e9) return 0;
  DateStruct d;
  NumToDateStruct(static_cast<Integer>(x), d);
  long long y = d.year, m = d.month;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  // The remainder is 0 for Monday, so the result runs from 1 to 7 with Sunday as 7, while Weekday
  // gives 0 for Sunday. For 2024-03-15 the sum is 2538, the remainder 4 and the result 5, a
  // Friday.
  long long w = (d.day + 2 * m + 3 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
  if (w < 0) w += 7;
  return static_cast<Integer>(w + 1);
}

Numeric FormulaBase::DayFromDateTime(Numeric x) const {
  auto t = LocalTime(x);
  if (!t) return m_Infinite;
  t->tm_hour = t->tm_min = t->tm_sec = 0;
  // Midnight is taken as standard time, even for a bar in daylight-saving time.
  t->tm_isdst = 0;
  const time_t midnight = mktime(&*t);
  if (midnight == static_cast<time_t>(-1)) return m_Infinite;
  return static_cast<Numeric>(midnight);
}
