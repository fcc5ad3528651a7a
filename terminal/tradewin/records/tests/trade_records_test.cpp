// The trade records window's rules: the range check and its corrections, the
// header-click sort, the cell looks, the CSV export; the contract filter's ticks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "foundation/text.h"
#include "platform/fileio.h"
#include "records/trade_records.h"
#include "testing/suite_test.h"

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kNow = 1741000000;  // 2025-03-03 19:06:40 in Shanghai

// Each case gives a range, whether it passes, and the values expected afterwards; a valid range
// has to come back unchanged.
TEST(TradeRecordsWindow, TheRangeIsCheckedAndCorrectedInOrder) {
  struct Case {
    std::int64_t start, end;
    bool valid;
    std::int64_t fixedStart, fixedEnd;
  } cases[] = {
      {kNow, kNow, true, kNow, kNow},
      {kNow - 15638400, kNow, true, kNow - 15638400, kNow},                     // exactly 181 days back
      {kNow - 182 * kDay, kNow, false, kNow - 180 * kDay, kNow},                // back to 180 days ago
      {kNow - kDay, kNow + kDay, false, kNow - kDay, kNow},                     // end tomorrow → now
      {kNow - kDay, kNow - 2 * kDay, false, kNow - 2 * kDay, kNow - 2 * kDay},  // start after end → the end
      {kNow + 2 * kDay, kNow + kDay, false, kNow + kDay, kNow},                 // both corrections
  };
  for (const Case& c : cases) {
    const DateRangeCheck r = DateRangeCheck::Of(c.start, c.end, kNow);
    EXPECT_EQ(r.valid, c.valid) << c.start << " " << c.end;
    // The input is printed on failure because the cases have no names.
    EXPECT_EQ(r.start, c.fixedStart) << c.start << " " << c.end;
    EXPECT_EQ(r.end, c.fixedEnd) << c.start << " " << c.end;
  }
  // Corrected pickers then query.
  const DateRangeCheck fixed = DateRangeCheck::Of(kNow - 182 * kDay, kNow, kNow);
  // Feeds a corrected range back in: 180 days is inside the limit of 181, so the second press of
  // the query button succeeds.
  EXPECT_TRUE(DateRangeCheck::Of(fixed.start, fixed.end, kNow).valid);
  // The days are in local time. This moment is 11:06:40 in UTC, so a machine set to UTC gets the
  // same dates as one in Shanghai.
  EXPECT_EQ(TradeRecords_RangeText(kNow - 2 * kDay, kNow), "2025-03-01|2025-03-03");
}

// A repeated click turns the order round, while a change of column goes back to descending
// whatever the last order was.
TEST(TradeRecordsWindow, HeaderClicksAndCellLooks) {
  RecordSort sort;
  sort.Click(4);
  EXPECT_EQ(sort.column, 4);
  EXPECT_FALSE(sort.ascending);
  sort.Click(4);
  EXPECT_TRUE(sort.ascending);
  sort.Click(4);
  EXPECT_FALSE(sort.ascending);
  sort.Click(1);
  EXPECT_EQ(sort.column, 1);
  EXPECT_FALSE(sort.ascending);

  // The text would be red in a data cell, but row 0 is decided before the text is looked at.
  EXPECT_EQ(TradeRecords_CellLook(0, 3, "开多"), RecordCellLook::Fixed);
  EXPECT_EQ(TradeRecords_CellLook(2, 0, "1"), RecordCellLook::Fixed);
  // 买开多 only contains one of the searched words, which shows that the match is not on the whole
  // cell.
  const std::map<std::string, RecordCellLook> looks = {{"开多", RecordCellLook::Red},   {"平多", RecordCellLook::Red},
                                                        {"买开多", RecordCellLook::Red}, {"开空", RecordCellLook::Green},
                                                        {"平空", RecordCellLook::Green}, {"3500", RecordCellLook::Plain}};
  for (const auto& [text, look] : looks) EXPECT_EQ(TradeRecords_CellLook(1, 3, text), look) << text;
}

