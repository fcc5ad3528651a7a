// Bar files of the test host.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "formula_host/bars.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"

namespace {

using formula_host::ParseBars;

TEST(Bars, ParsesHeaderAndBarsInExchangeTime) {
  std::vector<TickValue> bars;
  std::string error;
  ASSERT_TRUE(ParseBars("time,open,high,low,close,volume,openinterest\r\n"
                        "2024-03-04 09:00:00,10,12,9,11,100,2000\r\n\n"
                        "2024-03-04 09:01:00, 11 ,13,10,12.5,50,2001\n",
                        bars, error))
      << error;
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].tradeTime, 1709514000);
  EXPECT_EQ(bars[1].close, 12.5);
  EXPECT_EQ(bars[1].interest, 2001);
  EXPECT_EQ(bars[1].buyPrice, 12.5);
  EXPECT_EQ(formula_host::FormatLocalTime(bars[1].tradeTime), "2024-03-04 09:01:00");
}

TEST(Bars, MalformedLinesAreRefusedWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-03-04 09:00:00,10,12,9,11,100\n", "line 1: expected at least 7 fields, found 6"},
      {"2024-03-04 09:00:00,10,12,9,11,100,1\n2024-13-04 09:00:00,1,1,1,1,1,1\n", "line 2: bad time"},
      {"2024-03-04 09:00,10,12,9,11,100,1\n", "line 1: bad time"},
      {"2024-02-30 09:00:00,10,12,9,11,100,1\n", "line 1: bad time"},
      {"2023-02-29 09:00:00,10,12,9,11,100,1\n", "line 1: bad time"},
      {"2024-03-04 23:59:60,10,12,9,11,100,1\n", "line 1: bad time"},
      {"0000-01-01 00:00:00,10,12,9,11,100,1\n", "line 1: bad time"},
      {"time,open,high,low,close\n", "no bars"},
      {"", "no bars"},
      {"2024-03-04 09:00:00Z,10,12,9,11,100,1\n", "line 1: bad time"},
      {"2024-03-04 09:00:00,10,x,9,11,100,1\n", "line 1: bad number \"x\""},
      {"2024-03-04 09:00:00,10,nan,9,11,100,1\n", "line 1: bad number"},
      {"time,open,high,close\n", "line 1: no \"low\" column"},
      {"open,high,low,close\n", "line 1: no \"time\" column"},
      {"Time,Close,Open,High,Low\n2024-03-04 09:00:00,1,1,1\n", "line 2: expected at least 5 fields, found 4"},
      // Out of time order: the line of the earlier bar is named.
      {"time,open,high,low,close\n2024-03-04 09:01:00,1,1,1,1\n\n2024-03-04 09:00:59,1,1,1,1\n",
       "line 4: bar at 2024-03-04 09:00:59 is earlier than the bar before it (2024-03-04 09:01:00)"},
  };
  for (const auto& [text, message] : cases) {
    std::vector<TickValue> bars(1);
    std::string error;
    EXPECT_FALSE(ParseBars(text, bars, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(bars.size(), 1u);  // the caller's bars are untouched
  }
}

// The forms exported by other programs read as the same bars.
TEST(Bars, ColumnsByNameInAnyCaseAndOrder) {
  const double t0 = 1709514000;  // 2024-03-04 09:00:00 +08:00
  const char* forms[] = {
      // byte-order mark, capitalised names, other order, extra column, ISO 'T', CRLF
      "\xEF\xBB\xBF" "DateTime,Close,Symbol,Open,Low,High,Volume,OpenInterest\r\n"
      "2024-03-04T09:00:00,11,rb,10,9,12,100,2000\r\n"
      "2024-03-04T09:01:00,12.5,rb,11,10,13,50,2001\r\n",
      // date and time apart, quoted fields, short names
      "\"date\",\"time\",\"open\",\"high\",\"low\",\"close\",\"vol\",\"oi\"\n"
      "\"2024-03-04\",\"09:00:00\",10,12,9,11,100,2000\n"
      "\"2024-03-04\",\"09:01:00\",11,13,10,12.5,50,2001\n",
      // the bar tool's own header, and no header at all
      "time,open,high,low,close,volume,interest\n2024-03-04 09:00:00,10,12,9,11,100,2000\n"
      "2024-03-04 09:01:00,11,13,10,12.5,50,2001\n",
      "2024-03-04 09:00:00,10,12,9,11,100,2000\n2024-03-04 09:01:00,11,13,10,12.5,50,2001\n",
  };
  for (const char* text : forms) {
    std::vector<TickValue> bars;
    std::string error;
    ASSERT_TRUE(ParseBars(text, bars, error)) << error << "\n" << text;
    ASSERT_EQ(bars.size(), 2u) << text;
    EXPECT_EQ(bars[0].tradeTime, t0);
    EXPECT_EQ(bars[1].tradeTime, t0 + 60);
    const double b1[] = {bars[1].open, bars[1].high, bars[1].low, bars[1].close, bars[1].volume, bars[1].interest};
    EXPECT_EQ(std::vector<double>(std::begin(b1), std::end(b1)), (std::vector<double>{11, 13, 10, 12.5, 50, 2001}))
        << text;
  }
  // Without volume and open interest columns both read 0; an equal time is in order.
  std::vector<TickValue> bars;
  std::string error;
  ASSERT_TRUE(ParseBars("time,open,high,low,close\n2024-03-04 09:00:00,1,2,0.5,1.5\n2024-03-04 09:00:00,1,2,0.5,1.5\n",
                        bars, error))
      << error;
  EXPECT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].volume, 0);
  EXPECT_EQ(bars[0].interest, 0);
}

