// Trading-time rules: read from "config/tradingtimerule.json", turned into
// the absolute sessions of a contract's day.
#include <json/json.h>

#include <mutex>
#include <shared_mutex>

#include "foundation/install.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/tradingtime.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "platform/numbers.h"

namespace {

// Guards the pointer g_rules, not the rules. A published list is const and gets replaced as a
// whole, so readers hold the lock only while they copy the pointer.
std::shared_mutex g_rulesLock;
std::shared_ptr<const std::vector<TradingTimeRule>> g_rules;

// The flat integer list of one rule; numbers missing at the end, and numbers
// past the 32-bit range, read as 0.
TradingTimeRule ReadRule(const Json::Value& array) {
  // The position goes on counting past the end. That lets a group or session cut off in the middle
  // be completed with zeros, and then ends both loops.
  size_t at = 0;
  auto next = [&array, &at]() -> std::int32_t {
    if (at >= array.size()) {
      ++at;
      return 0;
    }
    const Json::Value& v = array[static_cast<Json::ArrayIndex>(at++)];
    // Whole numbers are taken directly and other numeric values go through a checked conversion.
    // Text, null and nested values count as 0.
    return v.isInt() ? v.asInt() : v.isNumeric() ? plat::ToInteger<std::int32_t>(v.asDouble()).value_or(0) : 0;
  };
  TradingTimeRule rule;
  // The list holds the group count, then for each group its first weekday, last weekday and
  // session count, then four numbers per session. So 1, 0, 4, 1, 0, 900, 0, 1500 is one group for
  // Monday to Friday with one session from 09:00 to 15:00 of the same day.
  rule.m_nGroupCount = next();
  // Counts beyond what the array holds cannot be groups or sessions.
  for (std::int32_t g = 0; g < rule.m_nGroupCount && at < array.size(); ++g) {
    TradingTimeGroup group;
    group.m_nFromWeekday = next();
    group.m_nToWeekday = next();
    group.m_nSessionCount = next();
    for (std::int32_t s = 0; s < group.m_nSessionCount && at < array.size(); ++s) {
      TradingSession session;
      session.startOffset = next();
      session.startTime = next();
      session.endOffset = next();
      session.endTime = next();
      group.m_vecSessions.push_back(session);
    }
    rule.m_vecGroups.push_back(std::move(group));
  }
  return rule;
}

int LocalWeekdayFromMonday(std::int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  // tm_wday counts from Sunday as 0, the rules from Monday as 0. Monday gives (1 + 6) % 7 = 0 and
  // Sunday (0 + 6) % 7 = 6.
  return (tm.tm_wday + 6) % 7;
}

}  // namespace

std::optional<std::vector<TradingTimeRule>> TradingTimeRule_Parse(const std::string& text) {
  Json::Value root;
  // Only text that is not a JSON object fails as a whole. Inside it, entries of an unexpected type
  // are skipped and the rest is still used.
  if (!plat::ParseJsonObject(text, root)) return std::nullopt;
  std::vector<TradingTimeRule> rules;
  for (const std::string& first : root.getMemberNames()) {
    const Json::Value& level1 = root[first];
    if (!level1.isObject()) continue;
    for (const std::string& second : level1.getMemberNames()) {
      const Json::Value& level2 = level1[second];
      if (!level2.isObject()) continue;
      for (const std::string& key : level2.getMemberNames()) {
        const Json::Value& entry = level2[key];
        if (!entry.isObject()) continue;
        // "<product>_<from>_<to>"; keys of fewer parts form no rule.
        const auto a = key.find('_');
        const auto b = a == std::string::npos ? a : key.find('_', a + 1);
        if (b == std::string::npos) continue;
        const auto c = key.find('_', b + 1);
        // Each array below a key becomes a rule of its own with the same product and dates.
        // TradingTimeRule_FindRule returns the first match, so their order counts.
        for (const std::string& member : entry.getMemberNames()) {
          if (!entry[member].isArray()) continue;
          TradingTimeRule rule = ReadRule(entry[member]);
          // For the key "rb_20240101_20250101" a is 2 and b is 11, which gives product "rb", from
          // "20240101" and to "20250101". Anything after a third underscore is ignored.
          rule.m_strProduct = key.substr(0, a);
          rule.m_strFromDate = key.substr(a + 1, b - a - 1);
          rule.m_strToDate = key.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
          rules.push_back(std::move(rule));
        }
      }
    }
  }
  return rules;
}

