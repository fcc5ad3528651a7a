// Bar files of the test host.
#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <stdexcept>
#include <tuple>

#include "formula/bars.h"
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
      // The clock of a line in the hour of the line before is checked as well.
      {"2024-03-04 09:00:00,1,1,1,1,1,1\n2024-03-04 09:60:00,1,1,1,1,1,1\n", "line 2: bad time"},
      {"2024-03-04 09:00:00,1,1,1,1,1,1\n2024-03-04 09:59:60,1,1,1,1,1,1\n", "line 2: bad time"},
      {"2024-03-04 09:00:00,1,1,1,1,1,1\n2024-03-04 09:0a:00,1,1,1,1,1,1\n", "line 2: bad time"},
      {"2024-03-04 09:00:00,1,1,1,1,1,1\n2024-03-04 09:00:0/,1,1,1,1,1,1\n", "line 2: bad time"},
      {"2024-03-04 09:00:00,1,1,1,1,1,1\n2024-03-04 09:00-00,1,1,1,1,1,1\n", "line 2: bad time"},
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
      // many columns before the prices, blanks around fields, a number with an exponent
      "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,time,open,high,low,close,volume,openinterest\n"
      "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,2024-03-04 09:00:00,10,12,9,11,100,2000\n"
      "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16, 2024-03-04 09:01:00 , 11 ,1.3e1,10,12.5,50,2001\n",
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

// A day of one offset from UTC counts its times from its start; on the days
// a zone changes its offset (daylight saving, half-hour shifts) each stamp
// is converted alone: every line reads as the C library converts its text.
TEST(Bars, TimesAcrossChangesOfTheZonesOffset) {
  const std::string zone = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
  struct Case {
    const char* tz;
    int year, month, day;  // a day with a change
  } cases[] = {
      {"Asia/Shanghai", 1986, 5, 4},        {"Asia/Shanghai", 1986, 9, 14},
      {"America/New_York", 2024, 3, 10},    {"America/New_York", 2024, 11, 3},
      {"Australia/Lord_Howe", 2024, 4, 7},  {"Australia/Lord_Howe", 2024, 10, 6},
  };
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    // Clock texts every 7 minutes from noon of the day before to noon of the day after.
    struct tm noon {};
    noon.tm_year = c.year - 1900;
    noon.tm_mon = c.month - 1;
    noon.tm_mday = c.day - 1;
    noon.tm_hour = 12;
    const time_t first = timegm(&noon);
    std::string text = "time,open,high,low,close\n";
    std::vector<double> expected;
    for (time_t wall = first; wall <= first + 2 * 86400; wall += 7 * 60) {
      struct tm f {};
      gmtime_r(&wall, &f);
      // Clock texts that do not exist (skipped by a change forward) are left out.
      struct tm back = f, local {};
      back.tm_isdst = -1;
      const time_t at = mktime(&back);
      localtime_r(&at, &local);
      if (local.tm_hour != f.tm_hour || local.tm_min != f.tm_min) continue;
      char line[64];
      std::strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S,1,1,1,1\n", &f);
      text += line;
      expected.push_back(static_cast<double>(at));
    }
    std::vector<TickValue> bars;
    std::string error;
    ASSERT_TRUE(ParseBars(text, bars, error)) << c.tz << " " << error;
    std::vector<double> times;
    for (const auto& b : bars) times.push_back(b.tradeTime);
    EXPECT_EQ(times, expected) << c.tz << " " << c.year << "-" << c.month << "-" << c.day;
  }
  ::setenv("TZ", zone.c_str(), 1);
  ::tzset();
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

