#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/timeutil.h"

namespace {
// 2025-03-14 09:30:05 in Shanghai (UTC+8).
constexpr TimeValue kT = 1741915805;
}  // namespace

TEST(TimeText, FormatByTypeCode) {
  struct Case { int code; std::string text; };
  const Case cases[] = {
      {0, "2025-03-14 09:30:05"}, {6, "2025-03-14 09:30:05"}, {1, "2025-03-14"},
      {2, "09:30:05"}, {7, "09:30:05"}, {3, "20250314093005"}, {8, "20250314093005"},
      {4, "20250314"}, {5, "093005"}, {9, "093005"}, {11, "2025"}, {10, ""}, {12, ""}, {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Time_TimeToString(kT, c.code), c.text) << c.code;
}

// The present is the system clock's whole seconds, read between two
// readings of std::chrono::system_clock.
TEST(TimeText, NowIsTheSystemClocksSecond) {
  const auto seconds = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  for (int i = 0; i < 1000; ++i) {
    const TimeValue before = seconds();
    const TimeValue now = Time_GetNow();
    const TimeValue after = seconds();
    ASSERT_LE(before, now);
    ASSERT_LE(now, after);
  }
}

TEST(TimeText, ParseByTypeCode) {
  const TimeValue today = Time_GetDayStart(Time_GetNow());
  const TimeValue day = Time_MakeLocal(2025, 3, 14);
  struct Case { int code; std::string text; TimeValue value; };
  const Case cases[] = {
      {0, "2025-03-14 09:30:05", kT},
      {6, "2025-03-14 09:30:05", kT},
      {0, "2025/03/14 09:30:05", 0},     // wrong separators
      {0, "2025-03-14 9:30:05", 0},      // one character short
      {0, "2025-03-14 0a:30:05", 0},     // not a number
      {1, "2025-03-14", day},
      {2, "09:30:05", today + 34205},
      {3, "20250314093005", kT},
      {4, "20250314", day},
      {4, "2025031", 0},
      {5, "093000", 34200},
      {5, "0930", 0},
      {7, "09:30:05.250", today + 34205},
      {8, "20250314093005250", kT},
      {9, "093005250", today + 34205},
      {10, "20250314 09:30:05", kT},
      {10, "2025-03-14 09:30:05", 0},
      {11, "2025", 0},
      {99, "2025-03-14 09:30:05", 0},
      {4, "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Time_StringToTime(c.text, c.code), c.value) << c.code << " " << c.text;
}

TEST(TimeText, DayHelpers) {
  EXPECT_EQ(Time_GetDayStart(kT), Time_MakeLocal(2025, 3, 14));
  EXPECT_EQ(Time_GetSecondsOfDay(kT), 34205);
  EXPECT_EQ(Time_FormatCompactDate("20250314"), "2025-03-14");
  EXPECT_EQ(Time_CompactDateWeekDayText("20250314"), "星期5");
  EXPECT_EQ(Time_GetWeekDayText(Time_MakeLocal(2025, 3, 16)), "星期0");
  EXPECT_EQ(Time_ParseCompactDateMs("20250314"), Time_MakeLocal(2025, 3, 14) * 1000);
  EXPECT_EQ(Time_ParseCompactDateMs("2025031"), 0);
  // Many times through the cache: 2025-03-14 starts at 1741881600 (UTC+8).
  DayStartCache days;
  const TimeValue cases[][2] = {{kT, 1741881600},         {1741881600, 1741881600}, {1741881600 - 1, 1741795200},
                                {1741968000 - 1, 1741881600}, {1741968000, 1741968000}, {kT, 1741881600},
                                {0, -28800}};
  for (const auto& c : cases) EXPECT_EQ(days.Get(c[0]), c[1]) << c[0];
  // Night session times around midnight stay on their calendar day.
  EXPECT_EQ(Time_TimeToString(Time_MakeLocal(2025, 3, 14, 23, 59, 59) + 1, 0), "2025-03-15 00:00:00");
}

TEST(TimeDays, CachesOnManyThreadsAgreeWithTheZonesArithmeticAndFollowAZoneChange) {
  // Shanghai keeps UTC+8 all year: a day starts where (t + 8 h) is a whole day.
  const auto shanghaiDay = [](TimeValue t) { return t - (((t + 28800) % 86400) + 86400) % 86400; };
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int k = 0; k < 8; ++k)
    threads.emplace_back([k, &wrong, shanghaiDay] {
      DayStartCache days;  // each thread's own, all over the same year
      for (TimeValue t = 1704067200 + k * 997; t < 1704067200 + 366 * 86400; t += 6007)
        wrong[static_cast<size_t>(k)] += days.Get(t) != shanghaiDay(t);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));

  // Days known in one zone are not taken for another's.
  const char* saved = std::getenv("TZ");
  const std::string zone = saved != nullptr ? saved : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(DayStartCache().Get(kT), 1741910400) << "2025-03-14 00:00 UTC";
  ::setenv("TZ", zone.c_str(), 1);
  ::tzset();
  EXPECT_EQ(DayStartCache().Get(kT), 1741881600) << "2025-03-14 00:00 in Shanghai";
}

// A day's start (alone and through a cache fed times in order, a few hours
// or a few days apart) and the texts of a time agree with the C library's
// own mktime of the local date and strftime, in zones that keep one offset,
// move their clocks at 02:00 or move them at midnight (the day starting at
// 01:00, or a midnight met twice).
TEST(TimeDays, DayStartsAndTextsAgreeWithTheLibraryInZonesThatMoveTheirClocks) {
  const char* saved = std::getenv("TZ");
  const std::string restore = saved != nullptr ? saved : "";
  for (const char* zone : {"Asia/Shanghai", "Europe/Berlin", "America/Sao_Paulo", "America/Havana", "UTC"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    int wrongStarts = 0, wrongTexts = 0, wrongCached = 0;
    DayStartCache hours, days, edges, skips;
    // First alone in the zone (the days any cache found answer the others):
    // the first second of every other day, then the last second of each day
    // and the next day's first.
    for (int pass = 0; pass < 2; ++pass)
      for (TimeValue t = 473385600; t < 1735689600; t += (2 - pass) * 86400) {
        const TimeValue start = Time_GetDayStart(t), before = Time_GetDayStart(start - 1);
        if (start > t || before >= start) continue;
        if (pass == 1) wrongCached += edges.Get(start - 1) != before;
        wrongCached += (pass == 0 ? skips : edges).Get(start) != start;
      }
    // 1985 to 2025, every 7 h 13 min 7 s: every hour of the day is met.
    for (TimeValue t = 473385600; t < 1735689600; t += 25987) {
      const std::time_t tt = static_cast<std::time_t>(t);
      std::tm tm{};
      localtime_r(&tt, &tm);
      std::tm day{};
      day.tm_year = tm.tm_year;
      day.tm_mon = tm.tm_mon;
      day.tm_mday = tm.tm_mday;
      day.tm_isdst = 0;
      const TimeValue start = static_cast<TimeValue>(std::mktime(&day));
      wrongStarts += Time_GetDayStart(t) != start;
      // A cache holds days that begin at or before their times (in
      // daylight-saving time the start asked of the library is an hour after
      // the clock's midnight).
      if (start <= t) {
        wrongCached += hours.Get(t) != start;
        // Every eleventh time only: 3 days and more apart.
        if ((t - 473385600) / 25987 % 11 == 0) wrongCached += days.Get(t) != start;
      }
      char text[40];
      const std::pair<int, const char*> formats[] = {
          {0, "%Y-%m-%d %H:%M:%S"}, {1, "%Y-%m-%d"}, {3, "%Y%m%d%H%M%S"}, {4, "%Y%m%d"}, {5, "%H%M%S"}, {2, "%H:%M:%S"}};
      for (const auto& [code, format] : formats) {
        std::strftime(text, sizeof text, format, &tm);
        wrongTexts += Time_TimeToString(t, code) != text;
      }
    }
    EXPECT_EQ(wrongStarts, 0) << zone;
    EXPECT_EQ(wrongTexts, 0) << zone;
    EXPECT_EQ(wrongCached, 0) << zone;
  }
  ::setenv("TZ", restore.c_str(), 1);
  ::tzset();
}
