/*
 * Replaces the global allocation operators with counting ones, then tests how bar files are
 * combined, merged and appended. The fixture installs trading rules and a fixed clock; the tests
 * write base files below the install directory, let the library derive longer bars from them, and
 * compare the result with bars worked out here, either by KLine from ticks or by pairing records.
 * Another test covers the parsing of delimited quote and tick texts. The rules, the clock, the two
 * record tables and the allocation counter belong to the whole process, so the order of setup,
 * conversion and checks matters.
 */
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "marketdata/dataserver.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "md_fixture.h"

// Every allocation of this test program goes through here, so that a test
// can count the large ones (1 MiB or more) made while it watches.
namespace {
// Set only around the call being measured: the input vectors of that test are larger than 1 MiB
// themselves and would be counted too.
std::atomic<bool> g_watchingAllocations{false};
std::atomic<int> g_largeAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  // A record takes 120 bytes (two make a file of 240 bytes further down), so a buffer of 8,739
  // records is the smallest that counts: 8,739 * 120 = 1,048,680 against a limit of 1,048,576.
  if (size >= (1u << 20) && g_watchingAllocations.load(std::memory_order_relaxed)) ++g_largeAllocations;
  // malloc(0) may return null, which would be taken for exhausted memory here, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so large arrays are counted by the same test and fail with
// the same exception.
void* operator new[](std::size_t size) { return ::operator new(size); }
// The memory comes from malloc in every form of new here, so every form of delete has to end in
// free; the sized ones have no use for the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (a library asking for them would otherwise get the
// sanitizer's allocation and hand it back to the free above).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
// The nothrow forms report failure by returning null, and they do not touch the counter.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

std::int64_t T(int y, int m, int d, int hh, int mm, int ss = 0) { return Time_MakeLocal(y, m, d, hh, mm, ss); }

const char* kRules = R"json({"domestic": {"SHFE": {
    "rb_20120101_20300101": {"rule": [2,
        0, 0, 4, -3, 2100, -3, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500,
        1, 4, 4, -1, 2100, -1, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500]}}}})json";

// A flat bar, with all four prices equal. The default volume of 1 makes the volume of a combined
// bar equal to the number of records that went into it.
TickValue Bar(std::int64_t t, double price, double volume = 1) {
  TickValue v;
  std::strcpy(v.instrumentCode, "rb2505");
  v.tradeTime = static_cast<double>(t);
  v.open = v.close = v.high = v.low = price;
  v.volume = volume;
  return v;
}

class DerivedTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    // The parsed rules are dereferenced at once, so kRules has to stay parsable. They are
    // installed globally and TearDown releases them again.
    TradingTimeRule_SetRules(*TradingTimeRule_Parse(kRules));
    // The clock stands at 08:00 on the day of the test data, an hour before the first tick.
    Md_SetClock([] { return static_cast<std::time_t>(T(2025, 3, 11, 8, 0)); });
    std::filesystem::create_directories(std::string(install / "hisdata/f"));
    std::filesystem::create_directories(install / "hisdata/s");
  }
  void TearDown() override {
    TradingTimeRule_Release();
    MdTest::TearDown();
  }
  // Ticks of the 11th, 09:00 to 11:30 with the break, every 2 seconds.
  std::vector<TickValue> Ticks() {
    std::vector<TickValue> out;
    double volume = 0;
    for (std::int64_t t = T(2025, 3, 11, 9, 0); t <= T(2025, 3, 11, 11, 30); t += 2) {
      // Both comparisons are strict, so the ticks at exactly 10:15:00 and 10:30:00 stay in and
      // only the 449 between them are skipped, which leaves 4,052 of 4,501.
      if (t > T(2025, 3, 11, 10, 15) && t < T(2025, 3, 11, 10, 30)) continue;
      // The volume handed to Bar is a running total that grows by 1 to 5 with each tick, not the
      // volume of that tick alone.
      TickValue v = Bar(t, 3500 + (t * 7 % 23), volume += 1 + t % 5);
      out.push_back(v);
    }
    return out;
  }
  std::vector<TickValue> Build(int period, const std::vector<TickValue>& ticks) {
    KLine k("rb2505", period, NOW_PRICE, 0);
    // Each tick is passed as a copy, so the same const input can serve several builds whatever
    // add_tick does with its argument.
    for (TickValue t : ticks) k.add_tick(t);
    return k.m_vecKBar;
  }
  static void ExpectSameBars(const std::vector<TickValue>& a, const std::vector<TickValue>& b) {
    // Stops this helper before the loop could index past the end of a shorter b. A failed ASSERT
    // leaves only the helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].tradeTime, b[i].tradeTime) << i;
      EXPECT_EQ(a[i].open, b[i].open) << i;
      EXPECT_EQ(a[i].high, b[i].high) << i;
      EXPECT_EQ(a[i].low, b[i].low) << i;
      EXPECT_EQ(a[i].close, b[i].close) << i;
      EXPECT_EQ(a[i].volume, b[i].volume) << i;
    }
  }
};

