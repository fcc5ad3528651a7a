// Position valuation with the latest prices and the position lists of the
// trade windows.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "trading/trade_window.h"
#include "trading_fixture.h"

namespace {

// rb2505 and m2509 have a volume multiple of 10 (the fixture's table).
CThostFtdcInvestorPositionField Line(const std::string& code, bool isLong, int lots, double positionAvg,
                                     double openAvg, double margin) {
  // All lots are booked as earlier lots, none as today's. Costs are average x lots x 10, so 2 lots
  // at 3490 cost 69800 and the book gets the average back by dividing.
  CThostFtdcInvestorPositionField r = Record(code, isLong, lots, 0, positionAvg * lots * 10);
  r.OpenCost = openAvg * lots * 10;
  r.UseMargin = margin;
  return r;
}

// Replaces the three sources a valuation draws on: quotes for a list of codes, the quote of one
// code, and whether the market is open. Tests set prices in listPrices and onePrices, move the
// fixture's millisecond clock now, and read from the request logs which source was asked and how
// often.
class ValuationTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    Manager().SetValuationSources(
        [this](const std::string& codes, std::map<std::string, QuoteRecord>& out) {
          listRequests.push_back(codes);
          // A code without a price is simply left out of the answer, while the call still
          // succeeds; this is how a test makes the list miss a contract.
          for (const auto& [code, last] : listPrices) out[code] = MakeQuote(code, 1717380000, last, last, last);
          return true;
        },
        [this](const std::string& code) {
          oneRequests.push_back(code);
          const auto it = onePrices.find(code);
          return it == onePrices.end() ? quotefeed::EmptyQuote()
                                       : MakeQuote(code, 1717380000, it->second, it->second, it->second);
        },
        [this] { return marketOpen; });
  }
  void TearDown() override {
    // The sources capture this fixture, and the manager lives on after it, so they must be removed
    // before the fixture is destroyed.
    Manager().SetValuationSources(nullptr, nullptr, nullptr);
    OrderTest::TearDown();
  }
  static PositionData LineOf(const std::string& code, int direction) {
    PositionData line;
    Manager().GetPosition(code, direction, line);
    return line;
  }
  static std::vector<PositionData> Options() {
    std::vector<PositionData> lines;
    Manager().GetAllOptionPositions(lines);
    return lines;
  }

  std::map<std::string, double> listPrices, onePrices;
  std::vector<std::string> listRequests, oneRequests;
  bool marketOpen = true;
};

}  // namespace

// Float profit is measured from the open average and position profit from the position average. A
// short line takes the opposite sign, and the ratios are percentages of the margin: 200 x 100 /
// 7000 = 2.857.
TEST_F(ValuationTest, LongAndShortLinesAgainstBothAverages) {
  Hold({Line("rb2505", true, 2, 3490, 3500, 7000), Line("m2509", false, 2, 3490, 3500, 7000)});
  listPrices = {{"rb2505", 3510}, {"m2509", 3510}};
  ASSERT_TRUE(Manager().RefreshFloatingPL(true));
  const PositionData rb = LineOf("rb2505", 3);
  EXPECT_NEAR(rb.dFloatProfit, 200, 1e-6);     // (3510 - 3500) x 2 x 10
  EXPECT_NEAR(rb.dPositionProfit, 400, 1e-6);  // (3510 - 3490) x 2 x 10
  EXPECT_NEAR(rb.dFloatProfitRatio, 200.0 * 100 / 7000, 1e-9);
  EXPECT_NEAR(rb.dPositionProfitRatio, 400.0 * 100 / 7000, 1e-9);
  const PositionData m = LineOf("m2509", 1);
  EXPECT_NEAR(m.dFloatProfit, -200, 1e-6);
  EXPECT_NEAR(m.dPositionProfit, -400, 1e-6);
  EXPECT_NEAR(m.dPositionProfitRatio, -400.0 * 100 / 7000, 1e-9);
  EXPECT_TRUE(bRefreshPositionDetail);
  ASSERT_EQ(listRequests.size(), 1u);
  // One request covers the whole book, with the codes sorted and joined by commas whatever order
  // they were held in.
  EXPECT_EQ(listRequests[0], "m2509,rb2505");
  EXPECT_TRUE(oneRequests.empty());

  // Without margin the ratios are 0.
  Hold({Line("rb2505", true, 1, 3490, 3500, 0)});
  // Values the line straight from a quote, without asking a source. With margin 0 the ratio has no
  // divisor, so it has to be 0 while the profit is still (3520 - 3500) x 1 x 10 = 200.
  Manager().UpdatePositionPL(MakeQuote("rb2505", 1717380000, 3520, 3520, 3520));
  EXPECT_NEAR(LineOf("rb2505", 3).dFloatProfit, 200, 1e-6);
  EXPECT_EQ(LineOf("rb2505", 3).dFloatProfitRatio, 0);
}

