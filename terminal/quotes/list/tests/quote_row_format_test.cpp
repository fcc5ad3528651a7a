// The 23 cells of a row: no values before the first quote or against a
// missing reference, the up/down rule, the change percentage's threshold,
// decimals, and the cut of long names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quote_list_fixture.h"
#include "list/quote_list_model.h"

using quotetest::Colours;
using quotetest::Quote;

namespace {

// The names are indexes into the result of FormatRow, counted from 0, so kTime is 22, the last of
// 23 cells. A column inserted or moved in FormatRow must be inserted or moved here as well, or the
// checks read a neighbouring cell.
enum Column { kMarker = 0, kNo, kName, kCode, kLast, kBidVol, kBid, kAsk, kAskVol, kVolume, kChange, kPercent,
              kInterest, kDayInterest, kHigh, kLow, kOpen, kPreClose, kPriceUnit, kTradeUnit, kDelist, kExchange,
              kTime };

// The quote member is left as the row's constructor makes it, which is the state before the first
// quote. Tests that need prices assign it afterwards.
QuoteListRow Row(const std::string& name, int decimals, bool main = false) {
  QuoteListRow r;
  r.strEnCode = r.csEnCode = "rb2505";
  r.strZnCode = name;
  r.nDecimal = decimals;
  r.bIsMain = main;
  return r;
}

}  // namespace

TEST(QuoteRowFormat, ARowWithoutQuoteShowsNoPricesAndNoDirection) {
  const QuotationColors c = Colours();
  // The row index counts from 0 and the shown number from 1, so index 4 gives "5".
  const QuoteRowCells cells = FormatRow(Row("螺纹2505", 2), 4, c);
  EXPECT_EQ(cells[kMarker], (QuoteCell{"", c.m_text1}));
  EXPECT_EQ(cells[kNo], (QuoteCell{"5", c.m_text1}));
  // Prices and values computed from them show "--", while the volumes and the open interest in the
  // next loop show a plain "0". The previous close is checked apart because it has its own colour,
  // m_text2, with or without a value.
  for (int col : {kLast, kBid, kAsk, kChange, kPercent, kDayInterest, kHigh, kLow, kOpen})
    EXPECT_EQ(cells[col], (QuoteCell{"--", c.m_text1})) << col;
  for (int col : {kBidVol, kAskVol, kVolume, kInterest}) EXPECT_EQ(cells[col], (QuoteCell{"0", c.m_text1})) << col;
  EXPECT_EQ(cells[kPreClose], (QuoteCell{"--", c.m_text2}));
  EXPECT_EQ(cells[kTime], (QuoteCell{"08:00:00", c.m_text1}));  // time 0 in Shanghai
}