TEST_F(DerivedTest, DerivedFilesThroughTheBuilderMatchBarsBuiltFromTheTicks) {
  const auto ticks = Ticks();
  // The count is in minutes for 'f' and in seconds for 's', while the base and derived periods are
  // in seconds: 5 minutes from 60-second bars gives 300, and 10 seconds from 5-second bars gives
  // 10.
  for (auto [base, count, letter, derived] : {std::tuple{60, 5, 'f', 300}, {5, 10, 's', 10}}) {
    const std::string name = Data_FormatDayFileName(std::string("hisdata/") + letter + "/", letter, "rb2505", "20250311");
    ASSERT_TRUE(Kline_WriteBarFile(install / name, Build(base, ticks)));
    std::vector<std::string> result;
    EXPECT_EQ(Data_BuildCycleFilesByKline("rb2505", count, letter, {name}, result, false), 1);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], Data_MakeCycleDayFileName(letter, name, count));
    // The line above compares the name with the library's own naming function; this one checks the
    // visible part, such as "-5f-", independently of it.
    EXPECT_NE(result[0].find("-" + std::to_string(count) + letter + "-"), std::string::npos);
    std::vector<TickValue> bars;
    ASSERT_TRUE(Kline_ReadBarFile(result[0], bars));
    ExpectSameBars(bars, Build(derived, ticks));
  }
}

TEST_F(DerivedTest, CombinedRecordsNamesAndFactors) {
  EXPECT_EQ(Data_CycleFileFactor(5, 'f'), 5);
  // The factor is the number of base records in one derived bar. Base records for 's' are 5
  // seconds apart, so 10 seconds take 2 of them; an unknown letter gives -1.
  EXPECT_EQ(Data_CycleFileFactor(10, 's'), 2);
  EXPECT_EQ(Data_CycleFileFactor(3, 'x'), -1);
  EXPECT_EQ(Data_LetterSeconds('w'), -1);
  EXPECT_EQ(Data_MakeCycleFileName('f', "hisdata/f/rb2505-f.dat", 5), install / "hisdata/f/rb2505-5f.dat");
  // 09:00 to 09:05 every minute: a bar of five records and a bar from 09:05.
  std::vector<TickValue> base;
  for (int m = 0; m <= 5; ++m) base.push_back(Bar(T(2025, 3, 11, 9, m), 3500 + m));
  ASSERT_TRUE(Kline_WriteBarFile(install / "hisdata/f/rb2505-f-20250311.dat", base));
  // A base file without records must still be converted, into an empty derived file, and must not
  // make the whole call fail.
  ASSERT_TRUE(Kline_WriteBarFile(install / "hisdata/f/rb2505-f-20250312.dat", {}));
  std::vector<std::string> result;
  ASSERT_EQ(Data_BuildCycleFiles(5, 'f', {"hisdata/f/rb2505-f-20250311.dat", "hisdata/f/rb2505-f-20250312.dat"},
                                 result), 1);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0], install / "hisdata/f/rb2505-5f-20250312.dat") << "last base file first";
  std::vector<TickValue> bars;
  ASSERT_TRUE(Kline_ReadBarFile(result[1], bars));
  ASSERT_EQ(bars.size(), 2u);
  // Five records of volume 1 at 09:00 to 09:04 add up to 5, and the last of them closes at 3500 +
  // 4. The sixth, at 09:05, opens the second bar.
  EXPECT_EQ(bars[0].volume, 5);
  EXPECT_EQ(bars[0].close, 3504);
  EXPECT_EQ(bars[1].tradeTime, T(2025, 3, 11, 9, 5));
  EXPECT_EQ(std::filesystem::file_size(result[0]), 0u);
  result.clear();
  // With a factor of 1 there is nothing to combine: the base names come back in reverse order
  // below the install directory, although neither file exists.
  EXPECT_EQ(Data_BuildCycleFiles(1, 'f', {"a.dat", "b.dat"}, result), 1);
  EXPECT_EQ(result, (std::vector<std::string>{install / "b.dat", install / "a.dat"}));
  EXPECT_EQ(Data_BuildCycleFiles(5, 'f', {"hisdata/f/missing-f-1.dat"}, result), 0);

  // Today's file and its derived file.
  install.write("hisdata/f/rb2505-f.dat", "x");
  install.write("hisdata/f/rb2505-5f.dat", "x");
  DeleteTodayKdata(5, 'f', "hisdata/f/rb2505-f.dat");
  EXPECT_FALSE(install.exists("hisdata/f/rb2505-f.dat"));
  EXPECT_FALSE(install.exists("hisdata/f/rb2505-5f.dat"));
  DeleteTodayKdata(1, 'f', "hisdata/f/rb2505-f.dat");
  // The first call finds both files and logs no error. The second has only the base file to
  // delete, which is already gone, so there is one message in total.
  EXPECT_EQ(Count(Log(), "删除文件错误!"), 1);
}

