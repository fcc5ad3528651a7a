// Rows of a list: unique by code, filled from the contract information,
// found through the index after removals; quotes from four threads while the
// window thread formats, removes and adds rows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "quote_list_fixture.h"
#include "list/quote_list_model.h"

using quotetest::Colours;
using quotetest::Quote;

TEST(QuoteListModel, ARowTakesTheContractsDetailsAndUnknownCodesGetEmptyOnes) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  EXPECT_TRUE(list.AddContract("rb2505"));
  EXPECT_TRUE(list.AddContract("rb0000"));  // unknown to the service
  QuoteListRow row;
  ASSERT_TRUE(list.GetRow(0, row));
  EXPECT_EQ(row.strEnCode, "rb2505");
  EXPECT_EQ(row.csEnCode, "rb2505");
  EXPECT_EQ(row.strZnCode, "螺纹2505");
  EXPECT_EQ(row.csVarietyName, "螺纹钢");
  EXPECT_TRUE(row.bIsMain);
  EXPECT_EQ(row.csPriceUnit, "元(人民币)/吨");
  EXPECT_EQ(row.csTradeUnit, "10吨/手");
  EXPECT_EQ(row.csListDate, "20240115");
  EXPECT_EQ(row.csDelistDate, "20250515");
  ASSERT_TRUE(list.GetRow(1, row));
  EXPECT_EQ(row.strZnCode, "");
  EXPECT_EQ(row.nDecimal, 0);
  EXPECT_FALSE(row.bIsMain);
  EXPECT_EQ(quotefeed::Value(row.quote.close), 0.0);
}

TEST(QuoteListModel, RowsAreUniqueByCodeAndAnEmptyCodeAddsNone) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  EXPECT_TRUE(list.AddContract("rb2505"));
  EXPECT_FALSE(list.AddContract("rb2505"));
  EXPECT_FALSE(list.AddContract(""));
  EXPECT_TRUE(list.AddContract("RB2505"));  // another code
  EXPECT_EQ(list.Codes(), (std::vector<std::string>{"rb2505", "RB2505"}));
}

TEST(QuoteListModel, AfterARemovalQuotesStillReachTheirRows) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  for (const char* code : {"rb2501", "rb2505", "cu2502", "IF2503"}) list.AddContract(code);
  EXPECT_TRUE(list.RemoveContract("si2505"));  // not shown: nothing changes
  EXPECT_EQ(list.RowCount(), 4u);
  EXPECT_TRUE(list.RemoveContract("rb2505"));
  EXPECT_EQ(list.Codes(), (std::vector<std::string>{"rb2501", "cu2502", "IF2503"}));
  EXPECT_TRUE(list.UpdateQuote(Quote("IF2503", 3901.2, 3900)));
  EXPECT_TRUE(list.UpdateQuote(Quote("cu2502", 75010, 75000)));
  EXPECT_FALSE(list.UpdateQuote(Quote("rb2505", 1, 1)));  // its row is gone
  QuoteListRow row;
  ASSERT_TRUE(list.GetRow(2, row));
  EXPECT_EQ(row.strEnCode, "IF2503");
  EXPECT_EQ(quotefeed::Value(row.quote.close), 3901.2);
  ASSERT_TRUE(list.GetRow(1, row));
  EXPECT_EQ(quotefeed::Value(row.quote.close), 75010.0);
  ASSERT_TRUE(list.GetRow(0, row));
  EXPECT_EQ(quotefeed::Value(row.quote.close), 0.0);
  EXPECT_EQ(list.IndexOf("IF2503"), 2);
  EXPECT_EQ(list.IndexOf("rb2505"), -1);
  QuoteRowCells cells;
  EXPECT_FALSE(list.FormatRow(3, Colours(), cells));
}

// What a drive's "wait-quotes" on a list waits for: the quotes its rows took,
// counted again once the rows are replaced.
TEST(QuoteListModel, TheQuotesItsRowsTookAreCountedUntilItsRowsGo) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  EXPECT_EQ(list.QuotesTaken(), 0);
  for (const char* code : {"rb2505", "cu2502"}) list.AddContract(code);
  for (int k = 0; k < 3; ++k) list.UpdateQuote(Quote("rb2505", 3500 + k, 3500));
  list.UpdateQuote(Quote("cu2502", 75010, 75000));
  EXPECT_FALSE(list.UpdateQuote(Quote("IF2503", 3901.2, 3900)));  // no row: not counted
  EXPECT_EQ(list.QuotesTaken(), 4);
  list.RemoveContract("cu2502");
  EXPECT_EQ(list.QuotesTaken(), 4);
  list.Clear();
  EXPECT_EQ(list.QuotesTaken(), 0);
  list.AddContract("rb2505");
  list.UpdateQuote(Quote("rb2505", 3510, 3500));
  EXPECT_EQ(list.QuotesTaken(), 1);
}

