/*
 * Checks how contract periods, holidays and one-year contracts are read from JSON files in an
 * installation folder. A test writes a file, calls the CFI reader and compares the list or table
 * that comes back, and some then rewrite the file and read again. Period lists are cached and the
 * holiday and one-year tables outlive a call, so the order of writes and reads inside a test is
 * part of what it proves. Near the end the simdjson readers are called directly, to pin which
 * texts they take and which they decline.
 */
#include <filesystem>

#include "../src/contracts/state.h"
#include "../src/json_fast.h"
#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;
namespace fs = std::filesystem;

// The entry "other" with contract x1 comes first on purpose: a reader that took the first entry
// instead of matching the prefix would return x1. The names go into the text unescaped, so they
// must hold no quotes or backslashes.
std::string PeriodFile(const std::string& prefix, const std::string& hy, long start, long end) {
  return R"({"alldata":[{"prefix":"other","data":[{"hy":"x1","starttime":1,"endtime":2}]},{"prefix":")" +
         prefix + R"(","data":[{"hy":")" + hy + R"(","starttime":)" + std::to_string(start) +
         R"(,"endtime":)" + std::to_string(end) + "}]}]}";
}

TEST_F(MdTest, PeriodFilesByProductAndAlias) {
  const long a = Time_MakeLocal(2024, 5, 16), b = Time_MakeLocal(2025, 5, 15);
  // Both files carry the same dates but different contracts, so the hy that comes back tells which
  // file answered: rb.json for the product, allzl.json for the alias.
  install.write("update/code/rb.json", PeriodFile("rb", "rb2505", a, b));
  install.write("update/code/allzl.json", PeriodFile("rbZL", "rb2501", a, b));
  std::vector<ContractPeriod> periods;
  ASSERT_TRUE(CFI::GetInstrumentTradeFile("rb", periods));
  ASSERT_EQ(periods.size(), 1u);
  // The whole record is compared: the dates are the local days of the two times, and the times
  // themselves are kept as 32-bit numbers.
  EXPECT_EQ(periods[0], (ContractPeriod{"rb2505", "20240516", "20250515", static_cast<int32_t>(a),
                                        static_cast<int32_t>(b)}));
  periods.clear();
  ASSERT_TRUE(CFI::GetInstrumentTradeFile("rbZL", periods));
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0].hy, "rb2501");

  // An unlisted name: an empty list, cached.
  install.write("update/code/cu.json", PeriodFile("CU", "cu2505", a, b));
  // The file lists "CU" and the question is "cu": prefixes match by exact case. The call still
  // succeeds, because the file was there and readable.
  periods.clear();
  EXPECT_TRUE(CFI::GetInstrumentTradeFile("cu", periods));
  EXPECT_TRUE(periods.empty());
  // This version would match, so a list that is still empty shows that an empty answer is cached
  // like a full one.
  install.write("update/code/cu.json", PeriodFile("cu", "cu2505", a, b));
  EXPECT_TRUE(CFI::GetInstrumentTradeFile("cu", periods));
  EXPECT_TRUE(periods.empty()) << "answered from the cache";
}

TEST_F(MdTest, MissingOrBrokenPeriodFileFailsAfterBoundedTries) {
  std::vector<ContractPeriod> periods;
  EXPECT_FALSE(CFI::GetInstrumentTradeFile("rb", periods));
  // The message that gives up on the file is logged once for the call, not once per try.
  EXPECT_EQ(Count(Log(), "合约时间文件重新下载依然不存在 strFileName=update/code/rb.json"), 1);
  install.write("update/code/m.json", "{broken");
  EXPECT_FALSE(CFI::GetInstrumentTradeFile("m", periods));
  EXPECT_EQ(install.read("update/code/m.json"), "{broken") << "nothing is deleted";
  // A name with path parts is refused with the same false as a missing file.
  EXPECT_FALSE(CFI::GetInstrumentTradeFile("../x", periods));
}

TEST_F(MdTest, StaleMainPeriodsStayInUseWhenTheRefreshFails) {
  const long a = Time_MakeLocal(2024, 5, 16), b = Time_MakeLocal(2025, 5, 15);
  install.write("update/code/allzl.json", PeriodFile("rbZL", "rb2505", a, b));
  // The file is made three days old, and the clock is then set to 2030, long after the period's
  // end in May 2025, so the main contract list counts as outdated.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(72);
  fs::last_write_time(install / "update/code/allzl.json", old);
  SetToday(2030, 1, 1);
  std::vector<ContractPeriod> periods;
  ASSERT_TRUE(CFI::GetInstrumentTradeFile("rbZL", periods));
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0].hy, "rb2505");
  // Three failed downloads are logged, yet the call above returned true with the old rb2505: a
  // failed refresh costs tries, not the data.
  EXPECT_EQ(Count(Log(), "<HttpDownloadFile>:下载文件失败"), 3) << "a refresh was tried";
}