// A file read a piece at a time gives the bars and errors of the whole text,
// wherever the pieces end.
TEST(Bars, PiecesOfAFileReadAsTheWholeText) {
  // A bar line padded with blanks to `bytes` bytes.
  auto padded = [](size_t bytes) {
    std::string line = "2024-03-04 09:02:00,1,1,1,1";
    return line + std::string(bytes - line.size(), ' ');
  };
  const std::string texts[] = {
      "\xEF\xBB\xBF" "DateTime,Close,Symbol,Open,Low,High,Volume,OpenInterest\r\n"
      "2024-03-04T09:00:00,11,rb,10,9,12,100,2000\r\n\r\n"
      "2024-03-04T09:01:00,12.5,rb,11,10,13,50,2001",
      "\"date\",\"time\",\"open\",\"high\",\"low\",\"close\",\"vol\",\"oi\"\n"
      "\"2024-03-04\",\"09:00:00\",10,12,9,11,100,2000\n",
      "2024-03-04 09:00:00,10,12,9,11,100,2000\n2024-03-04 09:01:00,11,13,10,12.5,50,2001\n",
      "2024-03-04 09:00:00,10,12,9,11,100,2000\n2024-03-04 09:01:00,11,13,10,x,50,2001\n",
      "time,open,high,low,close\n2024-03-04 09:01:00,1,1,1,1\n\n2024-03-04 09:00:59,1,1,1,1\n",
      "time,open,high,close\n",
      "\n\n",
      "",
      // Lone CRs, CRLFs and a CR just before the end of the file.
      "time,open,high,low,close\r2024-03-04 09:00:00,1,1,1,1\r\r2024-03-04 09:01:00,1,1,1,x\r",
      "time,open,high,low,close\r\n2024-03-04 09:00:00,1,1,1,1\r\n\r2024-03-04 09:01:00,1,1,1,2\r",
      // The longest line allowed, and one byte more (also as the last line).
      "time,open,high,low,close\n2024-03-04 09:00:00,1,1,1,1\n" + padded(65536) + "\r\n",
      "time,open,high,low,close\n2024-03-04 09:00:00,1,1,1,1\n" + padded(65537) + "\r\n",
      "time,open,high,low,close\n2024-03-04 09:00:00,1,1,1,1\n" + padded(65537),
  };
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/bars.csv";
  auto values = [](const std::vector<TickValue>& bars) {
    std::vector<double> v;
    for (const auto& b : bars) v.insert(v.end(), {b.tradeTime, b.open, b.high, b.low, b.close, b.volume, b.interest});
    return v;
  };
  for (const std::string& text : texts) {
    std::vector<TickValue> whole;
    std::string wholeError;
    const bool ok = ParseBars(text, whole, wholeError);
    ASSERT_TRUE(plat::WriteFileAtomic(path, text));
    // Read in pieces of `piece` bytes, and ahead on another thread in blocks of `block` bars.
    for (const auto& [piece, block] : {std::pair{size_t{1}, size_t{0}}, {size_t{2}, size_t{0}}, {size_t{7}, size_t{1}},
                                       {size_t{64}, size_t{0}}, {size_t{64}, size_t{2}}, {size_t{1} << 20, size_t{0}},
                                       {size_t{1} << 20, size_t{4096}}}) {
      formula_host::BarFile file(piece);
      std::string error;
      ASSERT_TRUE(file.Open(path, error)) << error;
      std::vector<TickValue> bars;
      const bool read =
          block == 0 ? file.ForEachBar([&](const TickValue& b) { bars.push_back(b); }, error)
                     : file.ForEachBlockAhead([&](const TickValue* b, size_t n) { bars.insert(bars.end(), b, b + n); },
                                              error, block);
      EXPECT_EQ(read, ok) << text.substr(0, 80);
      if (ok) {
        EXPECT_EQ(values(bars), values(whole)) << text.substr(0, 80) << " in pieces of " << piece << ", blocks of " << block;
      } else {
        // "line N: message" of the text is "PATH:N: message" of the file,
        // a message of the whole text "PATH: message".
        const bool numbered = wholeError.rfind("line ", 0) == 0;
        EXPECT_EQ(error, numbered ? path + ":" + wholeError.substr(5) : path + ": " + wholeError)
            << "pieces of " << piece << ", blocks of " << block;
      }
    }
  }
  formula_host::BarFile none;
  std::string error;
  EXPECT_FALSE(none.Open(dir.path() + "/none.csv", error));
  EXPECT_EQ(error, dir.path() + "/none.csv: cannot read: " + std::strerror(ENOENT));
  EXPECT_EQ(none.ExpectedBars(), 0u);
}

// The room a reader takes for the bars of a file: the lines of a small file
// (with and without an end after the last one), and for a long file at least
// its lines and at most an eighth more.
TEST(Bars, ExpectedBarsOfAFile) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/bars.csv";
  std::string longText = "time,open,high,low,close\n";
  for (int i = 0; i < 20000; ++i) {
    // Lines shorter towards the end: the price loses digits.
    longText += "2024-03-04 09:00:00," + std::string(i < 10000 ? "3500.2" : "35") + ",1,1,1\n";
  }
  for (const auto& [text, least, most] : {std::tuple{std::string("a\nb\nc\n"), 3.0, 3.0}, {"a\nb\nc", 3.0, 3.0},
                                          {"a\rb\r\rc", 4.0, 4.0}, {"", 0.0, 0.0},
                                          {longText, 20001.0, 20001 * 1.125 + 64}}) {
    ASSERT_TRUE(plat::WriteFileAtomic(path, text));
    formula_host::BarFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error));
    const auto expected = static_cast<double>(file.ExpectedBars());
    EXPECT_GE(expected, least) << text.substr(0, 40);
    EXPECT_LE(expected, most) << text.substr(0, 40);
  }
}