// Four workers send quotes whose every price is one number k; the window
// thread formats rows, removes and re-adds them meanwhile. A formatted row
// must show one k throughout (never half of two quotes).
TEST(UpdateQuote, FourThreadsWhileTheWindowThreadRefreshesAndRemovesRows) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  std::vector<std::string> codes;
  for (int i = 0; i < 40; ++i) codes.push_back("c" + std::to_string(i));
  for (const std::string& code : codes) list.AddContract(code);
  std::atomic<bool> stop{false};
  std::atomic<long> taken{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      for (long k = 1; !stop.load(); ++k) {
        QuoteRecord q = Quote(codes[(k + t) % codes.size()], double(k), double(k));
        q.high = q.low = q.open = q.preClose = q.volume = q.interest = q.bidPrice[0] = q.askPrice[0] = double(k);
        if (list.UpdateQuote(q)) ++taken;
      }
    });
  }
  int mixed = 0;
  for (int pass = 0; pass < 300 || taken.load() < 1000; ++pass) {
    for (std::size_t i = 0; i < list.RowCount(); ++i) {
      QuoteRowCells cells;
      if (!list.FormatRow(i, Colours(), cells)) continue;
      // A row without a quote shows "--" for its prices and 0 for its counts.
      const std::string count = cells[4].text == "--" ? "0" : cells[4].text;
      for (int col : {6, 7, 14, 15, 16, 17}) mixed += cells[col].text != cells[4].text;
      for (int col : {9, 12}) mixed += cells[col].text != count;
    }
    const std::string& code = codes[pass % codes.size()];
    list.RemoveContract(code);
    if (pass % 2) list.AddContract(code);
  }
  stop = true;
  for (auto& w : workers) w.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_GE(taken.load(), 1000);
}

TEST(QuoteListCells, ARefreshAnswersTheCellsItChangedAndNothingTheSecondTime) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  for (const char* code : {"rb2501", "rb2505", "cu2502"}) list.AddContract(code);
  QuoteListCells cells;
  EXPECT_TRUE(cells.Resize(3));
  EXPECT_FALSE(cells.Resize(3));
  std::vector<QuoteCellPos> changed;
  // From empty cells every cell of a formatted row whose text or colour is not empty changes.
  ASSERT_TRUE(cells.Refresh(list, 0, 2, Colours(), changed));
  EXPECT_FALSE(changed.empty());
  EXPECT_EQ(cells.Cell(1, 3).text, "rb2505");
  EXPECT_TRUE(cells.Refresh(list, 0, 2, Colours(), changed));
  EXPECT_TRUE(changed.empty());
  // Last 3501 over 3500 on row 1: its marker, 最新, 涨跌 and 涨跌%, left to right.
  list.UpdateQuote(Quote("rb2505", 3501, 3500));
  ASSERT_TRUE(cells.Refresh(list, 0, 2, Colours(), changed));
  EXPECT_EQ(changed, (std::vector<QuoteCellPos>{{1, 0}, {1, 4}, {1, 10}, {1, 11}}));
  EXPECT_EQ(cells.Cell(1, 4).text, "3501");
  // Only the rows asked for, clamped to those held; none in range answers false.
  list.UpdateQuote(Quote("rb2501", 3490, 3500));
  list.UpdateQuote(Quote("cu2502", 75010, 75000));
  ASSERT_TRUE(cells.Refresh(list, 2, 9, Colours(), changed));
  for (const QuoteCellPos& p : changed) EXPECT_EQ(p.row, 2);
  EXPECT_FALSE(changed.empty());
  EXPECT_FALSE(cells.Refresh(list, 3, 9, Colours(), changed));
  EXPECT_TRUE(changed.empty());
  // A new row count empties every cell.
  EXPECT_TRUE(cells.Resize(2));
  EXPECT_EQ(cells.Cell(0, 3).text, "");
}