TEST_F(MdTest, HolidayAndOneYearTables) {
  const long sat = Time_MakeLocal(2024, 6, 1), sun = Time_MakeLocal(2024, 6, 2);
  install.write("update/holiday.json", R"({"data":[{"wday":"星期六","utime":)" + std::to_string(sat) +
                                           R"(},{"wday":"x","utime":)" + std::to_string(sun) +
                                           R"(},{"wday":"星期日","utime":)" + std::to_string(sun) + "}]}");
  // rb2505 is listed twice, first with the times 1 and 2; the dates checked below come from the
  // second entry, so the later one wins here too.
  install.write("update/OneYearGoods.json",
                R"({"alldata":[{"hy":"rb2505","starttime":1,"endtime":2},{"hy":"rb2505","starttime":)" +
                    std::to_string(sat) + R"(,"endtime":)" + std::to_string(sun) + "}]}");
  EXPECT_TRUE(CFI::HolidayInit(CFI::HolidayRange()));
  EXPECT_TRUE(CFI::OneYearGoodsInit());
  EXPECT_TRUE(CFI::IsHoliday(static_cast<int32_t>(sat)));
  EXPECT_FALSE(CFI::IsHoliday(static_cast<int32_t>(Time_MakeLocal(2024, 6, 3))));
  EXPECT_EQ(CFI::GetHolidayMap().at(static_cast<int32_t>(sun)), "星期日") << "a repeated day keeps the last";
  ContractPeriod p;
  ASSERT_TRUE(CFI::GetOneYearGoods("rb2505", p));
  EXPECT_EQ(p.startDate, "20240601");
  EXPECT_EQ(p.endDate, "20240602");
  // The range ends on 1 January two years after the current year: 2026 gives 2028.
  SetToday(2026, 7, 1);
  EXPECT_EQ(CFI::HolidayRange(), "20120101-20280101");
}

// Deep nesting and numbers no time can hold: an error for the file or the
// entry, never an end of the program; tables read before stay as they were.
TEST_F(MdTest, HostileTableFilesKeepWhatWasRead) {
  const long sat = Time_MakeLocal(2024, 6, 1), sun = Time_MakeLocal(2024, 6, 2);
  // 2147483648 is one more than a signed 32-bit number holds, so it and 1e300 can be no key of the
  // table; only their entries are dropped and the Saturday stays.
  install.write("update/holiday.json", R"({"data":[{"wday":"星期六","utime":)" + std::to_string(sat) +
                                           R"(},{"wday":"far","utime":1e300},{"wday":"big","utime":2147483648}]})");
  install.write("update/OneYearGoods.json",
                R"({"alldata":[{"hy":"rb2505","starttime":1,"endtime":2},{"hy":"cu2505","starttime":1e308,"endtime":2}]})");
  EXPECT_TRUE(CFI::HolidayInit(CFI::HolidayRange()));
  EXPECT_TRUE(CFI::OneYearGoodsInit());
  EXPECT_EQ(CFI::GetHolidayMap(), (std::map<int32_t, std::string>{{static_cast<int32_t>(sat), "星期六"}}));
  ContractPeriod p;
  EXPECT_TRUE(CFI::GetOneYearGoods("rb2505", p));
  EXPECT_FALSE(CFI::GetOneYearGoods("cu2505", p)) << "a start no time can hold leaves the entry out";

  // The brackets balance, so depth is the text's only trouble: 5000 lists inside one another.
  const std::string nested = "{\"data\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
  install.write("update/holiday.json", nested);
  install.write("update/OneYearGoods.json", nested);
  // Both calls return true although nothing could be read; the result to look at is the table,
  // which still holds the one day from before.
  EXPECT_TRUE(CFI::HolidayInit(CFI::HolidayRange()));
  EXPECT_TRUE(CFI::OneYearGoodsInit());
  EXPECT_EQ(CFI::GetHolidayMap().size(), 1u);
  EXPECT_TRUE(CFI::GetOneYearGoods("rb2505", p));
  EXPECT_TRUE(CFI::IsHoliday(static_cast<int32_t>(sat)));
  EXPECT_FALSE(CFI::IsHoliday(static_cast<int32_t>(sun)));

  // A period file is stricter than the tables: text that cannot be read makes the call fail.
  install.write("update/code/rb.json", nested);
  std::vector<ContractPeriod> periods;
  EXPECT_FALSE(CFI::GetInstrumentTradeFile("rb", periods));
  // A start out of range costs just its own entry: cu2510 is left out, cu2505 is returned and the
  // call succeeds.
  install.write("update/code/cu.json", R"({"alldata":[{"prefix":"cu","data":[{"hy":"cu2505","starttime":1,"endtime":2},)"
                                       R"({"hy":"cu2510","starttime":-1e300,"endtime":2}]}]})");
  ASSERT_TRUE(CFI::GetInstrumentTradeFile("cu", periods));
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0].hy, "cu2505");
}