TEST_F(DerivedTest, MergingIntoALargeFileLosesNoRecord) {
  std::vector<TickValue> stored;
  const std::int64_t start = T(2025, 1, 2, 9, 0);
  for (int i = 0; i < 25000; ++i) stored.push_back(Bar(start + 60 * i, 3000 + i % 100));
  ASSERT_TRUE(Kline_WriteBarFile(install / "hisdata/f/rb2505-f-his.dat", stored));
  // Two bars lie before the stored range, one inside it at index 100 and two after it. Only the
  // four outside are taken, so 25,000 records become 25,004 and the old ones move up by two
  // places.
  std::vector<TickValue> incoming = {Bar(start - 120, 1), Bar(start - 60, 2), Bar(start + 60 * 100, 9),
                                     Bar(start + 60 * 25000, 4), Bar(start + 60 * 25001, 5)};
  EXPECT_TRUE(Data_MergeBarsToFile("hisdata/f/rb2505-f-his.dat", incoming.data(), 5));
  std::vector<TickValue> merged;
  ASSERT_TRUE(Kline_ReadBarFile(install / "hisdata/f/rb2505-f-his.dat", merged));
  ASSERT_EQ(merged.size(), 25004u);
  EXPECT_EQ(merged[0].close, 1);
  EXPECT_EQ(merged[2].tradeTime, start);
  EXPECT_EQ(merged[102].close, stored[100].close) << "bars inside the stored range are not taken";
  EXPECT_EQ(merged.back().close, 5);
  // Bars at the file's first and last times belong to the stored range: only
  // the later one is added.
  const std::vector<TickValue> edges = {Bar(start - 120, 7), Bar(start + 60 * 25001, 8), Bar(start + 60 * 25002, 6)};
  EXPECT_TRUE(Data_MergeBarsToFile("hisdata/f/rb2505-f-his.dat", edges.data(), 3));
  merged.clear();
  ASSERT_TRUE(Kline_ReadBarFile(install / "hisdata/f/rb2505-f-his.dat", merged));
  ASSERT_EQ(merged.size(), 25005u);
  EXPECT_EQ(merged[0].close, 1);
  EXPECT_EQ(merged[25003].close, 5) << "the stored last bar stays";
  EXPECT_EQ(merged[25004].close, 6);
  // Only bars inside the range: the file stays as it is; a missing file takes the bars.
  const auto before = std::filesystem::last_write_time(install / "hisdata/f/rb2505-f-his.dat");
  EXPECT_TRUE(Data_MergeBarsToFile("hisdata/f/rb2505-f-his.dat", incoming.data() + 2, 1));
  EXPECT_EQ(std::filesystem::last_write_time(install / "hisdata/f/rb2505-f-his.dat"), before);
  EXPECT_TRUE(Data_MergeBarsToFile("hisdata/f/new-f.dat", incoming.data(), 2));
  EXPECT_EQ(std::filesystem::file_size(install / "hisdata/f/new-f.dat"), 240u);
}

