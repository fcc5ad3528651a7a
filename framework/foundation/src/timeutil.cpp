#include "foundation/timeutil.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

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

std::string ZoneNow() {
  const char* zone = std::getenv("TZ");
  return zone != nullptr ? zone : std::string();
}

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

std::string Time_TimeToString(TimeValue t, int typeCode) {
  const std::tm tm = LocalTm(t);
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
  return Time_MakeLocal(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

TimeValue DayStartCache::Get(TimeValue t) {
  if (t >= m_start && t < m_next) return m_start;
  KnownDays& known = Known();
  const std::string zone = ZoneNow();
  {
    std::shared_lock guard(known.lock);
    if (known.zone == zone) {
      auto day = known.days.upper_bound(t);
      if (day != known.days.begin() && t < (--day)->second) {
        m_start = day->first;
        m_next = day->second;
        return m_start;
      }
    }
  }
  m_start = Time_GetDayStart(t);
  // 30 hours on lies in the next day however long this one is (23 to 25 hours).
  m_next = Time_GetDayStart(m_start + 30 * 3600);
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
