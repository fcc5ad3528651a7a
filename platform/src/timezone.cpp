#include "platform/timezone.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <cstdlib>

namespace plat {
namespace {

bool ZoneKnown(const std::string& zone) {
  if (zone.empty() || zone.find("..") != std::string::npos || zone.front() == '/') return false;
  if (zone == "UTC" || zone == "GMT") return true;
  std::error_code ec;
  return std::filesystem::is_regular_file("/usr/share/zoneinfo/" + zone, ec);
}

std::atomic<unsigned> g_zoneChanges{0};

}  // namespace

bool SetProcessTimeZone(const std::string& zone) {
  const bool known = ZoneKnown(zone);
  const std::string use = known ? zone : std::string(kDefaultTimeZone);
  ::setenv("TZ", use.c_str(), 1);
  ::tzset();
  g_zoneChanges.fetch_add(1, std::memory_order_release);
  return known || zone.empty();
}

unsigned TimeZoneChanges() { return g_zoneChanges.load(std::memory_order_acquire); }

void PinNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

std::string FormatLocalTime(double seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm tmv {};
  if (localtime_r(&t, &tmv) == nullptr) return {};
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tmv);
  return buf;
}

namespace {

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& y, int& m, int& d) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

struct Civil {
  std::int64_t year;
  int month, day, hour, minute, second;
};

// The calendar fields of a count of seconds since 1970 in a zone `offset` seconds east of UTC.
Civil CivilOf(std::int64_t t, long offset) {
  const std::int64_t local = t + offset;
  std::int64_t days = local / 86400, rest = local % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  Civil c{};
  CivilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.second = static_cast<int>(rest % 60);
  return c;
}

bool Matches(const Civil& c, const struct tm& tmv) {
  return c.year == tmv.tm_year + 1900 && c.month == tmv.tm_mon + 1 && c.day == tmv.tm_mday && c.hour == tmv.tm_hour &&
         c.minute == tmv.tm_min && c.second == tmv.tm_sec;
}

void Put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

std::string_view LocalTimeText::Format(double seconds) {
  // Times the C library's text has four-digit years for; others go the slow way.
  if (!(seconds >= 0 && seconds < 253402214400.0)) return Slow(seconds);
  const auto t = static_cast<std::int64_t>(seconds);
  const std::int64_t hour = t / 3600;
  if (hour < m_firstHour || hour > m_lastHour) Learn(hour);
  if (!m_even) return Slow(seconds);
  const std::int64_t local = t + m_offset;
  const std::int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  if (day != m_day) {
    // The date part, once a day.
    const Civil c = CivilOf(day * 86400, 0);
    if (c.year > 9999) return Slow(seconds);
    m_day = day;
    const auto y = static_cast<int>(c.year);
    Put2(m_text, y / 100);
    Put2(m_text + 2, y % 100);
    m_text[4] = '-';
    Put2(m_text + 5, c.month);
    m_text[7] = '-';
    Put2(m_text + 8, c.day);
    m_text[10] = ' ';
    m_text[13] = ':';
    m_text[16] = ':';
  }
  const auto rest = static_cast<int>(local - day * 86400);
  Put2(m_text + 11, rest / 3600);
  Put2(m_text + 14, rest / 60 % 60);
  Put2(m_text + 17, rest % 60);
  return std::string_view(m_text, 19);
}

void LocalTimeText::Learn(std::int64_t hour) {
  // The whole day of UTC when it keeps one offset (no zone changes its
  // offset twice in a day), else the hour alone.
  const std::int64_t dayStart = hour - hour % 24;
  if (LearnHours(dayStart, dayStart + 23)) return;
  if (LearnHours(hour, hour)) return;
  m_firstHour = m_lastHour = hour;
  m_even = false;
}

bool LocalTimeText::LearnHours(std::int64_t firstHour, std::int64_t lastHour) {
  // The hours keep one offset from UTC when both ends have it and the C
  // library's fields agree with plain arithmetic there (no leap seconds).
  const time_t first = static_cast<time_t>(firstHour * 3600), last = static_cast<time_t>(lastHour * 3600 + 3599);
  struct tm a {}, b {};
  if (localtime_r(&first, &a) == nullptr || localtime_r(&last, &b) == nullptr) return false;
  if (a.tm_gmtoff != b.tm_gmtoff) return false;
  if (!Matches(CivilOf(first, a.tm_gmtoff), a) || !Matches(CivilOf(last, a.tm_gmtoff), b)) return false;
  m_firstHour = firstHour;
  m_lastHour = lastHour;
  m_offset = a.tm_gmtoff;
  m_even = true;
  return true;
}

std::string_view LocalTimeText::Slow(double seconds) {
  m_slow = std::isfinite(seconds) && std::fabs(seconds) < 1e17 ? FormatLocalTime(seconds) : std::string();
  return m_slow;
}

}  // namespace plat