TEST(DataServerText, QuoteAndTickTextsOfAnyLength) {
  QuoteRecord q = quotefeed::EmptyQuote();
  q.bidPrice[3] = 7;
  QuoteRecord_FromText("rb2505|SHFE|1741654800|3500|10|20|3499|1|3501|2|1|2|3|4|5|6|7|8|3490|3510|3480", q);
  EXPECT_EQ(quotefeed::InstrumentCode(q), "rb2505");
  EXPECT_EQ(quotefeed::Value(q.close), 3500);
  EXPECT_EQ(quotefeed::Value(q.low), 3480);
  EXPECT_EQ(quotefeed::Value(q.bidPrice[3]), 7) << "deeper levels are not in the text";
  const std::string longCode(100, 'x');
  // Overlong fields are cut to fit: 31 of the 100 characters remain, and the exchange code still
  // ends in a zero.
  QuoteRecord_FromText(longCode + "|" + std::string(50, 'E') + "|1", q);
  EXPECT_EQ(quotefeed::InstrumentCode(q).size(), 31u);
  EXPECT_EQ(q.exchangeCode[9], '\0');
  QuoteRecord_FromText("", q);
  QuoteRecord_FromText("a|b", q);
  EXPECT_EQ(quotefeed::InstrumentCode(q), "a");

  TickValue t;
  TickValue_FromText("1741654800|1|2|3|4|5|6|7|8|9|10|11|12", t);
  EXPECT_EQ(t.tradeTime, 1741654800);
  EXPECT_EQ(t.sellVolume, 10);
  // A field that is no number reads as 0, and fields missing at the end are set to 0 as well:
  // sellVolume was 10 from the text before.
  TickValue_FromText("5|x|2", t);
  EXPECT_EQ(t.tradeTime, 5);
  EXPECT_EQ(t.open, 0);
  EXPECT_EQ(t.close, 2);
  EXPECT_EQ(t.sellVolume, 0);
  TickValue_FromText(std::string(100000, '|'), t);
  EXPECT_EQ(t.tradeTime, 0);
}

// Base records every 5 s from `start`, prices and volumes moving so that
// every field of a merged bar tells its records apart.
std::vector<TickValue> FiveSecondRecords(std::int64_t start, int n) {
  std::vector<TickValue> out;
  for (int i = 0; i < n; ++i) {
    TickValue r = Bar(start + 5 * i, 3000 + (i * 37 % 101), 1 + i % 7);
    // Low stays below open, and high never falls below close. Records 0 and 1 close at 3000 and
    // 3037 and merge into open 2999, high 3038, low 2998, close 3037, volume 3 and interest 1001.
    r.open = r.close - 1;
    r.high = r.close + (i % 3);
    r.low = r.close - 2 - (i % 5);
    r.interest = 1000 + i;
    out.push_back(r);
  }
  return out;
}

// The 10-second bars of those records, computed here: records 2k and 2k+1.
std::vector<TickValue> PairsMerged(const std::vector<TickValue>& records) {
  std::vector<TickValue> out;
  for (std::size_t i = 0; i < records.size(); i += 2) {
    TickValue b = records[i];
    // With an odd number of records the last one forms a bar by itself, so 301 records give 151
    // bars.
    if (i + 1 < records.size()) {
      const TickValue& r = records[i + 1];
      b.close = r.close;
      b.volume += r.volume;
      b.interest = r.interest;
      b.high = std::max(b.high, r.high);
      b.low = std::min(b.low, r.low);
    }
    out.push_back(b);
  }
  return out;
}

bool SameRecords(const std::vector<TickValue>& a, const TickValue* b, std::size_t n) {
  // Compares whole records byte by byte, so fields that no test names are covered too. With n of 0
  // memcmp is not called, as the data pointer of an empty vector may be null.
  return a.size() == n && (n == 0 || std::memcmp(a.data(), b, n * sizeof(TickValue)) == 0);
}

