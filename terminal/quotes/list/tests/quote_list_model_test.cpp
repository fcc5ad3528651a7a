// Rows of a list: unique by code, filled from the contract information,
// found through the index after removals; quotes from four threads while the
// window thread formats, removes and adds rows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "quote_list_fixture.h"
#include "quotelist/quote_list_model.h"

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