TEST_F(ValuationTest, APositionAnswerIsValuedAtOnceFromTheLastKnownQuote) {
  // An evening login: the market is closed, the quote cache holds the last live quote.
  marketOpen = false;
  const double last = 3525, positionAvg = 3490, openAvg = 3500, multiple = 10;
  const int lots = 3;
  // Must be cached before Hold, because the position answer values the line from the cache: (3525
  // - 3490) x 3 x 10 = 1050 and (3525 - 3500) x 3 x 10 = 750.
  Quote("rb2505", last, last - 1, last + 1);
  Hold({Line("rb2505", true, lots, positionAvg, openAvg, 7000)});
  PositionData rb = LineOf("rb2505", 3);
  EXPECT_NEAR(rb.dPositionProfit, (last - positionAvg) * lots * multiple, 1e-6);
  EXPECT_NEAR(rb.dFloatProfit, (last - openAvg) * lots * multiple, 1e-6);
  EXPECT_TRUE(listRequests.empty() && oneRequests.empty()) << "no server is asked on the answer's thread";

  // The next refresh is forced: the latest ticks, though the market is closed.
  listPrices = {{"rb2505", 3530}};
  now = 100;
  // Runs without the force argument and with the market closed: the position answer itself left
  // the request to force one valuation. The line moves to (3530 - 3490) x 3 x 10 = 1200.
  EXPECT_TRUE(Manager().RefreshFloatingPL(false));
  EXPECT_EQ(listRequests.size(), 1u);
  EXPECT_NEAR(LineOf("rb2505", 3).dPositionProfit, (3530 - positionAvg) * lots * multiple, 1e-6);
  now = 200;
  EXPECT_FALSE(Manager().RefreshFloatingPL(false)) << "forced once per answer";
}

// The rounds share one book and build on each other, so their order matters: the last expects 3521
// because the round before it used that quote.
TEST_F(ValuationTest, EachContractIsValuedAtTheNewestQuoteKnownOfIt) {
  constexpr double kT0 = 1717380000;  // the time of the server's answers (the fixture's)
  const struct {
    const char* what;
    double server;                 // 0: the server has none
    double cache, cacheTime;       // 0: no live quote
    double valuedAt;
  } cases[] = {
      {"the server's answer", 3510, 0, 0, 3510},
      {"the server's answer over an older live quote", 3510, 3520, kT0 - 60, 3510},
      {"a live quote when the server has none", 0, 3520, kT0 + 60, 3520},
      {"a newer live quote over the server's answer", 3515, 3521, kT0 + 120, 3521},
      {"neither: the last quote a valuation used", 0, 0, 0, 3521},
  };
  Hold({Line("rb2505", true, 2, 3490, 3500, 7000)});
  for (const auto& c : cases) {
    listPrices.clear();
    onePrices.clear();
    // Both sources get the same price, since the rounds are 1201 ms apart and the list is asked
    // again only after more than 3000 ms; the rounds between ask for the single contract.
    if (c.server != 0) listPrices = onePrices = {{"rb2505", c.server}};
    QuoteRecord live = MakeQuote("rb2505", c.cacheTime, c.cache, c.cache, c.cache);
    // Overwrites what the previous round left in the cache. A price of 0 must not count as a
    // quote, or the line would be valued at 0.
    if (c.cache == 0) live = MakeQuote("rb2505", kT0, 0, 0, 0);  // a cache entry without a price
    DataClass_Instance().SetTick(live);
    // One millisecond past the 1200 ms limit, so an unforced refresh is due in each round.
    now += 1201;
    ASSERT_TRUE(Manager().RefreshFloatingPL(false)) << c.what;
    EXPECT_NEAR(LineOf("rb2505", 3).dPositionProfit, (c.valuedAt - 3490) * 2 * 10, 1e-6) << c.what;
  }
}

