/*
 * Checks the conversions between contract codes, display names and cycle lengths. Several results
 * depend on two pieces of shared state, the market type and today's date, which the tests set just
 * before the calls that need them. Contract codes are split into prefixes, given a decade digit or
 * turned into month forms and back, while cycles are converted between seconds and a count with a
 * unit letter. The tables include inputs that must come back unchanged.
 */
#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

TEST_F(MdTest, PrefixAndRealCodeRules) {
  struct Case { const char* code; const char* prefix; bool original; };
  // The endings ZL and 0000 mark codes that are not single contracts, and ZL is cut off to get the
  // prefix; CL is not treated that way, so rbCL is its own prefix. IF0000 still counts as
  // original.
  for (const Case& c : {Case{"rb2505", "rb", true}, Case{"rbZL", "rb", false}, Case{"IF0000", "IF", true},
                        Case{"ZL", "", false}, Case{"rb", "rb", true}, Case{"rbCL", "rbCL", true},
                        Case{"AP505", "AP", true}}) {
    EXPECT_EQ(CFI::GetCodePrefix(c.code), c.prefix) << c.code;
    EXPECT_EQ(CFI::IsOriginalCode(c.code), c.original) << c.code;
  }
  EXPECT_FALSE(CFI::IsOriginalCode(""));
  // The market type changes how a prefix is cut: type 1 drops a month letter and year digit, so
  // the bare ES leaves nothing, and type 4 cuts at the dash.
  File_SetSystemType(1);
  EXPECT_EQ(CFI::GetCodePrefix("ESZ4"), "ES");
  EXPECT_EQ(CFI::GetCodePrefix("ES"), "");
  File_SetSystemType(4);
  EXPECT_EQ(CFI::GetCodePrefix("HSI-2406"), "HSI");
  EXPECT_EQ(CFI::GetPreOpenFactor(), 0);
  File_SetSystemType(0);
  EXPECT_EQ(CFI::GetPreOpenFactor(), 1);
}

TEST_F(MdTest, CzceDecadeDigitAcrossADecade) {
  struct Case { int year; const char* exchange; const char* code; const char* name; };
  // CZCE codes carry one year digit, so the decade is worked out from today's year. In 2029, 912
  // means 2029 and appends 2, but 001 means 2030 and appends 3. Other exchanges, and codes without
  // three digits after the prefix, keep the plain name.
  for (const Case& c : {Case{2024, "CZCE", "AP505", "苹果2"}, Case{2024, "CZCE", "AP501", "苹果2"},
                        Case{2029, "CZCE", "AP912", "苹果2"}, Case{2029, "CZCE", "AP001", "苹果3"},
                        Case{2030, "CZCE", "AP001", "苹果3"}, Case{2024, "SHFE", "AP505", "苹果"},
                        Case{2024, "CZCE", "AP0000", "苹果"}, Case{2024, "CZCE", "APZL", "苹果"},
                        Case{2024, "CZCE", "AP5", "苹果"}}) {
    SetToday(c.year, 3, 1);
    EXPECT_EQ(CFI::Change_CZCE_Code("苹果", c.exchange, c.code), c.name) << c.year << " " << c.code;
  }
  EXPECT_EQ(Count(Log(), "<Change_CZCE_Code>:苹果等合约计算时间 2024"), 1) << "the year is logged once";
}

TEST_F(MdTest, DisplayTexts) {
  SetToday(2024, 3, 1);
  EXPECT_EQ(CFI::MakeContractDisplayName("APZL", "AP", "苹果"), "苹果主连");
  // The decade digit at the end of the name joins the code's three digits: 苹果2 and 505 give
  // 苹果2505. For ZL and 0000 that digit is dropped before the suffix is added.
  EXPECT_EQ(CFI::MakeContractDisplayName("AP505", "AP", "苹果2"), "苹果2505");
  EXPECT_EQ(CFI::MakeContractDisplayName("rb0000", "rb", "螺纹钢1"), "螺纹钢指数");
  EXPECT_EQ(CFI::MakeValidContractDisplay("rb0000", "rb", "螺纹钢"), "螺纹钢指数    rb0000");
  // Four Chinese characters and "0000" are 12 GBK bytes: kept as they are.
  EXPECT_EQ(CFI::MakeValidContractDisplay("ab0000", "ab", "上证五十"), "上证五十0000    ab0000");
  EXPECT_EQ(CFI::MakeValidContractDisplay("rb2505", "rb", "螺纹钢"), "螺纹钢2505    rb2505");
  StrListMap map;
  CFI::StrListMap_SetDisplayEntry("APZL", "AP", "苹果1", map, "连续合约");
  // The list key is the caller's choice and is not derived from the code: AP505 is filed under ZL
  // here.
  CFI::StrListMap_SetDisplayEntry("AP505", "AP", "苹果2", map, "ZL");
  CFI::StrListMap_SetOne(map, "minchange", "1");
  EXPECT_EQ(map["连续合约"], std::vector<std::string>{"苹果主连    APZL"});
  EXPECT_EQ(map["ZL"], std::vector<std::string>{"苹果2505    AP505"});
  EXPECT_EQ(map["minchange"], std::vector<std::string>{"1"});
}