std::optional<std::vector<TradingTimeRule>> TradingTimeRule_Load(const std::string& path) {
  const auto text = plat::ReadWholeFile(path);
  // The results differ on purpose for the caller: a missing or malformed file gives an empty list,
  // an empty file gives no list. TradingTimeRule_Init publishes an empty list but leaves the rules
  // unset when there is none, so a later call reads the file again.
  if (!text) return std::vector<TradingTimeRule>{};
  if (text->empty()) return std::nullopt;
  auto rules = TradingTimeRule_Parse(*text);
  return rules ? std::move(rules) : std::vector<TradingTimeRule>{};
}

std::optional<TradingTimeRule> TradingTimeRule_FindRule(const std::vector<TradingTimeRule>& rules,
                                                        const std::string& product, int date) {
  // The first date belongs to the rule and the last does not, so consecutive rules can share a
  // date. A rule from 20240101 to 20250101 applies on 20241231 but not on 20250101.
  for (const TradingTimeRule& r : rules)
    if (r.m_strProduct == product && std::atoi(r.m_strFromDate.c_str()) <= date &&
        date < std::atoi(r.m_strToDate.c_str()))
      return r;
  return std::nullopt;
}

std::optional<std::vector<TradingSession>> TradingTimeRule_FindWeekdayGroup(const TradingTimeRule& rule,
                                                                           int weekday) {
  // Uses the smaller of the stated count and the groups really read. A negative count becomes 0
  // first, since as a size_t it would be a huge number.
  const size_t n = std::min<size_t>(rule.m_vecGroups.size(), std::max(rule.m_nGroupCount, 0));
  for (size_t i = 0; i < n; ++i) {
    const TradingTimeGroup& g = rule.m_vecGroups[i];
    // Both ends belong to the range. It does not wrap around the weekend, so the first weekday
    // must not be greater than the last. The sessions are returned as a copy that the caller may
    // change.
    if (g.m_nFromWeekday <= weekday && weekday <= g.m_nToWeekday) return g.m_vecSessions;
  }
  return std::nullopt;
}

// Gives local midnight of the nth given weekday of a month, with Monday as 0. An n outside 1 to 5
// means the last such weekday. The result is 0 for an invalid month or when there is no nth one.
std::int64_t Time_NthWeekdayOfMonth(const std::string& year, const std::string& month, int n, int weekday) {
  const int y = std::atoi(year.c_str()), m = std::atoi(month.c_str());
  if (m < 1 || m > 12) return 0;
  const std::int64_t first = Time_MakeLocal(y, m, 1);
  const int w1 = LocalWeekdayFromMonday(first);
  const int days = Time_DaysInMonth(y, m);
  // Adding 7 before the remainder keeps it from going negative. March 2024 starts on a Friday, so
  // w1 is 4 and the first Sunday is 1 + (6 - 4 + 7) % 7 = 3. The second is then the 10th, and the
  // last, reached in steps of 7, the 31st.
  const int firstOccurrence = 1 + (weekday - w1 + 7) % 7;
  int day;
  if (n >= 1 && n <= 5) {
    day = firstOccurrence + (n - 1) * 7;
    if (day > days) return 0;
  } else {
    day = firstOccurrence;
    while (day + 7 <= days) day += 7;
  }
  return Time_MakeLocal(y, m, day);
}

bool TradingTimeRule_IsSummerTime(const std::string& exchange, const std::tm& date) {
  std::tm copy = date;
  // The date is taken back to local midnight, because the limits it is compared with are midnights
  // too. With tm_isdst at -1, mktime works out for itself whether daylight time applies.
  copy.tm_hour = copy.tm_min = copy.tm_sec = 0;
  copy.tm_isdst = -1;
  const std::int64_t u = std::mktime(&copy);
  char year[16];
  std::snprintf(year, sizeof year, "%04d", date.tm_year + 1900);
  if (exchange == "CBOT" || exchange == "CME" || exchange == "NYBOT" || exchange == "NYMEX")
    return Time_NthWeekdayOfMonth(year, "03", 2, 6) <= u && u <= Time_NthWeekdayOfMonth(year, "11", 1, 6);
  if (exchange == "EUREX" || exchange == "IPE" || exchange == "LIFFE" || exchange == "LME")
    return Time_NthWeekdayOfMonth(year, "03", 0, 6) <= u && u <= Time_NthWeekdayOfMonth(year, "10", 0, 6);
  // Other exchanges count as being in summer time all year, so their sessions are used exactly as
  // the rules state them.
  return true;
}

