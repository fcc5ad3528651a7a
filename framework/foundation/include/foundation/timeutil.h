// Time values and time texts.
//
// A time value is a signed 64-bit count of seconds since 1970-01-01 UTC; texts
// are in the process's local time, which every program sets to exchange time
// at start. Type codes select the text form:
//   0, 6  "YYYY-MM-DD hh:mm:ss"     1  "YYYY-MM-DD"      2, 7  "hh:mm:ss"
//   3, 8  "YYYYMMDDhhmmss"          4  "YYYYMMDD"        5, 9  "hhmmss"
//   11    "YYYY" (format only)      10 "YYYYMMDD hh:mm:ss" and the like (parse only)
// Parsing codes 7, 8, 9 read a trailing three-digit millisecond field that the
// whole-second result drops. A text that does not fit its form parses to 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

using TimeValue = std::int64_t;

TimeValue Time_GetNow();
std::string Time_TimeToString(TimeValue t, int typeCode);
std::string Time_NowToString(int typeCode);
TimeValue Time_StringToTime(const std::string& text, int typeCode);
TimeValue Time_GetDayStart(TimeValue t);
// Time_GetDayStart over many times (a long trade list) for one conversion a
// day instead of two a time: a time inside the day found last reuses it, the
// days after it are found a conversion each, and a day any cache of the
// process found (in the same zone) needs none.
class DayStartCache {
 public:
  TimeValue Get(TimeValue t);

 private:
  TimeValue m_start = 0;  // the day found last: [m_start, m_next)
  TimeValue m_next = 0;
  std::optional<std::int64_t> m_nextDay;  // the calendar day starting at m_next (days since 1970-01-01)
  std::string m_zone;          // TZ as they were found under
};
int Time_GetSecondsOfDay(TimeValue t);
std::string Time_FormatCompactDate(const std::string& yyyymmdd);
std::string Time_CompactDateWeekDayText(const std::string& yyyymmdd);
std::int64_t Time_ParseCompactDateMs(const std::string& yyyymmdd);
// Weekday text of a time value: "星期0" (Sunday) to "星期6" (Saturday).
std::string Time_GetWeekDayText(TimeValue t);

// The parsers behind Time_StringToTime, by type code.
TimeValue Time_ParseDateTime(const std::string& text);          // 0, 6
TimeValue Time_ParseDate(const std::string& text);              // 1
TimeValue Time_ParseTime(const std::string& text);              // 2
TimeValue Time_ParseCompactDateTime(const std::string& text);   // 3
TimeValue Time_ParseCompactDate(const std::string& text);       // 4
TimeValue Time_ParseCompactSecondsOfDay(const std::string& text);  // 5: seconds after midnight
TimeValue Time_ParseTimeMs(const std::string& text);            // 7
TimeValue Time_ParseCompactDateTimeMs(const std::string& text); // 8
TimeValue Time_ParseCompactTimeMs(const std::string& text);     // 9
TimeValue Time_ParseSpacedDateTime(const std::string& text);    // 10

// Local time value of a calendar date and time (no daylight-saving shift).
TimeValue Time_MakeLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