TEST_F(MdTest, BrokenHolidayFileLeavesTheTableEmpty) {
  install.write("update/holiday.json", "[1,2");
  // True does not mean that days were read; a caller who needs them has to look at the map.
  EXPECT_TRUE(CFI::HolidayInit("20120101-20200101"));
  EXPECT_TRUE(CFI::GetHolidayMap().empty());
}

}  // namespace

namespace {

using Days = std::map<int32_t, std::string>;

// The long lists of the start are read with simdjson where the text is plain
// JSON of their shape, and by the general reader otherwise: either way the
// table holds what the general reader's rules make of the text.
TEST_F(MdTest, TheHolidayTableReadsTheSameByEitherReader) {
  struct Case {
    const char* what;
    std::string text;
    bool fast;  // simdjson takes it
    Days days;
  };
  // In the second case all three items land on key 0: a time given as text, a missing time and a
  // null time each count as 0, and the last item's word "c" is what remains.
  const Case cases[] = {
      {"plain", R"({"data":[{"utime":86400,"wday":"星期六"},{"utime":172800,"wday":"星期日"}]})", true,
       {{86400, "星期六"}, {172800, "星期日"}}},
      {"no whole number is the time 0, no text the word \"\"",
       R"({"data":[{"utime":"86400","wday":"a"},{"wday":7},{"utime":null,"wday":"c"}]})", true, {{0, "c"}}},
      {"the last of a repeated member or day", R"({"data":[{"utime":1,"utime":2,"wday":"x"},{"utime":2,"wday":"y"}],"data2":0})",
       true, {{2, "y"}}},
      {"the last data list", R"({"data":[{"utime":1,"wday":"x"}],"data":[{"utime":3,"wday":"z"}]})", true, {{3, "z"}}},
      {"items that are no object", R"({"data":[1,"a",[],{"utime":5,"wday":"w"}]})", true, {{5, "w"}}},
      {"no list", R"({"data":{"utime":5}})", true, {}},
      {"comments", "{\"data\":[{\"utime\":9,\"wday\":\"c\"} // one day\n]}", false, {{9, "c"}}},
      {"a fraction", R"({"data":[{"utime":9.0,"wday":"f"}]})", false, {{9, "f"}}},
      {"a truth value", R"({"data":[{"utime":true,"wday":"t"},{"utime":4,"wday":"u"}]})", false, {{0, "t"}, {4, "u"}}},
      {"a fraction cut to its whole part, a word that is null", R"({"data":[{"utime":1.9,"wday":null}]})", false,
       {{1, ""}}},
      {"a time beyond 32 bits is no day", R"({"data":[{"utime":-2147483649},{"utime":2147483647,"wday":"end"}]})",
       false, {{2147483647, "end"}}},
      {"a trailing comma", "{\"data\":[{\"utime\":3, \"wday\":\"c\"},]}", false, {{3, "c"}}},
  };
  for (const Case& c : cases) {
    const auto fast = md_detail::FastHolidays(c.text);
    // Declining is part of the contract: where fast is false the quick reader must return nothing,
    // not a table that differs from the general reader's.
    EXPECT_EQ(fast.has_value(), c.fast) << c.what;
    if (fast) {
      EXPECT_EQ(*fast, c.days) << c.what;
    }
    install.write("update/holiday.json", c.text);
    // The table outlives a call that reads no list, so without this the day 5 of one case would
    // still be there in the next, "no list", which expects an empty table.
    md_detail::State().holidayMap.clear();
    EXPECT_TRUE(CFI::HolidayInit(CFI::HolidayRange()));
    EXPECT_EQ(CFI::GetHolidayMap(), c.days) << c.what;
  }
}

TEST(TradeDateIndexLists, SimdjsonTakesListsOfTextsOnly) {
  // The lists have different lengths, and rb2505 comes twice: they are returned as they stand,
  // neither paired up nor rid of repeats.
  const auto lists = md_detail::FastIndexLists(R"({"dataTime":["20250303","20250304"],"dataCode":["rb2505","rb2505","x"]})");
  ASSERT_TRUE(lists);
  EXPECT_EQ(lists->dates, (std::vector<std::string>{"20250303", "20250304"}));
  EXPECT_EQ(lists->codes, (std::vector<std::string>{"rb2505", "rb2505", "x"}));
  // Each text breaks one condition: a number among the texts, a missing list, an object in place
  // of a list, a top level that is no object, and a comment after the end.
  for (const char* other : {R"({"dataTime":["20250303",1],"dataCode":["rb2505","rb2505"]})", R"({"dataCode":["rb2505"]})",
                            R"({"dataTime":[],"dataCode":{}})", "[]", "{\"dataTime\":[],\"dataCode\":[]} // done"})
    EXPECT_FALSE(md_detail::FastIndexLists(other)) << other;
}

}  // namespace
