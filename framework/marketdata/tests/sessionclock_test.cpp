#include "marketdata/sessionclock.h"

#include "foundation/text.h"
#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

struct ClockCase {
  int month, day, hh, mm, ss;
  bool open;
};

class SessionClockTest : public MdTest {
 protected:
  static bool OpenAt(const ClockCase& c) {
    const std::time_t t = Time_MakeLocal(2025, c.month, c.day, c.hh, c.mm, c.ss);
    Md_SetClock([t] { return t; });
    return Time_IsTradeTime();
  }
  void Check(const std::vector<ClockCase>& cases) {
    for (const auto& c : cases)
      EXPECT_EQ(OpenAt(c), c.open) << Str_Format("2025-%02d-%02d %02d:%02d:%02d", c.month, c.day, c.hh, c.mm, c.ss);
  }
};

// The week of 2025-03-03 (a Monday); no holiday table.
TEST_F(SessionClockTest, SessionsByWeekdayAndClock) {
  Check({
      // Wednesday: the night before, the day sessions and the evening.
      {3, 5, 0, 0, 0, true},    {3, 5, 2, 30, 59, true},  {3, 5, 2, 31, 0, false},  {3, 5, 8, 59, 59, false},
      {3, 5, 9, 0, 0, true},    {3, 5, 11, 30, 59, true}, {3, 5, 11, 31, 0, false}, {3, 5, 13, 0, 0, false},
      {3, 5, 13, 0, 1, true},   {3, 5, 15, 15, 59, true}, {3, 5, 15, 16, 0, false}, {3, 5, 20, 59, 59, false},
      {3, 5, 21, 0, 0, true},   {3, 5, 23, 59, 58, true}, {3, 5, 23, 59, 59, false},
      // Saturday keeps Friday's night session up to 02:30:00 only.
      {3, 8, 2, 30, 0, true},   {3, 8, 2, 30, 1, false},  {3, 8, 10, 0, 0, false},  {3, 8, 21, 30, 0, false},
      // Sunday is closed; Monday has no session before its day session.
      {3, 9, 10, 0, 0, false},  {3, 9, 21, 30, 0, false}, {3, 10, 0, 0, 0, false},  {3, 10, 1, 0, 0, false},
      {3, 10, 2, 31, 0, false}, {3, 10, 9, 0, 0, true},   {3, 10, 21, 0, 0, true},
  });
}

TEST_F(SessionClockTest, HolidaysCloseTheirSessionsOnceTheTableIsLoaded) {
  // Weekends, Wednesday 03-12 and Friday 03-14 are holidays.
  std::string days;
  for (int d : {8, 9, 12, 14, 15, 16})
    days += std::string(days.empty() ? "" : ",") + R"({"wday":"x","utime":)" +
            std::to_string(Time_MakeLocal(2025, 3, d)) + "}";
  install.write("update/holiday.json", R"({"data":[)" + days + "]}");
  ASSERT_TRUE(CFI::HolidayInit(CFI::HolidayRange()));
  Check({
      {3, 8, 1, 0, 0, true},     // after Friday 03-07, a trading day
      {3, 11, 21, 30, 0, true},  // the evening before the holiday
      {3, 12, 1, 0, 0, true},    // ... up to its early morning
      {3, 12, 10, 0, 0, false},  {3, 12, 14, 0, 0, false}, {3, 12, 21, 30, 0, false},
      {3, 13, 1, 0, 0, false},   // no night session on the holiday's evening
      {3, 13, 10, 0, 0, true},   {3, 13, 21, 30, 0, true},
      {3, 14, 1, 0, 0, true},    {3, 14, 10, 0, 0, false},
      {3, 15, 1, 0, 0, false},   // Saturday after a Friday holiday
      {3, 17, 9, 30, 0, true},
  });
}

TEST(SessionHelpers, TimeTextsAndDoubleComparison) {
  EXPECT_EQ(Time_HmsText(Time_MakeLocal(2025, 3, 5, 9, 5, 7)), "090507");
  const std::time_t t = Time_MakeLocal(2025, 3, 5, 23, 0, 1);
  Md_SetClock([t] { return t; });
  EXPECT_EQ(Time_NowHmsText(), "230001");
  Md_SetClock({});

  struct Case {
    int type;
    double a, b;
    bool expected;
  };
  const Case cases[] = {
      {COMPARE_EQUAL, 1.0, 1.0 + 5e-9, true},     {COMPARE_EQUAL, 1.0, 1.0 + 2e-8, false},
      {COMPARE_GREATER, 1.0 + 5e-9, 1.0, false},  {COMPARE_GREATER, 1.0 + 2e-8, 1.0, true},
      {COMPARE_LESS, 1.0 - 5e-9, 1.0, false},     {COMPARE_LESS, 1.0 - 2e-8, 1.0, true},
      {COMPARE_GREATER_EQUAL, 1.0, 1.0, true},    {COMPARE_GREATER_EQUAL, 1.0 - 2e-8, 1.0, false},
      {COMPARE_LESS_EQUAL, 1.0, 1.0 + 5e-9, true}, {COMPARE_LESS_EQUAL, 1.0 + 2e-8, 1.0, false},
      {COMPARE_NOT_EQUAL, 1.0, 1.0 + 5e-9, false}, {COMPARE_NOT_EQUAL, 1.0, 1.0 + 2e-8, true},
      {6, 2.0, 1.0, false},                        {-1, 1.0, 1.0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Double_Compare(static_cast<COMPARE_TYPE>(c.type), c.a, c.b), c.expected)
        << c.type << " " << c.a << " " << c.b;
}

TEST(SessionHelpers, TextHelpers) {
  EXPECT_EQ(Data_ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  const std::string input = "a";
  EXPECT_EQ(Data_ReplaceAll(input, "a", "b"), "b");
  EXPECT_EQ(input, "a");

  std::string out = "keep";
  EXPECT_EQ(Data_UrlEncode("", out), 0);
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(Data_UrlEncode("a b", out), 3);
  EXPECT_EQ(out, "a+b");
  EXPECT_EQ(Data_UrlEncode("中", out), 3);
  EXPECT_EQ(out, "%E4%B8%AD");
  std::string same = "\xD6\xD0";  // 中 in GBK, encoded in place
  EXPECT_EQ(Data_UrlEncode(same, same), 3);
  EXPECT_EQ(same, "%E4%B8%AD");

  EXPECT_EQ(Data_Utf8ToGbk("中\xC2\xA0x"), "\xD6\xD0 x");
  const std::string dir = Data_GetInstallDir();
  EXPECT_EQ(Data_GetInstallDir(), dir);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
}

}  // namespace

// The sessions follow the server's clock once its offset is known: a computer
// on a Sunday whose server says Monday 10:00 is in the morning session.
TEST_F(SessionClockTest, TheSessionsFollowTheServersClock) {
  const std::time_t serverMonday = Time_MakeLocal(2025, 3, 3, 10, 0, 0);
  const std::time_t computer = std::time(nullptr);
  Md_FollowServerTime(serverMonday - computer);
  EXPECT_LE(std::llabs(static_cast<long long>(Md_Now() - serverMonday)), 2);
  EXPECT_TRUE(Time_IsTradeTime());
  Md_FollowServerTime(Time_MakeLocal(2025, 3, 2, 10, 0, 0) - std::time(nullptr));  // a Sunday
  EXPECT_FALSE(Time_IsTradeTime());
  Md_SetClock({});
  EXPECT_LE(std::llabs(static_cast<long long>(Md_Now() - std::time(nullptr))), 1);
}