// Times go through the local clock hour by hour: a day across midnight and
// a month end agree with the C library's conversion of each line.
TEST(Bars, TimesAcrossHoursDaysAndMonthEnds) {
  std::string text = "time,open,high,low,close\n";
  std::vector<double> expected;
  struct tm start {};
  start.tm_year = 2024 - 1900;
  start.tm_mon = 1;
  start.tm_mday = 29;
  start.tm_hour = 21;
  start.tm_isdst = -1;
  const time_t t0 = mktime(&start);
  for (int i = 0; i < 200; ++i) {
    const time_t t = t0 + i * 997;  // steps that cross minutes, hours, the day and the month
    struct tm tmv {};
    localtime_r(&t, &tmv);
    char line[64];
    std::strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S,1,1,1,1\n", &tmv);
    text += line;
    expected.push_back(static_cast<double>(t));
  }
  std::vector<TickValue> bars;
  std::string error;
  ASSERT_TRUE(ParseBars(text, bars, error)) << error;
  std::vector<double> times;
  for (const auto& b : bars) times.push_back(b.tradeTime);
  EXPECT_EQ(times, expected);
}

// Files saved with a lone CR at each line end read bar for bar.
TEST(Bars, LoneCarriageReturnsEndLines) {
  std::vector<TickValue> bars;
  std::string error;
  ASSERT_TRUE(ParseBars("time,open,high,low,close\r2024-03-04 09:00:00,1,2,0.5,1.5\r2024-03-04 09:01:00,2,3,1,2.5\r",
                        bars, error))
      << error;
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[1].tradeTime, 1709514060);
  EXPECT_EQ(bars[1].close, 2.5);
}

// A huge line is refused before it is split, and no message echoes a huge value.
TEST(Bars, OverlongLinesAndValuesAreCut) {
  std::vector<TickValue> bars;
  std::string error;
  const std::string longLine = "2024-03-04 09:00:00,1,1,1," + std::string(70 * 1024, '7') + "\n";
  EXPECT_FALSE(ParseBars("time,open,high,low,close\n" + longLine, bars, error));
  EXPECT_EQ(error, "line 2: line longer than 65536 bytes");
  const std::string longValue = "2024-03-04 09:00:00,1,1,1," + std::string(1000, 'x') + "\n";
  EXPECT_FALSE(ParseBars("time,open,high,low,close\n" + longValue, bars, error));
  EXPECT_EQ(error, "line 2: bad number \"" + std::string(48, 'x') + "... (1000 bytes)\"");
  EXPECT_TRUE(bars.empty());
}

TEST(Bars, FileErrorsNameTheFileAndLine) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/bars.csv";
  ASSERT_TRUE(plat::WriteFileAtomic(path, "time,open,high,low,close\n2024-03-04 09:00:00,1,1,1,x\n"));
  std::vector<TickValue> bars;
  std::string error;
  EXPECT_FALSE(formula_host::ReadBarsFile(path, bars, error));
  EXPECT_EQ(error, path + ":2: bad number \"x\"");
  ASSERT_TRUE(plat::WriteFileAtomic(path, "time,open,high,low,close\n"));
  EXPECT_FALSE(formula_host::ReadBarsFile(path, bars, error));
  EXPECT_EQ(error, path + ": no bars");
  EXPECT_FALSE(formula_host::ReadBarsFile(dir.path() + "/none.csv", bars, error));
  EXPECT_EQ(error, dir.path() + "/none.csv: cannot read: " + std::strerror(ENOENT));
}

TEST(Bars, SplitBarEndsWithTheBarItself) {
  TickValue bar;
  bar.open = 10;
  bar.high = 15;
  bar.low = 8;
  bar.close = 13;
  bar.volume = 30;
  const auto ticks = formula_host::SplitBar(bar, 3);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].close, 11);
  EXPECT_EQ(ticks[1].close, 12);
  EXPECT_EQ(ticks[2].close, 13);
  EXPECT_EQ(ticks[2].high, 15);
  EXPECT_EQ(ticks[0].volume, 10);
  EXPECT_EQ(formula_host::SplitBar(bar, 0).size(), 1u);
}

}  // namespace
