/*
 * Checks how trading sessions are derived from a JSON rule text and how those sessions are cut
 * into bar tables. The fixture parses the rules, installs them as shared state and fixes today's
 * date. The tests then ask for the sessions of a contract on a date, or for a bar table, which
 * maps a bar's key time to the intervals whose ticks belong to it. Expected values are local times
 * in epoch seconds, so a change of session offsets, of the lead before an opening or of the extra
 * time after a close shows up here as a shifted number.
 */
#include "marketdata/tradingtime.h"

#include <atomic>
#include <thread>

#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

// The cast to 32 bits matches the element type of the bar intervals and holds for times up to
// January 2038, so test dates have to stay below that.
std::int32_t T(int y, int m, int d, int hh, int mm, int ss = 0) {
  return static_cast<std::int32_t>(Time_MakeLocal(y, m, d, hh, mm, ss));
}

// rb: night 21:00-23:00 (Monday's on Friday evening), then the three day
// sessions; AP: day sessions only; two overlapping rules for "zz"; CME and LME
// samples whose file times are summer times.
const char* kRules = R"json({
  "domestic": {"SHFE": {
    "rb_20120101_20300101": {"remark": "rb", "rule": [2,
        0, 0, 4, -3, 2100, -3, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500,
        1, 4, 4, -1, 2100, -1, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500]},
    "zz_20240101_20250101": {"a": [1, 0, 6, 1, 0, 900, 0, 1000]},
    "zz_20240601_20260101": {"a": [1, 0, 6, 1, 0, 1300, 0, 1400]},
    "bad": {"a": [1, 0, 4, 1, 0, 900, 0, 1000]}},
   "CZCE": {"AP_20120101_20300101": {"rule": [1, 0, 4, 3, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500]}}},
  "foreign": {"CME": {"ES_20120101_20300101": {"rule": [1, 0, 6, 1, -1, 2130, -1, 2330]}},
              "LME": {"CA_20120101_20300101": {"rule": [1, 0, 6, 1, 0, 1500, 0, 1600]}}}
})json";

// The rules are shared state, not a value passed to the functions under test, so they are
// installed before each test and released after it. Later tests would otherwise run with this rule
// set.
class BarTableTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    // The parser's result can be empty, hence the ASSERT: dereferencing it in SetRules without a
    // value would be undefined.
    auto rules = TradingTimeRule_Parse(kRules);
    ASSERT_TRUE(rules);
    TradingTimeRule_SetRules(*rules);
    SetToday(2024, 1, 1);  // every day of the tests lies ahead: weekdays trade unless a holiday
  }
  void TearDown() override {
    TradingTimeRule_Release();
    MdTest::TearDown();
  }
  static BarInterval I(std::int32_t a, std::int32_t b) { return {a, b}; }
};

TEST_F(BarTableTest, RulesSessionsAndWeekdayGroups) {
  const auto rules = TradingTimeRule_Rules();
  EXPECT_EQ(rules->size(), 6u) << "a key without two '_' forms no rule";
  SessionTimes s;
  // Monday 2025-03-10: the night session lies on Friday evening.
  ASSERT_EQ(TradingTimeRule_GetDaySessions("SHFE", "rb2505", "20250310", s), 4);
  // A rule row reads from weekday, to weekday, session count, then day offset and HHMM for the
  // start and end of each session, with Monday as 0. Monday uses the row 0, 0 with offset -3, so
  // 10 March gives 7 March 21:00. Tuesday uses the row 1, 4 with offset -1, so 11 March gives 10
  // March 21:00.
  EXPECT_EQ(s[0], std::make_pair(T(2025, 3, 7, 21, 0), T(2025, 3, 7, 23, 0)));
  EXPECT_EQ(s[3], std::make_pair(T(2025, 3, 10, 13, 30), T(2025, 3, 10, 15, 0)));
  s.clear();
  ASSERT_EQ(TradingTimeRule_GetDaySessions("SHFE", "rb2505", "20250311", s), 4);
  EXPECT_EQ(s[0].first, T(2025, 3, 10, 21, 0));
  s.clear();
  // Three ways to get no session: weekday 6 lies outside the groups 0 to 4, the date has seven
  // digits instead of eight, and no rule exists for the xx prefix.
  EXPECT_EQ(TradingTimeRule_GetDaySessions("CZCE", "AP505", "20250309", s), 0) << "Sunday";
  EXPECT_EQ(TradingTimeRule_GetDaySessions("SHFE", "rb2505", "2025031", s), 0);
  EXPECT_EQ(TradingTimeRule_GetDaySessions("SHFE", "xx2505", "20250311", s), 0);
  // Overlapping rules: the first in key order wins; the to date is exclusive.
  ASSERT_EQ(TradingTimeRule_GetDaySessions("SHFE", "zz2505", "20240701", s), 1);
  EXPECT_EQ(s[0].first, T(2024, 7, 1, 9, 0));
  s.clear();
  ASSERT_EQ(TradingTimeRule_GetDaySessions("SHFE", "zz2505", "20250101", s), 1);
  EXPECT_EQ(s[0].first, T(2025, 1, 1, 13, 0));
}

