// The tick file of the quote publisher.
#include <gtest/gtest.h>

#include "platform/fileio.h"
#include "marketdata/tick_csv.h"
#include "testing/suite_test.h"

using quotepub::ParseTickCsv;
using quotepub::TickCsvError;

// Header names match without regard to case (CODE, Time), the # line and the blank line give no
// tick, and the unknown comment column is ignored. A field with no column, such as volume, stays
// zero.
TEST(TickCsv, ColumnsAreTakenByNameInAnyOrder) {
  const auto ticks = ParseTickCsv(
      "# sample\n"
      "Time,CODE,last,bidPrice,askPrice,exchangeCode,preInterest,comment\n"
      "\n"
      "1734400000.5,rb2505,3521,3520,3522,SHFE,1990,anything\n"
      "1734400001,cu2505,70000,69990,70010,SHFE,12.7,\n");
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_STREQ(ticks[0].instrumentCode, "rb2505");
  EXPECT_STREQ(ticks[0].exchangeCode, "SHFE");
  EXPECT_EQ(quotefeed::Value(ticks[0].tradeTime), 1734400000.5);
  EXPECT_EQ(quotefeed::Value(ticks[0].close), 3521);
  EXPECT_EQ(quotefeed::Value(ticks[0].bidPrice[0]), 3520);
  EXPECT_EQ(quotefeed::Value(ticks[0].askPrice[0]), 3522);
  EXPECT_EQ(quotefeed::Value(ticks[0].preInterest), 1990);
  EXPECT_EQ(quotefeed::Value(ticks[0].volume), 0);
  // The fraction is dropped, not rounded: 12.7 is read as 12.
  EXPECT_EQ(quotefeed::Value(ticks[1].preInterest), 12);
}

TEST(TickCsv, LocalTimesAreExchangeTime) {
  // 2024-12-17 09:00:00 in Shanghai is 01:00:00 UTC.
  const double expected = 1734397200;
  // Three spellings of one moment: date and time in one column, split into two, and a time whose
  // leading zero is gone, so 90000 must still mean 09:00:00.
  const auto a = ParseTickCsv("code,time,last\nrb2505,2024-12-17 09:00:00.5,1\n");
  const auto b = ParseTickCsv("code,date,time,last\nrb2505,20241217,090000.5,1\n");
  const auto c = ParseTickCsv("code,date,time,last\nrb2505,20241217,90000,1\n");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(quotefeed::Value(a[0].tradeTime), expected + 0.5);
  EXPECT_EQ(quotefeed::Value(b[0].tradeTime), expected + 0.5);
  EXPECT_EQ(quotefeed::Value(c[0].tradeTime), expected);
}

TEST(TickCsv, BrokenFilesNameTheLineAndGiveNothing) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "no header"},
      {"code,last\nrb2505,1\n", "\"code\" and \"time\""},
      {"code,time,last\nrb2505,1,2\nrb2505,2\n", "line 3: 2 columns"},
      {"code,time,last\nrb2505,soon,2\n", "line 2: bad time"},
      {"code,time,last\nrb2505,1,cheap\n", "line 2: not a number"},
      {"code,time,last\n" "rb2505rb2505rb2505rb2505rb2505rb2505,1,2\n", "line 2: bad instrument code"},
      {"code,time,exchange\nrb2505,1,a|b\n", "line 2: '|'"},
      {"code,date,time\nrb2505,20241317,090000\n", "line 2: bad time"},
      {"code,date,time\nrb2505,20240230,090000\n", "line 2: bad time"},
      {"code,date,time\nrb2505,20240304,235960\n", "line 2: bad time"},
      {"code,date,time\nrb2505,00000101,000000\n", "line 2: bad time"},
      {"code,time\nrb2505,1e308\n", "line 2: bad time"},
      {"code,time\nrb2505,-1\n", "line 2: bad time"},
  };
  for (const Case& c : cases) {
    try {
      ParseTickCsv(c.text);
      // This failure does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const TickCsvError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A file that cannot be opened throws the same type as a bad line, so one catch covers both.
  EXPECT_THROW(quotepub::ReadTickCsv("/nonexistent/ticks.csv"), TickCsvError);
  // A huge line is refused, and a huge bad value is not echoed whole.
  try {
    ParseTickCsv("code,time,last\nrb2505," + std::string(100 * 1024, '9') + ",1\n");
    ADD_FAILURE() << "accepted a 100 KiB line";
  } catch (const TickCsvError& e) {
    // The whole message is compared, which also proves that none of the 102400 digits are repeated
    // in it.
    EXPECT_EQ(std::string(e.what()), "line 2: line longer than 65536 bytes");
  }
  try {
    ParseTickCsv("code,time,last\nrb2505," + std::string(1000, 'x') + ",1\n");
    ADD_FAILURE() << "accepted";
  } catch (const TickCsvError& e) {
    EXPECT_LT(std::string(e.what()).size(), 100u) << e.what();
  }
}

// The final carriage return ends the second tick's line and adds no further tick.
TEST(TickCsv, LoneCarriageReturnsEndLines) {
  const auto ticks = ParseTickCsv("code,time,last\rrb2505,1,2\rcu2505,2,3\r");
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_STREQ(ticks[1].instrumentCode, "cu2505");
  EXPECT_EQ(quotefeed::Value(ticks[1].close), 3);
}

TEST(TickCsv, FileErrorsNameTheFileAndLine) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/ticks.csv";
  ASSERT_TRUE(plat::WriteFileAtomic(path, "code,time,last\nrb2505,1,2\nrb2505,soon,2\n"));
  try {
    quotepub::ReadTickCsv(path);
    ADD_FAILURE() << "accepted";
  } catch (const TickCsvError& e) {
    EXPECT_EQ(std::string(e.what()), path + ":3: bad time \"soon\"");
  }
}
