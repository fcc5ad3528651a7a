// String, colour, date and time functions.
#include <ctime>

#include "function_fixture.h"

namespace {
using fntest::Owner;

TEST(Text, LengthsAndPositionsCountBytes) {
  Owner f;
  EXPECT_EQ(f.Len("中文"), 6);  // UTF-8: three bytes a character
  // A count of 1 cuts inside the character and returns its first byte alone.
  EXPECT_EQ(f.Left("中文", 1), "\xE4");
  struct {
    std::string got, expected;
  } cases[] = {
      {f.Left("abc", 5), "abc"},   {f.Left("abc", -1), "abc"},   {f.Left("abc", 0), ""},
      {f.Right("abcdef", 2), "ef"}, {f.Right("abc", 3), "abc"},   {f.Right("abc", 0), ""},
      {f.Right("", 2), ""},         {f.Right("abc", 4), ""},      {f.Right("abc", -1), ""},
      {f.Mid("abcdef", 2, 3), "cde"}, {f.Mid("abcdef", 4, 10), "ef"}, {f.Mid("abcdef", 1, -1), "bcdef"},
      {f.Mid("abc", 3, 1), ""},     {f.Mid("abc", 9, 1), ""},     {f.Mid("abc", -1, 2), ""},
      {f.Upper("aZ中1"), "AZ中1"},  {f.Lower("aZ中1"), "az中1"},
      {f.Trim("  a b  "), "a b"},   {f.Trim("\ta "), "\ta"},      {f.Trim("   "), ""},
  };
  // Left returns the whole text for a count that is negative or too large, where Right returns
  // nothing. Mid counts its start from 0, and a negative length runs to the end. Trim removes
  // spaces but keeps a tab, and the case functions leave the Chinese character alone.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(f.Exact("A", "a"), 0);
  EXPECT_EQ(f.Exact("中", "中"), 1);
}

TEST(Text, NumbersAndTheirTexts) {
  Owner f;
  // Leading blanks are skipped and reading stops at the first character that is no part of a
  // number; with no number at all the value is 0.
  EXPECT_EQ(f.Value(" 12.5abc"), 12.5);
  EXPECT_EQ(f.Value("abc"), 0.0);
  EXPECT_EQ(f.Text(3.14159), "3.14");
  EXPECT_EQ(f.Text(-0.5), "-0.50");
  // Rounding to two decimals leaves zero but keeps the minus sign.
  EXPECT_EQ(f.Text(-0.004), "-0.00");
  // The 301 digits are followed by the point and two decimals, 304 characters in all.
  EXPECT_EQ(f.Text(1e300).size(), 304u);  // 301 digits, never cut
  EXPECT_EQ(f.Text(fntest::kNaN), "无效值");
  EXPECT_EQ(f.Text(INFINITY), "无效值");
}

TEST(Text, Colours) {
  Owner f;
  EXPECT_EQ(f.Rgb(255, 255, 0), f.Yellow());
  // Red is the lowest byte and green the next: 255 + 255 x 256 = 65535.
  EXPECT_EQ(f.Yellow(), 65535);
  EXPECT_EQ(f.Rgb(0, 0, 255), f.Blue());
  EXPECT_EQ(f.Rgb(256, 0, 0), 0);
  // A component keeps just its low eight bits, so -1 becomes 255 and 256 becomes 0.
  EXPECT_EQ(f.Rgb(-1, 0, 0), 255);
  EXPECT_EQ(f.DarkBrown(), 4480179);
  EXPECT_EQ(f.DarkMagenta(), 1986926);
  EXPECT_EQ(f.DarkYellow(), 2327240);
  EXPECT_EQ(f.DefaultColor(), -1);
}

// Empty fields are kept, so a text with n separators gives n + 1 fields, and an empty text gives
// one empty field.
TEST(Text, SplitString) {
  struct {
    std::string in, pattern;
    std::vector<std::string> fields;
  } cases[] = {
      {"a-b", "-", {"a", "b"}},
      {"a--b", "-", {"a", "", "b"}},
      {"a-", "-", {"a", ""}},
      {"", "-", {""}},
      {"10::20", "::", {"10", "20"}},
      {"a-b", "", {"a-b"}},  // an empty pattern does not split
  };
  for (const auto& c : cases) {
    std::vector<std::string> out;
    Formula_SplitString(c.in, c.pattern, out);
    EXPECT_EQ(out, c.fields) << c.in;
  }
  // The fields are appended to what the vector holds, so a caller that reuses one must clear it
  // first.
  std::vector<std::string> kept{"x"};
  Formula_SplitString("2023-05-15", "-", kept);
  EXPECT_EQ(kept, (std::vector<std::string>{"x", "2023", "05", "15"}));
}

TEST(Dates, MakeAndSplit) {
  Owner f;
  // A year before 1900 becomes 1900, while the month and day stay.
  EXPECT_EQ(f.MakeDate(1899, 12, 31), 19001231);
  EXPECT_EQ(f.MakeDate(2023, 0, 15), 20230115);
  EXPECT_EQ(f.MakeDate(2023, 5, 32), 20230501);
  // The day is checked against 1 to 31, not against the month, so February 31 passes while day 32
  // above becomes 1.
  EXPECT_EQ(f.MakeDate(2023, 2, 31), 20230231);
  // Hour 24 becomes 0 and the minutes stay. The time is packed as the digits HHMMSS after the
  // point, here 003000.
  EXPECT_DOUBLE_EQ(f.MakeTime(24, 30, 0), 0.003);
  EXPECT_DOUBLE_EQ(f.MakeTime(9, 5, 7), 0.090507);
  EXPECT_DOUBLE_EQ(f.MakeDateTime(20230515, 0.15302), 20230515.15302);
  EXPECT_EQ(f.DateToString(20230515), "2023-05-15");
  EXPECT_EQ(f.DateToString(2023), "2023-01-01");
  TimeStruct t;
  // The digits read as hour 25, minute 61 and second 99, and each field out of range becomes 0.
  NumToTimeStruct(0.256199, t);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  NumToTimeStruct(fntest::kNaN, t);  // no digits to read: all zero
  EXPECT_EQ(t.hour, 0);
}

TEST(Dates, ArithmeticAcrossMonthAndYearEnds) {
  Owner f;
  struct {
    int date, days, expected;
  } adds[] = {
      {20230131, 1, 20230201}, {20240301, -1, 20240229}, {20230132, 0, 20230201}, {20231231, 1, 20240101},
      {20240229, 365, 20250228}, {20230301, -1, 20230228}, {20000228, 1, 20000229}, {21000228, 1, 21000301},
  };
  // The result is a real calendar date even for 0 days: January 32 becomes February 1. 2000 has a
  // February 29, 2100 has none.
  for (const auto& c : adds) EXPECT_EQ(f.DateAdd(c.date, c.days), c.expected) << c.date << "+" << c.days;
  struct {
    int a, b, expected;
  } diffs[] = {
      {20230101, 20230515, 134}, {20000101, 20010101, 366}, {20231231, 20240101, 1},
      {20240101, 20231231, -1},  {19691231, 20240101, 0},   {20240101, 0, 0},
      {20230228, 20230301, 1},   {20240228, 20240301, 2},   {20231201, 20231301, 31},  // month 13 rolls over
  };
  // The count runs from the first date to the second and is negative when they are reversed. A
  // date in 1969 or a date of 0 gives 0 instead of a count.
  for (const auto& c : diffs) EXPECT_EQ(f.DateDiff(c.a, c.b), c.expected) << c.a << ".." << c.b;
  EXPECT_EQ(f.DateDiff(20230101, 99991231), Date2DaysCount(9999, 12, 31) - Date2DaysCount(2023, 1, 1));
  // Month 13 rolls into the next year with day 0 as well, so both end dates are the same day.
  EXPECT_EQ(f.DateDiff(20230100, 20231300), f.DateDiff(20230100, 20240100));
  EXPECT_EQ(Date2DaysCount(1901, 1, 1), 1);
}

TEST(Dates, TimesOfDay) {
  Owner f;
  EXPECT_EQ(f.TimeDiff(0.093000, 0.101500), 2700);
  // The dates are ignored: from 10:00 to 9:00 is minus one hour, though the days lie months apart.
  EXPECT_EQ(f.TimeDiff(20230515.1, 20230101.09), -3600);
  EXPECT_EQ(f.WeekdayFromDateTime(20230515.1), 1);
  // Weekdays run from 1 for Monday to 7 for Sunday.
  EXPECT_EQ(f.WeekdayFromDateTime(20230101), 7);
  EXPECT_EQ(f.WeekdayFromDateTime(20240229), 4);
  EXPECT_EQ(f.YearFromDateTime(20230515.15302), 2023);
  EXPECT_EQ(f.MonthFromDateTime(20230515.15302), 5);
  EXPECT_EQ(f.HourFromDateTime(20230515.15302), 15);
  EXPECT_EQ(f.MinuteFromDateTime(20230515.15302), 30);
  // The fraction stands for six digits, 153020, whose last zero is not written.
  EXPECT_EQ(f.SecondFromDateTime(20230515.15302), 20);
  EXPECT_EQ(f.Sunday(), 0);
  EXPECT_EQ(f.Saturday(), 6);
}

TEST(Dates, Parsing) {
  Owner f;
  EXPECT_EQ(f.StringToDate("2023-05-15"), 20230515);
  // A text in another layout, or with a year before 1900, gives 19000101.
  EXPECT_EQ(f.StringToDate("2023/05/15"), 19000101);
  EXPECT_EQ(f.StringToDate("1899-12-31"), 19000101);
  // The layout fits, so month 13 and day 45 are packed as they stand.
  EXPECT_EQ(f.StringToDate("2023-13-45"), 20231345);
  EXPECT_EQ(f.StringToDate(""), 19000101);
  EXPECT_DOUBLE_EQ(f.StringToDateTime("2023-05-15 15:30:20"), 20230515.15302);
  EXPECT_DOUBLE_EQ(f.StringToDateTime("2023-05-15T15:30:20"), 19000101.0);
  EXPECT_DOUBLE_EQ(f.StringToDateTime("0000-00-00 00:00:00"), 19000101.0);
  EXPECT_DOUBLE_EQ(f.StringToTime("23:59:59"), 0.235959);
  // A refused time gives 0.0, which is also midnight, so a caller cannot tell the two apart. The
  // hour needs two digits and must be below 24, while minute 75 below passes.
  EXPECT_DOUBLE_EQ(f.StringToTime("24:00:00"), 0.0);
  EXPECT_DOUBLE_EQ(f.StringToTime("9:30:00"), 0.0);
  EXPECT_DOUBLE_EQ(f.StringToTime("10:75:00"), 0.1075);
}

// Bar times are seconds since the epoch. Building them with mktime lets the test hold in whatever
// time zone it runs.
TEST(Dates, BarTimesInLocalTime) {
  Owner f;
  struct tm local {};
  local.tm_year = 2023 - 1900;
  local.tm_mon = 4;
  local.tm_mday = 15;
  local.tm_hour = 9;
  local.tm_min = 30;
  local.tm_isdst = -1;
  const double bar = static_cast<double>(mktime(&local));
  local.tm_hour = local.tm_min = 0;
  // The first mktime call filled in this flag, so it is set back to -1 to have daylight saving
  // worked out afresh for midnight.
  local.tm_isdst = -1;
  const double midnight = static_cast<double>(mktime(&local));
  // The fraction of a second is dropped.
  EXPECT_EQ(f.DateTimeToString(bar + 0.7), "2023-05-15");
  EXPECT_EQ(f.TimeToString(bar), "09:30:00");
  EXPECT_EQ(f.DayFromDateTime(bar), midnight);
  // A bar time with no local date gives the invalid value, not a crash.
  for (double bad : {fntest::kNaN, HUGE_VAL, 1e300, -1e300}) {
    EXPECT_EQ(f.DateTimeToString(bad), "无效值");
    EXPECT_EQ(f.TimeToString(bad), "无效值");
    EXPECT_TRUE(std::isnan(f.DayFromDateTime(bad)));
  }
  const int today = f.CurrentDate();
  EXPECT_GT(today, 20200101);
  // Dividing by 100 drops the day, so the two clock readings differ only if the month changes
  // between them.
  EXPECT_EQ(static_cast<int>(f.SystemDateTime()) / 100, today / 100);  // same month, barring a midnight race
}

}  // namespace
