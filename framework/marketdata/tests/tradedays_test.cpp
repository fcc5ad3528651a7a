/*
 * Checks the trading-day calendar: which days count as trading days, which contract an alias
 * stands for on each day, and which time ranges those days give. SetUp fixes today's date and
 * writes the holiday, period and instrument files into the test installation, then loads the
 * holidays and the goods, so the files must exist before those calls. The tests then query
 * CFuturesInstrumentInfo, whose answers combine a contract's periods with weekends and holidays.
 * Its lookups are cached, which one test shows by emptying a file and another stresses from
 * several threads.
 */
#include <thread>

#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;
using Days = std::vector<std::string>;

// Local midnight in seconds, the form used for both the holiday entries and the period bounds.
std::int64_t D(int y, int m, int d) { return Time_MakeLocal(y, m, d); }

std::string Period(const std::string& hy, std::int64_t a, std::int64_t b) {
  return R"({"hy":")" + hy + R"(","starttime":)" + std::to_string(a) + R"(,"endtime":)" + std::to_string(b) + "}";
}

// March 2025: weekends and Friday 7 March as holidays; rbZL is rb2501 until
// 5 March, rb2505 from 6 March; rb trades from 3 February to 31 March.
class TradeDaysTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    // Well past the end of the rb span, so early April is outside the span yet already in the
    // past.
    SetToday(2025, 6, 2);
    std::string holidays = R"({"data":[)";
    bool firstItem = true;
    // Steps of 86400 seconds stay on local midnight only where the clock does not change within
    // the half year.
    for (std::int64_t t = D(2025, 1, 1); t < D(2025, 7, 1); t += 86400) {
      const std::string text = Time_TimeToString(t, 4);
      const std::time_t tt = t;
      std::tm tm{};
      localtime_r(&tt, &tm);
      if (tm.tm_wday == 0 || tm.tm_wday == 6 || text == "20250307") {
        holidays += std::string(firstItem ? "" : ",") + R"({"wday":"x","utime":)" + std::to_string(t) + "}";
        firstItem = false;
      }
    }
    install.write("update/holiday.json", holidays + "]}");
    CFI::HolidayInit("20120101-20300101");
    install.write("update/code/rb.json", R"({"alldata":[{"prefix":"rb","data":[)" +
                                             Period("rb2505", D(2025, 2, 3), D(2025, 3, 31)) + "]}]}");
    install.write("update/code/allzl.json",
                  R"({"alldata":[{"prefix":"rbZL","data":[)" + Period("rb2501", D(2025, 2, 3), D(2025, 3, 5)) +
                      "," + Period("rb2505", D(2025, 3, 6), D(2025, 3, 31)) + "]}]}");
    install.write("update/Instrument.json", R"json({"SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "1",
               "timeremarks": "210000-230000|090000-101500|103000-113000|133000-150000"}}}})json");
    // Runs last, once the instrument file it depends on has been written.
    CFI::GetAndResolveGoods();
  }
};

TEST_F(TradeDaysTest, WeekTimeAndValidDays) {
  struct Case { int y, m, d, hh, mm, ss; bool week; };
  // Friday 7 March is a holiday in this fixture, yet its evening passes: this check goes by
  // weekday and clock.
  for (const Case& c : {Case{2025, 3, 8, 2, 30, 0, true}, Case{2025, 3, 8, 2, 30, 1, false},
                        Case{2025, 3, 9, 10, 0, 0, false}, Case{2025, 3, 7, 23, 0, 0, true}})
    EXPECT_EQ(CFI::IsTradeWeekTime(Time_MakeLocal(c.y, c.m, c.d, c.hh, c.mm, c.ss)), c.week) << c.d;
  EXPECT_TRUE(CFI::IsValidTradeDay("rb", D(2025, 3, 4)));
  EXPECT_FALSE(CFI::IsValidTradeDay("rb", D(2025, 3, 7))) << "holiday inside the span";
  // CalValidateTradeDayFromDay does list this same day, so the two differ at the start of the
  // span.
  EXPECT_FALSE(CFI::IsValidTradeDay("rb", D(2025, 2, 3))) << "the first period's own start";
  EXPECT_FALSE(CFI::IsValidTradeDay("rb", D(2025, 4, 1))) << "after the span, before today";
  EXPECT_TRUE(CFI::IsValidTradeDay("nofile", D(2025, 6, 3))) << "a future weekday needs no file";
}

TEST_F(TradeDaysTest, DaysOfAnAliasSplitAtTheMainContractChange) {
  Days days;
  std::map<std::string, Days> byContract;
  ASSERT_TRUE(CFI::CalValidateTradeDayFromDay("rbZL", "20250303", "20250311", days, byContract));
  EXPECT_EQ(days, (Days{"20250303", "20250304", "20250305", "20250306", "20250310", "20250311"}));
  EXPECT_EQ(byContract["rb2501"], (Days{"20250303", "20250304", "20250305"}));
  EXPECT_EQ(byContract["rb2505"], (Days{"20250306", "20250310", "20250311"}));

  days.clear();
  // A reversed range and a single day outside the span fail without a log line; the five-day range
  // before the span fails and logs once.
  EXPECT_FALSE(CFI::CalValidateTradeDayFromDay("rb", "20250311", "20250303", days, byContract));
  EXPECT_FALSE(CFI::CalValidateTradeDayFromDay("rb", "20240101", "20240101", days, byContract));
  EXPECT_EQ(Count(Log(), "这个合约没有有效的周期值"), 0);
  EXPECT_FALSE(CFI::CalValidateTradeDayFromDay("rb", "20240101", "20240105", days, byContract));
  EXPECT_EQ(Count(Log(), "这个合约没有有效的周期值"), 1);
  // A range reaching past both ends covers the whole span.
  ASSERT_TRUE(CFI::CalValidateTradeDayFromDay("rb", "20250101", "20250501", days, byContract));
  EXPECT_EQ(days.front(), "20250203");
  EXPECT_EQ(days.back(), "20250331");
}