TEST_F(ValuationTest, ContractWithoutQuoteKeepsItsLastValue) {
  Hold({Line("rb2505", true, 2, 3490, 3500, 7000)});
  listPrices = {{"rb2505", 3510}};
  Manager().RefreshFloatingPL(true);
  listPrices.clear();  // the next list answer has no rb, nor has its own request
  // Past the 3000 ms limit, so the list is asked again; only when it lacks the contract does the
  // single request follow.
  now += 3001;
  Manager().RefreshFloatingPL(true);
  EXPECT_EQ(oneRequests, std::vector<std::string>{"rb2505"});
  // The value from 3510 stays: an empty quote must not turn the profit into a loss of the whole
  // price.
  EXPECT_NEAR(LineOf("rb2505", 3).dFloatProfit, 200, 1e-6);
  EXPECT_NEAR(LineOf("rb2505", 3).dPositionProfit, 400, 1e-6);
}

// The two limits run separately: one counts from the last valuation, the other from the last list
// request. Both must be exceeded, not just reached. At 3000 the last valuation is 1799 ms old, so
// the line is valued, but the list is exactly 3000 ms old and is not asked.
TEST_F(ValuationTest, ValuedAtMostEvery1200msAndTicksListedAtMostEvery3s) {
  Hold({Line("rb2505", true, 2, 3490, 3500, 7000)});
  listPrices = onePrices = {{"rb2505", 3510}};
  struct Step {
    std::int64_t atMs;
    bool valued;
    size_t lists, ones;
  };
  const Step steps[] = {
      {0, true, 1, 0},      // the first call values and lists
      {500, false, 1, 0},   // 500 ms later: nothing
      {1200, false, 1, 0},  // exactly 1200 ms after the last valuation: nothing
      {1201, true, 1, 1},   // valued, one contract asked on its own
      {3000, true, 1, 2},   // 3000 ms after the list: still one by one
      {4300, true, 2, 2},   // more than 3000 ms: the list again
  };
  for (const Step& s : steps) {
    now = s.atMs;
    EXPECT_EQ(Manager().RefreshFloatingPL(false), s.valued) << s.atMs;
    EXPECT_EQ(listRequests.size(), s.lists) << s.atMs;
    EXPECT_EQ(oneRequests.size(), s.ones) << s.atMs;
  }
  // The market closed: no valuation without force, a forced one runs.
  marketOpen = false;
  // 1700 ms after the valuation at 4300, so the time limit has passed and only the closed market
  // can refuse.
  now = 6000;
  EXPECT_FALSE(Manager().RefreshFloatingPL(false));
  now = 6100;
  EXPECT_TRUE(Manager().RefreshFloatingPL(true));
}

// Both lists start with a header row that counts in the returned number: 1 for an empty book, 3
// for one line with its totals. The option list has no name column, so its later columns sit one
// place to the left.
TEST_F(ValuationTest, FuturesListRowsAndTotals) {
  PositionTable table;
  EXPECT_EQ(Trade_GetFuturesPositionList(table), 1);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].size(), 14u);
  EXPECT_EQ(table[0][9], "浮动盈亏");
  EXPECT_EQ(Trade_GetOptionPositionList(table), 1);
  EXPECT_EQ(table[0].size(), 13u);
  EXPECT_EQ(table[0][8], "开仓盈亏");

  Hold({Line("rb2505", true, 2, 3490, 3500, 7000)});
  listPrices = {{"rb2505", 3510}};
  Manager().RefreshFloatingPL(true);
  ASSERT_EQ(Trade_GetFuturesPositionList(table), 3);
  const std::vector<std::string> row{"1",    "rb2505", "螺纹钢2505", "开多", "2",      "2",      "0",
                                     "2",    "3500.00", "200.00",   "2.86",  "3490.00", "400.00", "7000.00"};
  EXPECT_EQ(table[1], row);
  // Averages, ratio and margin stay blank in the totals; only lots and profits are summed.
  const std::vector<std::string> totals{"2", "统计", "", "", "2", "2", "0", "2", "", "200.00", "", "", "400.00", ""};
  EXPECT_EQ(table[2], totals);

  Hold({Line("rb2505", true, 2, 3490, 3500, 7000), Line("rb2505", false, 1, 3500, 3500, 3500)});
  // One quote values both sides of the contract. The short loses (3510 - 3500) x 1 x 10 = 100
  // against either average.
  Manager().UpdatePositionPL(MakeQuote("rb2505", 1717380000, 3510, 3510, 3510));
  ASSERT_EQ(Trade_GetFuturesPositionList(table), 4);
  EXPECT_EQ(table[2][3], "开空");
  EXPECT_EQ(table[2][9], "-100.00");
  EXPECT_EQ(table[3][4], "3");
  EXPECT_EQ(table[3][9], "100.00");   // 200 - 100
  EXPECT_EQ(table[3][12], "300.00");  // 400 - 100
}