// A rules file nested past the limit is no rules file; numbers past 32 bits read as 0.
TEST(TradingTimeRules, HostileFilesAreRefusedOrReadSafely) {
  EXPECT_FALSE(TradingTimeRule_Parse("{\"domestic\":" + std::string(3000, '[') + std::string(3000, ']') + "}"));
  EXPECT_FALSE(TradingTimeRule_Parse(std::string(2048, '{')));
  // Read by position: one group, from weekday 0, to weekday 1e300, one session, start offset
  // -1e300, start 900, end offset 0, end 4294967296. The last is 2 to the power 32, the first
  // value past an unsigned 32-bit number. The three oversized values become 0 while 900 beside
  // them survives.
  const auto rules = TradingTimeRule_Parse(
      R"({"domestic":{"SHFE":{"rb_20120101_20300101":{"rule":[1, 0, 1e300, 1, -1e300, 900, 0, 4294967296]}}}})");
  ASSERT_TRUE(rules);
  ASSERT_EQ(rules->size(), 1u);
  const TradingTimeGroup& g = (*rules)[0].m_vecGroups.at(0);
  EXPECT_EQ(g.m_nToWeekday, 0);
  const TradingSession& s = g.m_vecSessions.at(0);
  EXPECT_EQ(s.startOffset, 0);
  EXPECT_EQ(s.startTime, 900);
  EXPECT_EQ(s.endTime, 0);
}

TEST_F(BarTableTest, SummerTimeOfForeignExchanges) {
  // 2025: CME summer time from 9 March to 2 November; LME from 30 March to 26 October.
  struct Case { const char* exchange; const char* code; const char* date; int hh, mm; int dayOffset; };
  // The dates straddle the changes. The CME rule says 21:30 of the day before; that holds on 9
  // March and 2 November, the first and last summer days, and becomes 22:30 on 7 March and 3
  // November. LME moves likewise from 15:00 to 16:00. The SHFE case is a Saturday and expects no
  // session.
  for (const Case& c : {Case{"CME", "ES2506", "20250309", 21, 30, -1}, Case{"CME", "ES2506", "20251102", 21, 30, -1},
                        Case{"CME", "ES2506", "20250307", 22, 30, -1}, Case{"CME", "ES2506", "20251103", 22, 30, -1},
                        Case{"LME", "CA2506", "20250331", 15, 0, 0}, Case{"LME", "CA2506", "20250328", 16, 0, 0},
                        Case{"SHFE", "rb2505", "20250104", 0, 0, 0}}) {
    SessionTimes s;
    const int n = TradingTimeRule_GetDaySessions(c.exchange, c.code, c.date, s);
    if (std::string(c.exchange) == "SHFE") {
      EXPECT_EQ(n, 0);
      continue;
    }
    ASSERT_EQ(n, 1) << c.date;
    const std::int64_t day = Time_ParseCompactDate(c.date);
    // Adding plain seconds is right only while the local days involved have 86400 seconds, that
    // is, without a clock change in the process's own time zone.
    EXPECT_EQ(s[0].first, day + c.dayOffset * 86400 + c.hh * 3600 + c.mm * 60) << c.exchange << c.date;
  }
  // 2021: 1 March is a Monday; the last Sunday of March is the 28th.
  EXPECT_EQ(Time_NthWeekdayOfMonth("2021", "03", 0, 6), Time_MakeLocal(2021, 3, 28));
  EXPECT_EQ(Time_NthWeekdayOfMonth("2021", "03", 5, 6), 0);
  EXPECT_EQ(Time_NthWeekdayOfMonth("2025", "11", 1, 6), Time_MakeLocal(2025, 11, 2));
  // 23:30 outside summer time is 00:30 of the next day.
  SessionTimes s;
  // Hours may run past 24: offset -1 from 2 January is 1 January, and 24:30 on that day is 00:30
  // on the 2nd.
  TradingTimeRule_SessionsToTimes({{-1, 2430, -1, 2430}}, Time_MakeLocal(2025, 1, 2), s);
  EXPECT_EQ(s[0].first, T(2025, 1, 2, 0, 30));
}

