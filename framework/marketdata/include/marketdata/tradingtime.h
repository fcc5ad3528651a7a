// Trading-time rules ("config/tradingtimerule.json"): the sessions of a
// product on a day, with the summer time of foreign exchanges; and the bar
// time table that maps a trading day to the bar slots of a period.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Start day offset, start HHMM, end day offset, end HHMM.
struct TradingSession {
  std::int32_t startOffset = 0;
  std::int32_t startTime = 0;
  std::int32_t endOffset = 0;
  std::int32_t endTime = 0;
  bool operator==(const TradingSession&) const = default;
};

struct TradingTimeGroup {
  std::int32_t m_nFromWeekday = 0;  // 0 = Monday ... 6 = Sunday
  std::int32_t m_nToWeekday = 0;
  std::int32_t m_nSessionCount = 0;
  std::vector<TradingSession> m_vecSessions;
};

struct TradingTimeRule {
  std::string m_strProduct;
  std::string m_strFromDate;  // YYYYMMDD, inclusive
  std::string m_strToDate;    // YYYYMMDD, exclusive
  std::int32_t m_nGroupCount = 0;
  std::vector<TradingTimeGroup> m_vecGroups;
};

// An absolute session (start, end), seconds since 1970.
using SessionTimes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Read the rule file: an empty list when it cannot be opened or does not
// parse, nothing when it opens but cannot be read (an empty file included).
std::optional<std::vector<TradingTimeRule>> TradingTimeRule_Load(const std::string& path);
// Parse the text of a rule file (nothing when it is not a JSON object).
std::optional<std::vector<TradingTimeRule>> TradingTimeRule_Parse(const std::string& text);
std::optional<TradingTimeRule> TradingTimeRule_FindRule(const std::vector<TradingTimeRule>& rules,
                                                        const std::string& product, int date);
std::optional<std::vector<TradingSession>> TradingTimeRule_FindWeekdayGroup(const TradingTimeRule& rule,
                                                                           int weekday);
bool TradingTimeRule_IsSummerTime(const std::string& exchange, const std::tm& date);
std::int64_t Time_NthWeekdayOfMonth(const std::string& year, const std::string& month, int n, int weekday);
int TradingTimeRule_SessionsToTimes(const std::vector<TradingSession>& sessions, std::int64_t dayStart,
                                    SessionTimes& out);
// Sessions of a contract on a date (YYYYMMDD), from the given rules.
int TradingTimeRule_GetDaySessions(const std::vector<TradingTimeRule>& rules, const std::string& exchange,
                                   const std::string& code, const std::string& date, SessionTimes& out);

// The process-wide rule list of the K-line module: loaded once from the
// installation folder, read by any thread, dropped at release.
void TradingTimeRule_Init();
void TradingTimeRule_Release();
// Replace the list (tests, tools).
void TradingTimeRule_SetRules(std::vector<TradingTimeRule> rules);
std::shared_ptr<const std::vector<TradingTimeRule>> TradingTimeRule_Rules();
int TradingTimeRule_GetDaySessions(const std::string& exchange, const std::string& code,
                                   const std::string& date, SessionTimes& out);

// --- bar time table ---

// A time t belongs to an interval when start <= t < end.
struct BarInterval {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool operator==(const BarInterval&) const = default;
};
using BarTimeTable = std::map<std::int32_t, std::vector<BarInterval>>;
using BarSlots = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Build the table of a contract's trading day (date YYYYMMDD) for a period
// given as unit letter ("Y", "Q", "MN", "W", "D", "H", "M", "S") and count.
// 0, or -1 for an unknown unit or a count below 1.
int TradingTime_BuildBarTable(const std::string& exchange, const std::string& code, const std::string& date,
                              const std::string& unit, int count, BarTimeTable& table);
// The unit letter and count the bar builder passes for a period in seconds.
std::pair<std::string, int> TradingTime_UnitForPeriod(int seconds);

// The steps of the intraday paths, for a day's sessions.
BarSlots TradingTime_MakeSlots(const SessionTimes& sessions, std::int64_t length, int factor);
void TradingTime_SlotsToBars(const BarSlots& slots, const SessionTimes& sessions, int factor,
                             BarTimeTable& table);
void TradingTime_MakeSessionBars(const SessionTimes& sessions, std::int64_t length, int factor,
                                 BarTimeTable& table);

int Time_DaysInMonth(int year, int month);
int Time_DaysInYear(int year);