int TradingTimeRule_SessionsToTimes(const std::vector<TradingSession>& sessions, std::int64_t dayStart,
                                    SessionTimes& out) {
  for (const TradingSession& s : sessions) {
    // Times are written as hour times 100 plus minute, and the offset counts days from dayStart. A
    // session with offset 0, time 2100, and end offset 1, time 230, starts 75600 seconds after
    // dayStart and ends 86400 + 7200 + 1800 = 95400 seconds after it.
    const std::int64_t start =
        dayStart + s.startOffset * 86400LL + (s.startTime / 100) * 3600LL + (s.startTime % 100) * 60LL;
    const std::int64_t end = dayStart + s.endOffset * 86400LL + (s.endTime / 100) * 3600LL + (s.endTime % 100) * 60LL;
    // Sessions are added behind what out already holds. The return value counts only those added
    // by this call.
    out.emplace_back(static_cast<std::int32_t>(start), static_cast<std::int32_t>(end));
  }
  return static_cast<int>(sessions.size());
}

int TradingTimeRule_GetDaySessions(const std::vector<TradingTimeRule>& rules, const std::string& exchange,
                                   const std::string& code, const std::string& date, SessionTimes& out) {
  // Only a date of eight characters is parsed. Any other date, an unknown product and a weekday
  // without a group all return 0 and leave out alone.
  const std::int64_t B = date.size() == 8 ? Time_ParseCompactDate(date) : 0;
  if (B <= 0) return 0;
  const int weekday = LocalWeekdayFromMonday(B);
  const std::string prefix = CFuturesInstrumentInfo::GetCodePrefix(code);
  if (prefix.empty()) return 0;
  const auto rule = TradingTimeRule_FindRule(rules, prefix, std::atoi(date.c_str()));
  if (!rule) return 0;
  auto group = TradingTimeRule_FindWeekdayGroup(*rule, weekday);
  if (!group) return 0;
  const std::time_t bt = static_cast<std::time_t>(B);
  std::tm tm{};
  localtime_r(&bt, &tm);
  // The rules hold summer times, so outside summer time both ends move one hour later. 2330
  // becomes 2430, which the conversion turns into 00:30 of the next day without a change to the
  // offset. Only the copied group is changed, not the shared rule.
  if (!TradingTimeRule_IsSummerTime(exchange, tm))
    for (TradingSession& s : *group) {
      s.startTime += 100;
      s.endTime += 100;
    }
  return TradingTimeRule_SessionsToTimes(*group, B, out);
}

void TradingTimeRule_Init() {
  // The exclusive lock is held while the file is read, so two threads that start together load it
  // once, and readers wait for the result.
  std::unique_lock guard(g_rulesLock);
  if (g_rules) return;
  auto rules = TradingTimeRule_Load(File_GetFullPath("config/tradingtimerule.json"));
  if (rules) g_rules = std::make_shared<const std::vector<TradingTimeRule>>(std::move(*rules));
}

void TradingTimeRule_Release() {
  std::unique_lock guard(g_rulesLock);
  g_rules.reset();
}

void TradingTimeRule_SetRules(std::vector<TradingTimeRule> rules) {
  std::unique_lock guard(g_rulesLock);
  // Readers that fetched the former list keep it alive through their own shared_ptr and finish
  // with it. The next call sees the new one.
  g_rules = std::make_shared<const std::vector<TradingTimeRule>>(std::move(rules));
}

std::shared_ptr<const std::vector<TradingTimeRule>> TradingTimeRule_Rules() {
  std::shared_lock guard(g_rulesLock);
  return g_rules;
}

int TradingTimeRule_GetDaySessions(const std::string& exchange, const std::string& code,
                                   const std::string& date, SessionTimes& out) {
  // The local shared_ptr keeps this list in existence for the whole calculation, even if another
  // thread releases or replaces the rules meanwhile.
  const auto rules = TradingTimeRule_Rules();
  if (!rules) return 0;
  return TradingTimeRule_GetDaySessions(*rules, exchange, code, date, out);
}