TEST_F(BarTableTest, FiveMinuteBarsOfTheWorkedExample) {
  BarTimeTable table;
  ASSERT_EQ(TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", "S", 300, table), 0);
  // Sessions of 120, 75, 60 and 90 minutes divided by 5 give the four terms, 69 bars in total.
  EXPECT_EQ(table.size(), 24u + 15u + 12u + 18u);
  // The key is the nominal start, while the interval of a session's first bar starts five minutes
  // earlier and so takes in what arrives before the opening.
  EXPECT_EQ(table.at(T(2025, 3, 10, 21, 0)), std::vector{I(T(2025, 3, 10, 20, 55), T(2025, 3, 10, 21, 5))});
  EXPECT_EQ(table.at(T(2025, 3, 10, 21, 5)), std::vector{I(T(2025, 3, 10, 21, 5), T(2025, 3, 10, 21, 10))});
  // The last bar before a close ends one second late, at 23:00:01; bars inside a session end
  // exactly where the next one begins.
  EXPECT_EQ(table.at(T(2025, 3, 10, 22, 55)), std::vector{I(T(2025, 3, 10, 22, 55), T(2025, 3, 10, 23, 0, 1))});
  EXPECT_EQ(table.at(T(2025, 3, 11, 9, 0)), std::vector{I(T(2025, 3, 11, 8, 55), T(2025, 3, 11, 9, 5))});
  EXPECT_EQ(table.at(T(2025, 3, 11, 10, 10)), std::vector{I(T(2025, 3, 11, 10, 10), T(2025, 3, 11, 10, 15, 1))});
  EXPECT_EQ(table.at(T(2025, 3, 11, 10, 30)), std::vector{I(T(2025, 3, 11, 10, 25), T(2025, 3, 11, 10, 35))});
  EXPECT_EQ(table.at(T(2025, 3, 11, 13, 30)), std::vector{I(T(2025, 3, 11, 13, 25), T(2025, 3, 11, 13, 35))});
  EXPECT_EQ(table.at(T(2025, 3, 11, 14, 55)), std::vector{I(T(2025, 3, 11, 14, 55), T(2025, 3, 11, 15, 0, 1))});
  EXPECT_EQ(table.count(T(2025, 3, 11, 10, 15)), 0u) << "no bar in the morning break";
}

TEST_F(BarTableTest, HourlyAndUnevenBarsAreSessionRelative) {
  BarTimeTable table;
  ASSERT_EQ(TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", "H", 1, table), 0);
  // A bar counts trading time, not clock time. The 10:00 bar gets 15 minutes before the break and
  // 45 from 10:30, so it ends at 11:15. The next gets 15 minutes up to 11:30 and 45 from 13:30,
  // ending at 14:15. Only 45 minutes are then left, so the final bar is cut at the close plus one
  // second.
  const BarTimeTable expected = {
      {T(2025, 3, 10, 21, 0), {I(T(2025, 3, 10, 20, 59), T(2025, 3, 10, 22, 0))}},
      {T(2025, 3, 10, 22, 0), {I(T(2025, 3, 10, 22, 0), T(2025, 3, 10, 23, 0, 1))}},
      {T(2025, 3, 11, 9, 0), {I(T(2025, 3, 11, 8, 59), T(2025, 3, 11, 10, 0))}},
      {T(2025, 3, 11, 10, 0), {I(T(2025, 3, 11, 10, 0), T(2025, 3, 11, 11, 15))}},
      {T(2025, 3, 11, 11, 15), {I(T(2025, 3, 11, 11, 15), T(2025, 3, 11, 14, 15))}},
      {T(2025, 3, 11, 14, 15), {I(T(2025, 3, 11, 14, 15), T(2025, 3, 11, 15, 0, 1))}}};
  EXPECT_EQ(table, expected);
  BarTimeTable same;
  TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", "S", 3600, same);
  EXPECT_EQ(same, expected);
  // Ten minutes do not divide the 75-minute session: the bar spans the break.
  BarTimeTable ten;
  TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", "M", 20, ten);
  // At 20 minutes a bar, 09:00-10:15 holds three whole bars and 15 minutes of a fourth; the
  // missing 5 come from 10:30, hence 10:35.
  EXPECT_EQ(ten.at(T(2025, 3, 11, 10, 0)), std::vector{I(T(2025, 3, 11, 10, 0), T(2025, 3, 11, 10, 35))});
}

TEST_F(BarTableTest, ASessionAsLongAsThePendingRestBelongsWhollyToThatBar) {
  // 30-minute bars: 09:00-10:15 leaves 15 minutes pending, 10:30-10:45 is
  // exactly those 15 minutes, so the 10:00 bar ends where 11:00-12:00 begins.
  const SessionTimes sessions = {{T(2025, 3, 11, 9, 0), T(2025, 3, 11, 10, 15)},
                                 {T(2025, 3, 11, 10, 30), T(2025, 3, 11, 10, 45)},
                                 {T(2025, 3, 11, 11, 0), T(2025, 3, 11, 12, 0)}};
  BarTimeTable table;
  // The sessions go in directly, without the rules. The length is in seconds, and with the lead
  // argument 1 the table opens one minute early, at 08:59. The 11:00 bar gets no such lead,
  // because the 10:00 bar already runs up to 11:00 and the two would overlap.
  TradingTime_MakeSessionBars(sessions, 1800, 1, table);
  const BarTimeTable expected = {
      {T(2025, 3, 11, 9, 0), {I(T(2025, 3, 11, 8, 59), T(2025, 3, 11, 9, 30))}},
      {T(2025, 3, 11, 9, 30), {I(T(2025, 3, 11, 9, 30), T(2025, 3, 11, 10, 0))}},
      {T(2025, 3, 11, 10, 0), {I(T(2025, 3, 11, 10, 0), T(2025, 3, 11, 11, 0))}},
      {T(2025, 3, 11, 11, 0), {I(T(2025, 3, 11, 11, 0), T(2025, 3, 11, 11, 30))}},
      {T(2025, 3, 11, 11, 30), {I(T(2025, 3, 11, 11, 30), T(2025, 3, 11, 12, 0, 1))}}};
  EXPECT_EQ(table, expected);
}

TEST_F(BarTableTest, DayWeekMonthAndYearKeys) {
  BarTimeTable day;
  TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", "D", 1, day);
  // A day bar is keyed by midnight of the trading date although its interval starts on the evening
  // before.
  EXPECT_EQ(day.at(T(2025, 3, 11, 0, 0)), std::vector{I(T(2025, 3, 10, 20, 55), T(2025, 3, 11, 15, 0, 1))});

  // No holiday table yet: Saturday 1 March passes the trading-day test but has
  // no session, so the month opens on Monday 3 March.
  BarTimeTable early;
  TradingTime_BuildBarTable("CZCE", "AP505", "20250311", "MN", 1, early);
  // The trailing 15, 1 are hour and minute here: the month ends at 15:01:00, whereas the day bar
  // above ends at 15:00:01. The week, quarter and year intervals below end the same way.
  EXPECT_EQ(early, (BarTimeTable{{T(2025, 3, 3, 0, 0), {I(T(2025, 3, 3, 8, 55), T(2025, 3, 31, 15, 1))}}}));

  // The holiday table lists every weekend; Friday 4 April 2025 is a holiday,
  // so that week ends on Thursday.
  std::string holidays = R"({"data":[{"wday":"星期五","utime":)" + std::to_string(Time_MakeLocal(2025, 4, 4)) + "}";
  // Stepping by 86400 stays on local midnight only in a zone without clock changes. The entries
  // start with a comma because the 4 April entry already opened the list.
  for (std::int64_t t = Time_MakeLocal(2025, 1, 1); t < Time_MakeLocal(2026, 1, 1); t += 86400) {
    const std::time_t tt = t;
    std::tm tm{};
    localtime_r(&tt, &tm);
    if (tm.tm_wday == 0 || tm.tm_wday == 6) holidays += R"(,{"wday":"","utime":)" + std::to_string(t) + "}";
  }
  install.write("update/holiday.json", holidays + "]}");
  // The file has to be complete before this call, since the week and month results below depend on
  // the holidays it lists.
  CFI::HolidayInit("x");
  BarTimeTable week;
  TradingTime_BuildBarTable("CZCE", "AP505", "20250402", "W", 1, week);
  EXPECT_EQ(week, (BarTimeTable{{T(2025, 3, 31, 0, 0), {I(T(2025, 3, 31, 8, 55), T(2025, 4, 3, 15, 1))}}}));
  // A Sunday date covers the following week.
  week.clear();
  TradingTime_BuildBarTable("CZCE", "AP505", "20250406", "W", 1, week);
  EXPECT_EQ(week.begin()->first, T(2025, 4, 7, 0, 0));
  BarTimeTable month;
  TradingTime_BuildBarTable("SHFE", "rb2505", "20250315", "MN", 1, month);
  // 15 March is a Saturday, so the date asked for need not be a trading day. The first trading day
  // is Monday the 3rd, whose night session puts the interval's start on Friday 28 February.
  EXPECT_EQ(month, (BarTimeTable{{T(2025, 3, 3, 0, 0), {I(T(2025, 2, 28, 20, 55), T(2025, 3, 31, 15, 1))}}}));
  BarTimeTable year, quarter;
  TradingTime_BuildBarTable("CZCE", "AP505", "20250615", "Y", 1, year);
  EXPECT_EQ(year.begin()->first, T(2025, 1, 1, 0, 0));
  EXPECT_EQ(year.begin()->second.front().end, T(2025, 12, 31, 15, 1));
  TradingTime_BuildBarTable("CZCE", "AP505", "20250515", "Q", 1, quarter);
  EXPECT_EQ(quarter.begin()->first, T(2025, 4, 1, 0, 0));
  EXPECT_EQ(quarter.begin()->second.front().end, T(2025, 6, 30, 15, 1));
}

// The writer reinstalls identical rules, so a table must have 69 or 6 bars whichever rule set it
// was built from; another size means a reader saw the rules in mid-change. The workers only count
// mismatches in an atomic, and the count is checked after the join.
TEST_F(BarTableTest, TablesBuildOnManyThreadsWhileTheRulesAreReplaced) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&wrong] {
      for (int j = 0; j < 40; ++j) {
        BarTimeTable table;
        TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", "S", j % 2 ? 300 : 3600, table);
        if (table.size() != (j % 2 ? 69u : 6u)) ++wrong;
      }
    });
  threads.emplace_back([] {
    for (int j = 0; j < 20; ++j) TradingTimeRule_SetRules(*TradingTimeRule_Parse(kRules));
  });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(BarTableTest, FailuresAndBounds) {
  BarTimeTable table;
  EXPECT_EQ(TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", "X", 1, table), -1);
  EXPECT_EQ(TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", "M", 0, table), -1);
  EXPECT_TRUE(table.empty());
  // An unknown contract is not an error: the result is 0. Intraday cycles then yield no key, while
  // a day cycle still yields its key with an empty interval list, so callers must check the list
  // before taking its front.
  EXPECT_EQ(TradingTime_BuildBarTable("SHFE", "xx2505", "20250311", "S", 300, table), 0);
  EXPECT_TRUE(table.empty()) << "no rule, no intraday bars";
  EXPECT_EQ(TradingTime_BuildBarTable("SHFE", "xx2505", "20250311", "D", 1, table), 0);
  EXPECT_TRUE(table.begin()->second.empty());
  // A past week of a contract without trading-day data: the searches stop.
  SetToday(2030, 1, 1);
  table.clear();
  EXPECT_EQ(TradingTime_BuildBarTable("QH_SHFE", "rb2505", "20250311", "W", 1, table), 0);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_TRUE(table.begin()->second.empty());
  EXPECT_EQ(Time_DaysInMonth(2024, 2), 29);
  // 1900 divides by 100 but not by 400 and is a common year; 2000 divides by 400 and is a leap
  // year.
  EXPECT_EQ(Time_DaysInMonth(1900, 2), 28);
  EXPECT_EQ(Time_DaysInYear(2000), 366);
}

}  // namespace