// A quote that lacks the previous day's figures, or has traded at no price
// yet: what is computed against the missing figure shows "--", the prices
// that are there keep their text in the plain colour.
TEST(QuoteRowFormat, MissingReferencesShowNoValue) {
  // The cases switch off one input at a time. With last 6350 and reference 6300 the change is 50
  // and the percentage 50 / 6300 = 0.79%. With last 0 a plain subtraction would give -6300, so the
  // change must be suppressed although the reference exists. The day's interest depends on no
  // price: 99841 - 99000 = 841 shows even before the first trade.
  const QuotationColors c = Colours();
  const struct {
    const char* what;
    double last, ref, preClose;
    int preInterest;
    const char* marker;
    QuoteCell lastCell, change, percent, dayInterest, preCloseCell;
  } cases[] = {
      {"no previous day", 6350, 0, 0, 0, "", {"6350", c.m_text1}, {"--", c.m_text1}, {"--", c.m_text1},
       {"--", c.m_text1}, {"--", c.m_text2}},
      {"no previous open interest", 6350, 6300, 6310, 0, "↑", {"6350", c.m_up}, {"50", c.m_up}, {"0.79%", c.m_up},
       {"--", c.m_text1}, {"6310", c.m_text2}},
      {"no trade yet", 0, 6300, 6310, 99000, "", {"--", c.m_text1}, {"--", c.m_text1}, {"--", c.m_text1},
       {"841", c.m_text1}, {"6310", c.m_text2}},
      {"whole", 6250, 6300, 6310, 100000, "↓", {"6250", c.m_dowm}, {"-50", c.m_dowm}, {"-0.79%", c.m_dowm},
       {"-159", c.m_text1}, {"6310", c.m_text2}},
  };
  for (const auto& k : cases) {
    QuoteListRow row = Row("沪铜2505", 0);
    row.quote = Quote("cu2505", k.last, k.ref);
    row.quote.preClose = k.preClose;
    row.quote.preInterest = k.preInterest;
    // The open interest is the same in every case, so the day's change varies only with
    // preInterest: 99841 - 100000 = -159, and "--" when preInterest is 0.
    row.quote.interest = 99841;
    row.quote.high = 7380;
    row.quote.bidPrice[0] = 6340;
    const QuoteRowCells cells = FormatRow(row, 0, c);
    // Marker, last price, high and bid share one colour, set by the last price against the
    // reference. The high of 7380 lies above the reference and is still drawn in the down colour
    // in the last case, because it is not compared on its own.
    const std::uint32_t colour = k.lastCell.colour;
    EXPECT_EQ(cells[kMarker], (QuoteCell{k.marker, colour})) << k.what;
    EXPECT_EQ(cells[kLast], k.lastCell) << k.what;
    EXPECT_EQ(cells[kChange], k.change) << k.what;
    EXPECT_EQ(cells[kPercent], k.percent) << k.what;
    EXPECT_EQ(cells[kDayInterest], k.dayInterest) << k.what;
    EXPECT_EQ(cells[kPreClose], k.preCloseCell) << k.what;
    const std::uint32_t rowColour = k.last == 0 ? c.m_text1 : colour;
    EXPECT_EQ(cells[kHigh], (QuoteCell{"7380", rowColour})) << k.what;
    EXPECT_EQ(cells[kBid], (QuoteCell{"6340", rowColour})) << k.what;
    EXPECT_EQ(cells[kAsk], (QuoteCell{"--", c.m_text1})) << k.what;  // no ask in the quote
    EXPECT_EQ(cells[kInterest], (QuoteCell{"99841", c.m_text1})) << k.what;
  }
}

// With every field filled, a fall to 3498.0 from the reference 3512.5 gives -14.5, and -14.5 /
// 3512.5 = -0.41%. The reference is not the previous close of 3505.0, against which the change
// would be -7.0.
TEST(QuoteRowFormat, AQuoteFillsEveryColumnAndAFallIsDown) {
  const QuotationColors c = Colours();
  QuoteListRow row = Row("螺纹2505", 1);
  row.csPriceUnit = "元/吨";
  row.csTradeUnit = "10吨/手";
  row.csDelistDate = "20250515";
  QuoteRecord q = Quote("rb2505", 3498.0, 3512.5);
  std::snprintf(q.exchangeCode, sizeof q.exchangeCode, "SHFE");
  q.tradeTime = 1735693200 + 61;  // 2025-01-01 09:01:01 in Shanghai
  q.bidPrice[0] = 3497.0;
  q.bidVolume[0] = 12;
  q.askPrice[0] = 3499.0;
  q.askVolume[0] = 7;
  q.volume = 120345;
  // The fraction separates two conversions: the interest cell rounds to "1801", while the day's
  // change is "-200", as 1800 - 2000 gives. Rounding the difference -199.1 would show "-199".
  q.interest = 1800.9;
  q.preInterest = 2000;
  q.high = 3520;
  q.low = 3490;
  q.open = 3510;
  q.preClose = 3505.0;
  row.quote = q;
  const QuoteRowCells cells = FormatRow(row, 0, c);
  const std::vector<QuoteCell> expected{
      {"↓", c.m_dowm},       {"1", c.m_text1},        {"螺纹2505", c.m_text1}, {"rb2505", c.m_text1},
      {"3498.0", c.m_dowm},  {"12", c.m_text1},       {"3497.0", c.m_dowm},    {"3499.0", c.m_dowm},
      {"7", c.m_text1},      {"120345", c.m_text1},   {"-14.5", c.m_dowm},     {"-0.41%", c.m_dowm},
      {"1801", c.m_text1},   {"-200", c.m_text1},     {"3520.0", c.m_dowm},    {"3490.0", c.m_dowm},
      {"3510.0", c.m_dowm},  {"3505.0", c.m_text2},   {"元/吨", c.m_text1},    {"10吨/手", c.m_text1},
      {"20250515", c.m_text1}, {"SHFE", c.m_text1},   {"09:01:01", c.m_text1},
  };
  // This stops the test on a size mismatch, because the loop below indexes both sequences by the
  // size of one.
  ASSERT_EQ(expected.size(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i], expected[i]) << "column " << i;
}