// A reader that reads ahead stops when its caller throws, and the caller's
// exception comes through; so does a refusal after many blocks.
TEST(Bars, ReadingAheadStopsWithItsCaller) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/bars.csv";
  std::string text = "time,open,high,low,close\n";
  for (int i = 0; i < 3000; ++i) text += "2024-03-04 09:00:00,1,1,1," + std::to_string(i) + "\n";
  ASSERT_TRUE(plat::WriteFileAtomic(path, text + "2024-03-04 09:00:00,1,1,1,x\n"));
  formula_host::BarFile file(256);
  std::string error;
  ASSERT_TRUE(file.Open(path, error));
  size_t seen = 0;
  EXPECT_THROW(file.ForEachBlockAhead([&](const TickValue*, size_t n) {
                 seen += n;
                 if (seen >= 50) throw std::runtime_error("enough");
               }, error, 10),
               std::runtime_error);
  EXPECT_EQ(seen, 50u);

  ASSERT_TRUE(file.Open(path, error));
  std::vector<double> closes, marks;
  size_t lastRead = 0;
  EXPECT_FALSE(file.ForEachBlockAhead([&](const TickValue* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      closes.push_back(b[i].close);
      marks.push_back(b[i].volume);
    }
  }, error, 7, [&](TickValue* b, size_t n, size_t read) {
    // The reading thread's hook sees each block first and may finish its bars.
    for (size_t i = 0; i < n; ++i) b[i].volume = static_cast<double>(read - n + i);
    lastRead = read;
  }));
  EXPECT_EQ(error, path + ":3002: bad number \"x\"");
  ASSERT_EQ(closes.size(), 3000u);
  for (size_t i = 0; i < closes.size(); ++i) ASSERT_EQ(closes[i], static_cast<double>(i));
  EXPECT_EQ(marks, closes);
  EXPECT_EQ(lastRead, 3000u);
}

// Prices read exactly as the C++ library reads them, short decimals included.
TEST(Bars, NumbersReadAsFromChars) {
  std::mt19937_64 rng(5);
  std::vector<std::string> numbers = {"0", "-0", "3500", "3500.2", "0.30000000000000004", "123456789012345",
                                      "1234567890123456", "99999999999999.9", "-12.5", "1e3", "007.50", "1.",
                                      ".5"};
  for (int i = 0; i < 5000; ++i) {
    std::string n = std::to_string(rng() % 1000000000000000ULL);
    const size_t point = rng() % (n.size() + 1);
    if (point < n.size()) n.insert(point, ".");
    if (rng() % 3 == 0) n.insert(0, "-");
    numbers.push_back(n);
  }
  std::string text = "time,open,high,low,close\n";
  std::vector<double> expected;
  for (const std::string& n : numbers) {
    double v = 0;
    const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
    if (r.ec != std::errc() || r.ptr != n.data() + n.size()) continue;  // not a number either way
    text += "2024-03-04 09:00:00,1,1,1," + n + "\n";
    expected.push_back(v);
  }
  std::vector<TickValue> bars;
  std::string error;
  ASSERT_TRUE(ParseBars(text, bars, error)) << error;
  ASSERT_EQ(bars.size(), expected.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(std::memcmp(&bars[i].close, &expected[i], sizeof(double)), 0)
        << "line " << i + 2 << ": " << bars[i].close << " " << expected[i];
  }
}

// The fast local-time text is the C library's, in zones with daylight saving,
// half-hour shifts and leap seconds, and for times without a local text.
TEST(Bars, LocalTimeTextIsTheCLibrarysText) {
  const std::string zone = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
  std::vector<double> times = {0, 59, 3599, 3600, 86399, 951782400, 4102444799, 253402214399.9, -1, -86400.5,
                               253402300800.0, 1e20, std::nan(""), INFINITY};
  std::mt19937_64 rng(11);
  for (double t = 1704067200; t < 1735689600; t += 977) times.push_back(t);  // 2024, across every shift
  for (int i = 0; i < 20000; ++i) times.push_back(static_cast<double>(rng() % 253402214400ULL) + 0.25 * (rng() % 4));
  for (const char* tz : {"Asia/Shanghai", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata", "right/UTC"}) {
    ::setenv("TZ", tz, 1);
    ::tzset();
    formula_host::LocalTimeText text;
    size_t wrong = 0;
    for (const double t : times) {
      // The C library's text of the times it has one for; nothing for the others.
      const std::string expected = std::isfinite(t) && std::fabs(t) < 1e17 ? formula_host::FormatLocalTime(t) : "";
      if (text.Format(t) != expected && ++wrong <= 3) ADD_FAILURE() << tz << " " << t << ": " << text.Format(t);
    }
    EXPECT_EQ(wrong, 0u) << tz;
  }
  ::setenv("TZ", zone.c_str(), 1);
  ::tzset();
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