TEST_F(MdTest, ForeignMonthLetterForms) {
  SetToday(2024, 3, 1);
  std::string code = "ESZ4";
  CFI::ForeignCodeToDisplay(code);
  EXPECT_EQ(code, "ESZ4") << "market type 0 leaves foreign codes alone";
  File_SetSystemType(1);
  CFI::ForeignCodeToDisplay(code);
  // Z is December, and the digit 4 becomes 2024 with today in 2024. The display form joins with a
  // space and the key form with an underscore; ForeignKeyToCode takes both back to the short code.
  EXPECT_EQ(code, "ES 2024-12");
  CFI::ForeignKeyToCode(code);
  EXPECT_EQ(code, "ESZ4");
  code = "ESH5";
  CFI::ForeignCodeToKey(code);
  EXPECT_EQ(code, "ES_2025-03");
  CFI::ForeignKeyToCode(code);
  EXPECT_EQ(code, "ESH5");
  // A is not a futures month letter, and the other two codes lack a month or a year digit.
  for (const char* unchanged : {"ESA4", "ES", "ESZ"}) {
    code = unchanged;
    CFI::ForeignCodeToDisplay(code);
    EXPECT_EQ(code, unchanged);
  }
  for (const char* unchanged : {"ES_2024-13", "ES_2024-1A", "E-1"}) {
    code = unchanged;
    CFI::ForeignKeyToCode(code);
    EXPECT_EQ(code, unchanged);
  }
}

TEST(CycleUnits, ValueUnitToSeconds) {
  struct Case { int n; char unit; int seconds; };
  // For weeks, months and years the count has no effect: 2 weeks give 432000, which is five days,
  // and 3 months give 2592000, which is 30 days. Seconds accept 15 but answer 7 with -1, while the
  // units t and x give 0.
  for (const Case& c : {Case{5, 'f', 300}, Case{2, 'h', 7200}, Case{7, 'd', 259200}, Case{2, 'w', 432000},
                        Case{3, 'm', 2592000}, Case{1, 'q', 7776000}, Case{4, 'y', 25920000},
                        Case{15, 's', 15}, Case{7, 's', -1}, Case{1, 't', 0}, Case{1, 'x', 0}})
    EXPECT_EQ(Cycle_ValueUnitToSeconds(c.n, c.unit), c.seconds) << c.n << c.unit;
}

TEST(CycleUnits, SecondsToValueUnitAndText) {
  struct Case { int seconds; int count; char unit; const char* text; };
  // Exact values win over division: 432000 is one week, not five days, while 604800 is seven days.
  // 5400 stays 90 minutes because it is no whole number of hours, and 90 seconds round down to one
  // minute.
  for (const Case& c : {Case{300, 5, 'f', "5分钟"}, Case{5400, 90, 'f', "90分钟"}, Case{7200, 2, 'h', "2小时"},
                        Case{3600, 1, 'h', "1小时"}, Case{86400, 1, 'd', "1天"}, Case{604800, 7, 'd', "7天"},
                        Case{432000, 1, 'w', "1周"}, Case{2592000, 1, 'm', "1月"}, Case{7776000, 1, 'q', "1"},
                        Case{25920000, 1, 'y', "1"}, Case{30, 30, 's', "30秒"}, Case{0, 1, 't', "1T"},
                        Case{90, 1, 'f', "1分钟"}}) {
    // Odd start values show whether the function wrote its outputs; for unknown lengths it must
    // leave both as they were, so callers have to initialise them.
    int count = -7;
    char unit = '?';
    Cycle_SecondsToValueUnit(c.seconds, count, unit);
    EXPECT_EQ(count, c.count) << c.seconds;
    EXPECT_EQ(unit, c.unit) << c.seconds;
    EXPECT_EQ(Cycle_SecondsToText(c.seconds), c.text) << c.seconds;
  }
  for (int unknown : {3, -60, 3000000}) {
    int count = -7;
    char unit = '?';
    Cycle_SecondsToValueUnit(unknown, count, unit);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(unit, '?');
  }
  // Not a round trip: ten days come back as three.
  int count = 0;
  char unit = 0;
  Cycle_SecondsToValueUnit(864000, count, unit);
  EXPECT_EQ(Cycle_ValueUnitToSeconds(count, unit), 259200);
}

}  // namespace