TEST(QuoteRowFormat, TheReferenceDecidesColourMarkerAndPercentage) {
  const QuotationColors c = Colours();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double last, ref;
    const char* marker;
    std::uint32_t colour;
    const char* percent;
  } cases[] = {
      {3500, 3500, "↑", c.m_up, "0.00%"},     // at the reference: up
      {3501, 3500, "↑", c.m_up, "0.03%"},
      {3499, 3500, "↓", c.m_dowm, "-0.03%"},
      {3500, 0.00005, "", c.m_text1, "--"},   // |ref| below 0.0001: none
      {0.0003, 0.0002, "↑", c.m_up, "50.00%"},
      {3500, nan, "↓", c.m_text2, "nan%"},    // does not compare
  };
  for (const auto& k : cases) {
    QuoteListRow row = Row("x", 4);
    row.quote = Quote("rb2505", k.last, k.ref);
    const QuoteRowCells cells = FormatRow(row, 0, c);
    EXPECT_EQ(cells[kMarker], (QuoteCell{k.marker, k.colour})) << k.last << " " << k.ref;
    EXPECT_EQ(cells[kLast].colour, k.colour) << k.last << " " << k.ref;
    EXPECT_EQ(cells[kPercent].text, k.percent) << k.last << " " << k.ref;
  }
}

// The contract's decimals set the digits, not the value: 3512.4 loses its fraction at 0 decimals
// and is padded to 3512.400 at 3.
TEST(QuoteRowFormat, PricesShowTheContractsDecimals) {
  const struct {
    int decimals;
    const char* text;
  } cases[] = {{0, "3512"}, {3, "3512.400"}, {1, "3512.4"}};
  for (const auto& k : cases) {
    QuoteListRow row = Row("x", k.decimals);
    row.quote = Quote("rb2505", 3512.4, 3000);
    EXPECT_EQ(FormatRow(row, 0, Colours())[kLast].text, k.text) << k.decimals;
  }
}

// Length is counted in characters, not bytes: twenty of these characters are 60 bytes and still
// show whole. The cut drops to 15 rather than 20, so a name of 21 characters comes out shorter
// than one of 20. The main-contract suffix is added before counting, which is why an 18-character
// name is cut only when it is marked as main.
TEST(QuoteRowFormat, ACellOfMoreThanTwentyCharactersKeepsItsFirstFifteen) {
  const std::string five = "螺纹钢期货";  // five characters of three bytes each
  const std::string fifteen = five + five + five;
  const struct {
    std::string name;
    bool main;
    std::string shown;
  } cases[] = {
      {fifteen + five + "a", false, fifteen},           // 21 characters
      {fifteen + five, false, fifteen + five},          // 20: whole
      {fifteen + "abc", true, fifteen},                 // 18 + "(主)" = 21: the suffix goes too
      {fifteen + "a", true, fifteen + "a(主)"},         // 16 + 3 = 19: whole
  };
  for (const auto& k : cases) {
    EXPECT_EQ(FormatRow(Row(k.name, 0, k.main), 0, Colours())[kName].text, k.shown) << k.name;
  }
}