TEST_F(TradeDaysTest, LastTradeDaysNewestFirstAndCached) {
  Days out;
  CFI::GetLastTradeDays("rb", "20250312", 5, out);
  EXPECT_EQ(out, (Days{"20250312", "20250311", "20250310", "20250306", "20250305"}));
  CFI::GetLastTradeDays("rb", "20250312", 40, out);
  // The span begins on 3 February: 20 weekdays in February and 7 in March, without the holiday,
  // make 27.
  EXPECT_EQ(out.size(), 27u) << "40 calendar days hold fewer trading days";
  // The window: 30 calendar days below 30 trading days, else as many
  // calendar days as days asked for; the trading days of March 2025 up to the
  // 31st (no week-ends, no 7 March), counted back through each window here.
  auto weekdaysBack = [](int days, size_t count) {
    // Both ends are included, so a window of 30 looks at 31 dates, from 31 March back to 1 March.
    Days list;
    for (int back = 0; back <= days && list.size() < count; ++back) {
      const std::int64_t t = D(2025, 3, 31) - static_cast<std::int64_t>(back) * 86400;
      const std::time_t tt = t;
      std::tm tm{};
      localtime_r(&tt, &tm);
      const std::string text = Time_TimeToString(t, 4);
      if (tm.tm_wday != 0 && tm.tm_wday != 6 && text != "20250307") list.push_back(text);
    }
    return list;
  };
  struct Case {
    int count, windowDays;
  };
  // Asking for 12 fills up inside the window. Asking for 25 or 30 gets just the 20 trading days of
  // March, and 40 widens the window back to 19 February.
  for (const Case& c : {Case{12, 30}, Case{25, 30}, Case{30, 30}, Case{40, 40}}) {
    CFI::GetLastTradeDays("rb", "20250331", c.count, out);
    EXPECT_EQ(out, weekdaysBack(c.windowDays, static_cast<size_t>(c.count))) << c.count;
  }
  EXPECT_EQ(out.back(), "20250219") << "40 days before 31 March";

  // With the period file emptied, the same request can only be met from what was loaded before.
  install.write("update/code/rb.json", "{}");
  CFI::GetLastTradeDays("rb", "20250312", 5, out);
  EXPECT_EQ(out.size(), 5u) << "from the cache";
  // True for a Saturday and Sunday inside the span, false for days past its end.
  EXPECT_TRUE(CFI::HasValidTradeDays("rb", "20250308", "20250309"));
  EXPECT_FALSE(CFI::HasValidTradeDays("rb", "20250401", "20250405"));
}

TEST_F(TradeDaysTest, TimeRangesOfTheDaysAroundADate) {
  std::vector<TradeTimeRange> ranges;
  const int days = CFI::CalValidateTradeDayTimeZone("20250311", "rb", ranges);
  // Twelve trading days up to 11 March plus 12 March: the oldest keeps only
  // its night segment, 12 March has no night segment.
  ASSERT_FALSE(ranges.empty());
  // A full day has four segments. By the count above that is 1 + 11 * 4 + 3 = 48 ranges, hence 12
  // days.
  EXPECT_EQ(days, static_cast<int>(ranges.size()) / 4);
  EXPECT_EQ(ranges.back(), (TradeTimeRange{Time_MakeLocal(2025, 3, 12, 13, 30, 0), Time_MakeLocal(2025, 3, 12, 15, 0, 0)}));
  EXPECT_EQ(ranges[ranges.size() - 3].first, Time_MakeLocal(2025, 3, 12, 9, 0, 0));
  // The night segment starts on the evening before, so it stands ahead of the three day segments
  // of 12 March.
  EXPECT_EQ(ranges[ranges.size() - 4].first, Time_MakeLocal(2025, 3, 11, 21, 0, 0));
  for (size_t i = 1; i < ranges.size(); ++i) EXPECT_LT(ranges[i - 1].first, ranges[i].first);
}

TEST_F(TradeDaysTest, ConcurrentLookupsShareTheCaches) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&wrong, i] {
      for (int j = 0; j < 50; ++j) {
        InstrumentDetailInfo info;
        // Odd rounds make all threads ask for one code; even rounds give each thread its own,
        // rb2610 to rb2617.
        CFI::GetCodeInfo(j % 2 ? "rb2505" : "rb26" + std::to_string(10 + i), info);
        if (CFI::ToOriginalCode("rbZL") != "rb2505") ++wrong;
        Days out;
        CFI::GetLastTradeDays("rb", "20250312", 3 + (j % 3), out);
        if (out.empty()) ++wrong;
        if (!CFI::IsValidTradeDay("rbZL", D(2025, 3, 4))) ++wrong;
        std::vector<ContractPeriod> periods;
        CFI::GetInstrumentTradeFile(j % 2 ? "rb" : "rbZL", periods);
      }
    });
  // Joined before the counter is read, and because destroying a joinable thread ends the program.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
