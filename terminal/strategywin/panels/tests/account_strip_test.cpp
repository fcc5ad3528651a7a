// The account strip's cells, colours, clock and places.
#include <gtest/gtest.h>

#include "panels/account_texts.h"

namespace {

// The amounts cover the three known currency codes, a text without a code, and a code without an
// amount.
AccountShowInfo Summary() {
  AccountShowInfo info;
  info.strAvailable = "12345.68RMB";
  info.strDynamicEquity = "100.00HKD";
  info.strStaticEquity = "99.50USD";
  info.strTotalProfit = "0.00RMB";
  info.strCloseProfit = "-3.20RMB";
  info.strPositionProfit = "5.00RMB";
  info.strMargin = "20.00";  // a market type without a currency code
  info.strCommission = "RMB";  // an amount beyond 1e12: the code alone
  return info;
}

}  // namespace

TEST(AccountStrip, CellsCutOnlyARealCurrencyCodeAndColourTheProfits) {
  const auto cells = AccountStripTexts::Cells(Summary());
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 blue. The strip shows
  // a loss in red and a gain or zero in blue, unlike the trade list, where gains are red.
  constexpr gdi::COLORREF kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000;
  const std::vector<AccountCell> expected = {
      {"可用资金：12345.68", kBlack}, {"动态权益：100.00", kBlack}, {"静态权益：99.50", kBlack},
      {"总盈亏：0.00", kBlue},        {"平仓盈亏：-3.20", kRed},    {"持仓盈亏：5.00", kBlue},
      {"基本保证金：20.00", kBlack},  {"手续费：", kBlack}};
  ASSERT_EQ(cells.size(), expected.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].text, expected[i].text) << i;
    EXPECT_EQ(cells[i].color, expected[i].color) << i;
  }
}

// Only RMB, HKD and USD are expected to go: "1.00EUR" keeps its ending, and a bare "USD" becomes
// empty.
TEST(AccountStrip, CurrencyCodeCut) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {{"12345.68RMB", "12345.68"}, {"1.00HKD", "1.00"}, {"-2.00USD", "-2.00"},
                        {"12345.68", "12345.68"},    {"0", "0"},          {"", ""},
                        {"USD", ""},                 {"1.00EUR", "1.00EUR"}};
  for (const Case& c : cases) EXPECT_EQ(Trade_StripCurrency(c.text), c.shown) << c.text;
}

TEST(AccountStrip, StartTextsAndTheClock) {
  const auto& start = AccountStripTexts::StartTexts();
  ASSERT_EQ(start.size(), 8u);
  EXPECT_EQ(start.front(), "可用资金：-");
  EXPECT_EQ(start.back(), "手续费：-");
  // 1740963600 is 01:00 UTC on that day, so the expected text is the time at UTC+8.
  EXPECT_EQ(AccountStripTexts::ClockText(1740963600), "2025-03-03 09:00:00");
}

TEST(AccountStrip, AtScaleOneTheClockTakesTheRight150Pixels) {
  struct Case {
    double scale;
    int clockLeft, clockWidth, gridWidth;
  };
  // The clock's share scales but its right margin of 10 does not: at 1.5 it takes 225 of 1000
  // pixels, so it starts at 775 and is 225 - 10 = 215 wide.
  const Case cases[] = {{1.0, 850, 140, 850}, {1.5, 775, 215, 775}};
  for (const Case& c : cases) {
    const auto places = AccountStripTexts::Layout(0, 0, 1000, 30, c.scale);
    EXPECT_EQ(places.clockLeft, c.clockLeft) << c.scale;
    EXPECT_EQ(places.clockWidth, c.clockWidth) << c.scale;
    EXPECT_EQ(places.gridLeft, 0);
    EXPECT_EQ(places.gridWidth, c.gridWidth) << c.scale;
    EXPECT_EQ(places.top, 1);
    EXPECT_EQ(places.height, 28);
  }
}

// Each column is its text plus an equal share of the spare width, held between 72 and 100. At 1216
// the share is 661 / 8 = 82 in whole pixels; at 600 it would be 5, so 72 applies and the columns
// total 1131.
TEST(AccountStrip, NarrowStripsShareTheRoomBeyondTheTextsSoEveryFigureStaysInView) {
  const std::vector<int> texts = {70, 70, 70, 60, 70, 70, 85, 60};  // 555 in all
  struct Case {
    int gridWidth;
    int room;  // each column's width beyond its text
  };
  const Case cases[] = {
      {2000, 100},                // room for all: text + 100
      {555 + 800, 100},           // just enough
      {555 + 799, 99},            // one pixel short: the room shared, 799 / 8
      {1216, (1216 - 555) / 8},   // a 1366-pixel screen beside the clock
      {555 + 8 * 72, 72},         // the least room a figure needs
      {600, 72},                  // narrower still: the least room, the grid scrolls
  };
  for (const Case& c : cases) {
    const std::vector<int> widths = AccountStripTexts::ColumnWidths(texts, c.gridWidth);
    ASSERT_EQ(widths.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(widths[i], texts[i] + c.room) << c.gridWidth << " " << i;
  }
  // No columns is valid input and must give no widths.
  EXPECT_TRUE(AccountStripTexts::ColumnWidths({}, 100).empty());
}