// The conversion into 10-second bars reads and builds in the process's two
// tables of 40,000 records: a day file larger than a table loses no bar, no
// file costs a large allocation, and the tables hold the last file's records
// with zeros behind them (the larger file before left nothing there).
TEST_F(DerivedTest, TheConversionWorksInTheTwoRecordTablesOfTheRun) {
  CycleRecordTables& tables = Data_CycleRecordTables();  // as the start makes them
  const TickValue* const read = tables.Read();
  ASSERT_EQ(tables.Merged(), read + CycleRecordTables::kRecords) << "one after the other";
  // More than twice the size of a table, so the file cannot be read in fewer than three parts, and
  // its 45,001 bars overflow the second table as well.
  const std::vector<TickValue> big = FiveSecondRecords(T(2025, 3, 10, 9, 0), 90001);   // 45,001 bars
  const std::vector<TickValue> small = FiveSecondRecords(T(2025, 3, 11, 9, 0), 301);  // 151 bars
  ASSERT_TRUE(Kline_WriteBarFile(install / "hisdata/s/rb2505-s-20250310.dat", big));
  ASSERT_TRUE(Kline_WriteBarFile(install / "hisdata/s/rb2505-s-20250311.dat", small));
  std::vector<std::string> result;
  // The counter is cleared before watching starts, and watching ends before the first check, so
  // only the conversion is measured.
  g_largeAllocations = 0;
  g_watchingAllocations = true;
  const int built = Data_BuildCycleFiles(
      10, 's', {"hisdata/s/rb2505-s-20250311.dat", "hisdata/s/rb2505-s-20250310.dat"}, result);
  g_watchingAllocations = false;
  ASSERT_EQ(built, 1);
  EXPECT_EQ(g_largeAllocations.load(), 0) << "no buffer of its own for a file";
  ASSERT_EQ(result, (std::vector<std::string>{install / "hisdata/s/rb2505-10s-20250310.dat",
                                              install / "hisdata/s/rb2505-10s-20250311.dat"}));
  for (const auto& [file, records] : {std::pair{result[0], &big}, std::pair{result[1], &small}}) {
    std::vector<TickValue> bars;
    ASSERT_TRUE(Kline_ReadBarFile(file, bars));
    const std::vector<TickValue> expected = PairsMerged(*records);
    EXPECT_TRUE(SameRecords(bars, expected.data(), expected.size())) << file << ": " << bars.size() << " bars";
  }
  EXPECT_EQ(tables.Read(), read) << "the same tables every time";
  const std::vector<TickValue> smallBars = PairsMerged(small);
  // The files were passed newest first but are converted in the order of the results, so the
  // smaller one comes last and its records are the ones left in the tables.
  EXPECT_TRUE(SameRecords(small, tables.Read(), small.size()));
  EXPECT_TRUE(SameRecords(smallBars, tables.Merged(), smallBars.size()));
  const TickValue zero{};
  std::size_t nonZero = 0;
  // Anything left of the larger file would show here, behind the 301 records read and, in the next
  // loop, behind the 151 bars built.
  for (std::size_t i = small.size(); i < CycleRecordTables::kRecords; ++i)
    nonZero += std::memcmp(&tables.Read()[i], &zero, sizeof zero) != 0;
  for (std::size_t i = smallBars.size(); i < CycleRecordTables::kRecords; ++i)
    nonZero += std::memcmp(&tables.Merged()[i], &zero, sizeof zero) != 0;
  EXPECT_EQ(nonZero, 0u) << "zeroed again before the second file";
}

}  // namespace

// Today's bars are appended in whole records: the tail an append cut off by a
// kill left behind is dropped by the next append, never read as a bar.
TEST_F(MdTest, TodaysBarsAreAppendedWhole) {
  const std::string file = install / "hisdata/f/rb2505-f-all.dat";
  std::filesystem::create_directories(std::string(install / "hisdata/f"));
  std::vector<TickValue> bars(3);
  for (int i = 0; i < 3; ++i) bars[static_cast<size_t>(i)].tradeTime = 1741000000.0 + 60 * i;
  WriteTodayKbarToFile(file, bars.data(), 2);
  // Leaves 290 bytes: two whole records and 50 bytes of a third. The next append has to cut back
  // to 240 before it writes, which gives 360; without the cut the file would have 410 bytes and
  // the third record would be read from the wrong place.
  std::filesystem::resize_file(file, 2 * sizeof(TickValue) + 50);  // the next append was cut off
  WriteTodayKbarToFile(file, bars.data() + 2, 1);
  EXPECT_EQ(std::filesystem::file_size(file), 3 * sizeof(TickValue));
  std::vector<TickValue> read;
  ASSERT_TRUE(Kline_ReadBarFile(file, read));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2].tradeTime, 1741000120.0);
}