TEST(TradeRecordsWindow, TheCsvIsGbkWithCrLfEveryCellFollowedByACommaAndNoNumber) {
  // The last remark contains a comma, so that exactly one cell needs quotes.
  const RecordRows rows = {
      {"序号", "合约", "品种", "方向", "价格 ↓", "手数", "手续费", "交易时间", "备注"},
      {"1", "rb2505", "螺纹钢", "开多", "3500", "2", "1.5", "2025-03-03 09:01:00", "x(量化版)"},
      {"2", "ag2506", "白银", "平空", "7800", "1", "2", "2025-03-03 09:02:00", "手工,补单"},
  };
  const std::string text = TradeCsv_Text(rows);
  // "合约" in GBK: BA CF D4 BC; no byte-order mark, the number column left out.
  ASSERT_GE(text.size(), 4u);
  // The length is given explicitly: two characters of two bytes each and the comma that follows
  // each cell.
  EXPECT_EQ(text.substr(0, 5), std::string("\xBA\xCF\xD4\xBC,", 5));
  const std::string utf8 = Str_GbkToUtf8(text);
  EXPECT_EQ(utf8,
            "合约,品种,方向,价格 ↓,手数,手续费,交易时间,备注,\r\n"
            "rb2505,螺纹钢,开多,3500,2,1.5,2025-03-03 09:01:00,x(量化版),\r\n"
            "ag2506,白银,平空,7800,1,2,2025-03-03 09:02:00,\"手工,补单\",\r\n");

  suitetest::TempDir dir;
  // The extra slash at the end must not appear twice in the path.
  const std::string path = TradeCsv_Path(dir.path() + "/", kNow);
  EXPECT_EQ(path, dir.path() + "/_20250303_成交记录.csv");
  std::string error;
  ASSERT_TRUE(TradeCsv_Write(path, rows, error)) << error;
  ASSERT_TRUE(TradeCsv_Write(path, {rows[0]}, error)) << error;  // the same day again: replaced
  // Only the title line is left, so the second write replaced the file and did not append to it.
  EXPECT_EQ(plat::ReadWholeFile(path).value_or(""), TradeCsv_Text({rows[0]}));
  // The folder does not exist, so the write has to fail and fill in the error text.
  EXPECT_FALSE(TradeCsv_Write(dir.path() + "/missing/_x.csv", rows, error));
  EXPECT_FALSE(error.empty());
}

// b2505 is contained in rb2505, which makes the substring match of the filter visible.
RecordRows CodeTable() {
  return {{"序号", "合约", "名称"}, {"1", "rb2505", "螺纹钢"}, {"2", "b2505", "豆二"}, {"3", "ag2506", "白银"}};
}

TEST(CodeFilter, TicksFromTheFilterTheButtonsAndTheResult) {
  CodeFilterModel model;
  model.Load(CodeTable(), "rb2505,zz9999");
  ASSERT_EQ(model.Rows().size(), 3u);
  EXPECT_TRUE(model.Rows()[0].ticked);
  EXPECT_TRUE(model.Rows()[1].ticked);  // b2505 lies inside "rb2505"
  EXPECT_FALSE(model.Rows()[2].ticked);
  EXPECT_EQ(model.Rows()[2].name, "白银");
  // The result is built from the ticked rows in table order, so a code that has no row cannot
  // appear in it.
  EXPECT_EQ(model.Result(), "rb2505,b2505");  // zz9999 is no longer a contract of the records

  model.Refill(CodeTable(), CodeFilterModel::Keep::All);
  // All rows are ticked, including the one the filter text had left out.
  EXPECT_EQ(model.Result(), "rb2505,b2505,ag2506");
  model.Refill(CodeTable(), CodeFilterModel::Keep::None);
  EXPECT_EQ(model.Result(), "");
  // Hand ticks survive neither button; a plain refill keeps them by row.
  model.SetTicked(2, true);
  model.Refill(CodeTable(), CodeFilterModel::Keep::Ticks);
  EXPECT_EQ(model.Result(), "ag2506");
  model.Refill(CodeTable(), CodeFilterModel::Keep::All);
  model.Refill(CodeTable(), CodeFilterModel::Keep::None);
  EXPECT_EQ(model.Result(), "");

  CodeFilterModel none;
  // A table with nothing but its titles gives no rows, even though the filter names a contract.
  none.Load({{"序号", "合约", "名称"}}, "rb2505");
  EXPECT_TRUE(none.Rows().empty());
  EXPECT_EQ(none.Result(), "");

  EXPECT_EQ(CodeFilterModel::RowHeight(1.5), 33);
  // 75 * 1.5 is 112.5 and is cut to 112, not rounded up.
  EXPECT_EQ(CodeFilterModel::ColumnWidths(1.5), (std::vector<int>{30, 75, 112, 112}));
  EXPECT_EQ(CodeFilterModel::ColumnWidths(1.0), (std::vector<int>{20, 50, 75, 75}));
}

}  // namespace
