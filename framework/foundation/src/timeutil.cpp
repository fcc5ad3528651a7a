#include "foundation/timeutil.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "foundation/text.h"

namespace {

// Days found by the C library, for every DayStartCache of the process: the
// library converts under one lock of the process, and threads working out
// the days of many trades at once (the optimiser's runners, each over the
// same period) queued on it. Kept for the zone they were found in.
struct KnownDays {
  std::shared_mutex lock;
  std::string zone;                     // TZ as the days were found under
  std::map<TimeValue, TimeValue> days;  // a day's start -> the next day's start
};

KnownDays& Known() {
  static KnownDays known;
  return known;
}

// More days than any history holds: past it the table starts again.
constexpr size_t kMostKnownDays = 1 << 16;

std::tm LocalTm(TimeValue t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}

// Read `len` digits at `pos`; -1 when any of them is not a digit.
int Digits(const std::string& s, size_t pos, size_t len) {
  int v = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

bool At(const std::string& s, size_t pos, char c) { return s[pos] == c; }

TimeValue TodayAt(int h, int m, int sec) {
  const std::tm now = LocalTm(Time_GetNow());
  return Time_MakeLocal(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, h, m, sec);
}

// Date and time fields at fixed positions; 0 when any of them is not a number.
TimeValue Fields(const std::string& s, size_t y, size_t mo, size_t d, size_t h, size_t mi, size_t se) {
  const int year = Digits(s, y, 4), month = Digits(s, mo, 2), day = Digits(s, d, 2);
  const int hour = h == std::string::npos ? 0 : Digits(s, h, 2);
  const int minute = mi == std::string::npos ? 0 : Digits(s, mi, 2);
  const int second = se == std::string::npos ? 0 : Digits(s, se, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return 0;
  return Time_MakeLocal(year, month, day, hour, minute, second);
}

constexpr size_t npos = std::string::npos;

}  // namespace

TimeValue Time_MakeLocal(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = 0;
  return static_cast<TimeValue>(std::mktime(&tm));
}

TimeValue Time_GetNow() {
  // The system clock's seconds, as std::chrono::system_clock counts them
  // (whole seconds toward zero), read without its nanoseconds' arithmetic:
  // every log line asks.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec < 0 && now.tv_nsec > 0 ? now.tv_sec + 1 : now.tv_sec;
}

namespace {

// `v` of 0 to 99 as two digits.
char* Two(char* at, int v) {
  at[0] = static_cast<char>('0' + v / 10);
  at[1] = static_cast<char>('0' + v % 10);
  return at + 2;
}

// The texts of Time_TimeToString written digit by digit (every day's text of
// a history is made at the start of a run); nothing for a year past four
// digits or a field out of its range, which the general formatting writes.
std::optional<std::string> FieldsText(const std::tm& tm, int typeCode) {
  const int Y = tm.tm_year + 1900;
  if (Y < 0 || Y > 9999 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour < 0 ||
      tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 60)
    return std::nullopt;
  char text[20];
  char* at = text;
  const auto date = [&](bool dashes) {
    at = Two(Two(at, Y / 100), Y % 100);
    if (dashes) *at++ = '-';
    at = Two(at, tm.tm_mon + 1);
    if (dashes) *at++ = '-';
    at = Two(at, tm.tm_mday);
  };
  const auto time = [&](bool colons) {
    at = Two(at, tm.tm_hour);
    if (colons) *at++ = ':';
    at = Two(at, tm.tm_min);
    if (colons) *at++ = ':';
    at = Two(at, tm.tm_sec);
  };
  switch (typeCode) {
    case 0:
    case 6: date(true), *at++ = ' ', time(true); break;
    case 1: date(true); break;
    case 3:
    case 8: date(false), time(false); break;
    case 4: date(false); break;
    case 5:
    case 9: time(false); break;
    default: return std::nullopt;
  }
  return std::string(text, static_cast<std::size_t>(at - text));
}

}  // namespace

std::string Time_TimeToString(TimeValue t, int typeCode) {
  const std::tm tm = LocalTm(t);
  if (std::optional<std::string> text = FieldsText(tm, typeCode)) return std::move(*text);
  const int Y = tm.tm_year + 1900, M = tm.tm_mon + 1, D = tm.tm_mday;
  const int h = tm.tm_hour, m = tm.tm_min, s = tm.tm_sec;
  switch (typeCode) {
    case 0:
    case 6: return Str_Format("%04d-%02d-%02d %02d:%02d:%02d", Y, M, D, h, m, s);
    case 1: return Str_Format("%04d-%02d-%02d", Y, M, D);
    case 2:
    case 7: return Str_Format("%02d:%02d:%02d", h, m, s);
    case 3:
    case 8: return Str_Format("%04d%02d%02d%02d%02d%02d", Y, M, D, h, m, s);
    case 4: return Str_Format("%04d%02d%02d", Y, M, D);
    case 5:
    case 9: return Str_Format("%02d%02d%02d", h, m, s);
    case 11: return Str_Format("%04d", Y);
    default: return {};
  }
}

std::string Time_NowToString(int typeCode) { return Time_TimeToString(Time_GetNow(), typeCode); }

TimeValue Time_ParseDateTime(const std::string& s) {
  if (s.size() != 19 || !At(s, 4, '-') || !At(s, 7, '-') || !At(s, 10, ' ') || !At(s, 13, ':') ||
      !At(s, 16, ':')) {
    return 0;
  }
  return Fields(s, 0, 5, 8, 11, 14, 17);
}

TimeValue Time_ParseDate(const std::string& s) {
  if (s.size() != 10 || !At(s, 4, '-') || !At(s, 7, '-')) return 0;
  return Fields(s, 0, 5, 8, npos, npos, npos);
}

TimeValue Time_ParseTime(const std::string& s) {
  if (s.size() != 8 || !At(s, 2, ':') || !At(s, 5, ':')) return 0;
  const int h = Digits(s, 0, 2), m = Digits(s, 3, 2), sec = Digits(s, 6, 2);
  if (h < 0 || m < 0 || sec < 0) return 0;
  return TodayAt(h, m, sec);
}

TimeValue Time_ParseCompactDateTime(const std::string& s) {
  if (s.size() != 14) return 0;
  return Fields(s, 0, 4, 6, 8, 10, 12);
}

TimeValue Time_ParseCompactDate(const std::string& s) {
  if (s.size() != 8) return 0;
  return Fields(s, 0, 4, 6, npos, npos, npos);
}

TimeValue Time_ParseCompactSecondsOfDay(const std::string& s) {
  if (s.size() != 6) return 0;
  const int h = Digits(s, 0, 2), m = Digits(s, 2, 2), sec = Digits(s, 4, 2);
  if (h < 0 || m < 0 || sec < 0) return 0;
  return h * 3600 + m * 60 + sec;
}

TimeValue Time_ParseTimeMs(const std::string& s) {
  if (s.size() != 12 || !At(s, 2, ':') || !At(s, 5, ':') || !At(s, 8, '.')) return 0;
  if (Digits(s, 9, 3) < 0) return 0;
  return Time_ParseTime(s.substr(0, 8));
}

TimeValue Time_ParseCompactDateTimeMs(const std::string& s) {
  if (s.size() != 17 || Digits(s, 14, 3) < 0) return 0;
  return Time_ParseCompactDateTime(s.substr(0, 14));
}

TimeValue Time_ParseCompactTimeMs(const std::string& s) {
  if (s.size() != 9) return 0;
  const int h = Digits(s, 0, 2), m = Digits(s, 2, 2), sec = Digits(s, 4, 2);
  if (h < 0 || m < 0 || sec < 0 || Digits(s, 6, 3) < 0) return 0;
  return TodayAt(h, m, sec);
}

TimeValue Time_ParseSpacedDateTime(const std::string& s) {
  std::string compact;
  for (const char c : s) {
    if (c != ':' && c != ' ') compact += c;
  }
  return Time_ParseCompactDateTime(compact);
}

TimeValue Time_StringToTime(const std::string& text, int typeCode) {
  switch (typeCode) {
    case 0:
    case 6: return Time_ParseDateTime(text);
    case 1: return Time_ParseDate(text);
    case 2: return Time_ParseTime(text);
    case 3: return Time_ParseCompactDateTime(text);
    case 4: return Time_ParseCompactDate(text);
    case 5: return Time_ParseCompactSecondsOfDay(text);
    case 7: return Time_ParseTimeMs(text);
    case 8: return Time_ParseCompactDateTimeMs(text);
    case 9: return Time_ParseCompactTimeMs(text);
    case 10: return Time_ParseSpacedDateTime(text);
    default: return 0;
  }
}

TimeValue Time_GetDayStart(TimeValue t) {
  const std::tm tm = LocalTm(t);
  // Midnight is most often the time of day back from `t`: that is the day's
  // start when the clock reads 00:00:00 of the same date there, outside
  // daylight-saving time, as Time_MakeLocal asks for it (one conversion in
  // place of the library's search; a day whose midnight was moved or skipped
  // is left to the search).
  if (tm.tm_isdst == 0) {
    const TimeValue midnight = t - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    const std::tm there = LocalTm(midnight);
    if (there.tm_isdst == 0 && there.tm_hour == 0 && there.tm_min == 0 && there.tm_sec == 0 &&
        there.tm_mday == tm.tm_mday && there.tm_mon == tm.tm_mon && there.tm_year == tm.tm_year)
      return midnight;
  }
  return Time_MakeLocal(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t CivilDay(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

std::int64_t CivilDayOf(const std::tm& tm) { return CivilDay(tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday); }

// Whether the clock reads 00:00:00 at `tm` outside daylight-saving time: the
// start of its day as Time_GetDayStart finds it.
bool Midnight(const std::tm& tm) { return tm.tm_isdst == 0 && tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0; }

// Up to this many days after the one found last are stepped through a
// conversion each (a weekend, a holiday); past them the day is found anew.
constexpr int kStepDays = 8;

}  // namespace

TimeValue DayStartCache::Get(TimeValue t) {
  if (t >= m_start && t < m_next) return m_start;
  KnownDays& known = Known();
  const char* zoneNow = std::getenv("TZ");
  const std::string_view zone = zoneNow != nullptr ? zoneNow : "";
  {
    std::shared_lock guard(known.lock);
    if (known.zone == zone) {
      auto day = known.days.upper_bound(t);
      if (day != known.days.begin() && t < (--day)->second) {
        m_start = day->first;
        m_next = day->second;
        m_nextDay.reset();
        m_zone = zone;
        return m_start;
      }
    }
  }
  // The days after the one found last, each starting 24 hours after the one
  // before while the clock reads midnight of the next date there.
  if (m_next != 0 && t >= m_next && zone == m_zone) {
    if (!m_nextDay) m_nextDay = CivilDayOf(LocalTm(m_next));
    TimeValue start = m_next, next = 0;
    std::int64_t day = *m_nextDay;
    for (int k = 0; k < kStepDays; ++k) {
      const TimeValue after = start + 86400;
      const std::tm tm = LocalTm(after);
      if (!Midnight(tm) || CivilDayOf(tm) != day + 1) break;
      if (t < after) {
        next = after;
        break;
      }
      start = after;
      ++day;
    }
    if (next != 0) {
      m_start = start;
      m_next = next;
      m_nextDay = day + 1;
      std::unique_lock guard(known.lock);
      if (known.zone == zone && known.days.size() < kMostKnownDays) known.days.emplace(m_start, m_next);
      return m_start;
    }
  }
  m_start = Time_GetDayStart(t);
  // 30 hours on lies in the next day however long this one is (23 to 25 hours).
  m_next = Time_GetDayStart(m_start + 30 * 3600);
  m_nextDay.reset();
  m_zone = zone;
  std::unique_lock guard(known.lock);
  if (known.zone != zone || known.days.size() >= kMostKnownDays) {
    known.days.clear();
    known.zone = zone;
  }
  known.days.emplace(m_start, m_next);
  return m_start;
}

int Time_GetSecondsOfDay(TimeValue t) {
  const std::tm tm = LocalTm(t);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

std::string Time_FormatCompactDate(const std::string& s) {
  if (s.size() < 8) return s;  // not a compact date: returned as it is
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

std::string Time_GetWeekDayText(TimeValue t) {
  return Str_Format("星期%d", LocalTm(t).tm_wday);
}

std::string Time_CompactDateWeekDayText(const std::string& yyyymmdd) {
  const TimeValue t = Time_ParseCompactDate(yyyymmdd);
  if (t == 0) return {};
  return Time_GetWeekDayText(t);
}

std::int64_t Time_ParseCompactDateMs(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return 0;
  return Time_ParseCompactDate(yyyymmdd) * 1000;
}