TEST_F(ValuationTest, AlmostZeroLossShownUnsignedInFuturesListOnly) {
  // One lot, multiple 10: a price 0.0004 under the averages loses 0.004.
  Hold({Line("rb2505", true, 1, 3500, 3500, 3500), Line("m2509-C-3000", true, 1, 3500, 3500, 3500)});
  // The book keeps a long and a short entry although only the long is held; the list below leaves
  // the empty one out.
  ASSERT_EQ(Options().size(), 2u);
  // Bid and ask are 0, which shows that the last price alone drives the valuation.
  Manager().UpdatePositionPL(MakeQuote("rb2505", 1717380000, 3499.9996, 0, 0));
  Manager().UpdatePositionPL(MakeQuote("m2509-C-3000", 1717380000, 3499.9996, 0, 0));
  PositionTable futures, options;
  ASSERT_EQ(Trade_GetFuturesPositionList(futures), 3);
  ASSERT_EQ(Trade_GetOptionPositionList(options), 3);
  EXPECT_EQ(futures[1][9], "0.00");
  EXPECT_EQ(futures[1][12], "0.00");
  // -0.004 rounds to zero at two decimals but keeps its minus sign. The futures list drops that
  // sign, the option list shows it.
  EXPECT_EQ(options[1][8], "-0.00");
  EXPECT_EQ(options[1][11], "-0.00");
  const std::vector<std::string> row{"1", "m2509-C-3000", "开多", "1", "1", "0", "1", "3500.00", "-0.00", "-0.00",
                                     "3500.00", "-0.00", "3500.00"};
  EXPECT_EQ(options[1], row);
  EXPECT_EQ(options[2][1], "统计");
  EXPECT_EQ(options[2][3], "1");
}

TEST_F(ValuationTest, QuickOrderBoxLinesAndTotals) {
  File_SetSystemType(1);  // no currency suffix
  Hold({Line("rb2505", true, 2, 3490, 3500, 7000), Line("m2509", false, 1, 3000, 3000, 3000)});
  listPrices = {{"rb2505", 3510}, {"m2509", 2990}};
  Manager().RefreshFloatingPL(true);
  TradeAccountInfo account;
  account.CurrMargin = 10500;
  Manager().SetAccount(account);
  std::vector<PositionStatistics> lines;
  // The result counts every line of the book, empty sides included, while the vector holds the two
  // held lines and the totals. It must not be used as the size of the vector.
  EXPECT_EQ(Trade_GetPositionStatistics(lines), 4);  // both lines of both contracts
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].strCode, "m2509");
  EXPECT_EQ(lines[0].strDirection, "空");
  EXPECT_EQ(lines[0].strFloatProfit, "100.00");  // (3000 - 2990) x 1 x 10
  EXPECT_EQ(lines[1].strDirection, "多");
  EXPECT_EQ(lines[1].strFloatProfitRatio, "2.86%");
  // 3490 x 2 x 10, the cost at the position average rather than the open average.
  EXPECT_EQ(lines[1].strPositionCost, "69800.00");
  EXPECT_EQ(lines[1].strReserved, "");
  EXPECT_EQ(lines[2].strVol, "3");
  EXPECT_EQ(lines[2].strFloatProfit, "300.00");
  EXPECT_EQ(lines[2].strPositionProfit, "500.00");  // 400 + 100
  // Taken from the account's CurrMargin; the margins of the two lines would add up to only 10000.
  EXPECT_EQ(lines[2].strMargin, "10500.00");
  EXPECT_EQ(lines[2].strCode, "");
  File_SetSystemType(0);
}

TEST_F(ValuationTest, LoginWorkerValuesTheBook) {
  Hold({Line("rb2505", true, 2, 3490, 3500, 7000)});
  // Atomic because the worker thread raises it while the test thread polls it.
  std::atomic<int> lists{0};
  Manager().SetValuationSources(
      [&lists](const std::string&, std::map<std::string, QuoteRecord>& out) {
        out["rb2505"] = MakeQuote("rb2505", 1717380000, 3510, 3510, 3510);
        ++lists;
        return true;
      },
      [](const std::string&) { return quotefeed::EmptyQuote(); }, [] { return true; });
  Manager().StartTradeWorkers();
  // Not an ASSERT: on a timeout the test must still reach StopTradeWorkers, as the worker uses a
  // reference to the local counter.
  EXPECT_TRUE(suitetest::WaitUntil([&lists] { return lists > 0; }));
  Manager().StopTradeWorkers();
  // Read only after the workers are stopped. The counter rises inside the source, before the
  // prices it returns have been applied to the book.
  EXPECT_NEAR(LineOf("rb2505", 3).dFloatProfit, 200, 1e-6);
}
